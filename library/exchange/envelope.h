// The SOAP 1.2 envelope every service call posts: gnreCabecMsg in the header, the caller's
// message untouched in gnreDadosMsg. Plain concatenation: nothing is parsed, escaped or converted.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

std::string fncMontaEnvelope(std::string_view namespaceUri, int iUF, std::string_view sVersaoDados,
                             std::string_view sMensagem);

}  // namespace kestrel
