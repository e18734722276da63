/*
 * Turns what a token reports into diagnosis steps, each with an outcome, a detail and a fix for
 * the user. The PIN verdict comes in two stages: pinStep judges the state before any login and
 * says whether one attempt may be made, and addLoginOutcome later extends that same step with the
 * result. Nothing here logs in itself; the caller makes the attempt when tryLogin is true and must
 * keep the step between the two calls.
 */
#include "token_diagnosis.h"

namespace kestrel::cli {
namespace {

using certificates::LoginOutcome;

// Shared by the two functions that report on the token, so a present and a missing token appear
// under the same step name.
constexpr const char* kTokenStepName = "token";
constexpr const char* kPinStepName = "PIN";

std::string whereThePinComesFrom(PinSource source, const std::string& display) {
    switch (source) {
        case PinSource::Window:
            return "pedido uma vez por processo, na janela do PIN da biblioteca (tela " + display + ")";
        case PinSource::Setting:
            return "pedido uma vez por processo; sem tela, lido de KESTREL32_TOKEN_PIN (definida)";
        // Leaves the switch for the return below it, which also gives the function a value on
        // every path.
        case PinSource::Nowhere:
            break;
    }
    return "sem tela e sem KESTREL32_TOKEN_PIN: a chamada não tenta o login e não apresenta o certificado";
}

// What the token counted since the last right PIN.
std::string triesLeftWarning(const certificates::TokenLoginState& state) {
    // Checked before the low count, because a token on its last try may set both flags and the
    // nearer danger must be the one named.
    if (state.pinFinalTry) {
        return "mais um PIN errado bloqueia o token";
    }
    if (state.pinCountLow) {
        return "o token contou PIN errado desde o último certo";
    }
    // Empty text means there is nothing to warn about; pinStep tests for exactly that.
    return {};
}

}  // namespace

DiagnosisStep tokenStep(const certificates::TokenIdentity& token, bool present) {
    // The token was listed earlier but may be pulled out while the diagnosis runs, so its presence
    // is passed in apart from its identity.
    if (!present) {
        return {kTokenStepName, StepOutcome::Failure,
                certificates::tokenName(token) + " saiu do leitor durante o diagnóstico (módulo " +
                    token.modulePath + ")",
                "conecte o token de novo e rode o diagnóstico outra vez"};
    }
    return {kTokenStepName, StepOutcome::Ok,
            certificates::tokenName(token) + " conectado, módulo PKCS#11 " + token.modulePath +
                " carregado, chave " + token.keyId,
            ""};
}

DiagnosisStep missingTokenStep(const certificates::TokenIdentity& kept,
                               const std::vector<certificates::UnusableModule>& unusable) {
    std::string detail = "DefCertificado.res indica o certificado do token de série " + kept.tokenSerial +
                         " (chave " + kept.keyId + "), que nenhum token conectado tem";
    for (const certificates::UnusableModule& module : unusable) {
        // Each module that could not be used is named with its reason, since the missing token may
        // be one that only that module can reach.
        detail += "; o módulo PKCS#11 " + module.modulePath + " não pôde ser usado (" + module.reason + ")";
    }
    // The advice depends on the list: with no broken module, connecting the token or registering a
    // driver comes first; otherwise the module is the thing to correct.
    return {kTokenStepName, StepOutcome::Failure, detail,
            unusable.empty() ? "conecte o token; se ele está conectado e não aparece em kestrel certificados "
                               "listar, registre o driver do fabricante no p11-kit ou em "
                               "KESTREL32_PKCS11_MODULES"
                             : "corrija o módulo (o driver do fabricante) ou KESTREL32_PKCS11_MODULES"};
}

// The order of the checks matters. A locked PIN, a login already in place and a PIN pad each
// settle the step and return without a login, whatever the source or the flag. Only after them do
// the PIN source and the remaining tries count.
PinStep pinStep(const certificates::TokenLoginState& state, PinSource source, const std::string& display,
                bool pinFromStandardInput) {
    if (state.pinLocked) {
        return {{kPinStepName, StepOutcome::Failure, "o PIN do token está bloqueado",
                 "desbloqueie-o com a ferramenta do fabricante do token (com o PUK ou o PIN do "
                 "administrador)"},
                false};
    }
    if (state.loggedIn) {
        return {{kPinStepName, StepOutcome::Ok, "o token não pede PIN", ""}, false};
    }
    // With a PIN pad the PIN is typed on the reader, so one read from standard input cannot be
    // used; the flag only adds a note.
    if (state.pinPad) {
        DiagnosisStep step{kPinStepName, StepOutcome::Ok,
                           "o leitor pede o PIN no próprio teclado, uma vez por processo", ""};
        if (pinFromStandardInput) {
            step.detail += "; --pin-stdin não serve a esse leitor: login não tentado";
        }
        return {step, false};
    }
    DiagnosisStep step{kPinStepName, StepOutcome::Ok, whereThePinComesFrom(source, display), ""};
    if (source == PinSource::Nowhere) {
        step.outcome = StepOutcome::Warning;
        step.fix = "defina KESTREL32_TOKEN_PIN no ambiente do programa, ou rode-o numa sessão com tela";
    }
    // A low count raises the step to Warning even when the PIN source is fine. Its detail is added
    // to the source text, but its fix replaces the one set for Nowhere, because a step holds a
    // single fix.
    if (const std::string warning = triesLeftWarning(state); !warning.empty()) {
        step.outcome = StepOutcome::Warning;
        step.detail += "; " + warning;
        step.fix =
            "confira o PIN antes de usá-lo: um token bloqueado só se desbloqueia com a ferramenta do "
            "fabricante";
    }
    // Without the flag the step ends here, keeping any warning set above.
    if (!pinFromStandardInput) {
        step.detail += "; login não tentado (--pin-stdin confere o PIN com uma tentativa)";
        return {step, false};
    }
    // This must stay ahead of the final return: one wrong PIN now would lock the token. A low
    // count without the final try passes on, so that case gives a Warning together with tryLogin
    // true.
    if (state.pinFinalTry) {
        step.detail += "; login não tentado: com --pin-stdin o diagnóstico não arrisca a última tentativa";
        return {step, false};
    }
    return {step, true};
}

// Appends to the detail, so what pinStep found stays readable before the result. Call it once for
// each step; a second call would add a second result.
void addLoginOutcome(DiagnosisStep& step, std::optional<LoginOutcome> outcome,
                     const certificates::TokenIdentity& token) {
    // Has to be handled before the switch, which reads the value of the optional.
    if (!outcome) {
        step.outcome = StepOutcome::Failure;
        step.detail += "; a entrada padrão não trouxe PIN: login não tentado";
        step.fix = "passe o PIN na primeira linha da entrada padrão (--pin-stdin)";
        return;
    }
    switch (*outcome) {
        // Leaves the outcome and the fix alone: a step that was a Warning for earlier wrong PINs
        // stays one even after the login succeeds.
        case LoginOutcome::LoggedIn:
            step.detail += "; login feito com o PIN da entrada padrão (uma tentativa)";
            return;
        case LoginOutcome::WrongPin:
            step.outcome = StepOutcome::Failure;
            step.detail += "; PIN incorreto (uma tentativa; nenhuma outra foi feita)";
            step.fix = "confira o PIN: o token se bloqueia depois de poucas tentativas erradas";
            return;
        case LoginOutcome::PinLocked:
            step.outcome = StepOutcome::Failure;
            step.detail += "; o token recusou o login: o PIN está bloqueado";
            step.fix = "desbloqueie-o com a ferramenta do fabricante do token";
            return;
        case LoginOutcome::TokenRemoved:
            step.outcome = StepOutcome::Failure;
            step.detail += "; " + certificates::tokenRemovedText(token);
            step.fix = "conecte o token de novo e rode o diagnóstico outra vez";
            return;
        // Leaves the switch for the general refusal below, which claims no cause because the token
        // gave none that is told apart here.
        case LoginOutcome::Failed:
            break;
    }
    step.outcome = StepOutcome::Failure;
    step.detail += "; o token recusou o login (uma tentativa)";
    step.fix = "confira o token com a ferramenta do fabricante";
}

}  // namespace kestrel::cli
