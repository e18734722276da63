/*
 * Assembles SOAP 1.2 envelopes as plain text, for answers and for faults. Both kinds share
 * envelopeStart and kEnvelopeEnd, which must be changed together because one closes what the other
 * opens.
 */
#include "soap_envelope.h"

#include "xml_writer.h"

namespace gnre_sim {
namespace {

std::string envelopeStart() {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope xmlns:soapenv=\"";
    out += kSoap12Namespace;
    out +=
        "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>";
    return out;
}

constexpr std::string_view kEnvelopeEnd = "</soapenv:Body></soapenv:Envelope>";

}  // namespace

std::string answerEnvelope(Service service, const XmlElement& payload) {
    const auto wrapper = std::string(traitsOf(service).answerWrapper);
    std::string out = envelopeStart();
    // The service's namespace is declared on the wrapper as the default, so it also covers
    // unprefixed elements inside.
    out += "<" + wrapper + " xmlns=\"" + serviceNamespace(service) + "\">";
    out += writeGnreElement(payload, kPayloadStyle);
    out += "</" + wrapper + ">";
    out += kEnvelopeEnd;
    return out;
}

std::string faultEnvelope(std::string_view faultValue, std::string_view reason) {
    std::string out = envelopeStart();
    out += "<soapenv:Fault><soapenv:Code><soapenv:Value>";
    // Written without escaping, so it must be a ready-made code with the soapenv prefix; the
    // reason is escaped because it can quote the request.
    out += faultValue;
    out += "</soapenv:Value></soapenv:Code><soapenv:Reason><soapenv:Text xml:lang=\"pt-BR\">";
    out += escapeXmlText(reason, true);
    out +=
        "</soapenv:Text></soapenv:Reason><soapenv:Detail>"
        "<ns1:hostname xmlns:ns1=\"http://xml.apache.org/axis/\">gnre-sim</ns1:hostname>"
        "</soapenv:Detail></soapenv:Fault>";
    out += kEnvelopeEnd;
    return out;
}

std::string faultEnvelope(const RequestRefusal& refusal) {
    // Any code but VersionMismatch is reported as the sender's error.
    const auto value =
        refusal.code == FaultCode::VersionMismatch ? "soapenv:VersionMismatch" : "soapenv:Sender";
    return faultEnvelope(value, refusal.reason);
}

}  // namespace gnre_sim
