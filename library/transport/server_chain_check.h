// KESTREL32_CA_FILE on Windows: CA certificates trusted besides the system's roots. WinHTTP is
// told to let an unknown root through the handshake, and this check then runs on the server's
// certificate before any byte of the body is sent: the chain must end in a root the system
// trusts or in one of the file's certificates.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <filesystem>

namespace kestrel {

class ExtraAuthorities {
public:
    // Throws std::runtime_error when the file cannot be read or holds no certificate.
    explicit ExtraAuthorities(const std::filesystem::path& pemFile);
    ~ExtraAuthorities();
    ExtraAuthorities(const ExtraAuthorities&) = delete;
    ExtraAuthorities& operator=(const ExtraAuthorities&) = delete;

    // Whether the server's certificate chains up to a trusted root; dates and the host name are
    // WinHTTP's to check.
    bool trust(PCCERT_CONTEXT server) const;

private:
    HCERTSTORE store_;
};

}  // namespace kestrel
