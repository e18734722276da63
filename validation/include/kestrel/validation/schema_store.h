// The user's installed GNRE schema packages: one folder per package version under
// ${XDG_DATA_HOME:-~/.local/share}/kestrel/esquemas/ (or $KESTREL_ESQUEMAS), each holding
// the package's .xsd files side by side, as the portal ships them.
//
//   esquemas/2.05/lote_gnre_v2.00.xsd, tiposBasicoGNRE_v1.00.xsd, ...
//   esquemas/2.13/...
//
// A message is checked with the newest installed package that has its main schema.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::validation {

// A refused install or an unreadable store; what() is Portuguese, one or more lines.
class SchemaStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// $KESTREL_ESQUEMAS, else ${XDG_DATA_HOME:-$HOME/.local/share}/kestrel/esquemas.
std::filesystem::path schemaStoreFolder();

// The key of an installed package when none is found or given.
inline constexpr std::string_view kUnversionedPackage = "sem-versao";

// The package version named by a folder: the first "N.NN" number in the folder's own
// name, else in its parent's, else its grandparent's (the portal's archive unpacks as
// ".../Manual_..._v2.13/xsd"). Pure: looks at the path's text only.
std::optional<std::string> versionInFolderName(const std::filesystem::path& folder);

// True for a version key made of digits and dots ("2.13"), the only form accepted as a
// folder name besides kUnversionedPackage.
bool isPackageVersion(std::string_view text);

// Orders version keys newest first: numerically by each dotted part; kUnversionedPackage last.
bool newerPackage(std::string_view left, std::string_view right);

struct SchemaPackage {
    std::string version;
    std::filesystem::path folder;
};

// The packages of a store, newest first; an absent store has none.
std::vector<SchemaPackage> installedPackages(const std::filesystem::path& store);

// The newest package that holds mainSchema.
std::optional<SchemaPackage> packageHolding(const std::vector<SchemaPackage>& packages,
                                            std::string_view mainSchema);

// What to do when no schema is installed, in Portuguese (several lines), naming the store.
std::string howToInstallSchemas(const std::filesystem::path& store);

struct InstalledPackage {
    std::string version;
    std::filesystem::path folder;
    std::vector<std::string> files;        // the .xsd files copied, sorted
    std::vector<std::string> mainSchemas;  // those that are main schemas of known messages
    std::vector<std::string> skipped;      // links and other entries left out, as relative paths
    bool replaced = false;                 // an installed package of that version was replaced
};

// Checks a freshly copied package folder before it takes its place; throws SchemaStoreError
// to refuse it (e.g. a main schema that libxml2 cannot load).
using PackageCheck =
    std::function<void(const std::filesystem::path& folder, const std::vector<std::string>& mainSchemas)>;

// Copies the .xsd files of source into store/<version>/: those directly in source when
// there are any (a package is flat: its schemas include one another by bare file name, and
// subfolders may hold other packages), else those found in its subfolders.
// Only regular files are read, opened without following links; links (to files or
// folders) are never followed and are listed in skipped. The package is assembled in a
// temporary folder of the store and renamed into place, so a failed install leaves any
// earlier package of that version as it was. version: as given, else
// versionInFolderName(source), else kUnversionedPackage. Throws SchemaStoreError.
InstalledPackage installSchemaPackage(const std::filesystem::path& source, const std::filesystem::path& store,
                                      std::optional<std::string> version, const PackageCheck& check);

// NF-e schema packages (PL_009, PL_010, ...) live beside the GNRE ones, in store/nfe/<name>/,
// so that kestrel guias-da-nfe checks the invoices it reads when one is installed.
inline constexpr std::array<std::string_view, 2> kNfeMainSchemas = {"procNFe_v4.00.xsd", "nfe_v4.00.xsd"};

std::filesystem::path nfeSchemaStore(const std::filesystem::path& store);

// Whether a folder holds an NF-e main schema itself (not in a subfolder).
bool holdsNfeSchemas(const std::filesystem::path& source);

// Copies the .xsd files directly in source as the NF-e package `name` (default: the folder's own
// name, e.g. PL_009_V4), with the same safety as installSchemaPackage; `version` of the result is
// the package's name. Throws SchemaStoreError.
InstalledPackage installNfeSchemaPackage(const std::filesystem::path& source,
                                         const std::filesystem::path& store, std::optional<std::string> name,
                                         const PackageCheck& check);

// The installed NF-e packages, the newest issue first (PL_010 before PL_009).
std::vector<SchemaPackage> installedNfePackages(const std::filesystem::path& store);

// The files the package's schemas include or import (schemaLocation) that it does not hold, one
// line each: "leiauteNFe_v4.00.xsd inclui DFeTiposBasicos_v1.00.xsd, que não está no pacote".
std::vector<std::string> missingIncludes(const std::filesystem::path& folder);

}  // namespace kestrel::validation
