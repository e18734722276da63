/*
 * Installs schema packages into the user's store and finds them again. An install settles the
 * package's name, collects the .xsd files of the source, requires at least one main schema among
 * them and hands over to placePackage, which copies into a staging folder, runs the caller's check
 * there and renames the result into place. GNRE and NF-e packages share that path and differ in
 * how they are named, searched and ordered. Nothing is cached: each listing reads the folders
 * anew, and the folder names alone carry the version or name.
 */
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
// Entries directly in the source have depth 0, so a folder at depth 7 is still entered and one at
// depth 8 is not.
constexpr int kLargestFolderDepth = 8;

// Taking each character as unsigned char matters: std::tolower is undefined for the negative
// values that accented bytes have where char is signed.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads errno, so call it right after the system call that failed, before another one overwrites
// it.
std::string systemReason() {
    return std::strerror(errno);
}

// The added dot closes the last part: "2.13" gives {2, 13}. An empty part counts as 0. The caller
// passes only texts that isPackageVersion accepts, whose parts have at most four digits, so strtol
// cannot overflow.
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
    // O_NOFOLLOW makes the open fail when the last component of the path is a link, even one put
    // there after findSchemaFiles looked.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        throw SchemaStoreError("não foi possível ler " + file.string() + ": " + systemReason());
    }
    struct stat status {};
    // Asked of the open descriptor and not of the path, so the file checked is the file read. The
    // size limit comes before the buffer of that size is allocated.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kLargestSchemaFile) {
        ::close(descriptor);
        throw SchemaStoreError(file.string() + " não é um arquivo de esquema comum");
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    // read may give fewer bytes than asked for, or be interrupted by a signal, so it is repeated
    // until the size seen by fstat is reached.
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
    // A file that shrank after fstat leaves zero bytes at the end of the buffer; they are cut off
    // here.
    bytes.resize(done);
    return bytes;
}

// Turns the system error into a SchemaStoreError, the type that callers of an install expect.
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
    // Created inside the store so that the later rename stays within one file system. The leading
    // dot keeps it out of both package listings, whose name checks refuse it. mkdtemp writes the
    // final name into the buffer, hence the non-const string; it also makes the folder private to
    // the user, which the chmod opens for reading by others.
    explicit StagingFolder(const fs::path& store) {
        std::string pattern = (store / ".instalando-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw SchemaStoreError("não foi possível criar uma pasta em " + store.string() + ": " +
                                   systemReason());
        }
        ::chmod(pattern.c_str(), 0755);
        path_ = pattern;
    }
    // Also runs while an exception is unwinding, so a failure to remove is ignored instead of
    // thrown.
    ~StagingFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    // Two copies would both remove the same folder.
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }
    // For use once the folder has been renamed away: the destructor then does nothing, and path()
    // is empty.
    void release() { path_.clear(); }

private:
    fs::path path_;
};

// The map's order by file name is what makes InstalledPackage::files sorted.
struct FoundFiles {
    std::map<std::string, fs::path> schemas;  // file name -> where it was found
    std::vector<std::string> skipped;
};

// Walks the source once. Even when not recursive it sees the subfolders themselves, but does not
// enter them.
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
        // symlink_status looks at the entry itself; status would describe the target, and a link
        // would pass for a file or folder.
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
        // An installed package is flat, so it can hold one file per name. Two files of the same
        // name in different subfolders are refused, because picking either could mix two packages.
        const auto [place, inserted] = found.schemas.emplace(name, entry->path());
        if (!inserted) {
            throw SchemaStoreError("a pasta tem dois esquemas chamados " + name + " (" +
                                   place->second.lexically_relative(source).string() + " e " + relative +
                                   "); instale cada pacote de esquemas separadamente");
        }
    }
    return found;
}

