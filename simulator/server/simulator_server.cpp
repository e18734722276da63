/*
 * Puts the GNRE service behind an HTTPS server that listens on loopback only. The constructor sets
 * up TLS, limits and routes; start() binds the port and runs the listener on its own thread. A
 * worker notes the start time before routing, reads a POST body up to the limit, and passes it to
 * the fault administration or, after applying any fault set for its path, to the service. Answers
 * are logged on the same thread, which lets thread-local variables carry the timing. stop() first
 * wakes delayed answers, then ends the server and joins the listener.
 */
#include "simulator_server.h"

#include <httplib.h>
#include <kestrel/icp_brasil.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "state/request_log.h"
#include "state/scenario.h"
#include "xml/soap_envelope.h"

namespace gnre_sim {
namespace {

// This is 8,388,608 bytes. The 413 answer in installRoutes says 8 MB in its text, so the two must
// change together.
constexpr std::size_t kLargestBody = 8 * 1024 * 1024;  // beyond this the HTTP layer answers 413 itself
constexpr time_t kKeepAliveSeconds = 2;                // short, so that stopping never waits long
constexpr std::size_t kRequestsPerConnection = 1000;   // a client sending a series keeps one connection
constexpr time_t kReadWriteSeconds = 10;
// Idle and slow clients each hold a worker until their deadline; this many leave room for the
// real ones behind a few hundred of them.
constexpr std::size_t kWorkers = 256;
// Names the server's sessions: OpenSSL refuses to resume a session of a server that verifies
// its clients unless the session carries this context.
constexpr unsigned char kSessionIdContext[] = "gnre-sim";

// Each request runs on one worker thread from routing to logging.
thread_local Clock::time_point requestStart;
// Cleared before routing and set by logRequest; the HTTP layer's logger reads it so that an
// answered request does not get a second line.
thread_local bool requestLogged = false;

// The CNPJ of the client certificate as the portal reads an e-CNPJ: its subjectAltName field
// first, its common name ("EMPRESA LTDA:12ABC34501DE35") second; "" without one.
std::string certificateCnpjOf(const httplib::Request& request) {
    if (request.ssl == nullptr) {
        return {};
    }
    // This call adds a reference to the certificate, which X509_free below must release.
    X509* peer = SSL_get1_peer_certificate(request.ssl);
    if (peer == nullptr) {
        return {};
    }
    auto cnpj = kestrel::pki::cnpjOfCertificate(*peer);
    X509_free(peer);
    return cnpj.value_or(std::string());
}

// Runs while the SSLServer is being constructed. Returning false makes the server invalid, which
// the constructor turns into an exception.
bool configureTls(SSL_CTX& context, const ServerIdentity& identity, const ServerOptions& options,
                  ConnectionDeadlines& deadlines) {
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    if (!deadlines.install(context)) {
        return false;
    }
    if (options.portalTls) {
        // Without TLS 1.3 its own suites are never offered; these are the only 1.2 ones left.
        if (SSL_CTX_set_max_proto_version(&context, TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_cipher_list(&context, kPortalCipherSuites) != 1) {
            return false;
        }
        // The order of the portal's suite list decides, not the client's preference.
        SSL_CTX_set_options(&context, SSL_OP_CIPHER_SERVER_PREFERENCE);
    }
    // The size minus one leaves out the terminating zero, so the context is the 8 bytes of
    // "gnre-sim".
    if (SSL_CTX_set_session_id_context(&context, kSessionIdContext, sizeof kSessionIdContext - 1) != 1) {
        return false;
    }
    // The certificate goes in first: the key is checked against it, and the chain certificates
    // below are attached to it.
    if (SSL_CTX_use_certificate(&context, identity.certificate.native()) != 1 ||
        SSL_CTX_use_PrivateKey(&context, identity.key.native()) != 1 ||
        SSL_CTX_check_private_key(&context) != 1) {
        return false;
    }
    for (const auto& link : identity.chain) {
        if (SSL_CTX_add1_chain_cert(&context, link.native()) != 1) {
            return false;
        }
    }
    if (options.clientCaFile) {
        const auto file = options.clientCaFile->string();
        // The names only tell the client which issuers are accepted; the locations loaded next are
        // what its certificate is verified against.
        STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(file.c_str());
        if (names == nullptr || SSL_CTX_load_verify_locations(&context, file.c_str(), nullptr) != 1) {
            sk_X509_NAME_pop_free(names, X509_NAME_free);
            return false;
        }
        // The context takes ownership of the names, so they are freed here only on the failure
        // path above.
        SSL_CTX_set_client_CA_list(&context, names);
        // Without the second flag a client that sends no certificate would still be let in.
        SSL_CTX_set_verify(&context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return true;
}

// Checked separately so that the error names the file; a failure inside configureTls gives only a
// general TLS message.
void requireReadable(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("não foi possível ler " + file.string());
    }
}

}  // namespace

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

SimulatorServer::SimulatorServer(std::shared_ptr<const GnreService> service, const ServerIdentity& identity,
                                 ServerOptions options)
    : service_(std::move(service)), options_(std::move(options)) {
    // A negative delay becomes 0 and one above the maximum becomes the maximum, so
    // waitUnlessStopping gets a bounded wait.
    options_.slowDelay = std::clamp(options_.slowDelay, std::chrono::seconds(0), kLongestSlowDelay);
    if (options_.clientCaFile) {
        requireReadable(*options_.clientCaFile);
    }
    // Must exist before the server, whose TLS setup stores a pointer to it in the context.
    deadlines_ = std::make_unique<ConnectionDeadlines>(options_.handshakeTimeout, options_.headerTimeout);
    server_ = std::make_unique<httplib::SSLServer>(
        [&](SSL_CTX& context) { return configureTls(context, identity, options_, *deadlines_); });
    if (!server_->is_valid()) {
        throw std::runtime_error(
            "não foi possível configurar o TLS (certificado, chave ou CA de clientes inválidos)");
    }
    server_->set_keep_alive_timeout(kKeepAliveSeconds);
    server_->set_keep_alive_max_count(kRequestsPerConnection);
    // An answer goes out as several writes; without this the last one waits for the client's
    // delayed acknowledgement (about 40 ms) on every request of a kept connection.
    server_->set_tcp_nodelay(true);
    server_->set_read_timeout(kReadWriteSeconds);
    server_->set_write_timeout(kReadWriteSeconds);
    server_->set_payload_max_length(kLargestBody);
    // The HTTP server takes ownership of the pool returned here.
    server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    installRoutes();
}

SimulatorServer::~SimulatorServer() {
    stop();
}

void SimulatorServer::installRoutes() {
    // Runs once the headers are in and before the body is read. Unhandled lets normal routing go
    // on.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        requestStart = Clock::now();
        requestLogged = false;
        deadlines_->headersReceived(request.ssl);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // The logger runs after the answer is written, so the header deadline for the next request
        // on this connection starts here.
        deadlines_->answered(request.ssl);
        if (!requestLogged) {
            requestStart = Clock::now();  // the request never reached routing: no duration to tell
            logRequest(request, response.status, "recusado pela camada HTTP");
        }
    });
    server_->set_exception_handler(
        [this](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
            std::string reason = "erro desconhecido";
            try {
                // Rethrowing is the way to reach the message behind an exception_ptr. Anything not
                // derived from std::exception keeps the default reason, and the client gets a SOAP
                // fault either way.
                std::rethrow_exception(error);
            } catch (const std::exception& exception) {
                reason = exception.what();
            } catch (...) {
            }
            answer(request, response,
                   faultAnswer("soapenv:Server.userException", "java.lang.RuntimeException: " + reason));
        });
    const std::string adminPath(kAdminFaultsPath);
    server_->Delete(adminPath,
                    [this](const auto& request, auto& response) { handleAdminDelete(request, response); });
    // The HTTP layer checks Content-Length against the limit, but not a chunked body: read here,
    // the body stops at the limit whichever way it comes.
    server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                               const httplib::ContentReader& reader) {
        std::string body;
        const bool whole = reader([&body](const char* data, std::size_t length) {
            // The subtraction cannot wrap, since the body never grows past the limit. With
            // 8,388,600 bytes held, 8 more are accepted and 9 stop the reading.
            if (length > kLargestBody - body.size()) {
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (!whole) {
            response.set_header("Connection", "close");  // the rest of the body is never read
            answer(request, response,
                   {413, "text/plain; charset=utf-8", "corpo da requisição maior que 8 MB\n",
                    "corpo maior que o limite de 8 MB"});
            return;
        }
        handlePost(request, response, std::move(body));
    });
    // Takes a POST that was not handed to the reader route above and treats its body as empty.
    server_->Post(".*", [this](const auto& request, auto& response) { handlePost(request, response, {}); });
    server_->Get(".*", [this](const auto& request, auto& response) {
        answer(request, response, service_->get(request.path));
    });
}

void SimulatorServer::handlePost(const httplib::Request& request, httplib::Response& response,
                                 std::string body) {
    // The request is const and its body was read separately, so a copy carries the two together.
    // The copy keeps the ssl pointer, which the client certificate lookup needs.
    httplib::Request withBody = request;
    withBody.body = std::move(body);
    // Decided before faults are looked up, so a fault set on the administration path cannot block
    // switching faults off.
    if (request.path == kAdminFaultsPath) {
        handleAdminPost(withBody, response);
    } else {
        handleServicePost(withBody, response);
    }
}

void SimulatorServer::handleServicePost(const httplib::Request& request, httplib::Response& response) {
    // Empty when no fault is set for the path; the comparisons with a mode below are then false.
    const auto mode = faults_->lookup(request.path);
    if (mode == FaultMode::Drop) {
        // Logged by hand because this branch does not go through answer().
        logRequest(request, 200, "falha derrubar ligada: conexão encerrada sem resposta");
        // The headers go out, then the connection closes with the announced body missing.
        response.set_content_provider(1024, std::string(kAnswerContentType),
                                      [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (mode) {
        // A mode with a ready-made answer ends here, and the service does not see the request.
        // Otherwise processing goes on below.
        if (auto switched = switchedAnswer(*mode, request.path)) {
            answer(request, response, *switched);
            return;
        }
    }
    // The delay comes before the service call, so a request interrupted by a stop leaves no trace
    // in the service.
    if (mode == FaultMode::Slow && !waitUnlessStopping(options_.slowDelay)) {
        answer(
            request, response,
            faultAnswer("soapenv:Server.userException", "java.rmi.RemoteException: service shutting down"));
        return;
    }
    auto reply = service_->post(request.path, request.get_header_value("Content-Type"), request.body,
                                {certificateCnpjOf(request)});
    if (mode == FaultMode::Slow) {
        reply.summary = "lento (" + std::to_string(options_.slowDelay.count()) + " s): " + reply.summary;
    }
    answer(request, response, reply);
}

void SimulatorServer::handleAdminPost(const httplib::Request& request, httplib::Response& response) {
    std::istringstream lines(request.body);
    std::string line;
    // Settings are collected first and applied after the whole body has parsed. If the second of
    // two lines is invalid, the first is not switched on either.
    std::vector<FaultSetting> settings;
    while (std::getline(lines, line)) {
        // std::getline removes only the "\n", so a line ending in "\r\n" still carries its "\r".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const auto setting = parseFaultSetting(line);
        if (!setting) {
            answer(request, response,
                   {400, "text/plain; charset=utf-8",
                    "falha inválida: " + line + " (use CAMINHO=404|500|html|lento|derrubar)\n",
                    "falha inválida"});
            return;
        }
        settings.push_back(*setting);
    }
    std::string summary = "falhas ligadas:";
    // A body without settings changes nothing and still gets 200, with just the heading as its
    // text.
    for (const auto& setting : settings) {
        faults_->set(setting);
        summary += " " + setting.path + "=" + std::string(nameOf(setting.mode));
    }
    answer(request, response, {200, "text/plain; charset=utf-8", summary + "\n", summary});
}

void SimulatorServer::handleAdminDelete(const httplib::Request& request, httplib::Response& response) {
    faults_->clearAll();
    answer(request, response, {200, "text/plain; charset=utf-8", "falhas desligadas\n", "falhas desligadas"});
}

// Sets the response and logs it in one step, so the logged status is the one sent. The summary
// goes to the log, not to the client.
void SimulatorServer::answer(const httplib::Request& request, httplib::Response& response,
                             const HttpAnswer& reply) {
    response.status = reply.status;
    response.set_content(reply.body, reply.contentType.c_str());
    logRequest(request, reply.status, reply.summary);
}

void SimulatorServer::logRequest(const httplib::Request& request, int status, const std::string& summary) {
    requestLogged = true;
    const auto now = Clock::now();
    // Called from worker threads at the same time, so the log function must do its own locking, as
    // printLine does.
    options_.log(
        formatRequestLine({now, request.remote_addr, request.method, request.path, status, summary,
                           std::chrono::duration_cast<std::chrono::milliseconds>(now - requestStart)}));
}

bool SimulatorServer::waitUnlessStopping(std::chrono::seconds delay) {
    ++heldAnswers_;
    std::unique_lock lock(stopMutex_);
    // wait_for returns the predicate's value: true when stopping, even if that began before the
    // wait, and false when the delay ran out. Hence the negation below.
    const bool stopped = stopSignal_.wait_for(lock, delay, [this] { return stopping_; });
    --heldAnswers_;
    return !stopped;
}

int SimulatorServer::start() {
    if (!isLoopbackHost(options_.host)) {
        throw std::runtime_error("o simulador só escuta em loopback (127.0.0.1, ::1 ou localhost), não em " +
                                 options_.host);
    }
    // Port 0 lets the system choose a free port. Both ways of binding give a positive number on
    // success and -1 on failure.
    const int port = options_.port == 0
                         ? server_->bind_to_any_port(options_.host)
                         : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port <= 0) {
        throw std::runtime_error("não foi possível escutar em " + options_.host + ":" +
                                 std::to_string(options_.port) + " (porta em uso?)");
    }
    port_ = port;
    // The port is already bound here, so a busy port is reported to the caller and not lost on the
    // listener thread.
    listener_ = std::thread([this] { server_->listen_after_bind(); });
    return port_;
}

void SimulatorServer::stop() {
    {
        std::lock_guard lock(stopMutex_);
        // Set under the mutex, so a worker about to sleep in waitUnlessStopping cannot miss the
        // notification.
        stopping_ = true;
    }
    // Comes before the join: the listener waits for its workers, and one held by a slow answer
    // would delay the stop by the rest of its delay.
    stopSignal_.notify_all();
    if (server_) {
        server_->stop();
    }
    // After the first stop the thread is no longer joinable, so the destructor may call this again
    // after an explicit stop.
    if (listener_.joinable()) {
        listener_.join();
    }
}

}  // namespace gnre_sim
