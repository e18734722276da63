// kestrel diagnosticar: checks, in order and without sending any message, what a call needs to
// reach the GNRE service: the settings, the host's name, a TCP connection, TLS with the trust the
// library uses, the client certificate it would present, and the proxy. One line per step.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "certificate_choice/default_certificate_file.h"
#include "certificates/folder_store.h"
#include "certificates/store_location.h"
#include "settings/host_program_folder.h"
#include "settings/library_settings.h"
#include "settings/proxy_config.h"
#include "commands.h"
#include "diagnosis.h"
#include "exit_codes.h"
#include "portuguese_cli.h"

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

struct Endpoint {
    std::string host;
    std::string port = "443";
};

Endpoint splitHostPort(const std::string& value) {
    Endpoint endpoint;
    const auto colon = value.rfind(':');
    if (colon != std::string::npos && value.find(']') == std::string::npos && value.find(':') == colon) {
        endpoint.host = value.substr(0, colon);
        endpoint.port = value.substr(colon + 1);
    } else {
        endpoint.host = value;
    }
    if (endpoint.host.size() > 2 && endpoint.host.front() == '[' && endpoint.host.back() == ']') {
        endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
    }
    return endpoint;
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
    std::string rowSource;
    std::chrono::seconds timeout{15};
};

class Socket {
public:
    Socket() = default;
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    ~Socket() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

using SslContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using Ssl = std::unique_ptr<SSL, decltype(&SSL_free)>;

std::string openSslError() {
    const unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    ERR_clear_error();
    return text;
}

class Diagnosis {
public:
    Diagnosis(std::optional<int> ambiente, std::optional<int> row)
        : ambienteOption_(ambiente), rowOption_(row) {}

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
        report(connected ? tlsStep()
                         : DiagnosisStep{"TLS", StepOutcome::Skipped,
                                         proxyFailure ? "o proxy não abriu o túnel" : "sem conexão TCP", ""});
        report(certificateStep(connected));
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
        } else if (const auto variable = environmentValue("https_proxy").empty()
                                             ? environmentValue("HTTPS_PROXY")
                                             : environmentValue("https_proxy");
                   !variable.empty()) {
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
            settings_.proxy = Proxy{splitHostPort(server), "", "", "variável https_proxy"};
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
                settings_.certificateRow = readDefaultCertificateRow(folder);
                settings_.rowSource = file.string();
            } catch (const DefaultCertificateFileError& error) {
                // The words the library answers a call with, after the file's name.
                return {step.name, StepOutcome::Failure,
                        file.string() + " não começa com um número de linha (" + error.what() + ")",
                        "grave só o número da linha (kestrel certificados listar), por exemplo: printf "
                        "'0\\r\\n'"};
            }
        }
        step.detail += settings_.certificateRow
                           ? ", certificado da linha " + std::to_string(*settings_.certificateRow) + " (" +
                                 settings_.rowSource + ")"
                           : ", certificado escolhido na janela";
        return step;
    }

    DiagnosisStep nameStep(const Endpoint& via) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int result = ::getaddrinfo(via.host.c_str(), via.port.c_str(), &hints, &found);
        if (result != 0) {
            return {"nome", StepOutcome::Failure, via.host + ": " + ::gai_strerror(result),
                    settings_.proxy
                        ? "confira o proxy (linha 1 do proxy_config.res ou https_proxy)"
                        : "confira o nome em " + settings_.hostVariable +
                              " e o DNS desta máquina; se a rede exige proxy, configure o proxy_config.res"};
        }
        addresses_.reset(found);
        char text[INET6_ADDRSTRLEN] = "";
        const void* address =
            found->ai_family == AF_INET6
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
        ::inet_ntop(found->ai_family, address, text, sizeof text);
        return {"nome", StepOutcome::Ok, via.host + " → " + text, ""};
    }

    DiagnosisStep tcpStep(const Endpoint& via) {
        std::string lastError = "nenhum endereço";
        const auto start = std::chrono::steady_clock::now();
        for (const addrinfo* address = addresses_.get(); address != nullptr; address = address->ai_next) {
            Socket socket(
                ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
            if (!socket) {
                continue;
            }
            const int flags = ::fcntl(socket.get(), F_GETFL);
            ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK);
            int result = ::connect(socket.get(), address->ai_addr, address->ai_addrlen);
            if (result != 0 && errno == EINPROGRESS) {
                pollfd wait{socket.get(), POLLOUT, 0};
                const int ready = ::poll(&wait, 1, static_cast<int>(settings_.timeout.count() * 1000));
                if (ready <= 0) {
                    lastError = "sem resposta em " + std::to_string(settings_.timeout.count()) + " s";
                    continue;
                }
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size);
                result = error == 0 ? 0 : -1;
                errno = error;
            }
            if (result != 0) {
                lastError = std::strerror(errno);
                continue;
            }
            ::fcntl(socket.get(), F_SETFL, flags);
            timeval limit{static_cast<time_t>(settings_.timeout.count()), 0};
            ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            socket_ = std::move(socket);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            return {
                "TCP", StepOutcome::Ok,
                "conectado a " + via.host + ":" + via.port + " em " + std::to_string(elapsed.count()) + " ms",
                ""};
        }
        return {"TCP", StepOutcome::Failure, via.host + ":" + via.port + ": " + lastError,
                settings_.proxy
                    ? "o proxy não atende nessa porta: confira o proxy_config.res"
                    : "o serviço não atende nessa porta ou um firewall bloqueia a saída; confira " +
                          settings_.hostVariable + " ou configure o proxy da rede"};
    }

    // CONNECT host:port through the proxy; the failure, if any.
    std::optional<std::string> tunnel() {
        const auto& proxy = *settings_.proxy;
        std::string request = "CONNECT " + settings_.target.host + ":" + settings_.target.port +
                              " HTTP/1.1\r\nHost: " + settings_.target.host + ":" + settings_.target.port +
                              "\r\n";
        if (!proxy.userName.empty()) {
            const std::string credentials = proxy.userName + ":" + proxy.password;
            std::string encoded(4 * ((credentials.size() + 2) / 3) + 1, '\0');
            const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                               reinterpret_cast<const unsigned char*>(credentials.data()),
                                               static_cast<int>(credentials.size()));
            encoded.resize(static_cast<std::size_t>(length));
            request += "Proxy-Authorization: Basic " + encoded + "\r\n";
        }
        request += "\r\n";
        if (::send(socket_.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            return std::string("o proxy fechou a conexão");
        }
        std::string answer;
        char buffer[512];
        while (answer.find("\r\n\r\n") == std::string::npos && answer.size() < 16384) {
            const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
            if (got <= 0) {
                return std::string("o proxy não respondeu ao CONNECT");
            }
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        proxyStatus_ = answer.substr(0, answer.find("\r\n"));
        const auto space = proxyStatus_.find(' ');
        const std::string code = space == std::string::npos ? "" : proxyStatus_.substr(space + 1, 3);
        if (code != "200") {
            return proxyStatus_;
        }
        return std::nullopt;
    }

    SslContext newContext() {
        SslContext context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
        SSL_CTX_set_default_verify_paths(context.get());
        if (!settings_.caFile.empty()) {
            SSL_CTX_load_verify_locations(context.get(), settings_.caFile.c_str(), nullptr);
        }
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
        return context;
    }

    // `serverTrusted` tells whether the server's certificate was seen and passed the checks, even when
    // the handshake failed later (a server that refuses a connection without a client certificate);
    // `agreed` what the two sides settled on by then (agreedProtocolAndSuite).
    Ssl handshake(SSL_CTX* context, int descriptor, long& verifyResult, std::string& failure,
                  bool* serverTrusted = nullptr, std::string* agreed = nullptr) {
        Ssl ssl(SSL_new(context), &SSL_free);
        SSL_set_fd(ssl.get(), descriptor);
        SSL_set_tlsext_host_name(ssl.get(), settings_.target.host.c_str());
        SSL_set1_host(ssl.get(), settings_.target.host.c_str());
        const int result = SSL_connect(ssl.get());
        verifyResult = SSL_get_verify_result(ssl.get());
        if (serverTrusted != nullptr) {
            *serverTrusted = verifyResult == X509_V_OK && SSL_get0_peer_certificate(ssl.get()) != nullptr;
        }
        if (agreed != nullptr) {
            *agreed = agreedProtocolAndSuite(ssl.get());
        }
        if (result != 1) {
            failure = openSslError();
            return Ssl(nullptr, &SSL_free);
        }
        return ssl;
    }

    // "TLSv1.2, suíte ECDHE-RSA-AES256-GCM-SHA384, ": the protocol and suite of the handshake as far as it
    // went (a server that refuses to go on without a client certificate has chosen both by then), so
    // that the user sees whether this machine meets the portal's offer. Empty before the server's hello.
    static std::string agreedProtocolAndSuite(const SSL* ssl) {
        const SSL_CIPHER* suite = SSL_get_current_cipher(ssl);
        if (suite == nullptr) {
            return {};
        }
        return std::string(SSL_get_version(ssl)) + ", suíte " + SSL_CIPHER_get_name(suite) + ", ";
    }

    DiagnosisStep tlsStep() {
        auto context = newContext();
        long verifyResult = X509_V_OK;
        std::string failure;
        bool serverTrusted = false;
        std::string agreed;
        Ssl ssl = handshake(context.get(), socket_.get(), verifyResult, failure, &serverTrusted, &agreed);
        if (!ssl && serverTrusted) {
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

    DiagnosisStep certificateStep(bool connected) {
        const DiagnosisStep none{"certificado do cliente", StepOutcome::Failure, "", ""};
        std::vector<certificates::StoredCertificate> entries;
        const auto folder = certificates::userStoreLocation();
        try {
            entries = certificates::FolderStore(folder).enumerate();
        } catch (const std::exception& error) {
            return {none.name, StepOutcome::Failure,
                    "o repositório " + folder.string() + " não pode ser lido: " + error.what(),
                    "confira as permissões da pasta (0700) ou KESTREL32_CERT_STORE"};
        }
        if (entries.empty()) {
            return {none.name, StepOutcome::Failure, "nenhum certificado em " + folder.string(),
                    "importe o e-CNPJ A1: kestrel certificados importar ARQUIVO.pfx"};
        }
        const int row = settings_.certificateRow.value_or(0);
        if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) {
            return {none.name, StepOutcome::Failure,
                    "a linha " + std::to_string(row) + " (" + settings_.rowSource +
                        ") não existe; o repositório tem " + std::to_string(entries.size()),
                    "escolha uma linha de kestrel certificados listar"};
        }
        const auto& entry = entries[static_cast<std::size_t>(row)];
        DiagnosisStep step = clientCertificateStep(*entry.certificate, entry.hasPrivateKey(),
                                                   entry.keyProblem, row, std::chrono::system_clock::now());
        if (!settings_.certificateRow) {
            step.detail +=
                " (sem índice nem DefCertificado.res a biblioteca abre a janela; conferida a linha 0)";
        }
        if (step.outcome != StepOutcome::Failure && connected && !settings_.proxy) {
            serverVerdict(entry, step);
        }
        return step;
    }

    // Presents the certificate in a new handshake and waits briefly for the server's refusal.
    void serverVerdict(const certificates::StoredCertificate& entry, DiagnosisStep& step) {
        const auto tcp = tcpStep(settings_.target);
        if (tcp.outcome != StepOutcome::Ok) {
            return;
        }
        auto context = newContext();
        std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(
            BIO_new_mem_buf(entry.privateKeyPem.data(), static_cast<int>(entry.privateKeyPem.size())),
            &BIO_free);
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
            PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
        if (!key || SSL_CTX_use_certificate(context.get(), entry.certificate.get()) != 1 ||
            SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1) {
            return;
        }
        long verifyResult = X509_V_OK;
        std::string failure;
        Ssl ssl = handshake(context.get(), socket_.get(), verifyResult, failure);
        if (ssl) {
            // With TLS 1.3 a refusal of the client certificate comes as an alert after the handshake;
            // session tickets, silence or the server's own idle close mean it was accepted.
            timeval limit{2, 0};
            ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            pollfd wait{socket_.get(), POLLIN, 0};
            if (::poll(&wait, 1, 2000) > 0) {
                char byte = 0;
                if (SSL_peek(ssl.get(), &byte, 1) <= 0) {
                    const std::string error = openSslError();
                    if (error.find("alert") != std::string::npos) {
                        failure = error;
                    }
                }
            }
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
                    credentials
                        ? "usuário ou senha do proxy recusados: confira as linhas 2 e 3 do proxy_config.res"
                        : "o proxy não deixa passar para " + settings_.target.host + ":" +
                              settings_.target.port + "; peça a liberação ao administrador da rede"};
        }
        return {"proxy", StepOutcome::Ok, where + ": túnel aberto (" + proxyStatus_ + ")", ""};
    }

    std::optional<int> ambienteOption_;
    std::optional<int> rowOption_;
    Settings settings_;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses_{nullptr, &::freeaddrinfo};
    Socket socket_;
    std::string proxyStatus_;
};

