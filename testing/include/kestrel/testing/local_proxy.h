// A real HTTP proxy (tinyproxy) on 127.0.0.1 that asks for basic authentication, started
// for one test and stopped in the destructor. Clients reach HTTPS servers through it with CONNECT.
//
//   if (!kestrel::testing::LocalProxy::available()) GTEST_SKIP() << "...";
//   kestrel::testing::LocalProxy proxy("usuario", "senha123");
//   ... use proxy.address() ...
//   EXPECT_THAT(proxy.log(), HasSubstr("CONNECT"));
#pragma once

#include "kestrel/testing/temporary_folder.h"

#include <sys/types.h>
#include <string>

namespace kestrel::testing {

class LocalProxy {
public:
    // Whether the tinyproxy program is installed.
    static bool available();

    // Starts the proxy and waits (at most ten seconds) until it accepts connections;
    // throws std::runtime_error when it does not. User and password: letters and digits.
    LocalProxy(const std::string& user, const std::string& password);
    ~LocalProxy();
    LocalProxy(const LocalProxy&) = delete;
    LocalProxy& operator=(const LocalProxy&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>", the form a proxy setting takes.
    std::string address() const;
    // What the proxy logged so far (one line per connection it handled, among others).
    std::string log() const;

private:
    TemporaryFolder folder_;
    int port_ = 0;
    pid_t process_ = -1;
};

}  // namespace kestrel::testing
