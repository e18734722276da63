// A 32-bit host's check of how kestrel32.dll takes its arguments: every export, found in the
// DLL's own export table, is bound with GetProcAddress to a pointer of the type its declaration
// gives (kestrel32.h; the Windows headers for the COM exports) and called with the stack pointer
// read just before and just after. With stdcall the callee removes exactly the arguments that
// the caller pushed, so the stack pointer comes back unchanged; an export of another convention,
// or one that takes more or fewer arguments than declared, leaves it moved. Each call also gets
// the answer that its arguments ask for, read from the slots the declaration gives them.
//
// Functions of this program with known conventions calibrate the measure first: a wrong
// convention and a wrong argument count must show as a move, or nothing else is believed.
//
// Prints one line per check and closes with "N passed, M failed"; exits 1 on any failure.
#include <windows.h>

#include <olectl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kestrel32.h"

#if !defined(_M_IX86) && !defined(__i386__)
#error "the stack check is for the 32-bit build"
#endif

namespace {

volatile unsigned allocaSize = 16;

// How far the stack pointer moved across one call: 0 when the callee removed what the caller
// pushed. The alloca makes the compiler restore the stack pointer from the frame pointer on the
// way out, so a call that moved it (the calibration's wrong ones) does not break this function.
template <typename Result, typename Function, typename... Arguments>
[[gnu::noinline]] std::intptr_t stackShift(Result& result, Function function, Arguments... arguments) {
    volatile char* anchor = static_cast<char*>(__builtin_alloca(allocaSize));
    anchor[0] = 0;
    std::uintptr_t before = 0;
    std::uintptr_t after = 0;
    asm volatile("movl %%esp, %0" : "=r"(before)::"memory");
    result = function(arguments...);
    asm volatile("movl %%esp, %0" : "=r"(after)::"memory");
    return static_cast<std::intptr_t>(after - before);
}

struct Check {
    std::string name;
    std::function<std::string()> run;  // empty when it passed, otherwise what was wrong
};

std::string shiftProblem(std::intptr_t shift) {
    return shift == 0 ? std::string()
                      : "the stack pointer moved by " + std::to_string(shift) +
                            " bytes: the export does not clean up the arguments as declared";
}

// --- calibration: functions of known conventions, called right and wrong -----------------

extern "C" [[gnu::noinline]] int __stdcall sixStdcall(int a, int b, int c, int d, int e, int f) {
    return a + b + c + d + e + f;
}
extern "C" [[gnu::noinline]] int __stdcall fiveStdcall(int a, int b, int c, int d, int e) {
    return a + b + c + d + e;
}
extern "C" [[gnu::noinline]] int __cdecl sixCdecl(int a, int b, int c, int d, int e, int f) {
    return a + b + c + d + e + f;
}

using SixStdcall = int(__stdcall*)(int, int, int, int, int, int);
using SixCdecl = int(__cdecl*)(int, int, int, int, int, int);

// A call through a pointer whose type lies about the function, as a wrong header would.
template <typename Lie, typename Function>
Lie lyingAbout(Function function) {
    Lie lie;
    static_assert(sizeof lie == sizeof function);
    std::memcpy(&lie, &function, sizeof lie);
    return lie;
}

std::vector<Check> calibration() {
    auto expectShift = [](std::intptr_t expected, auto function) {
        return [expected, function]() -> std::string {
            int result = 0;
            const std::intptr_t shift = stackShift(result, function, 1, 2, 3, 4, 5, 6);
            if (shift != expected) {
                return "measured " + std::to_string(shift) + " bytes, expected " + std::to_string(expected) +
                       ": the measure cannot be trusted";
            }
            return {};
        };
    };
    return {
        {"calibration: stdcall called as stdcall", expectShift(0, SixStdcall(&sixStdcall))},
        {"calibration: cdecl called as cdecl", expectShift(0, SixCdecl(&sixCdecl))},
        {"calibration: cdecl called as stdcall (wrong convention)",
         expectShift(-24, lyingAbout<SixStdcall>(&sixCdecl))},
        {"calibration: stdcall called as cdecl (wrong convention)",
         expectShift(24, lyingAbout<SixCdecl>(&sixStdcall))},
        {"calibration: 5-argument stdcall called with 6 (wrong argument count)",
         expectShift(-4, lyingAbout<SixStdcall>(&fiveStdcall))},
    };
}

// --- the exports ---------------------------------------------------------------------------

constexpr const char* kRefusedUf = "-4 ERRO: Valor do par\xE2metro iUF desconhecido pela kestrel32.dll";
constexpr int kUnknownUf = 18;
constexpr int kHomologacao = 2;
constexpr const char* kQuery =
    "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>BA</uf>"
    "</TConsultaConfigUf>";

HMODULE library = nullptr;
std::filesystem::path folder;

template <typename Function>
Function bound(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string bothProblems(std::intptr_t shift, const std::string& answer) {
    std::string problem = shiftProblem(shift);
    if (!answer.empty()) {
        problem += (problem.empty() ? "" : "; ") + answer;
    }
    return problem;
}

// Text forms: an unknown UF in the second slot with a valid environment in the third gives the
// -4 text, nothing sent.
template <typename Function, typename... Index>
std::string checkText(const char* name, Index... index) {
    auto function = bound<Function>(name);
    if (function == nullptr) {
        return "not exported";
    }
    const char* result = nullptr;
    const std::intptr_t shift =
        stackShift(result, function, kQuery, kUnknownUf, kHomologacao, "1.00", static_cast<unsigned char>(0),
                   static_cast<unsigned char>(0), index...);
    const std::string text = result != nullptr ? result : "(null)";
    return bothProblems(shift, text == kRefusedUf ? "" : "answered \"" + text + "\" instead of the -4 text");
}

// File forms: the same refusal read from the input file, written to the output file, code -2.
template <typename Function, typename... Index>
std::string checkFile(const char* name, Index... index) {
    auto function = bound<Function>(name);
    if (function == nullptr) {
        return "not exported";
    }
    const std::filesystem::path input = folder / "consulta.xml";
    const std::filesystem::path output = folder / (std::string(name) + ".xml");
    std::ofstream(input, std::ios::binary) << kQuery;
    int code = 0;
    const std::intptr_t shift =
        stackShift(code, function, input.string().c_str(), output.string().c_str(), kUnknownUf, kHomologacao,
                   "1.00", static_cast<unsigned char>(0), static_cast<unsigned char>(0), index...);
    const std::string written = readFile(output);
    std::string answer;
    if (code != -2 || written != std::string(kRefusedUf) + "\r\n") {
        answer = "returned " + std::to_string(code) + " and wrote \"" + written +
                 "\" instead of -2 and the -4 text";
    }
    return bothProblems(shift, answer);
}

template <typename Function>
std::string checkNoArguments(const char* name) {
    auto function = bound<Function>(name);
    if (function == nullptr) {
        return "not exported";
    }
    HRESULT result = E_FAIL;
    const std::intptr_t shift = stackShift(result, function);
    return bothProblems(shift,
                        result == S_OK ? "" : "answered " + std::to_string(result) + " instead of S_OK");
}

std::string checkClassObject() {
    auto function = bound<decltype(&DllGetClassObject)>("DllGetClassObject");
    if (function == nullptr) {
        return "not exported";
    }
    void* object = &library;
    HRESULT result = S_OK;
    const std::intptr_t shift = stackShift(result, function, CLSID_NULL, IID_IClassFactory, &object);
    std::string answer;
    if (result != CLASS_E_CLASSNOTAVAILABLE || object != nullptr) {
        answer = "answered " + std::to_string(result) + " instead of CLASS_E_CLASSNOTAVAILABLE and no object";
    }
    return bothProblems(shift, answer);
}

// One row per export: its name once, the pointer type from its own declaration.
#define KESTREL_TEXT(name)                                      \
    {                                                           \
#name, [] { return checkText<decltype(&name)>(#name); } \
    }
#define KESTREL_TEXT_INDEX(name)                                    \
    {                                                               \
#name, [] { return checkText<decltype(&name)>(#name, -1); } \
    }
#define KESTREL_FILE(name)                                      \
    {                                                           \
#name, [] { return checkFile<decltype(&name)>(#name); } \
    }
#define KESTREL_FILE_INDEX(name)                                    \
    {                                                               \
#name, [] { return checkFile<decltype(&name)>(#name, -1); } \
    }

std::vector<Check> exportChecks() {
    return {
        KESTREL_TEXT(fncGNRELoteRecepcao),
        KESTREL_TEXT_INDEX(fncGNRELoteRecepcaoidx),
        KESTREL_FILE(fncGNRELoteRecepcaoPath),
        KESTREL_FILE_INDEX(fncGNRELoteRecepcaoPathidx),
        KESTREL_TEXT(fncGNREResultadoLote),
        KESTREL_TEXT_INDEX(fncGNREResultadoLoteidx),
        KESTREL_FILE(fncGNREResultadoLotePath),
        KESTREL_FILE_INDEX(fncGNREResultadoLotePathidx),
        KESTREL_TEXT(fncGNREConfigUF),
        KESTREL_TEXT_INDEX(fncGNREConfigUFidx),
        KESTREL_FILE(fncGNREConfigUFPath),
        KESTREL_FILE_INDEX(fncGNREConfigUFPathidx),
        KESTREL_TEXT(fncGNRELoteRecepcaoConsulta),
        KESTREL_TEXT_INDEX(fncGNRELoteRecepcaoConsultaidx),
        KESTREL_FILE(fncGNRELoteRecepcaoConsultaPath),
        KESTREL_FILE_INDEX(fncGNRELoteRecepcaoConsultaPathidx),
        KESTREL_TEXT(fncGNREResultadoLoteConsulta),
        KESTREL_TEXT_INDEX(fncGNREResultadoLoteConsultaidx),
        KESTREL_FILE(fncGNREResultadoLoteConsultaPath),
        KESTREL_FILE_INDEX(fncGNREResultadoLoteConsultaPathidx),
        {"DllRegisterServer",
         [] { return checkNoArguments<decltype(&DllRegisterServer)>("DllRegisterServer"); }},
        {"DllUnregisterServer",
         [] { return checkNoArguments<decltype(&DllUnregisterServer)>("DllUnregisterServer"); }},
        {"DllCanUnloadNow", [] { return checkNoArguments<decltype(&DllCanUnloadNow)>("DllCanUnloadNow"); }},
        {"DllGetClassObject", checkClassObject},
    };
}

// The names in the DLL's export table, read from the loaded image.
std::set<std::string> exportedNames(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    std::set<std::string> result;
    for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
        result.insert(reinterpret_cast<const char*>(base + names[i]));
    }
    return result;
}

}  // namespace

