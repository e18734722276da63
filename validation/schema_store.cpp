#include "kestrel/validation/schema_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <system_error>

#include "kestrel/validation/message_kind.h"

#include <kestrel/file_replacement.h>

namespace kestrel::validation {
namespace {

namespace fs = std::filesystem;

// No schema file of the portal comes near this; a larger one is not a schema.
constexpr off_t kLargestSchemaFile = 8 * 1024 * 1024;
constexpr int kLargestFolderDepth = 8;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string systemReason() {
    return std::strerror(errno);
}

std::vector<long> versionParts(std::string_view version) {
    std::vector<long> parts;
    std::string part;
    for (const char c : std::string(version) + ".") {
        if (c == '.') {
            parts.push_back(part.empty() ? 0 : std::strtol(part.c_str(), nullptr, 10));
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

// Reads a regular file without following a link at its place.
std::string readSchemaFile(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        throw SchemaStoreError("não foi possível ler " + file.string() + ": " + systemReason());
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kLargestSchemaFile) {
        ::close(descriptor);
        throw SchemaStoreError(file.string() + " não é um arquivo de esquema comum");
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    bytes.resize(done);
    return bytes;
}

void writeNewFile(const fs::path& file, const std::string& bytes) {
    try {
        files::replaceFile(file, bytes);
    } catch (const std::system_error& failure) {
        throw SchemaStoreError("não foi possível gravar " + file.string() + ": " + failure.code().message());
    }
}

// A temporary folder of the store, removed unless released.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& store) {
        std::string pattern = (store / ".instalando-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw SchemaStoreError("não foi possível criar uma pasta em " + store.string() + ": " +
                                   systemReason());
        }
        ::chmod(pattern.c_str(), 0755);
        path_ = pattern;
    }
    ~StagingFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

struct FoundFiles {
    std::map<std::string, fs::path> schemas;  // file name -> where it was found
    std::vector<std::string> skipped;
};

FoundFiles findSchemaFiles(const fs::path& source, bool recursive) {
    FoundFiles found;
    std::error_code error;
    fs::recursive_directory_iterator walk(source, fs::directory_options::none, error);
    if (error) {
        throw SchemaStoreError("não foi possível ler a pasta " + source.string() + ": " + error.message());
    }
    for (auto entry = walk; entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (error) {
            throw SchemaStoreError("não foi possível ler a pasta " + source.string() + ": " +
                                   error.message());
        }
        const auto relative = entry->path().lexically_relative(source).string();
        const auto status = entry->symlink_status();
        if (fs::is_symlink(status)) {
            found.skipped.push_back(relative);  // a link may lead out of the folder: never followed
            continue;
        }
        if (fs::is_directory(status)) {
            if (!recursive || entry.depth() >= kLargestFolderDepth) {
                entry.disable_recursion_pending();
            }
            continue;
        }
        const auto name = entry->path().filename().string();
        if (!fs::is_regular_file(status) || lowerCase(entry->path().extension().string()) != ".xsd") {
            continue;  // the portal's archive also holds the manual and notes
        }
        const auto [place, inserted] = found.schemas.emplace(name, entry->path());
        if (!inserted) {
            throw SchemaStoreError("a pasta tem dois esquemas chamados " + name + " (" +
                                   place->second.lexically_relative(source).string() + " e " + relative +
                                   "); instale cada pacote de esquemas separadamente");
        }
    }
    return found;
}

}  // namespace

fs::path schemaStoreFolder() {
    if (const char* chosen = std::getenv("KESTREL_ESQUEMAS"); chosen && *chosen) {
        return chosen;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return fs::path(data) / "kestrel" / "esquemas";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "kestrel" / "esquemas";
}

std::optional<std::string> versionInFolderName(const fs::path& folder) {
    static const std::regex kVersion(R"((\d+\.\d{2}))");
    auto place = folder.lexically_normal();
    if (!place.has_filename() && place.has_parent_path()) {
        place = place.parent_path();  // "xsd/" names the folder xsd
    }
    for (int level = 0; level < 3 && !place.empty(); ++level) {
        const auto name = place.filename().string();
        std::smatch match;
        if (std::regex_search(name, match, kVersion)) {
            return match[1].str();
        }
        if (!place.has_parent_path() || place.parent_path() == place) {
            break;
        }
        place = place.parent_path();
    }
    return std::nullopt;
}

bool isPackageVersion(std::string_view text) {
    static const std::regex kForm(R"(\d{1,4}(\.\d{1,4}){0,3})");
    return std::regex_match(std::string(text), kForm);
}

bool newerPackage(std::string_view left, std::string_view right) {
    const bool leftNumbered = isPackageVersion(left);
    const bool rightNumbered = isPackageVersion(right);
    if (leftNumbered != rightNumbered) {
        return leftNumbered;
    }
    if (!leftNumbered) {
        return left < right;
    }
    return versionParts(left) > versionParts(right);
}

std::vector<SchemaPackage> installedPackages(const fs::path& store) {
    std::vector<SchemaPackage> packages;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(store, error)) {
        const auto name = entry.path().filename().string();
        if (!entry.is_directory(error) || entry.is_symlink(error)) {
            continue;
        }
        if (isPackageVersion(name) || name == kUnversionedPackage) {
            packages.push_back({name, entry.path()});
        }
    }
    std::sort(packages.begin(), packages.end(), [](const SchemaPackage& a, const SchemaPackage& b) {
        return newerPackage(a.version, b.version);
    });
    return packages;
}

std::optional<SchemaPackage> packageHolding(const std::vector<SchemaPackage>& packages,
                                            std::string_view mainSchema) {
    for (const auto& package : packages) {
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(package.folder / mainSchema, error))) {
            return package;
        }
    }
    return std::nullopt;
}

