// The answer envelopes, in the form the real GNRE services write them: prefix
// soapenv, the payload inside a wrapper element of the service namespace, and
// faults in the Apache Axis form.
#pragma once

#include <string>
#include <string_view>

#include "xml/service.h"
#include "xml/soap_request.h"
#include "xml/xml_element.h"

namespace gnre_sim {

inline constexpr std::string_view kAnswerContentType = "application/soap+xml; charset=utf-8";
inline constexpr std::string_view kSoap11ContentType = "text/xml; charset=utf-8";

std::string_view answerContentType(SoapVersion version);

// The whole answer document; the payload is written with the ns1 prefix, ASCII only.
std::string answerEnvelope(Service service, const XmlElement& payload,
                           SoapVersion version = SoapVersion::Soap12);

// A SOAP 1.2 fault; faultValue is the qualified code, e.g. "soapenv:Sender".
std::string faultEnvelope(std::string_view faultValue, std::string_view reason);

// The fault for a refused request, in the request's SOAP version (1.1: faultcode
// soapenv:Client, faultstring, detail).
std::string faultEnvelope(const RequestRefusal& refusal);

}  // namespace gnre_sim
