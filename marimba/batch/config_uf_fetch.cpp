#include "batch/config_uf_fetch.h"

#include <kestrel/gnre_xml/gnre_namespace.h>
#include <kestrel/gnre_xml/uf_table.h>

#include <exception>
#include <mutex>
#include <thread>

#include "library_loader.h"

namespace kestrel::marimba {
namespace {

// Loaded once and kept for the process's life, never unloaded: the library may have loaded its
// window plugin, and what it keeps for the process (its token modules, its connections) is reached
// only through its own statics, which an unload at exit would throw away still in use.
cli::Kestrel32& library() {
    static cli::Kestrel32* const loaded =
        cli::loadKestrel32(std::nullopt, "com a variável KESTREL32_LIBRARY").release();
    return *loaded;
}

}  // namespace

std::string configQueryMessage(const std::string& uf, int ambiente) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsultaConfigUf xmlns=\"") +
           gnre_xml::kGnreNamespace + "\">\n  <ambiente>" + std::to_string(ambiente) + "</ambiente>\n  <uf>" +
           uf + "</uf>\n</TConsultaConfigUf>\n";
}

namespace {

std::vector<FetchedConfig> askEach(const std::vector<std::string>& ufs, int ambiente, int certificateRow) {
    std::vector<FetchedConfig> fetched;
    for (const auto& uf : ufs) {
        FetchedConfig config{uf, {}, {}};
        const auto code = gnre_xml::ibgeCodeOfUf(uf);
        if (!code) {
            config.failure = "UF " + uf + " desconhecida";
            fetched.push_back(std::move(config));
            continue;
        }
        try {
            const char* result = library().configUF.textIndex(configQueryMessage(uf, ambiente).c_str(), *code,
                                                              ambiente, "1.00", 0, 0, certificateRow);
            const std::string text = result != nullptr ? result : "";
            (text.rfind("<?xml", 0) == 0 ? config.answer : config.failure) = text;
        } catch (const cli::LibraryError& error) {
            config.failure = error.what();
        }
        fetched.push_back(std::move(config));
    }
    return fetched;
}

}  // namespace

// The calls are made on a thread of their own, joined before the fetch returns. What the
// library's TLS keeps per thread (OpenSSL's random generators, its error queue) is freed only as
// that thread ends. Qt's pool threads end detached, after QThreadPool has stopped waiting for
// them: a program that quit right after a fetch raced that end with OpenSSL's clean-up at exit,
// which then dropped the thread's state unfreed.
std::vector<FetchedConfig> fetchConfigUf(const std::vector<std::string>& ufs, int ambiente,
                                         int certificateRow) {
    static std::mutex oneCallAtATime;
    std::lock_guard lock(oneCallAtATime);
    std::vector<FetchedConfig> fetched;
    std::exception_ptr failure;
    std::thread caller([&] {
        try {
            fetched = askEach(ufs, ambiente, certificateRow);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    caller.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return fetched;
}

}  // namespace kestrel::marimba
