#include "diagnosis_steps.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "certificate_choice/default_certificate_file.h"
#include "certificate_rows.h"
#include "certificates/folder_store.h"
#include "certificates/store_error.h"
#include "certificates/store_location.h"
#include "diagnosis.h"
#include "exit_codes.h"
#include "network_probe.h"
#include "password_input.h"
#include "settings/host_program_folder.h"
#include "settings/library_settings.h"
#include "settings/proxy_config.h"
#include "token_diagnosis.h"
#include "ui/headless_user_interface.h"
#include "ui/qt_platform_choice.h"

namespace kestrel::cli {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

struct Proxy {
    Endpoint server;
    std::string userName;
    std::string password;  // a secret: never printed
    std::string source;    // where it came from
};

struct Settings {
    int ambiente = 2;
    Endpoint target;
    std::string hostVariable;
    std::string caFile;
    std::optional<Proxy> proxy;
    std::optional<int> certificateRow;
    std::optional<certificates::TokenIdentity> keptToken;  // DefCertificado.res names a token certificate
    std::string rowSource;
    std::chrono::seconds timeout{15};
};

class DiagnosisSteps {
public:
    DiagnosisSteps(std::optional<int> ambiente, std::optional<int> row, bool pinFromStandardInput)
        : ambienteOption_(ambiente), rowOption_(row), pinFromStandardInput_(pinFromStandardInput) {}

