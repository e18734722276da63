// Checks a message against its schema and prints what was found, for kestrel validar and
// the --validar option of the service commands.
#pragma once

#include <kestrel/validation/xsd_validation.h>

#include <ostream>
#include <string>
#include <string_view>

namespace kestrel::cli {

// Prints one line per finding ("LABEL: linha N, elemento E (...): ...") and a closing
// line, to `out`; a missing schema goes to `err` with the way to install one. Returns
// kSuccess, kInvalidMessage or kSchemasMissing. With expectedRoot, a valid message of
// another kind (a batch given to config-uf) is refused too.
int checkMessage(const std::string& label, std::string_view bytes, const validation::SchemaSource& schemas,
                 std::ostream& out, std::ostream& err, std::string_view expectedRoot = {});

}  // namespace kestrel::cli
