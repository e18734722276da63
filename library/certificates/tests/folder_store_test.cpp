/*
 * Exercises FolderStore on real files in a temporary folder, going through its own calls and then
 * changing the files behind its back. Rows are positions in the list of readable entries, not the
 * numbers in the file names, and many tests check that difference. Two levels of refusal recur: a
 * doubtful entry keeps its row but loses its key and explains why in keyProblem, while a doubtful
 * folder makes enumerate() throw. Permissions and ownership are judged anew on each enumerate(),
 * so a chmod or chown between two calls takes effect without reopening the store.
 */
#include "certificates/folder_store.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include "certificates/certificate_fields.h"
#include "certificates/store_error.h"
#include "store_test_support.h"

namespace kestrel::certificates {
namespace {

namespace fs = std::filesystem;
using test::authority;
using ::testing::HasSubstr;

// Names come from the decoded certificates rather than from the files, so an order check proves
// which certificate a row really holds.
std::vector<std::string> subjectsOf(const std::vector<StoredCertificate>& entries) {
    std::vector<std::string> subjects;
    for (const StoredCertificate& entry : entries) {
        subjects.push_back(readCertificateFields(*entry.certificate).subjectName);
    }
    return subjects;
}

// The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky. If
// stat fails, the expectation is recorded and the zeroed struct gives mode 0.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

class FolderStoreTest : public testing::TemporaryFolderTest {
protected:
    std::size_t add(const std::string& commonName, bool withKey = true) {
        return test::addToStore(store, authority().issueClient(commonName), withKey);
    }

    // Neither folder exists yet; the first import creates both levels. Tests that place files by
    // hand before any import must call create_directories themselves.
    FolderStore store{folder().path() / "kestrel32" / "MY"};
};

TEST_F(FolderStoreTest, ListsInImportOrderAndKeepsTheOrderAcrossRemovals) {
    EXPECT_EQ(add("CHARLIE"), 0u);
    EXPECT_EQ(add("ALFA"), 1u);
    EXPECT_EQ(add("BRAVO"), 2u);
    EXPECT_THAT(subjectsOf(store.enumerate()), ::testing::ElementsAre("CHARLIE", "ALFA", "BRAVO"));

    // Rows close up after a removal: ALFA becomes 0 and BRAVO 1, so DELTA gets 2. Once DELTA, the
    // last row, is removed, ECHO gets 2 again.
    store.remove(0);
    EXPECT_EQ(add("DELTA"), 2u);
    store.remove(2);
    EXPECT_EQ(add("ECHO"), 2u);
    EXPECT_THAT(subjectsOf(store.enumerate()), ::testing::ElementsAre("ALFA", "BRAVO", "ECHO"));
}

TEST_F(FolderStoreTest, KeepsTheChainAndTheKeyOfEachEntry) {
    testing::IssuedCertificate issued = authority().issueClient("EMPRESA TESTE LTDA:12345678000195");
    test::addToStore(store, issued);

    std::vector<StoredCertificate> entries = store.enumerate();
    ASSERT_EQ(entries.size(), 1u);
    // The texts are compared whole, so a change in the order of the chain or in the PEM form of
    // the key fails here.
    EXPECT_EQ(entries[0].certificateChainPem, issued.certificateChainPem());
    EXPECT_EQ(entries[0].privateKeyPem, issued.keyPem());
    EXPECT_TRUE(entries[0].keyProblem.empty());
}

TEST_F(FolderStoreTest, CreatesAnOwnerOnlyFolderAndEntries) {
    add("ALFA");
    EXPECT_EQ(modeOf(store.folder()), 0700u);
    EXPECT_EQ(modeOf(store.entryFiles().at(0)), 0600u);
}

TEST_F(FolderStoreTest, RefusesAKeyThatOtherUsersCanRead) {
    add("ALFA");
    const fs::path entry = store.entryFiles().at(0);
    // One read bit, for the group (0640) or for others (0604), is enough to withhold the key.
    for (mode_t mode : {0640, 0604, 0660, 0644}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(entry.c_str(), mode), 0);
        std::vector<StoredCertificate> entries = store.enumerate();
        ASSERT_EQ(entries.size(), 1u) << "the certificate stays listed";
        EXPECT_FALSE(entries[0].hasPrivateKey());
        EXPECT_THAT(entries[0].keyProblem, HasSubstr(entry.string()));
        EXPECT_THAT(entries[0].keyProblem, HasSubstr("chmod 600"));
    }
    // Restoring the mode is enough to get the key back; no new import is needed.
    ASSERT_EQ(::chmod(entry.c_str(), 0600), 0);
    EXPECT_TRUE(store.enumerate().at(0).hasPrivateKey());
}

// The same 0644 that withholds a key is no problem here, because the entry holds nothing secret.
// An empty keyProblem tells "has no key" apart from "has a key that was refused".
TEST_F(FolderStoreTest, ListsACertificateWithoutKeyWhateverItsPermissions) {
    add("SEM CHAVE", false);
    ASSERT_EQ(::chmod(store.entryFiles().at(0).c_str(), 0644), 0);
    // at() refers into a temporary vector that is gone after this statement, so the entry has to
    // be moved out of it.
    StoredCertificate entry = std::move(store.enumerate().at(0));
    EXPECT_FALSE(entry.hasPrivateKey());
    EXPECT_TRUE(entry.keyProblem.empty());
}

TEST_F(FolderStoreTest, DoesNotUseAKeyOfAnotherCertificate) {
    testing::IssuedCertificate issued = authority().issueClient("ALFA");
    fs::create_directories(store.folder());
    // Written by hand to pair a certificate with a freshly generated key. The name follows the
    // store's own numbering, so it is listed as an entry.
    const fs::path entry = store.folder() / "00000001.pem";
    pki::writeFile(entry, issued.certificate.toPem() + pki::PrivateKey::generate().toPem(), true);

    StoredCertificate stored = std::move(store.enumerate().at(0));
    EXPECT_FALSE(stored.hasPrivateKey());
    EXPECT_THAT(stored.keyProblem, HasSubstr("não corresponde ao certificado"));
}

TEST_F(FolderStoreTest, RefusesACertificateThatIsAlreadyThere) {
    testing::IssuedCertificate issued = authority().issueClient("ALFA");
    // BRAVO takes row 0, so the refusal has to name the row where the duplicate really is, row 1.
    add("BRAVO");
    test::addToStore(store, issued);
    try {
        test::addToStore(store, issued);
        FAIL() << "a second copy was added";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "Este certificado já está no repositório (linha 1).");
    }
    // The refused import left no file behind.
    EXPECT_EQ(store.entryFiles().size(), 2u);
}

