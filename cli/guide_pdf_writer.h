// The guides' PDFs for kestrel guia-pdf come from a module loaded at run time,
// kestrel-guia-pdf.so: the renderer draws with cairo, and the libraries cairo brings (pixman,
// fontconfig, freetype, X11's) would otherwise be loaded by every command, lote and resultado
// too. Looked for beside the kestrel executable (a build tree), then in the installed tree's
// library folder (KESTREL_MODULE_FOLDER, relative to the executable's).
#pragma once

#include <guide_files.h>

#include <stdexcept>

namespace kestrel::cli {

// The module's one entry: result_print::writeGuidePdfs, under this C name.
using GuidePdfWriter = decltype(&result_print::writeGuidePdfs);
inline constexpr const char* kGuidePdfModule = "kestrel-guia-pdf.so";
inline constexpr const char* kGuidePdfEntry = "kestrelWriteGuidePdfs";

// The module is missing or broken; what() is one Portuguese line.
class GuidePdfModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the module once (it stays loaded) and gives its writer. Throws GuidePdfModuleError.
GuidePdfWriter guidePdfWriter();

}  // namespace kestrel::cli
