/*
 * Runs a tinyproxy process on a loopback port for as long as the object lives. The constructor
 * writes a configuration into the object's temporary folder, forks and executes the program, then
 * polls the port, so it returns only once the proxy accepts connections. The destructor ends the
 * process and reaps it. The log is read back from the same folder, and a static check lets a test
 * skip where the program is not installed.
 */
#include "kestrel/testing/local_proxy.h"

#include "kestrel/testing/https_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kestrel::testing {
namespace {

constexpr const char* kProgram = "/usr/bin/tinyproxy";

// Probes by making a real TCP connection to loopback and closing it at once; a refused connection
// just means "not yet" to the polling constructor.
bool accepts(int port) {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// With WNOHANG, waitpid returns 0 while the child still runs, so the comparison holds only once it
// has ended. That call also reaps the child, so after a true result its pid must not be signalled
// or waited for again.
bool exited(pid_t process) {
    int status = 0;
    return ::waitpid(process, &status, WNOHANG) == process;
}

}  // namespace

bool LocalProxy::available() {
    return ::access(kProgram, X_OK) == 0;
}

LocalProxy::LocalProxy(const std::string& user, const std::string& password) : port_(unusedLoopbackPort()) {
    std::string config = "Port " + std::to_string(port_) +
                         "\n"
                         "Listen 127.0.0.1\n"
                         "Timeout 30\n"
                         "MaxClients 20\n"
                         "Allow 127.0.0.1\n"
                         "LogLevel Info\n"
                         "LogFile \"" +
                         folder_.file("tinyproxy.log") + "\"\n" + "PidFile \"" +
                         folder_.file("tinyproxy.pid") + "\"\n" + "BasicAuth " + user + " " + password + "\n";
    std::string configFile = folder_.write("tinyproxy.conf", config).string();
    // The -d option keeps tinyproxy in the foreground, so the pid from fork stays the proxy's own
    // and can be signalled later.
    process_ = ::fork();
    if (process_ == 0) {
        // The proxy must not outlive a test process that crashes or is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(kProgram, kProgram, "-d", "-c", configFile.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (process_ < 0) {
        throw std::runtime_error("LocalProxy: cannot start tinyproxy");
    }
    // 200 tries 50 ms apart give the 10 s named in the error below.
    for (int i = 0; i < 200; ++i) {
        if (accepts(port_)) {
            return;
        }
        // Checked after a failed connection so that a bad configuration, or a failed execl ending
        // in _exit(127), is reported at once instead of after the full wait.
        if (exited(process_)) {
            process_ = -1;
            throw std::runtime_error("LocalProxy: tinyproxy stopped at start; log: " + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("LocalProxy: tinyproxy did not accept connections within 10 s");
}

LocalProxy::~LocalProxy() {
    if (process_ <= 0) {
        return;
    }
    ::kill(process_, SIGTERM);
    // Allows 100 times 20 ms, about 2 s, for an orderly end; after that SIGKILL and a blocking
    // waitpid make sure no zombie stays behind.
    for (int i = 0; i < 100; ++i) {
        if (exited(process_)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(process_, SIGKILL);
    ::waitpid(process_, nullptr, 0);
}

std::string LocalProxy::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string LocalProxy::log() const {
    try {
        return readFile(folder_.path() / "tinyproxy.log");
    } catch (const std::exception&) {
        // An unreadable log gives an empty string, so the constructor can add log() to its error
        // text without another exception taking that error's place.
        return {};
    }
}

}  // namespace kestrel::testing
