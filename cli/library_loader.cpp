/*
 * Finds the kestrel32 shared library and turns its named exports into typed function pointers.
 * loadKestrel32 walks the list made by libraryCandidates and passes one path at a time to
 * Kestrel32::load, which opens the library and binds the services. Three services are required and
 * the two query ones may be absent. The bound pointers are valid only while the Kestrel32 object
 * lives, because its destructor closes the library.
 */
#include "library_loader.h"

#include "executable_folder.h"

#include <dlfcn.h>

#include <cstdlib>

namespace kestrel::cli {
namespace {

constexpr const char* kLibraryName = "libkestrel32.so";

// The cast is unchecked: Function must match the export's real signature and calling convention,
// or the call itself goes wrong.
template <typename Function>
Function bind(void* handle, const std::string& path, const char* name) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        throw LibraryError("a biblioteca " + path + " não exporta " + name);
    }
    return reinterpret_cast<Function>(symbol);
}

ServiceExports bindService(void* handle, const std::string& path, const std::string& service) {
    // "ConfigUF" gives fncGNREConfigUF, fncGNREConfigUFidx, fncGNREConfigUFPath and
    // fncGNREConfigUFPathidx.
    const auto text = "fncGNRE" + service;
    return {bind<TextExport>(handle, path, text.c_str()),
            bind<TextIndexExport>(handle, path, (text + "idx").c_str()),
            bind<FileExport>(handle, path, (text + "Path").c_str()),
            bind<FileIndexExport>(handle, path, (text + "Pathidx").c_str())};
}

// All four forms, or none when the library predates the service.
ServiceExports bindOptionalService(void* handle, const std::string& path, const std::string& service) {
    // The first export alone decides. Once it is there, the other three are required and
    // bindService throws for a missing one.
    if (::dlsym(handle, ("fncGNRE" + service).c_str()) == nullptr) {
        return {};
    }
    return bindService(handle, path, service);
}

}  // namespace

std::unique_ptr<Kestrel32> Kestrel32::load(const std::string& path) {
    // Bound as they are called: a command uses a few of the library's functions and of those of
    // its own libraries (libcurl's dozens), and binding them all at load was a good part of a
    // one-shot call's time. The exports are still checked below.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw LibraryError("não foi possível carregar a biblioteca kestrel32 (" + path +
                           "): " + (reason ? reason : "motivo desconhecido"));
    }
    // The object owns the handle before anything is bound, so a missing export closes the library
    // on the way out.
    std::unique_ptr<Kestrel32> library(new Kestrel32(handle, path));
    library->loteRecepcao = bindService(handle, path, "LoteRecepcao");
    library->resultadoLote = bindService(handle, path, "ResultadoLote");
    library->configUF = bindService(handle, path, "ConfigUF");
    library->loteRecepcaoConsulta = bindOptionalService(handle, path, "LoteRecepcaoConsulta");
    library->resultadoLoteConsulta = bindOptionalService(handle, path, "ResultadoLoteConsulta");
    return library;
}

Kestrel32::~Kestrel32() {
    ::dlclose(handle_);
}

std::vector<std::string> libraryCandidates(const std::optional<std::string>& chosen,
                                           const std::filesystem::path& folder) {
    if (chosen && !chosen->empty()) {
        return {*chosen};
    }
    if (const char* fromEnvironment = std::getenv("KESTREL32_LIBRARY"); fromEnvironment && *fromEnvironment) {
        return {fromEnvironment};
    }
    std::vector<std::string> candidates;
    if (!folder.empty()) {
        for (const auto& relative : {std::filesystem::path("."), std::filesystem::path("../lib"),
                                     std::filesystem::path("../library")}) {
            // Worked out on the text alone: /opt/k/bin with ../lib becomes
            // /opt/k/lib/libkestrel32.so.
            candidates.push_back((folder / relative / kLibraryName).lexically_normal().string());
        }
    }
    // Then the system's library folders: the runtime package's SONAME first, the -dev package's name after.
    candidates.emplace_back(KESTREL32_SONAME);
    // loadKestrel32 counts on these two bare names being the last two entries, in this order.
    candidates.emplace_back(kLibraryName);
    return candidates;
}

std::unique_ptr<Kestrel32> loadKestrel32(const std::optional<std::string>& chosen,
                                         const std::string& howToChoose) {
    const auto candidates = libraryCandidates(chosen, executableFolder());
    // A single candidate means the user chose it, since the default list has at least two. Its
    // error passes through unchanged and nothing else is tried.
    if (candidates.size() == 1) {
        return Kestrel32::load(candidates.front());
    }
    std::string searched;
    const std::size_t systemNames = 2;  // KESTREL32_SONAME and kLibraryName, searched by the loader
    // With five candidates this visits 0 to 2; with only the two bare names it does not run. A
    // file that exists but fails to load ends the search with its own error.
    for (std::size_t i = 0; i + systemNames < candidates.size(); ++i) {
        if (std::filesystem::exists(candidates[i])) {
            return Kestrel32::load(candidates[i]);
        }
        searched += (searched.empty() ? "" : ", ") + candidates[i];
    }
    try {
        // A failure here is dropped because one more name remains; the last failure becomes the
        // message listing the places searched.
        return Kestrel32::load(candidates[candidates.size() - 2]);
    } catch (const LibraryError&) {
    }
    try {
        return Kestrel32::load(candidates.back());
    } catch (const LibraryError&) {
        throw LibraryError("libkestrel32.so não encontrada (procurada em " + searched +
                           " e nas pastas de bibliotecas do sistema); indique-a " + howToChoose);
    }
}

}  // namespace kestrel::cli