    int run(std::ostream& out) {
        // A server that drops the connection (one refusing a certificate) must not end the program
        // with SIGPIPE while TLS writes its closing alert.
        ::signal(SIGPIPE, SIG_IGN);
        int number = 0;
        bool failed = false;
        auto report = [&](const DiagnosisStep& step) {
            out << stepLine(++number, step) << "\n";
            out.flush();
            failed = failed || step.outcome == StepOutcome::Failure;
        };
        const auto settings = settingsStep();
        report(settings);
        if (settings.outcome == StepOutcome::Failure) {
            for (const char* name : {"nome", "TCP", "TLS", "certificado do cliente", "proxy"}) {
                report({name, StepOutcome::Skipped, "depende das configurações", ""});
            }
            return kDiagnosisFailed;
        }
        const auto& via = settings_.proxy ? settings_.proxy->server : settings_.target;
        const auto name = nameStep(via);
        report(name);
        const auto tcp = name.outcome == StepOutcome::Failure
                             ? DiagnosisStep{"TCP", StepOutcome::Skipped, "o nome não foi resolvido", ""}
                             : tcpStep(via);
        report(tcp);
        std::optional<std::string> proxyFailure;
        if (tcp.outcome != StepOutcome::Failure && tcp.outcome != StepOutcome::Skipped && settings_.proxy) {
            proxyFailure = tunnel();
        }
        const bool connected = tcp.outcome == StepOutcome::Ok && !proxyFailure;
        const auto tls =
            connected ? tlsStep()
                      : DiagnosisStep{"TLS", StepOutcome::Skipped,
                                      proxyFailure ? "o proxy não abriu o túnel" : "sem conexão TCP", ""};
        report(tls);
        for (const DiagnosisStep& step : certificateSteps(
                 tls.outcome == StepOutcome::Ok ? std::nullopt : std::optional(whyNotTried(tls)))) {
            report(step);
        }
        report(proxyStep(tcp.outcome, proxyFailure));
        out << (failed ? "diagnóstico: há problemas; corrija o primeiro passo com FALHA e rode de novo\n"
                       : "diagnóstico: tudo certo; nenhuma mensagem foi enviada\n");
        return failed ? kDiagnosisFailed : kSuccess;
    }

private:
    DiagnosisStep settingsStep() {
        DiagnosisStep step{"configurações", StepOutcome::Ok, "", ""};
        settings_.ambiente = ambienteOption_.value_or(2);
        if (settings_.ambiente != 1 && settings_.ambiente != 2) {
            return {step.name, StepOutcome::Failure, "--ambiente " + std::to_string(settings_.ambiente),
                    "use 1 (produção) ou 2 (homologação)"};
        }
        settings_.hostVariable =
            settings_.ambiente == 1 ? "KESTREL32_HOST_PRODUCAO" : "KESTREL32_HOST_HOMOLOGACAO";
        // The settings a call reads, read by the library's own functions.
        const GnreHosts hosts = gnreHostsFromSettings();
        const TransportSettings transport = transportSettingsFromSettings();
        settings_.target = splitHostPort(settings_.ambiente == 1 ? hosts.producao : hosts.homologacao);
        step.detail = std::string(settings_.ambiente == 1 ? "produção" : "homologação") + ", " +
                      settings_.target.host + ":" + settings_.target.port;
        // The library's connection time-out, but never more than the diagnosis's own 15 s.
        settings_.timeout = std::min(settings_.timeout, transport.connectTimeout);
        settings_.caFile = transport.extraCaFile;
        if (!settings_.caFile.empty()) {
            std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(settings_.caFile.c_str(), "r"),
                                                               &std::fclose);
            X509* first = file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr;
            if (first == nullptr) {
                return {
                    step.name, StepOutcome::Failure,
                    "KESTREL32_CA_FILE=" + settings_.caFile + " não é um arquivo PEM de certificados legível",
                    "corrija o caminho ou o conteúdo (certificados de AC em PEM)"};
            }
            X509_free(first);
            step.detail += ", ACs do sistema e de " + settings_.caFile;
        } else {
            step.detail += ", ACs do sistema";
        }
        const fs::path folder = hostProgramFolder();
        if (const auto proxy = fncLeProxyConfig(folder)) {
            settings_.proxy = Proxy{splitHostPort(trimmed(proxy->proxy)), proxy->userName, proxy->password,
                                    (folder / kProxyConfigFileName).string()};
        } else if (const std::string variableName =
                       environmentValue("https_proxy").empty() ? "HTTPS_PROXY" : "https_proxy";
                   !environmentValue(variableName.c_str()).empty()) {
            const auto variable = environmentValue(variableName.c_str());
            std::string server = variable;
            if (const auto scheme = server.find("://"); scheme != std::string::npos) {
                server = server.substr(scheme + 3);
            }
            if (const auto at = server.rfind('@'); at != std::string::npos) {
                server = server.substr(at + 1);  // credentials in the variable are not shown
            }
            if (!server.empty() && server.back() == '/') {
                server.pop_back();
            }
            settings_.proxy = Proxy{splitHostPort(server), "", "", "variável " + variableName};
        }
        if (settings_.proxy) {
            step.detail += ", proxy " + settings_.proxy->server.host + ":" + settings_.proxy->server.port;
        }
        if (rowOption_) {
            settings_.certificateRow = rowOption_;
            settings_.rowSource = "--certificado";
        } else {
            const fs::path file = folder / kDefaultCertificateFileName;
            try {
                if (const auto kept = readDefaultCertificateChoice(folder)) {
                    settings_.certificateRow = kept->row;
                    settings_.keptToken = kept->token;
                }
                settings_.rowSource = file.string();
            } catch (const DefaultCertificateFileError& error) {
                // The words the library answers a call with, after the file's name.
                return {step.name, StepOutcome::Failure,
                        file.string() + " não começa com um número de linha (" + error.what() + ")",
                        "grave só o número da linha (kestrel certificados listar), por exemplo: printf "
                        "'0\\r\\n'"};
            }
        }
        if (settings_.keptToken) {
            step.detail += ", certificado do token de série " + settings_.keptToken->tokenSerial +
                           ", chave " + settings_.keptToken->keyId + " (" + settings_.rowSource + ")";
        } else {
            step.detail += settings_.certificateRow
                               ? ", certificado da linha " + std::to_string(*settings_.certificateRow) +
                                     " (" + settings_.rowSource + ")"
                               : ", certificado escolhido na janela";
        }
        return step;
    }

    DiagnosisStep nameStep(const Endpoint& via) {
        Resolution resolution = resolveName(via);
        if (!resolution.addresses) {
            return {"nome", StepOutcome::Failure, via.host + ": " + resolution.error,
                    settings_.proxy
                        ? "confira o endereço do proxy em " + proxyPlace(1)
                        : "confira o nome em " + settings_.hostVariable +
                              " e o DNS desta máquina; se a rede exige proxy, configure o proxy_config.res"};
        }
        addresses_ = std::move(resolution.addresses);
        return {"nome", StepOutcome::Ok, via.host + " → " + resolution.firstAddress, ""};
    }

    DiagnosisStep tcpStep(const Endpoint& via) {
        Connection connection = connectTcp(addresses_.get(), settings_.timeout);
        if (connection.socket) {
            socket_ = std::move(connection.socket);
            return {"TCP", StepOutcome::Ok,
                    "conectado a " + via.host + ":" + via.port + " em " +
                        std::to_string(connection.elapsed.count()) + " ms",
                    ""};
        }
        return {"TCP", StepOutcome::Failure, via.host + ":" + via.port + ": " + connection.error,
                settings_.proxy
                    ? "o proxy não atende nessa porta: confira " + proxyPlace(1)
                    : "o serviço não atende nessa porta ou um firewall bloqueia a saída; confira " +
                          settings_.hostVariable + " ou configure o proxy da rede"};
    }

