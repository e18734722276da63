// The states' configuration answers (TConfigUf) asked of GnreConfigUF through kestrel32, loaded at
// run time as any host loads it (KESTREL32_LIBRARY, beside the program, ../lib, then the system's
// folders). The library shows no window on a worker thread, so the certificate is the row the user
// gives (the row kestrel certificados listar shows), or with -1 the library's usual choice without
// the window: DefCertificado.res in the program's folder (KESTREL32_APP_DIR), else none.
//
// Blocking and meant for a worker: one fetch at a time, its calls made on a thread of its own that
// has ended, with what the library kept for it, when the fetch returns.
#pragma once

#include <string>
#include <vector>

namespace kestrel::marimba {

struct FetchedConfig {
    std::string uf;
    std::string answer;   // the TConfigUf payload; empty when the call failed
    std::string failure;  // the library's error text or why it could not be loaded (Portuguese)
};

// TConsultaConfigUf for a whole state (no receita), ambiente 1 or 2.
std::string configQueryMessage(const std::string& uf, int ambiente);

std::vector<FetchedConfig> fetchConfigUf(const std::vector<std::string>& ufs, int ambiente,
                                         int certificateRow = -1);

}  // namespace kestrel::marimba
