// The taxpayer an ICP-Brasil certificate names. An e-CNPJ carries the company's CNPJ in the
// subjectAltName otherName 2.16.76.1.3.3 and, by custom, at the end of its common name
// ("RAZÃO SOCIAL:CNPJ"); an e-CPF carries the holder's data with the CPF in otherName
// 2.16.76.1.3.1 and the CPF at the end of its common name. Either CNPJ form (numeric or, since
// 2026, alphanumeric) is read.
#pragma once

#include <openssl/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::pki {

inline constexpr const char* kIcpBrasilCnpjOid = "2.16.76.1.3.3";
inline constexpr const char* kIcpBrasilPersonOid = "2.16.76.1.3.1";

// The CNPJ of the certificate, normalised (upper case, no mask): the subjectAltName field first,
// the common name second, each only when it holds a CNPJ by form. Check digits are not judged
// here: whoever compares or reports the number does that.
std::optional<std::string> cnpjOfCertificate(const X509& certificate);

// "EMPRESA LTDA:12ABC34501DE35" -> "12ABC34501DE35"; nothing when the name ends in no CNPJ.
std::optional<std::string> cnpjOfCommonName(std::string_view commonName);

// Whether the certificate names a taxpayer at all, by CNPJ or by CPF, as the GNRE services expect
// of the certificate a call presents.
bool namesTaxpayer(const X509& certificate);

}  // namespace kestrel::pki