    // CONNECT host:port through the proxy; the failure, if any.
    std::optional<std::string> tunnel() {
        const auto& proxy = *settings_.proxy;
        Tunnel opened = openTunnel(socket_.get(), settings_.target, proxy.userName, proxy.password);
        proxyStatus_ = opened.status;
        return opened.failure;
    }

    DiagnosisStep tlsStep() {
        auto context = newClientContext(settings_.caFile);
        Handshake shaken = handshake(context.get(), socket_.get(), settings_.target.host);
        const long verifyResult = shaken.verifyResult;
        const std::string& failure = shaken.failure;
        const std::string& agreed = shaken.agreed;
        Ssl& ssl = shaken.ssl;
        if (!ssl && shaken.serverTrusted) {
            return {"TLS", StepOutcome::Ok,
                    agreed +
                        "certificado do servidor confiável; sem certificado do cliente o servidor encerra o "
                        "aperto de mão (" +
                        failure + "), como o Portal GNRE faz",
                    ""};
        }
        if (!ssl) {
            if (verifyResult != X509_V_OK) {
                const std::string reason = X509_verify_cert_error_string(verifyResult);
                const bool hostName = verifyResult == X509_V_ERR_HOSTNAME_MISMATCH;
                return {"TLS", StepOutcome::Failure, "o certificado do servidor foi recusado: " + reason,
                        hostName
                            ? "o certificado não é do host " + settings_.target.host + ": confira " +
                                  settings_.hostVariable
                            : "o servidor usa uma AC que esta máquina não conhece: ponha a cadeia da AC dele "
                              "(para o Portal GNRE, a AC raiz do certificado do site) em KESTREL32_CA_FILE"};
            }
            return {"TLS", StepOutcome::Failure,
                    "o aperto de mão falhou" + (failure.empty() ? "" : ": " + failure),
                    "o servidor não fala TLS nessa porta ou recusou a conexão; confira host e porta"};
        }
        const X509* server = SSL_get0_peer_certificate(ssl.get());
        std::string who;
        if (server != nullptr) {
            char name[256] = "";
            X509_NAME_oneline(X509_get_issuer_name(server), name, sizeof name);
            who = ", certificado do servidor emitido por " + std::string(name);
        }
        SSL_shutdown(ssl.get());
        who = who.empty() ? who : who.substr(2) + ", ";  // after the protocol and suite
        return {"TLS", StepOutcome::Ok, agreed + who + "confiável", ""};
    }

    // Why the server's verdict on the client certificate was not asked for, after a TLS step
    // that did not end well: a failure there would be blamed on the certificate.
    static std::string whyNotTried(const DiagnosisStep& tls) {
        return tls.outcome == StepOutcome::Skipped ? "sem conexão com o servidor (passo 4)"
                                                   : "o TLS com o servidor falhou (passo 4)";
    }