TEST_F(FolderStoreTest, IgnoresLeftoversOfAnInterruptedImportAndOtherFiles) {
    EXPECT_TRUE(store.enumerate().empty()) << "a store folder that does not exist yet is empty";
    testing::IssuedCertificate issued = authority().issueClient("ALFA");
    fs::create_directories(store.folder());
    // The content is a complete certificate with its key, so only the name keeps it out of the
    // list. The folder named antigos.pem below is the reverse: a fitting name on something that is
    // not a file.
    pki::writeFile(store.folder() / ".import-Ab12Cd", issued.certificate.toPem() + issued.keyPem(), true);
    pki::writeFile(store.folder() / "LEIAME.txt", "notas");
    fs::create_directories(store.folder() / "antigos.pem");
    EXPECT_TRUE(store.enumerate().empty());

    // None of the three leftovers counts as a row, so the first real import gets row 0.
    EXPECT_EQ(add("BRAVO"), 0u);
    EXPECT_THAT(subjectsOf(store.enumerate()), ::testing::ElementsAre("BRAVO"));
}

// One bad file must not disable the whole store: it is skipped with a warning naming it, and the
// readable entries keep their order (the rows after it move up while it is there).
TEST_F(FolderStoreTest, ABadEntryIsSkippedWithAWarningNamingItsFile) {
    std::vector<std::string> warnings;
    // A second store object on the same folder, differing only in its warning callback; what add()
    // imports through store is visible to it.
    FolderStore warned(store.folder(), [&](const std::string& warning) { warnings.push_back(warning); });
    add("ALFA");
    const struct {
        const char* name;
        std::string text;
    } bad[] = {
        {"00000002.pem",
         "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n"},
        {"00000003.pem", ""},
        {"00000004.pem", "texto qualquer"},
    };
    for (const auto& entry : bad) {
        pki::writeFile(store.folder() / entry.name, entry.text);
    }
    EXPECT_EQ(test::addToStore(warned, authority().issueClient("BRAVO")), 1u) << "an import still works";
    // Drops what the import itself may have reported, so the count below belongs to one
    // enumerate().
    warnings.clear();

    EXPECT_THAT(subjectsOf(warned.enumerate()), ::testing::ElementsAre("ALFA", "BRAVO"));
    ASSERT_EQ(warnings.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_THAT(warnings[i], HasSubstr((store.folder() / bad[i].name).string()));
    }
    // ALFA is in 00000001.pem and the bad files hold numbers 2 to 4, so BRAVO was written as
    // 00000005.pem although its row is 1. remove() must map the row through the readable entries,
    // or it would delete 00000002.pem.
    EXPECT_EQ(warned.remove(1), store.folder() / "00000005.pem") << "row 1 is BRAVO, after the bad files";
    EXPECT_THAT(subjectsOf(warned.enumerate()), ::testing::ElementsAre("ALFA"));
}

