// A SOAP fault in the service's answer, read and told in Portuguese: what its code means and
// what the user can do. SOAP 1.2 (Code/Value, Subcode, Reason/Text) and SOAP 1.1 (faultcode,
// faultstring) both come from the portal's servers, so both are read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::cli {

struct SoapFault {
    std::string code;    // as written, "soapenv:Sender"; the subcode after a space when given
    std::string reason;  // the server's words, often English
};

// Nothing when the text holds no Fault inside a SOAP Body.
std::optional<SoapFault> readSoapFault(std::string_view text);

// The lines told to the user: the code and its meaning, the server's reason, what to do.
std::vector<std::string> describeSoapFault(const SoapFault& fault);

}  // namespace kestrel::cli
