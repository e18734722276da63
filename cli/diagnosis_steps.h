// The steps of `kestrel diagnosticar`, in order and without sending any message: the settings
// (read by the library's own readers, so the diagnosis and a call agree), the host's name, a TCP
// connection, TLS with the trust the library uses, the client certificate it would present, and the
// proxy. One line per step, then a conclusion. A token row (A3) adds the token and its PIN before
// the client certificate; the PIN is never tried unless pinFromStandardInput (--pin-stdin), and then
// once.
#pragma once

#include <optional>
#include <ostream>

namespace kestrel::cli {

// ambiente and row as given on the command line (nothing: the defaults). The exit code.
int runDiagnosis(std::optional<int> ambiente, std::optional<int> row, bool pinFromStandardInput,
                 std::ostream& out);

}  // namespace kestrel::cli