    // The client certificate's steps: one for a store folder row; the token, its PIN and the
    // certificate for a token row. `notTried`: why the server cannot judge the certificate now;
    // nothing when it can.
    std::vector<DiagnosisStep> certificateSteps(const std::optional<std::string>& notTried) {
        const std::string name = "certificado do cliente";
        const auto folder = certificates::userStoreLocation();
        CertificateRows rows;
        try {
            rows = readCertificateRows(certificates::FolderStore(folder), certificates::processTokenKeys());
        } catch (const std::exception& error) {
            return {{name, StepOutcome::Failure,
                     "o repositório " + folder.string() + " não pode ser lido: " + error.what(),
                     "confira as permissões da pasta (0700) ou KESTREL32_CERT_STORE"}};
        }
        std::size_t row = 0;
        if (settings_.keptToken) {  // the library finds a kept token certificate by its identity
            const std::optional<std::size_t> found = rows.rowOfToken(*settings_.keptToken);
            if (!found) {
                return {missingTokenStep(*settings_.keptToken, rows.unusableModules),
                        {"PIN", StepOutcome::Skipped, "sem o token", ""},
                        {name, StepOutcome::Skipped, "sem o token", ""}};
            }
            row = *found;
        } else if (rows.size() == 0) {
            return {
                {name, StepOutcome::Failure,
                 "nenhum certificado em " + folder.string() + " nem em tokens" + unusableModulesText(rows),
                 "importe o e-CNPJ A1 (kestrel certificados importar ARQUIVO.pfx) ou conecte o token do A3"}};
        } else {
            const int number = settings_.certificateRow.value_or(0);
            if (number < 0 || static_cast<std::size_t>(number) >= rows.size()) {
                return {{name, StepOutcome::Failure,
                         "a linha " + std::to_string(number) + " (" + settings_.rowSource + ") não existe; " +
                             rowCountText(rows) + unusableModulesText(rows),
                         "escolha uma linha de kestrel certificados listar"}};
            }
            row = static_cast<std::size_t>(number);
        }
        if (const CertificateRowView view = rows.row(row); view.onToken) {
            return tokenSteps(*view.onToken, static_cast<int>(row), notTried);
        }
        const certificates::StoredCertificate& entry = rows.folder[row];
        DiagnosisStep step =
            clientCertificateStep(*entry.certificate, entry.hasPrivateKey(), entry.keyProblem,
                                  static_cast<int>(row), std::chrono::system_clock::now());
        if (pinFromStandardInput_) {
            step.detail +=
                "; --pin-stdin sem efeito: a linha é do repositório, não de um token (o PIN não foi lido)";
        }
        judgedByTheServer(step, notTried, [&](SSL_CTX* context) {
            return presentClientCertificate(context, entry.certificate.get(), entry.privateKeyPem);
        });
        return {step};
    }

    static std::string unusableModulesText(const CertificateRows& rows) {
        std::string text;
        for (const certificates::UnusableModule& module : rows.unusableModules) {
            text += "; o módulo PKCS#11 " + module.modulePath + " não pôde ser usado (" + module.reason + ")";
        }
        return text;
    }

    // Where a call from this environment would get the PIN: the library's own choice of a display.
    static PinSource pinSource(std::string& display) {
        if (const auto platform =
                ui::qtPlatformFor(ui::DisplaySettings::fromEnvironment(), ui::DisplayProbes::real())) {
            display = *platform;
            return PinSource::Window;
        }
        return environmentValue(ui::kTokenPinSetting).empty() ? PinSource::Nowhere : PinSource::Setting;
    }

    // The token, its PIN (one login with --pin-stdin) and the certificate, which the server judges
    // only when the token's session is logged in.
    std::vector<DiagnosisStep> tokenSteps(const certificates::TokenCertificate& found, int row,
                                          const std::optional<std::string>& notTried) {
        certificates::TokenKeys& tokens = certificates::processTokenKeys();
        const certificates::TokenIdentity& token = found.identity;
        const certificates::TokenLoginState state = tokens.loginState(token);
        std::vector<DiagnosisStep> steps{tokenStep(token, state.present)};
        if (!state.present) {
            steps.push_back({"PIN", StepOutcome::Skipped, "sem o token", ""});
            steps.push_back({"certificado do cliente", StepOutcome::Skipped, "sem o token", ""});
            return steps;
        }
        std::string display;
        PinStep pin = pinStep(state, pinSource(display), display, pinFromStandardInput_);
        if (pin.tryLogin) {
            std::string typed =
                readSecretFromStandardInput("PIN do token " + certificates::tokenName(token) + ": ");
            std::optional<certificates::LoginOutcome> outcome;
            if (!typed.empty()) {
                outcome = tokens.logIn(token, typed);
            }
            forgetPassword(typed);
            addLoginOutcome(pin.step, outcome, token);
        }
        steps.push_back(pin.step);
        DiagnosisStep certificate =
            clientCertificateStep(*found.certificate, true, "", row, std::chrono::system_clock::now(), true);
        std::optional<std::string> why = notTried;
        if (!why && !tokens.loginState(token).loggedIn) {
            why = pin.step.outcome == StepOutcome::Failure
                      ? "o login no token falhou"
                      : "a chave do token só assina depois do login: --pin-stdin faz um";
        }
        judgedByTheServer(certificate, why, [&](SSL_CTX* context) {
            certificates::TokenKey key = tokens.privateKey(token);
            std::vector<X509*> chain;
            for (const certificates::X509Ptr& link : found.chain) {
                chain.push_back(link.get());
            }
            return presentClientKey(context, found.certificate.get(), chain, key.key.get(), !key.signsPss);
        });
        steps.push_back(certificate);
        return steps;
    }

