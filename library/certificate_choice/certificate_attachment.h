// The client certificate steps of the before-post hook: choose the row (the caller's index,
// DefCertificado.res, or the user in the selection dialog) and present that row's certificate.
//
// Nothing here stops the request: when no certificate can be attached the user is told why (a
// message, or an error box with the failure's message) and the request goes out without one.
#pragma once

#include <filesystem>

#include "certificate_choice/sel_win_cert_form.h"
#include "certificate_choice/token_row_memory.h"
#include "certificates/certificate_store.h"
#include "certificates/token_login.h"
#include "system/regional_format.h"
#include "transport/outgoing_request.h"
#include "ui/user_interface.h"

namespace kestrel {

inline constexpr const char* kNoCertificateSelected =
    "ATENÇÃO: Nenhum certificado selecionado. O procedimento foi cancelado.";
inline constexpr const char* kCertificateRefused =
    "ATENÇÃO: Erro durante a transmissão. O procedimento foi cancelado.";
inline constexpr const char* kLibraryVersionLabel = "versão 2.004";

struct CertificateChoice {
    const certificates::CertificateStore& store;
    ui::UserInterface& userInterface;
    std::filesystem::path hostProgramFolder;  // where DefCertificado.res lives
    int certificateIndex;                     // iIndiceCertificado; -1: default file or dialog
    RegionalFormat dates;
    TfrmSelWinCert::Clock now;
    // The login of token rows (token_unlock.h); null where the store lists no token rows.
    certificates::TokenLogin* tokens = nullptr;
    // The token certificates that index numbers presented before (token_row_memory.h); null: none kept.
    TokenRowMemory* tokenRows = nullptr;
};

// Never throws.
void attachChosenCertificate(OutgoingRequest& request, const CertificateChoice& choice);

}  // namespace kestrel
