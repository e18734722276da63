/*
 * Builds a SoftHSM2 token in a folder by writing its configuration and running softhsm2-util and
 * pkcs11-tool through the shell. The constructor writes the configuration, sets SOFTHSM2_CONF,
 * initialises the token and reads back its serial number, in that order, because the tools find
 * the token through the variable. addCertifiedKey makes the key pair on the token, reads out the
 * public half alone, has a certificate issued for it and stores that through addCertificate.
 * Commands go through runTool, which turns a failing status into an exception with the tool's
 * output.
 */
#include "kestrel/testing/soft_token.h"

#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <kestrel/icp_brasil.h>

#include "kestrel/testing/temporary_folder.h"

namespace kestrel::testing {

namespace fs = std::filesystem;

namespace {

// Single quotes keep the shell from interpreting anything inside them. A quote in the text closes
// the string, adds an escaped quote and opens it again: D'OR becomes 'D'\''OR'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

std::string SoftToken::modulePath() {
    return "/usr/lib/softhsm/libsofthsm2.so";
}

SoftToken::SoftToken(const fs::path& folder, SoftTokenOptions options)
    : folder_(folder), options_(std::move(options)) {
    // Also creates folder_ itself, which the configuration file below needs.
    fs::create_directories(tokenFolder());
    std::ofstream conf(configuration());
    conf << "directories.tokendir = " << tokenFolder().string() << "\n"
         << "objectstore.backend = file\nlog.level = ERROR\nslots.removable = false\n"
         << "library.reset_on_fork = " << (options_.resetOnFork ? "true" : "false") << "\n";
    if (!options_.removedMechanisms.empty()) {
        // One minus before the list: these are the ones taken away. SoftHSM2 2.6 reads the first
        // name with the minus still on it (an unknown name, ignored), so the first comes twice.
        conf << "slots.mechanisms = -" << options_.removedMechanisms.front();
        // With {"A", "B"} the whole value reads -A,A,B.
        for (const std::string& mechanism : options_.removedMechanisms) {
            conf << "," << mechanism;
        }
        conf << "\n";
    }
    // Closed here so that the text is on disk before the first tool reads it.
    conf.close();
    environment_.set("SOFTHSM2_CONF", configuration());
    // The label and user PIN set here are the ones later pkcs11-tool commands use to select the
    // token and log in.
    runTool("softhsm2-util --init-token --free --label " + shellQuoted(options_.label) +
            " --so-pin 87654321 --pin " + shellQuoted(options_.userPin));
    const std::string slots = runTool("softhsm2-util --show-slots");
    // The folder holds this one token: the only slot with a serial number (the free slot has none).
    std::istringstream lines(slots);
    for (std::string line; serial_.empty() && std::getline(lines, line);) {
        const std::size_t at = line.find("Serial number:");
        if (at != std::string::npos) {
            // 14 is the length of "Serial number:".
            std::string value = line.substr(at + 14);
            // With nothing but spaces the search gives npos, which min turns into the full length:
            // the value becomes empty and the loop goes on to the next slot.
            value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
            serial_ = value;
        }
    }
    if (serial_.empty()) {
        throw std::runtime_error("softhsm2-util não mostrou o número de série do token:\n" + slots);
    }
}

// The command is shell text, so values with spaces or quotes must arrive already quoted. Each call
// overwrites the same output file, which is read before the status check so that the exception can
// carry it.
std::string SoftToken::runTool(const std::string& command) const {
    const fs::path output = folder_ / "ferramenta.txt";
    const int status = std::system((command + " > " + shellQuoted(output.string()) + " 2>&1").c_str());
    const std::string text = readFile(output);
    if (status != 0) {
        throw std::runtime_error(command + " falhou:\n" + text);
    }
    return text;
}

pki::Certificate SoftToken::addCertifiedKey(const TestAuthority& ca, const std::string& keyIdHex,
                                            const std::string& companyName, const std::string& cnpj) {
    const std::string tool =
        "pkcs11-tool --module " + modulePath() + " --token-label " + shellQuoted(options_.label);
    runTool(tool + " --login --pin " + shellQuoted(options_.userPin) +
            " --keypairgen --key-type rsa:2048 --sensitive --id " + keyIdHex + " --label " +
            shellQuoted(companyName));
    const fs::path publicKey = folder_ / ("chave-" + keyIdHex + ".der");
    runTool(tool + " --read-object --type pubkey --id " + keyIdHex + " -o " +
            shellQuoted(publicKey.string()));
    const std::string der = readFile(publicKey);
    // d2i_PUBKEY moves the pointer it is given, hence a separate one; der must stay alive while it
    // parses.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_PUBKEY(nullptr, &bytes, static_cast<long>(der.size())), &EVP_PKEY_free);
    if (!key) {
        throw std::runtime_error("a chave pública do token não pôde ser lida");
    }
    // The authority's key signs; the token's key contributes only its public half. keyIdHex must
    // parse as hexadecimal, or stoul throws. The serial is that number plus 1000, so "1F" gives
    // 1031, away from the low numbers TestAuthority hands out from 2.
    const pki::Certificate certificate = pki::issueForPublicKey(
        {.subject = {.commonName = companyName + ":" + cnpj,
                     .organization = "ICP-Brasil",
                     .extraFields = {{"C", "BR"}, {"OU", "Certificado de TESTE - sem valor legal"}}},
         .serial = static_cast<std::uint64_t>(std::stoul(keyIdHex, nullptr, 16)) + 1000,
         .otherNames = {{pki::kIcpBrasilCnpjOid, cnpj}},
         .usage = pki::Usage::Client},
        key.get(), ca.certificate(), ca.key());
    // The shared ID is what pairs the certificate with its private key on the token.
    addCertificate(certificate, keyIdHex);
    return certificate;
}

void SoftToken::addCertificate(const pki::Certificate& certificate, const std::string& keyIdHex) {
    const fs::path file = folder_ / ("certificado-" + keyIdHex + ".der");
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, so OPENSSL_free has to release
    // it.
    const int size = i2d_X509(certificate.native(), &der);
    {
        // The inner scope closes the file, so pkcs11-tool finds it complete.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(der), size);
    }
    OPENSSL_free(der);
    runTool("pkcs11-tool --module " + modulePath() + " --token-label " + shellQuoted(options_.label) +
            " --login --pin " + shellQuoted(options_.userPin) + " --write-object " +
            shellQuoted(file.string()) + " --type cert --id " + keyIdHex + " --label " +
            shellQuoted("certificado " + keyIdHex));
}

}  // namespace kestrel::testing