    // The server's verdict on the certificate step, unless the step failed or the server cannot be
    // asked now (`notTried`, or a proxy in the way).
    void judgedByTheServer(DiagnosisStep& step, const std::optional<std::string>& notTried,
                           const std::function<bool(SSL_CTX*)>& present) {
        if (!settings_.certificateRow && !settings_.keptToken) {
            step.detail +=
                " (sem índice nem DefCertificado.res a biblioteca abre a janela; conferida a linha 0)";
        }
        if (step.outcome == StepOutcome::Failure) {
            return;
        }
        if (notTried || settings_.proxy) {
            step.detail += "; aceitação pelo servidor: não conferido (" +
                           (notTried ? *notTried : std::string("a conexão passa pelo proxy")) + ")";
        } else {
            serverVerdict(present, step);
        }
    }

    // Presents the certificate in a new handshake and waits briefly for the server's refusal.
    void serverVerdict(const std::function<bool(SSL_CTX*)>& present, DiagnosisStep& step) {
        const auto tcp = tcpStep(settings_.target);
        if (tcp.outcome != StepOutcome::Ok) {
            return;
        }
        auto context = newClientContext(settings_.caFile);
        try {
            if (!present(context.get())) {
                return;
            }
        } catch (const certificates::StoreError& error) {  // the token went away, or its key
            step.outcome = StepOutcome::Failure;
            step.detail += std::string("; ") + error.what();
            step.fix = "conecte o token de novo e rode o diagnóstico outra vez";
            return;
        }
        Handshake shaken = handshake(context.get(), socket_.get(), settings_.target.host);
        std::string failure = shaken.failure;
        if (shaken.ssl) {
            failure = alertAfterHandshake(shaken.ssl.get(), socket_.get()).value_or(failure);
        }
        if (!failure.empty()) {
            step.outcome = StepOutcome::Failure;
            step.detail += "; o servidor recusou este certificado (" + failure + ")";
            step.fix =
                "o servidor não aceita a AC que emitiu o certificado ou o certificado em si: use um e-CNPJ "
                "ICP-Brasil válido, com o CNPJ habilitado no ambiente";
        } else {
            step.detail += "; o servidor aceitou o certificado no TLS";
        }
    }

    // Where the user changes the proxy's address (part 1) or its user and password (part 2): the
    // file or the variable the proxy came from.
    std::string proxyPlace(int part) const {
        const std::string& source = settings_.proxy->source;
        if (source.starts_with("variável ")) {
            return (part == 1 ? "a " : "o usuário e a senha na ") + source +
                   (part == 1 ? "" : " (http://usuário:senha@host:porta)") + ", ou grave o proxy em " +
                   kProxyConfigFileName + " ao lado do programa";
        }
        return (part == 1 ? "a linha 1 do " : "as linhas 2 e 3 do ") + source;
    }

    DiagnosisStep proxyStep(StepOutcome tcp, const std::optional<std::string>& failure) {
        if (!settings_.proxy) {
            return {"proxy", StepOutcome::Ok, "nenhum (conexão direta)", ""};
        }
        const auto& proxy = *settings_.proxy;
        const std::string where = proxy.server.host + ":" + proxy.server.port + " (" + proxy.source + ")" +
                                  (proxy.userName.empty() ? "" : ", com usuário");
        if (tcp != StepOutcome::Ok) {
            return {"proxy", StepOutcome::Skipped, where + ": sem conexão com o proxy", ""};
        }
        if (failure) {
            // 407 is the standard answer; some proxies (tinyproxy) answer 401.
            const bool credentials =
                failure->find(" 407") != std::string::npos || failure->find(" 401") != std::string::npos;
            return {"proxy", StepOutcome::Failure, where + ": " + *failure,
                    credentials ? "usuário ou senha do proxy recusados: confira " + proxyPlace(2)
                                : "o proxy não deixa passar para " + settings_.target.host + ":" +
                                      settings_.target.port + "; peça a liberação ao administrador da rede"};
        }
        return {"proxy", StepOutcome::Ok, where + ": túnel aberto (" + proxyStatus_ + ")", ""};
    }

    std::optional<int> ambienteOption_;
    std::optional<int> rowOption_;
    bool pinFromStandardInput_ = false;
    Settings settings_;
    AddressList addresses_{nullptr, &::freeaddrinfo};
    Socket socket_;
    std::string proxyStatus_;
};

}  // namespace

int runDiagnosis(std::optional<int> ambiente, std::optional<int> row, bool pinFromStandardInput,
                 std::ostream& out) {
    return DiagnosisSteps(ambiente, row, pinFromStandardInput).run(out);
}

}  // namespace kestrel::cli