std::string howToInstallSchemas(const fs::path& store) {
    return "nenhum esquema GNRE instalado em " + store.string() +
           ".\n"
           "Para validar, instale os esquemas (XSD) oficiais da GNRE:\n"
           "  1. baixe o pacote do Manual de Integração do Contribuinte no Portal GNRE\n"
           "     (http://www.gnre.pe.gov.br/gnre/portal/GNRE_Principal.jsp, área de downloads);\n"
           "  2. descompacte-o numa pasta;\n"
           "  3. rode: kestrel esquemas instalar PASTA-DESCOMPACTADA\n"
           "(a variável KESTREL_ESQUEMAS escolhe outra pasta de esquemas)";
}

InstalledPackage installSchemaPackage(const fs::path& source, const fs::path& store,
                                      std::optional<std::string> version, const PackageCheck& check) {
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        throw SchemaStoreError(source.string() + " não é uma pasta");
    }
    InstalledPackage installed;
    installed.version =
        version ? *version
                : versionInFolderName(fs::absolute(source)).value_or(std::string(kUnversionedPackage));
    if (!isPackageVersion(installed.version) && installed.version != kUnversionedPackage) {
        throw SchemaStoreError("versão de pacote inválida: " + installed.version + " (use algo como 2.13)");
    }
    auto found = findSchemaFiles(source, false);
    if (found.schemas.empty()) {
        found = findSchemaFiles(source, true);
    }
    installed.skipped = std::move(found.skipped);
    for (const auto& main : knownMainSchemas()) {
        if (found.schemas.count(main) != 0) {
            installed.mainSchemas.push_back(main);
        }
    }
    if (installed.mainSchemas.empty()) {
        throw SchemaStoreError("nenhum esquema de mensagem GNRE em " + source.string() +
                               " (esperava arquivos como lote_gnre_v2.00.xsd); indique a pasta descompactada "
                               "do pacote de esquemas do Portal GNRE");
    }
    fs::create_directories(store, error);
    if (error) {
        throw SchemaStoreError("não foi possível criar " + store.string() + ": " + error.message());
    }
    StagingFolder staging(store);
    for (const auto& [name, path] : found.schemas) {
        writeNewFile(staging.path() / name, readSchemaFile(path));
        installed.files.push_back(name);
    }
    if (check) {
        check(staging.path(), installed.mainSchemas);
    }
    installed.folder = store / installed.version;
    const auto status = fs::symlink_status(installed.folder, error);
    std::optional<StagingFolder> previous;
    if (fs::exists(status)) {
        // Moved aside first, removed once the new package is in place.
        previous.emplace(store);
        fs::rename(installed.folder, previous->path() / "antigo", error);
        if (error) {
            throw SchemaStoreError("não foi possível substituir " + installed.folder.string() + ": " +
                                   error.message());
        }
        installed.replaced = true;
    }
    fs::rename(staging.path(), installed.folder, error);
    if (error) {
        if (previous) {
            std::error_code ignored;
            fs::rename(previous->path() / "antigo", installed.folder, ignored);
        }
        throw SchemaStoreError("não foi possível instalar em " + installed.folder.string() + ": " +
                               error.message());
    }
    staging.release();
    return installed;
}

}  // namespace kestrel::validation