// Copies the files found into store/<installed.version>, through a staging folder renamed into
// place, so that a failed install leaves an earlier package of that name as it was.
void placePackage(InstalledPackage& installed, const FoundFiles& found, const fs::path& store,
                  const PackageCheck& check) {
    std::error_code error;
    fs::create_directories(store, error);
    if (error) {
        throw SchemaStoreError("não foi possível criar " + store.string() + ": " + error.message());
    }
    // From here until the rename, an exception removes the staging folder and leaves the package
    // already installed where it is.
    StagingFolder staging(store);
    for (const auto& [name, path] : found.schemas) {
        writeNewFile(staging.path() / name, readSchemaFile(path));
        installed.files.push_back(name);
    }
    // Checked on the staged copy, so the schemas load with exactly the files that will be
    // installed. The check refuses by throwing; an empty function means no check.
    if (check) {
        check(staging.path(), installed.mainSchemas);
    }
    installed.folder = store / installed.version;
    // Looks at the entry itself, so a link standing at this place, even a dangling one, counts as
    // existing and is moved aside, not followed.
    const auto status = fs::symlink_status(installed.folder, error);
    std::optional<StagingFolder> previous;
    if (fs::exists(status)) {
        // Moved aside first, removed once the new package is in place.
        previous.emplace(store);
        // The old package goes under a name inside the second temporary folder, which leaves its
        // place free: a folder cannot be renamed over one that has files in it.
        fs::rename(installed.folder, previous->path() / "antigo", error);
        if (error) {
            throw SchemaStoreError("não foi possível substituir " + installed.folder.string() + ": " +
                                   error.message());
        }
        installed.replaced = true;
    }
    fs::rename(staging.path(), installed.folder, error);
    if (error) {
        // The old package has to be moved back before `previous` goes out of scope, since its
        // destructor removes the folder with all it holds.
        if (previous) {
            std::error_code ignored;
            fs::rename(previous->path() / "antigo", installed.folder, ignored);
        }
        throw SchemaStoreError("não foi possível instalar em " + installed.folder.string() + ": " +
                               error.message());
    }
    staging.release();
}

// A link to a folder is accepted as the source itself; only the entries within it are held to the
// no-links rule.
void requireFolder(const fs::path& source) {
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        throw SchemaStoreError(source.string() + " não é uma pasta");
    }
}

// The name becomes a folder of the store. Without slashes, and with a letter or digit first, it
// can be neither ".." nor a hidden name, nor lead out of the store. It has 1 to 64 characters.
bool isPackageName(const std::string& name) {
    static const std::regex kForm(R"([A-Za-z0-9][A-Za-z0-9._-]{0,63})");
    return std::regex_match(name, kForm);
}

}  // namespace

// An empty variable counts as unset, and a relative XDG_DATA_HOME is passed over. KESTREL_ESQUEMAS
// names the store itself, with nothing appended. Without HOME the path starts at the working
// folder.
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

// For "Manual_v2.13/xsd" the first level, "xsd", has no number and the second gives "2.13". The
// search takes the first match anywhere in a name.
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
        // The parent of the root is the root itself, so the climb stops there.
        if (!place.has_parent_path() || place.parent_path() == place) {
            break;
        }
        place = place.parent_path();
    }
    return std::nullopt;
}

// One to four parts of one to four digits: "2" and "2.13" pass, "2." and an empty text do not. As
// the whole text must match, an accepted version cannot contain a path separator.
bool isPackageVersion(std::string_view text) {
    static const std::regex kForm(R"(\d{1,4}(\.\d{1,4}){0,3})");
    return std::regex_match(std::string(text), kForm);
}

// Comparing by number puts "2.13" before "2.9", which text order would reverse. Where one version
// begins with all the parts of the other, the longer is the newer. Equal keys give false both
// ways, as std::sort requires.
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

// With the error code, a store that cannot be opened gives an empty iteration instead of an
// exception. Folders whose names are not version keys, such as "nfe", are passed over.
std::vector<SchemaPackage> installedPackages(const fs::path& store) {
    std::vector<SchemaPackage> packages;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(store, error)) {
        const auto name = entry.path().filename().string();
        // is_directory follows links, so links to folders need the second test.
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

// Takes the first match and does not sort, so the result is the newest only if the list comes in
// the order installedPackages gives. A link in the schema's place does not count as holding it.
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
    requireFolder(source);
    InstalledPackage installed;
    // Made absolute first, so that a source given as "." still has folder names to search.
    installed.version =
        version ? *version
                : versionInFolderName(fs::absolute(source)).value_or(std::string(kUnversionedPackage));
    // The version becomes a folder name, so a given one is checked before anything is written;
    // "../x" is refused here.
    if (!isPackageVersion(installed.version) && installed.version != kUnversionedPackage) {
        throw SchemaStoreError("versão de pacote inválida: " + installed.version + " (use algo como 2.13)");
    }
    // The deeper search runs only when the folder itself has no .xsd file, and its result replaces
    // the first one, skipped links included.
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
    placePackage(installed, found, store, check);
    return installed;
}

