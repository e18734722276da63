// Loads libkestrel32 by name at run time and binds its twelve exports, as any host
// program does (kestrel, and marimba for the states' configurations). Where it looks, first
// match wins:
//
//   1. the --biblioteca option;
//   2. the KESTREL32_LIBRARY environment variable;
//   3. beside the kestrel executable, then ../lib (an installed tree), then
//      ../library (the build tree);
//   4. the system's library search path ("libkestrel32.so").
#pragma once

#include <kestrel32.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel::cli {

// The library could not be loaded or lacks an export; what() is one Portuguese line.
class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pointer types carry the exports' calling convention (stdcall on 32-bit Windows).
using TextExport = const char*(KESTREL_CALL*)(const char*, int, int, const char*, unsigned char,
                                              unsigned char);
using TextIndexExport = const char*(KESTREL_CALL*)(const char*, int, int, const char*, unsigned char,
                                                   unsigned char, int);
using FileExport = int(KESTREL_CALL*)(const char*, const char*, int, int, const char*, unsigned char,
                                      unsigned char);
using FileIndexExport = int(KESTREL_CALL*)(const char*, const char*, int, int, const char*, unsigned char,
                                           unsigned char, int);

// The four forms of one service.
struct ServiceExports {
    TextExport text = nullptr;
    TextIndexExport textIndex = nullptr;
    FileExport file = nullptr;
    FileIndexExport fileIndex = nullptr;
};

class Kestrel32 {
public:
    // Throws LibraryError.
    static std::unique_ptr<Kestrel32> load(const std::string& path);
    ~Kestrel32();
    Kestrel32(const Kestrel32&) = delete;
    Kestrel32& operator=(const Kestrel32&) = delete;

    const std::string& path() const { return path_; }
    ServiceExports loteRecepcao;
    ServiceExports resultadoLote;
    ServiceExports configUF;
    // The guide-query services, added later: a library without them still loads, and these
    // stay empty (kestrel consulta-guias then says the library is too old).
    ServiceExports loteRecepcaoConsulta;
    ServiceExports resultadoLoteConsulta;

private:
    Kestrel32(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

// Where to look, in order (rule 1 and 2 give a single candidate).
std::vector<std::string> libraryCandidates(const std::optional<std::string>& chosen,
                                           const std::filesystem::path& executableFolder);

// Loads the first candidate that exists (the last one, a bare name, is always tried).
// `howToChoose` ends the message when none loads: how this program's user names the library.
std::unique_ptr<Kestrel32> loadKestrel32(
    const std::optional<std::string>& chosen,
    const std::string& howToChoose = "com --biblioteca ou KESTREL32_LIBRARY");

}  // namespace kestrel::cli
