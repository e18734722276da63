// A host program for the calls benchmark (scripts/bench-calls.sh): loads kestrel32 by name as
// hosts do and sends the same batch to GnreLoteRecepcao (homologation, Bahia) again and again
// with the first certificate of the store, or writes the envelope a service call posts, so that
// curl can send the very same bytes.
//
//   kestrel32_calls_benchmark envelope lote|resultado MENSAGEM SAIDA   the posted body; URL and SOAP action
//   on stdout kestrel32_calls_benchmark chamar LIBRARY LOTE.xml N               N calls; the wall time in ms
//   on stdout
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/embedded_message.h"
#include "exchange/endpoints.h"
#include "exchange/envelope.h"
#include "exchange/line_form.h"
#include "exchange/service.h"
#include "kestrel32.h"
#include "settings/library_settings.h"
#include "text/ansi_code_page.h"

namespace {

constexpr int kBahia = 29;
constexpr int kHomologacao = 2;
constexpr const char* kVersaoDados = "2.00";

using TextExport = const char*(KESTREL_CALL*)(const char*, int, int, const char*, unsigned char,
                                              unsigned char, int);

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int writeEnvelope(const std::string& serviceName, const char* messagePath, const char* outputPath) {
    kestrel::ServiceEndpoints endpoints;
    kestrel::fncDefineEnderecos(kBahia, kHomologacao, kestrel::gnreHostsFromSettings(), endpoints);
    const auto service =
        serviceName == "resultado" ? kestrel::Service::GnreResultadoLote : kestrel::Service::GnreLoteRecepcao;
    const auto& endpoint = endpoints[service];
    const std::string message =
        kestrel::embeddedMessage(readFile(messagePath), *kestrel::AnsiCodePage::fromSettings());
    std::ofstream(outputPath, std::ios::binary) << kestrel::toCrLfLines(
        kestrel::fncMontaEnvelope(endpoint.namespaceUri, kBahia, kVersaoDados, message));
    std::printf("%s\n%s\n", endpoint.url.c_str(), endpoint.soapAction.c_str());
    return 0;
}

int callRepeatedly(const char* libraryPath, const char* batchPath, int calls) {
    void* library = ::dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    auto send = library ? reinterpret_cast<TextExport>(::dlsym(library, "fncGNRELoteRecepcaoidx")) : nullptr;
    if (!send) {
        std::fprintf(stderr, "kestrel32 not loaded: %s\n", ::dlerror());
        return 1;
    }
    const std::string batch = readFile(batchPath);
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call) {
        const std::string result = send(batch.c_str(), kBahia, kHomologacao, kVersaoDados, 0, 0, 0);
        if (result.find("TRetLote_GNRE") == std::string::npos) {
            std::fprintf(stderr, "call %d: %s\n", call + 1, result.substr(0, 300).c_str());
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", wall.count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "envelope" && argc == 5) {
        return writeEnvelope(argv[2], argv[3], argv[4]);
    }
    if (mode == "chamar" && argc == 5) {
        return callRepeatedly(argv[2], argv[3], std::max(1, std::atoi(argv[4])));
    }
    std::fprintf(stderr, "usage: %s envelope lote|resultado MENSAGEM SAIDA | chamar LIBRARY LOTE.xml N\n",
                 argv[0]);
    return 2;
}
