/*
 * Builds answer and fault documents by joining fixed markup with a few variable parts. A
 * successful answer goes through answerEnvelope, which takes the wrapper element from the service
 * and has the payload tree written inside it. A refusal goes through the RequestRefusal overload
 * of faultEnvelope, which picks the code and then one of two fault layouts by SOAP version. Both
 * routes share envelopeOpening, so answers and faults bind the same prefixes.
 */
#include "xml/soap_envelope.h"

#include "kestrel/gnre_xml/xml_escape.h"
#include "xml/xml_writer.h"

namespace gnre_sim {
namespace {

// Leaves out the XML declaration, because answers put a line break after it and faults do not.
std::string envelopeOpening(SoapVersion version) {
    std::string out = "<soapenv:Envelope xmlns:soapenv=\"";
    out += version == SoapVersion::Soap11 ? kSoap11Namespace : kSoap12Namespace;
    out +=
        "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    return out;
}

// Faults come on one line, as the real one does.
std::string envelopeStart(SoapVersion version = SoapVersion::Soap12) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + envelopeOpening(version) + "<soapenv:Body>";
}

// Closes exactly the two elements envelopeStart opens.
constexpr std::string_view kEnvelopeEnd = "</soapenv:Body></soapenv:Envelope>";
constexpr std::string_view kAxisDetail =
    "<ns1:hostname xmlns:ns1=\"http://xml.apache.org/axis/\">gnre-sim</ns1:hostname>";

// Axis writes a SOAP 1.1 fault with unqualified faultcode/faultstring/detail.
std::string soap11FaultEnvelope(std::string_view faultCode, std::string_view reason) {
    std::string out = envelopeStart(SoapVersion::Soap11);
    out += "<soapenv:Fault><faultcode>";
    out += faultCode;
    out += "</faultcode><faultstring>";
    // The reason can quote names and namespaces from the request, so it is escaped; the code above
    // goes in as it stands.
    out += kestrel::gnre_xml::escapeXmlText(reason, {.asciiOnly = true});
    out += "</faultstring><detail>";
    out += kAxisDetail;
    out += "</detail></soapenv:Fault>";
    out += kEnvelopeEnd;
    return out;
}

}  // namespace

std::string_view answerContentType(SoapVersion version) {
    return version == SoapVersion::Soap11 ? kSoap11ContentType : kAnswerContentType;
}

// Laid out as the real answers are: a line per element, indented by tabs.
std::string answerEnvelope(Service service, const XmlElement& payload, SoapVersion version) {
    const auto wrapper = std::string(traitsOf(service).answerWrapper);
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += envelopeOpening(version);
    // The wrapper makes the service namespace the default one; the payload keeps apart from it
    // through its own prefix.
    out += "\n\t<soapenv:Body>\n\t\t<" + wrapper + " xmlns=\"" + serviceNamespace(service) + "\">\n\t\t\t";
    out += writeGnreElement(payload, kAnswerPayloadStyle);
    out += "\n\t\t</" + wrapper + ">\n\t</soapenv:Body>\n</soapenv:Envelope>\n";
    return out;
}

std::string faultEnvelope(std::string_view faultValue, std::string_view reason) {
    std::string out = envelopeStart();
    out += "<soapenv:Fault><soapenv:Code><soapenv:Value>";
    // Written unescaped, so it must be free of markup and use a prefix the envelope binds.
    out += faultValue;
    out += "</soapenv:Value></soapenv:Code><soapenv:Reason><soapenv:Text xml:lang=\"en\">";
    out += kestrel::gnre_xml::escapeXmlText(reason, {.asciiOnly = true});
    out += "</soapenv:Text></soapenv:Reason><soapenv:Detail>";
    out += kAxisDetail;
    out += "</soapenv:Detail></soapenv:Fault>";
    out += kEnvelopeEnd;
    return out;
}

std::string faultEnvelope(const RequestRefusal& refusal) {
    const bool soap11 = refusal.version == SoapVersion::Soap11;
    // The switch has no default: a new FaultCode without a case would leave this empty and send a
    // fault with no code.
    std::string_view code;
    switch (refusal.code) {
        case FaultCode::VersionMismatch:
            code = "soapenv:VersionMismatch";
            break;
        case FaultCode::Unreadable:
            code = "soapenv:Server.userException";
            break;
        case FaultCode::Sender:
            // The same refusal reads soapenv:Client in a 1.1 fault and soapenv:Sender in a 1.2
            // one.
            code = soap11 ? "soapenv:Client" : "soapenv:Sender";
            break;
    }
    return soap11 ? soap11FaultEnvelope(code, refusal.reason) : faultEnvelope(code, refusal.reason);
}

}  // namespace gnre_sim