class DiagnosticarCommand : public Command {
public:
    std::string name() const override { return "diagnosticar"; }
    std::string description() const override {
        return "Confere, sem enviar mensagem, o caminho até o serviço: configurações, nome, TCP, TLS, "
               "certificado do cliente e proxy";
    }
    void declare(CLI::App& command) override {
        command.add_option("--ambiente", ambiente_, "1 produção, 2 homologação (padrão 2)")->type_name("1|2");
        command
            .add_option("--certificado", certificate_,
                        "Linha do certificado a conferir (padrão: a do DefCertificado.res, ou a 0)")
            ->type_name("INDICE");
    }
    int run(const CommandEnvironment& environment) override {
        std::optional<int> ambiente;
        std::optional<int> row;
        if (!ambiente_.empty()) {
            ambiente = parseInteger("--ambiente", ambiente_, INT32_MIN, INT32_MAX);
        }
        if (!certificate_.empty()) {
            row = parseInteger("--certificado", certificate_, INT32_MIN, INT32_MAX);
        }
        return Diagnosis(ambiente, row).run(environment.out);
    }

private:
    std::string ambiente_;
    std::string certificate_;
};

}  // namespace

std::unique_ptr<Command> makeDiagnosticarCommand() {
    return std::make_unique<DiagnosticarCommand>();
}

}  // namespace kestrel::cli
