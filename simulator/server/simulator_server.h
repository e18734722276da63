// gnre-sim's HTTPS server: the GNRE service paths over TLS on loopback, the fault
// switches, an admin path to change them at run time, and one log line per request.
//
//   SimulatorServer server(service, identity, {.slowDelay = 3s});
//   int port = server.start();       // listening on 127.0.0.1:port
//   server.faults().set({"/gnreWS/services/GnreConfigUF", FaultMode::Html});
//   server.stop();
//
// Enough workers that idle or slow clients, cut off by the handshake and header time-outs, never
// leave a real request waiting; bodies, chunked or not, are refused above 8 MB (413).
//
// Admin path (loopback only, like everything else):
//   POST   /gnre-sim/falhas   body "CAMINHO=modo", one per line   sets switches
//   DELETE /gnre-sim/falhas                                       clears them all
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "connection_deadlines.h"
#include "gnre_service.h"
#include "server_identity.h"
#include "state/fault_switches.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace gnre_sim {

inline constexpr std::string_view kAdminFaultsPath = "/gnre-sim/falhas";
inline constexpr std::chrono::seconds kLongestSlowDelay{120};
// The suites of the portal's offer, in its order of preference (OpenSSL names).
inline constexpr const char* kPortalCipherSuites = "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256";

struct ServerOptions {
    std::string host = "127.0.0.1";  // loopback only: 127.0.0.1, ::1 or localhost
    int port = 0;                    // 0: any free port
    // When set, the TLS handshake requires a client certificate issued by this CA.
    std::optional<std::filesystem::path> clientCaFile;
    // The portal's offer since July 2021: TLS 1.2 only, ECDHE-RSA key exchange with AES-GCM.
    // Otherwise TLS 1.2 and 1.3 with OpenSSL's default suites.
    bool portalTls = false;
    std::chrono::seconds slowDelay{5};  // how long the slow switch waits, at most kLongestSlowDelay
    // A client that has not finished its TLS handshake, or the headers of a request, this long
    // after it began is cut off, so slow or silent clients cannot hold the workers.
    std::chrono::milliseconds handshakeTimeout{5000};
    std::chrono::milliseconds headerTimeout{10000};
    std::function<void(const std::string&)> log = [](const std::string&) {};
};

// True for the addresses the simulator may listen on.
bool isLoopbackHost(const std::string& host);

class SimulatorServer {
public:
    SimulatorServer(std::shared_ptr<const GnreService> service, const ServerIdentity& identity,
                    ServerOptions options);
    ~SimulatorServer();
    SimulatorServer(const SimulatorServer&) = delete;
    SimulatorServer& operator=(const SimulatorServer&) = delete;

    // Binds and starts serving on a thread of its own; returns the port.
    // Throws std::runtime_error when the address cannot be used.
    int start();
    // Stops listening, cuts short any slow answer and joins the server's threads.
    void stop();

    int port() const { return port_; }
    FaultSwitches& faults() { return *faults_; }
    // Answers the slow switch is holding back right now.
    int heldAnswers() const { return heldAnswers_.load(); }
    // Connections cut off for passing their handshake or header deadline.
    int cutConnections() const { return deadlines_->cutConnections(); }

private:
    void installRoutes();
    // Every POST, with the body read up to the limit (chunked bodies included).
    void handlePost(const httplib::Request& request, httplib::Response& response, std::string body);
    void handleServicePost(const httplib::Request& request, httplib::Response& response);
    void handleAdminPost(const httplib::Request& request, httplib::Response& response);
    void handleAdminDelete(const httplib::Request& request, httplib::Response& response);
    void answer(const httplib::Request& request, httplib::Response& response, const HttpAnswer& answer);
    void logRequest(const httplib::Request& request, int status, const std::string& summary);
    // False when the server began stopping during the wait.
    bool waitUnlessStopping(std::chrono::seconds delay);

    std::shared_ptr<const GnreService> service_;
    std::shared_ptr<FaultSwitches> faults_ = std::make_shared<FaultSwitches>();
    ServerOptions options_;
    // Outlives the server: the server's connections refer to it until they are freed.
    std::unique_ptr<ConnectionDeadlines> deadlines_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread listener_;
    int port_ = 0;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::atomic<int> heldAnswers_{0};
};

}  // namespace gnre_sim