int main() {
    // Every call here is refused before the network; should a refusal ever fail, the call goes to
    // a closed port of this machine.
    for (const char* host :
         {"KESTREL32_HOST_PORTAL", "KESTREL32_HOST_PRODUCAO", "KESTREL32_HOST_HOMOLOGACAO"}) {
        _putenv_s(host, "127.0.0.1:9");
    }
    int passed = 0;
    int failed = 0;
    auto report = [&](const std::string& name, const std::string& problem) {
        if (problem.empty()) {
            ++passed;
            std::printf("ok      %s\n", name.c_str());
        } else {
            ++failed;
            std::printf("FAILED  %s: %s\n", name.c_str(), problem.c_str());
        }
    };
    for (const Check& check : calibration()) {
        report(check.name, check.run());
    }

    library = LoadLibraryW(L"kestrel32.dll");
    if (library == nullptr) {
        report("LoadLibrary(kestrel32.dll)", "failed with " + std::to_string(GetLastError()));
    } else {
        folder = std::filesystem::temp_directory_path() /
                 ("kestrel-stdcall-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder);
        std::set<std::string> unchecked = exportedNames(library);
        for (const Check& check : exportChecks()) {
            report(check.name, check.run());
            unchecked.erase(check.name);
        }
        for (const std::string& name : unchecked) {
            report(name, "exported, but this program has no check for it");
        }
        std::filesystem::remove_all(folder);
        FreeLibrary(library);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