// Whoever can change the store chooses which certificate a row presents: a store folder others can
// write is refused whole, an entry others can write is listed in its row but not used.
TEST_F(FolderStoreTest, AStoreOrEntryThatOthersCanChangeIsNotUsed) {
    std::vector<std::string> warnings;
    FolderStore warned(store.folder(), [&](const std::string& warning) { warnings.push_back(warning); });
    add("ALFA");
    add("BRAVO");
    const fs::path folder = store.folder();
    // 0703 gives the group nothing, which shows that write access for others alone is enough to
    // refuse the folder.
    for (mode_t mode : {0777u, 0703u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        EXPECT_THAT([&] { warned.enumerate(); },
                    ::testing::ThrowsMessage<StoreError>(
                        ::testing::AllOf(HasSubstr("pode ser alterado por qualquer usuário"),
                                         HasSubstr("Corrija com: chmod 700 '" + folder.string() + "'"))));
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);  // its group: used, and told how to close it
    EXPECT_EQ(warned.enumerate().size(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("pode ser alterado pelo grupo (permissões 0770)"));
    EXPECT_THAT(warnings[0], HasSubstr("Corrija com: chmod 700 '" + folder.string() + "'"));
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);  // others may read the folder, as ssh allows
    warnings.clear();
    EXPECT_EQ(warned.enumerate().size(), 2u);
    EXPECT_TRUE(warnings.empty());

    const fs::path first = store.entryFiles().at(0);
    // For an entry, group write access (0620) already withholds the key, whereas for the folder it
    // only brought a warning. None of these modes adds a read bit, so the message has to be the
    // one about changing.
    for (mode_t mode : {0620u, 0602u, 0622u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(first.c_str(), mode), 0);
        std::vector<StoredCertificate> entries = warned.enumerate();
        ASSERT_EQ(entries.size(), 2u) << "the entry keeps its row";
        EXPECT_FALSE(entries[0].hasPrivateKey());
        EXPECT_THAT(entries[0].keyProblem, HasSubstr("pode ser alterado por outros usuários"));
        EXPECT_THAT(entries[0].keyProblem, HasSubstr("chmod 600 '" + first.string() + "'"));
        EXPECT_TRUE(entries[1].hasPrivateKey());
    }
}

TEST_F(FolderStoreTest, AStoreOrEntryOfAnotherUserIsNotUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    constexpr uid_t kAnotherUser = 4321;
    add("ALFA");
    const fs::path entry = store.entryFiles().at(0);
    // A group of -1 leaves the group unchanged. Root can open the file whoever owns it, so the
    // lost key comes from the ownership check, not from a failed read.
    ASSERT_EQ(::chown(entry.c_str(), kAnotherUser, static_cast<gid_t>(-1)), 0);
    StoredCertificate stored = std::move(store.enumerate().at(0));
    EXPECT_FALSE(stored.hasPrivateKey());
    EXPECT_THAT(stored.keyProblem, HasSubstr("pertence a outro usuário (uid 4321)"));

    // The entry still belongs to the other user, but that alone only cost it its key above; the
    // exception comes from the folder.
    ASSERT_EQ(::chown(store.folder().c_str(), kAnotherUser, static_cast<gid_t>(-1)), 0);
    EXPECT_THAT([&] { store.enumerate(); },
                ::testing::ThrowsMessage<StoreError>(HasSubstr("pertence a outro usuário (uid 4321)")));
}

// What is no certificate file is never waited for nor read whole: a FIFO under an entry's name
// stays out of the list, a file of gigabytes is skipped with a warning without being read.
TEST_F(FolderStoreTest, SpecialOrHugeEntriesAreSkippedAtOnce) {
    std::vector<std::string> warnings;
    FolderStore warned(store.folder(), [&](const std::string& warning) { warnings.push_back(warning); });
    add("ALFA");
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that did so
    // would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo((store.folder() / "00000002.pem").c_str(), 0600), 0);
    const fs::path huge = store.folder() / "00000003.pem";
    pki::writeFile(huge, authority().issueClient("BRAVO").certificate.toPem(), true);
    // The file begins with a valid certificate, so its size is the only reason to skip it: 1u <<
    // 30 is 1,073,741,824 bytes, far over the 4 MB limit. The hole takes up hardly any disk space
    // on file systems with sparse files.
    fs::resize_file(huge, 1u << 30);  // the certificate, then a hole up to 1 GB
    add("CHARLIE");

    EXPECT_THAT(subjectsOf(warned.enumerate()), ::testing::ElementsAre("ALFA", "CHARLIE"));
    // Only the huge file is reported; the FIFO is passed over silently.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("'" + huge.string() + "' tem mais de 4 MB"));
}

TEST_F(FolderStoreTest, RemovingARowThatDoesNotExistSaysHowManyThereAre) {
    add("ALFA");
    try {
        store.remove(5);
        FAIL() << "nothing was refused";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "Não existe certificado na linha 5 (o repositório tem 1).");
    }
    // The failed removal touched no file.
    EXPECT_EQ(store.entryFiles().size(), 1u);
}

}  // namespace
}  // namespace kestrel::certificates
