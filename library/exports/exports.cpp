// The service exports: the twelve of the three original services and the eight of the two
// guide-query services, four forms each. Each one runs a whole exchange on the caller's thread; nothing is
// thrown across this boundary: failures come back as the result texts and codes.
//
// Several threads may call at once: the result text is the calling thread's own, and each call
// takes its certificate row once, when it starts (an index call the row it was given, the others
// the process-wide row last set), and passes it down, so no other thread's setting reaches it.
#include "kestrel32.h"

#include "certificate_choice/before_post_hook.h"
#include "exchange/call_trace.h"
#include "exchange/service_call.h"
#include "exports/file_form.h"
#include "exports/library_state.h"
#include "settings/host_program_folder.h"
#include "settings/library_settings.h"

namespace {

using namespace kestrel;

constexpr const char* kFallbackCodePage = "WINDOWS-1252";

std::string_view orEmpty(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// What the plain and file forms use: the row the last index call of any thread set.
int processCertificateRow() {
    return iIndiceCertificado.load();
}

// The index forms: the row is kept for later calls of every form, and this call uses it as given.
int keepCertificateRow(int row) {
    iIndiceCertificado.store(row);
    return row;
}

ServiceResult runTextForm(Service service, std::string_view sMensagem, int iUF, int iTipo,
                          const char* sVersaoDados, unsigned char bRetornoCompleto,
                          unsigned char bIgnoraCertInvalido, int certificateRow) {
    std::shared_ptr<const AnsiCodePage> codePage;
    try {
        codePage = AnsiCodePage::fromSettings();
    } catch (const std::exception& failure) {  // KESTREL32_CODEPAGE names no known code page
        return {exchangeFailureText(failure.what(), *AnsiCodePage::named(kFallbackCodePage)),
                ResultKind::Error};
    }
    ServiceCallEnvironment environment{
        gnreHostsFromSettings(),
        codePage,
        [] {
            auto transport = createTransport(transportSettingsFromSettings());
            if (auto traceFile = traceFileFromSettings()) {
                return tracedTransport(std::move(transport), std::move(*traceFile));
            }
            return transport;
        },
        [] { return fncLeProxyConfig(hostProgramFolder()); },
        [certificateRow](OutgoingRequest& request) { HTTPReqRespBeforePost(request, certificateRow); },
    };
    ServiceCallArguments arguments{
        sMensagem, iUF, iTipo, orEmpty(sVersaoDados), bRetornoCompleto != 0, bIgnoraCertInvalido != 0};
    return callService(service, arguments, environment);
}

// Whatever escaped the call (only a lack of memory can) still ends as an error text.
void storeUnexpectedFailure(const char* what) noexcept {
    try {
        sResultado = exchangeFailureText(what, *AnsiCodePage::named(kFallbackCodePage));
    } catch (...) {
        sResultado.clear();
    }
}

const char* textForm(Service service, const char* sMensagem, int iUF, int iTipo, const char* sVersaoDados,
                     unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido,
                     int certificateRow) noexcept {
    try {
        sResultado = runTextForm(service, orEmpty(sMensagem), iUF, iTipo, sVersaoDados, bRetornoCompleto,
                                 bIgnoraCertInvalido, certificateRow)
                         .text;
    } catch (const std::exception& failure) {
        storeUnexpectedFailure(failure.what());
    } catch (...) {
        storeUnexpectedFailure("falha desconhecida");
    }
    return sResultado.c_str();
}

int fileForm(Service service, const char* sArquivoEntrada, const char* sArquivoSaida, int iUF, int iTipo,
             const char* sVersaoDados, unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido,
             int certificateRow) noexcept {
    try {
        // An unknown KESTREL32_CODEPAGE is the text form's -1 text, so the file form writes it (-2)
        // like any other failure of the exchange.
        std::shared_ptr<const AnsiCodePage> codePage;
        try {
            codePage = AnsiCodePage::fromSettings();
        } catch (const std::runtime_error&) {
            codePage = AnsiCodePage::named(kFallbackCodePage);
        }
        auto textFormCall = [&](std::string_view sMensagem) {
            ServiceResult result = runTextForm(service, sMensagem, iUF, iTipo, sVersaoDados, bRetornoCompleto,
                                               bIgnoraCertInvalido, certificateRow);
            sResultado = result.text;
            return result;
        };
        return runFileForm(sArquivoEntrada, sArquivoSaida, textFormCall, *codePage);
    } catch (...) {
        return kFileReadOrWriteFailed;
    }
}

}  // namespace

#define KESTREL_TEXT_FORMS(Name, ServiceValue)                                                               \
    extern "C" KESTREL_EXTERN const char* KESTREL_CALL fncGNRE##Name(                                        \
        const char* sMensagem, int iUF, int iTipo, const char* sVersaoDados, unsigned char bRetornoCompleto, \
        unsigned char bIgnoraCertInvalido) {                                                                 \
        return textForm(ServiceValue, sMensagem, iUF, iTipo, sVersaoDados, bRetornoCompleto,                 \
                        bIgnoraCertInvalido, processCertificateRow());                                       \
    }                                                                                                        \
    extern "C" KESTREL_EXTERN const char* KESTREL_CALL fncGNRE##Name##idx(                                   \
        const char* sMensagem, int iUF, int iTipo, const char* sVersaoDados, unsigned char bRetornoCompleto, \
        unsigned char bIgnoraCertInvalido, int iIndiceCertificado) {                                         \
        return textForm(ServiceValue, sMensagem, iUF, iTipo, sVersaoDados, bRetornoCompleto,                 \
                        bIgnoraCertInvalido, keepCertificateRow(iIndiceCertificado));                        \
    }                                                                                                        \
    extern "C" KESTREL_EXTERN int KESTREL_CALL fncGNRE##Name##Path(                                          \
        const char* sArquivoEntrada, const char* sArquivoSaida, int iUF, int iTipo,                          \
        const char* sVersaoDados, unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido) {       \
        return fileForm(ServiceValue, sArquivoEntrada, sArquivoSaida, iUF, iTipo, sVersaoDados,              \
                        bRetornoCompleto, bIgnoraCertInvalido, processCertificateRow());                     \
    }                                                                                                        \
    extern "C" KESTREL_EXTERN int KESTREL_CALL fncGNRE##Name##Pathidx(                                       \
        const char* sArquivoEntrada, const char* sArquivoSaida, int iUF, int iTipo,                          \
        const char* sVersaoDados, unsigned char bRetornoCompleto, unsigned char bIgnoraCertInvalido,         \
        int iIndiceCertificado) {                                                                            \
        return fileForm(ServiceValue, sArquivoEntrada, sArquivoSaida, iUF, iTipo, sVersaoDados,              \
                        bRetornoCompleto, bIgnoraCertInvalido, keepCertificateRow(iIndiceCertificado));      \
    }

KESTREL_TEXT_FORMS(LoteRecepcao, Service::GnreLoteRecepcao)
KESTREL_TEXT_FORMS(ResultadoLote, Service::GnreResultadoLote)
KESTREL_TEXT_FORMS(ConfigUF, Service::GnreConfigUF)
KESTREL_TEXT_FORMS(LoteRecepcaoConsulta, Service::GnreLoteRecepcaoConsulta)
KESTREL_TEXT_FORMS(ResultadoLoteConsulta, Service::GnreResultadoLoteConsulta)
