/*
 * Finds the PDF module on disk, loads it and hands out the function pointer it exports. The first
 * successful call does the work and later ones reuse the pointer. The handle is never closed,
 * since closing it could leave that pointer dangling.
 */
#include "guide_pdf_writer.h"

#include "executable_folder.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace kestrel::cli {
namespace {

GuidePdfWriter load() {
    const auto folder = executableFolder();
    const std::vector<std::filesystem::path> candidates = {folder / kGuidePdfModule,
                                                           folder / KESTREL_MODULE_FOLDER / kGuidePdfModule};
    std::string searched;
    for (const auto& candidate : candidates) {
        // Only an absent file moves on to the next folder; one that exists but fails to load ends
        // the search with its own error.
        if (!std::filesystem::exists(candidate)) {
            searched += (searched.empty() ? "" : ", ") + candidate.lexically_normal().string();
            continue;
        }
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* reason = ::dlerror();
            throw GuidePdfModuleError("não foi possível carregar o gerador de PDF das guias (" +
                                      candidate.string() + "): " + (reason ? reason : "motivo desconhecido"));
        }
        // The exported symbol is a variable holding the function's address, so dlsym gives a
        // pointer to that pointer.
        const auto* entry = static_cast<const GuidePdfWriter*>(::dlsym(module, kGuidePdfEntry));
        if (entry == nullptr) {
            throw GuidePdfModuleError("o gerador de PDF das guias " + candidate.string() + " não exporta " +
                                      kGuidePdfEntry + " (instalação incompleta?)");
        }
        return *entry;
    }
    throw GuidePdfModuleError(std::string("gerador de PDF das guias não encontrado (") + kGuidePdfModule +
                              ", procurado em " + searched + "); reinstale o kestrel");
}

}  // namespace

GuidePdfWriter guidePdfWriter() {
    // If load throws, the static stays uninitialised and the next call searches again.
    static const GuidePdfWriter writer = load();
    return writer;
}

}  // namespace kestrel::cli