fs::path nfeSchemaStore(const fs::path& store) {
    return store / "nfe";
}

// A file that is missing or cannot be examined counts as absent; the error code keeps the test
// from throwing.
bool holdsNfeSchemas(const fs::path& source) {
    std::error_code error;
    return std::any_of(kNfeMainSchemas.begin(), kNfeMainSchemas.end(),
                       [&](std::string_view main) { return fs::is_regular_file(source / main, error); });
}

InstalledPackage installNfeSchemaPackage(const fs::path& source, const fs::path& store,
                                         std::optional<std::string> name, const PackageCheck& check) {
    requireFolder(source);
    InstalledPackage installed;
    installed.version = name ? *name : fs::absolute(source).lexically_normal().filename().string();
    // A source ending in a slash has an empty file name after normalising, so the name comes from
    // the parent path: "/x/PL_009_V4/" gives "PL_009_V4".
    if (installed.version.empty()) {
        installed.version = fs::absolute(source).lexically_normal().parent_path().filename().string();
    }
    if (!isPackageName(installed.version)) {
        throw SchemaStoreError("nome de pacote inválido: " + installed.version +
                               " (use letras, algarismos, ponto, hífen ou sublinhado, como PL_009_V4)");
    }
    // Unlike a GNRE install, subfolders are not searched when this finds nothing.
    auto found = findSchemaFiles(source, false);
    installed.skipped = std::move(found.skipped);
    for (const auto main : kNfeMainSchemas) {
        if (found.schemas.count(std::string(main)) != 0) {
            installed.mainSchemas.emplace_back(main);
        }
    }
    if (installed.mainSchemas.empty()) {
        throw SchemaStoreError("nenhum esquema principal da NF-e em " + source.string() +
                               " (esperava nfe_v4.00.xsd ou procNFe_v4.00.xsd)");
    }
    // Passing the nfe folder as the store puts the staging folder there too, beside the packages
    // it may replace.
    placePackage(installed, found, nfeSchemaStore(store), check);
    return installed;
}

std::vector<SchemaPackage> installedNfePackages(const fs::path& store) {
    std::vector<SchemaPackage> packages;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(nfeSchemaStore(store), error)) {
        const auto name = entry.path().filename().string();
        if (entry.is_directory(error) && !entry.is_symlink(error) && isPackageName(name)) {
            packages.push_back({name, entry.path()});
        }
    }
    // PL_010 before PL_009: the package names grow with their issue.
    std::sort(packages.begin(), packages.end(),
              [](const SchemaPackage& a, const SchemaPackage& b) { return a.version > b.version; });
    return packages;
}

// Searches the text of each schema for schemaLocation attributes without parsing the XML, so one
// inside an XML comment counts as well, and a file named twice gives two lines. Throws
// SchemaStoreError when a schema cannot be read.
std::vector<std::string> missingIncludes(const fs::path& folder) {
    static const std::regex kLocation(R"(schemaLocation\s*=\s*["']([^"']+)["'])");
    std::vector<std::string> missing;
    std::error_code error;
    std::vector<fs::path> schemas;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && lowerCase(entry.path().extension().string()) == ".xsd") {
            schemas.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting keeps the lines in the same order from run to run.
    std::sort(schemas.begin(), schemas.end());
    for (const auto& schema : schemas) {
        const std::string text = readSchemaFile(schema);
        for (std::sregex_iterator match(text.begin(), text.end(), kLocation), end; match != end; ++match) {
            const std::string location = (*match)[1].str();
            if (!fs::exists(folder / location, error)) {
                missing.push_back(schema.filename().string() + " inclui " + location +
                                  ", que não está no pacote");
            }
        }
    }
    return missing;
}

}  // namespace kestrel::validation
