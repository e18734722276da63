/*
 * Exercises the folder that holds the installed GNRE schema packages: how a version is found and
 * ordered, and what an installation copies, refuses or replaces. The installation tests build a
 * source package and a store inside a temporary folder, then compare both the returned result and
 * the files left on disk. A package must arrive whole or not at all: after a refused replacement
 * the earlier one is still there, and no staging folder remains.
 */
#include "kestrel/validation/schema_store.h"

#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/temporary_folder.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

namespace kestrel::validation {
namespace {

namespace fs = std::filesystem;
using kestrel::testing::readFile;
using kestrel::testing::TemporaryFolderTest;

constexpr const char* kTinySchema =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\"/></xs:schema>";

TEST(SchemaStore, VersionComesFromTheFolderOrItsParents) {
    // The nearest name may carry no version, as with xsd, and then the parents are tried. Text
    // after the number is left off, so v2.13-2025 gives 2.13, and a trailing slash makes no
    // difference.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/tmp/gnre/xsd/v2.13-2025", "2.13"},
        {"/tmp/Manual_de_Integracao_Contribuintes_GNRE_v2.05/xsd", "2.05"},
        {"/tmp/Manual_GNRE_v2.05/pacote/xsd/", "2.05"},
        {"/tmp/shared/gnre/xsd", std::nullopt},
        {"xsd", std::nullopt},
    };
    for (const auto& [folder, version] : cases) {
        EXPECT_EQ(versionInFolderName(folder), version) << folder;
    }
}

TEST(SchemaStore, PackagesSortNewestFirstWithTheUnversionedLast) {
    std::vector<std::string> versions = {"2.05", "sem-versao", "2.13", "2.1", "10.00"};
    // The order is by number, part by part: 10.00 comes before 2.13 although the text "10" sorts
    // below "2", and 2.05 comes before 2.1 because 5 is greater than 1.
    std::sort(versions.begin(), versions.end(),
              [](const auto& a, const auto& b) { return newerPackage(a, b); });
    EXPECT_EQ(versions, (std::vector<std::string>{"10.00", "2.13", "2.05", "2.1", "sem-versao"}));
    EXPECT_TRUE(isPackageVersion("2.13"));
    // The version becomes the name of a folder in the store, so a text with a path in it could
    // lead somewhere else.
    EXPECT_FALSE(isPackageVersion("../2.13"));
    EXPECT_FALSE(isPackageVersion("2.13/x"));
}

class SchemaInstall : public TemporaryFolderTest {
protected:
    // The parent's name carries v2.13, which is where an installation without an explicit version
    // gets it from. The store is not created here; the installation has to do it.
    fs::path source() const { return folder().path() / "pacote_v2.13" / "xsd"; }
    fs::path store() const { return folder().path() / "esquemas"; }
    // The subfolders are created first, and the path is made relative because write() is given
    // names relative to the temporary folder.
    void writeSource(const std::string& relative, const std::string& bytes) const {
        fs::create_directories((source() / relative).parent_path());
        folder().write((source() / relative).lexically_relative(folder().path()).string(), bytes);
    }
};

TEST_F(SchemaInstall, CopiesOnlySchemaFilesAndNeverFollowsLinks) {
    // No schema at the top: the subfolders are searched.
    writeSource("pacote/lote_gnre_v2.00.xsd", kTinySchema);
    writeSource("pacote/tipos/tiposBasicoGNRE_v1.00.xsd", kTinySchema);
    writeSource("Manual.pdf", "%PDF");
    // Two ways out of the package are set up: a link to a file and, further down, a link to a
    // folder that holds a schema. Both must be listed as skipped and neither may be copied.
    const auto outside = folder().write("segredo.xsd", "outside the package");
    fs::create_symlink(outside, source() / "segredo.xsd");
    fs::create_directories(folder().path() / "fora");
    folder().write("fora/outro.xsd", "outside too");
    fs::create_directory_symlink(folder().path() / "fora", source() / "atalho");

    const auto installed = installSchemaPackage(source(), store(), std::nullopt, nullptr);

    EXPECT_EQ(installed.version, "2.13");
    EXPECT_EQ(installed.folder, store() / "2.13");
    // The files from both subfolder levels end up side by side in one folder. This list is
    // compared without sorting, so the installation has to return it in order, whereas the skipped
    // names are sorted first.
    EXPECT_EQ(installed.files,
              (std::vector<std::string>{"lote_gnre_v2.00.xsd", "tiposBasicoGNRE_v1.00.xsd"}));
    EXPECT_EQ(installed.mainSchemas, (std::vector<std::string>{"lote_gnre_v2.00.xsd"}));
    std::vector<std::string> skipped = installed.skipped;
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{"atalho", "segredo.xsd"}));
    std::vector<std::string> present;
    for (const auto& entry : fs::directory_iterator(store() / "2.13")) {
        present.push_back(entry.path().filename().string());
        // symlink_status looks at the entry itself; plain status would follow a link and report
        // the regular file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry.path())));
    }
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, installed.files);
    EXPECT_EQ(readFile(store() / "2.13" / "lote_gnre_v2.00.xsd"), kTinySchema);
    // Nothing else is left in the store: no staging folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(store()), fs::directory_iterator()), 1);
}

