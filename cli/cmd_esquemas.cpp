// kestrel esquemas: the official GNRE schema packages that validation uses.
//
//   kestrel esquemas instalar ~/Downloads/Manual_GNRE_v2.13/xsd [--versao 2.13]
//   kestrel esquemas listar
//
// Packages live in $KESTREL_ESQUEMAS or ${XDG_DATA_HOME:-~/.local/share}/kestrel/esquemas, one
// folder per package version.
#include <kestrel/validation/schema_store.h>
#include <kestrel/validation/xsd_validation.h>

#include <filesystem>

#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "portuguese_cli.h"

namespace kestrel::cli {
namespace {

namespace fs = std::filesystem;

// One object serves the whole command: declare binds the options to its members and keeps the two
// subcommand pointers, and run then asks which subcommand was parsed and passes the store folder
// on. Installing splits by what the source folder holds. A GNRE package goes in only if its main
// schemas load, while an NF-e package goes in with warnings. Listing shows both kinds, the GNRE
// ones first. Results go to out and problems to err, and each path ends in an exit code.
class EsquemasCommand final : public Command {
public:
    std::string name() const override { return "esquemas"; }
    std::string description() const override {
        return "Instala e lista os pacotes de esquemas XSD oficiais da GNRE (e da NF-e) usados na validação";
    }

    void declare(CLI::App& command) override {
        // Zero subcommands are accepted here so that a bare "kestrel esquemas" reaches run, which
        // answers with its own usage message. Naming both in one call is refused by the parser.
        command.require_subcommand(0, 1);
        command.footer(
            "Pasta dos pacotes: $KESTREL_ESQUEMAS ou ${XDG_DATA_HOME:-~/.local/share}/kestrel/esquemas.\n"
            "Os esquemas vêm do pacote do Manual de Integração do Contribuinte, baixado do Portal GNRE.\n\n" +
            helpFooter(
                {.examples = {"kestrel esquemas instalar ~/Downloads/PL_GNRE_v2.13",
                              "kestrel esquemas instalar ~/Downloads/PL_009_V4", "kestrel esquemas listar"},
                 .exitCodes = {0, 2, 5},
                 .ownWords = {{0, "pacote instalado ou lista mostrada"}}}));
        // CLI11 owns the subcommand; the pointer is kept only so that run can ask whether it was
        // parsed.
        instalar_ = command.add_subcommand(
            "instalar",
            "Copia os arquivos .xsd de PASTA (e subpastas) como um pacote; links não são seguidos. A versão "
            "do pacote vem de --versao ou do nome da pasta (por exemplo ..._v2.13). Uma pasta com "
            "nfe_v4.00.xsd ou procNFe_v4.00.xsd é um pacote da NF-e (PL_009_V4, PL_010_V1.30...), "
            "guardado com o nome da pasta (ou --versao), que o guias-da-nfe usa para conferir as NF-e");
        usePortugueseInSubcommand(*instalar_);
        // required() counts only when instalar itself is given, so listar works without a PASTA.
        instalar_->add_option("PASTA", source_, "Pasta descompactada do pacote de esquemas")->required();
        instalar_->add_option("--versao", version_, "Versão do pacote, por exemplo 2.13")
            ->type_name("VERSAO");
        listar_ = command.add_subcommand("listar", "Lista os pacotes instalados, o mais novo primeiro");
        usePortugueseInSubcommand(*listar_);
    }

    int run(const CommandEnvironment& environment) override {
        const auto store = validation::schemaStoreFolder();
        if (instalar_->parsed()) {
            return install(store, environment);
        }
        if (listar_->parsed()) {
            return list(store, environment);
        }
        // Reached when neither subcommand was given, which declare allows.
        throw UsageError("esquemas: informe o que fazer: instalar PASTA ou listar");
    }

private:
    // The folder's content, not an option, decides the kind of package. For GNRE the check is
    // strict: one main schema that does not load ends the install with kFileError.
    int install(const fs::path& store, const CommandEnvironment& environment) const {
        if (validation::holdsNfeSchemas(source_)) {
            return installNfe(store, environment);
        }
        validation::InstalledPackage installed;
        try {
            // An absent --versao is passed as nullopt, not as an empty version, so the store can
            // tell "not given" from a version such as "2.13".
            installed = validation::installSchemaPackage(
                source_, store, version_.empty() ? std::nullopt : std::optional(version_),
                [](const fs::path& folder, const std::vector<std::string>& mainSchemas) {
                    for (const auto& main : mainSchemas) {
                        try {
                            validation::checkSchemaLoads(folder / main);
                        } catch (const std::runtime_error& error) {
                            // The loader's error is turned into a SchemaStoreError because that is
                            // the type the outer catch handles. It leaves at the first schema that
                            // fails, so later ones are not tried.
                            throw validation::SchemaStoreError(std::string(error.what()) +
                                                               "; o pacote não foi instalado");
                        }
                    }
                });
        } catch (const validation::SchemaStoreError& error) {
            environment.err << "kestrel: " << error.what() << "\n";
            return kFileError;
        }
        reportInstalled(installed, "Pacote de esquemas ", environment);
        environment.out << "Mensagens que valida:";
        for (const auto& main : installed.mainSchemas) {
            environment.out << " " << main;
        }
        environment.out << "\n";
        // The install has already succeeded here: this is a hint on naming, and the exit code
        // stays kSuccess.
        if (installed.version == validation::kUnversionedPackage) {
            environment.out
                << "A versão do pacote não aparece no nome da pasta; para guardar mais de um pacote, "
                   "informe-a com --versao (por exemplo --versao 2.13)\n";
        }
        return kSuccess;
    }