TEST_F(SchemaInstall, AFolderWithSchemasOfItsOwnLeavesItsSubfoldersOut) {
    writeSource("lote_gnre_v2.00.xsd", kTinySchema);
    writeSource("v2.13/lote_gnre_v2.00.xsd", "another package");
    // The version given here wins over the v2.13 in the path. The subfolder holds a file of the
    // same name, so searching it too would put two sources on one target.
    const auto installed = installSchemaPackage(source(), store(), "2.05", nullptr);
    EXPECT_EQ(installed.files, (std::vector<std::string>{"lote_gnre_v2.00.xsd"}));
    EXPECT_EQ(readFile(store() / "2.05" / "lote_gnre_v2.00.xsd"), kTinySchema);
}

TEST_F(SchemaInstall, ReplacesAnEarlierPackageOnlyWhenTheNewOneIsComplete) {
    writeSource("config_uf_v1.00.xsd", "first");
    installSchemaPackage(source(), store(), "2.05", nullptr);
    writeSource("config_uf_v1.00.xsd", "second");

    // The callback can refuse the new package by throwing. It must run before the earlier package
    // is touched, which is why "first" is still there afterwards.
    EXPECT_THROW(installSchemaPackage(source(), store(), "2.05",
                                      [](const fs::path&, const std::vector<std::string>&) {
                                          throw SchemaStoreError("refused");
                                      }),
                 SchemaStoreError);
    EXPECT_EQ(readFile(store() / "2.05" / "config_uf_v1.00.xsd"), "first");

    // The same source with no callback now goes through, which shows that the refusal left nothing
    // behind to block a second try.
    const auto installed = installSchemaPackage(source(), store(), "2.05", nullptr);
    EXPECT_TRUE(installed.replaced);
    EXPECT_EQ(readFile(store() / "2.05" / "config_uf_v1.00.xsd"), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(store()), fs::directory_iterator()), 1);
}

TEST_F(SchemaInstall, RefusesAFolderWithoutGnreSchemasAndABadVersion) {
    writeSource("tiposBasicoGNRE_v1.00.xsd", kTinySchema);  // no message's main schema
    EXPECT_THROW(installSchemaPackage(source(), store(), std::nullopt, nullptr), SchemaStoreError);
    writeSource("lote_gnre_v2.00.xsd", kTinySchema);
    // The source has a main schema by now, so the version alone is the reason for this refusal.
    EXPECT_THROW(installSchemaPackage(source(), store(), "../fora", nullptr), SchemaStoreError);
    EXPECT_THROW(installSchemaPackage(folder().path() / "nada", store(), std::nullopt, nullptr),
                 SchemaStoreError);
    EXPECT_FALSE(fs::exists(store() / "fora"));
}

TEST_F(SchemaInstall, InstalledPackagesListNewestFirstAndFindTheOneHoldingASchema) {
    writeSource("lote_gnre_v2.00.xsd", kTinySchema);
    installSchemaPackage(source(), store(), "2.05", nullptr);
    writeSource("lote_consulta_guia_v2.00.xsd", kTinySchema);
    installSchemaPackage(source(), store(), "2.13", nullptr);
    // The second installation copied both schemas, since the source still held the first. Removing
    // one from 2.13 makes the lookup pass over the newest package and settle on 2.05.
    fs::remove(store() / "2.13" / "lote_gnre_v2.00.xsd");

    const auto packages = installedPackages(store());
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].version, "2.13");
    EXPECT_EQ(packageHolding(packages, "lote_gnre_v2.00.xsd")->version, "2.05");
    EXPECT_EQ(packageHolding(packages, "lote_consulta_guia_v2.00.xsd")->version, "2.13");
    EXPECT_FALSE(packageHolding(packages, "config_uf_v1.00.xsd").has_value());
    // A store that does not exist yet gives an empty list and not an error.
    EXPECT_TRUE(installedPackages(folder().path() / "nenhum").empty());
}

TEST(SchemaStore, StoreFolderFollowsTheSettings) {
    kestrel::testing::ScopedEnvironment environment;
    // Each setting is removed in turn to let the next one show: KESTREL_ESQUEMAS is used as it
    // stands, XDG_DATA_HOME gets kestrel/esquemas added, and HOME gets .local/share before that.
    environment.set("KESTREL_ESQUEMAS", "/x/esquemas");
    EXPECT_EQ(schemaStoreFolder(), fs::path("/x/esquemas"));
    environment.unset("KESTREL_ESQUEMAS");
    environment.set("XDG_DATA_HOME", "/dados");
    EXPECT_EQ(schemaStoreFolder(), fs::path("/dados/kestrel/esquemas"));
    environment.unset("XDG_DATA_HOME");
    environment.set("HOME", "/home/ana");
    EXPECT_EQ(schemaStoreFolder(), fs::path("/home/ana/.local/share/kestrel/esquemas"));
    EXPECT_NE(howToInstallSchemas("/x").find("kestrel esquemas instalar"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::validation