    // Shared by both kinds of package. Skipped links go to err, so out carries only the summary,
    // for example "Pacote de esquemas 2.13 instalado em PASTA: 12 arquivos .xsd".
    static void reportInstalled(const validation::InstalledPackage& installed, const std::string& what,
                                const CommandEnvironment& environment) {
        for (const auto& skipped : installed.skipped) {
            environment.err << "kestrel: ignorado (link, não seguido): " << skipped << "\n";
        }
        environment.out << what << installed.version
                        << (installed.replaced ? " substituído em " : " instalado em ")
                        << installed.folder.string() << ": " << installed.files.size() << " arquivos .xsd\n";
    }

    // An NF-e package is installed even when it misses a file: guias-da-nfe then says so and uses
    // another package, and the invoice check is a warning anyway.
    int installNfe(const fs::path& store, const CommandEnvironment& environment) const {
        validation::InstalledPackage installed;
        // Declared outside the try because the callback fills it by reference and it is read after
        // the install returns.
        std::vector<std::string> warnings;
        try {
            installed = validation::installNfeSchemaPackage(
                source_, store, version_.empty() ? std::nullopt : std::optional(version_),
                [&](const fs::path& folder, const std::vector<std::string>& mainSchemas) {
                    // A missing include settles the matter: the loop below then runs over an empty
                    // list and no schema is loaded.
                    warnings = validation::missingIncludes(folder);
                    // With a file missing, libxml2 would only say the same of the staging folder.
                    for (const auto& main : warnings.empty() ? mainSchemas : std::vector<std::string>{}) {
                        try {
                            validation::checkSchemaLoads(folder / main);
                        } catch (const std::runtime_error& error) {
                            // Unlike in install, the failure is collected instead of thrown, so
                            // the remaining main schemas are still tried and the package is kept.
                            warnings.push_back(main + " não carrega: " + error.what());
                        }
                    }
                });
        } catch (const validation::SchemaStoreError& error) {
            environment.err << "kestrel: " << error.what() << "\n";
            return kFileError;
        }
        reportInstalled(installed, "Pacote de esquemas da NF-e ", environment);
        for (const auto& warning : warnings) {
            environment.err << "kestrel: aviso: pacote " << installed.version << ": " << warning << "\n";
        }
        // Warnings do not change the exit code: a package with missing files still ends in
        // kSuccess.
        if (!warnings.empty()) {
            environment.err << "kestrel: aviso: as NF-e não são conferidas pelo pacote " << installed.version
                            << " enquanto faltar o que está acima; instale-o de novo com os arquivos que "
                               "faltam\n";
        }
        return kSuccess;
    }

    // The GNRE part runs first and gives the exit code. The NF-e part adds its section only when
    // such a package is installed, and keeps the order installedNfePackages returns, since
    // guias-da-nfe tries them in that order.
    static int list(const fs::path& store, const CommandEnvironment& environment) {
        const int code = listGnre(store, environment);
        const auto nfe = validation::installedNfePackages(store);
        if (!nfe.empty()) {
            environment.out << "Pacotes de esquemas da NF-e em " << validation::nfeSchemaStore(store).string()
                            << " (kestrel guias-da-nfe usa o primeiro que carrega):\n";
            for (const auto& package : nfe) {
                environment.out << "  " << package.version << "  " << countSchemas(package.folder)
                                << " arquivos .xsd\n";
            }
        }
        return code;
    }

    // Counts only the top level of the folder, and the extension must be exactly ".xsd", in lower
    // case. With the error_code form, a folder that cannot be opened counts as 0 instead of
    // throwing.
    static std::size_t countSchemas(const fs::path& folder) {
        std::size_t count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            count += entry.path().extension() == ".xsd" ? 1 : 0;
        }
        return count;
    }

    static int listGnre(const fs::path& store, const CommandEnvironment& environment) {
        const auto packages = validation::installedPackages(store);
        // An empty store is a normal state, not a failure: the user gets the install instructions
        // and exit code 0.
        if (packages.empty()) {
            environment.out << validation::howToInstallSchemas(store) << "\n";
            return kSuccess;
        }
        environment.out << "Pacotes de esquemas em " << store.string()
                        << " (o mais novo é usado primeiro):\n";
        for (const auto& package : packages) {
            environment.out << "  " << package.version << "  " << countSchemas(package.folder)
                            << " arquivos .xsd\n";
        }
        return kSuccess;
    }

    // Both are null until declare has run, and run dereferences them, so declare must come first.
    CLI::App* instalar_ = nullptr;
    CLI::App* listar_ = nullptr;
    // CLI11 writes into these two strings while parsing, so the object must stay in place between
    // declare and run.
    std::string source_;
    std::string version_;
};

}  // namespace

// The class sits in an unnamed namespace, so this factory is how other files obtain the command.
std::unique_ptr<Command> makeEsquemasCommand() {
    return std::make_unique<EsquemasCommand>();
}

}  // namespace kestrel::cli
