/*
 * Checks that a reader kept over a certificate folder gives back its last reading while nothing
 * changes, and notices each kind of change. One store writes to the folder and a separate reader
 * looks at it, so the reader can learn of a change only from the folder itself. The steps build on
 * each other: the folder starts missing, gains two entries, has one key's permissions changed and
 * restored, then loses that entry.
 */
#include "certificates/unchanged_folder_store.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include "store_test_support.h"

namespace kestrel::certificates {
namespace {

using test::authority;

class UnchangedFolderStoreTest : public testing::TemporaryFolderTest {
protected:
    void add(const std::string& commonName) { test::addToStore(store, authority().issueClient(commonName)); }

    // Marks rows without a private key, so a single list comparison covers order, names and usable
    // keys.
    std::vector<std::string> subjectsRead() const {
        std::vector<std::string> subjects;
        for (const Certificate& certificate : reading.certificates()) {
            subjects.push_back(certificate.fields().subjectName +
                               (certificate.hasPrivateKey() ? "" : " (sem chave)"));
        }
        return subjects;
    }

    FolderStore store{folder().path() / "MY"};
    // Declared after store, whose folder its initializer reads.
    UnchangedFolderStore reading{store.folder()};
};

TEST_F(UnchangedFolderStoreTest, ReadsAgainOnlyWhenTheFolderChanged) {
    EXPECT_TRUE(reading.certificates().empty());  // no folder yet
    add("ALFA");
    EXPECT_THAT(subjectsRead(), ::testing::ElementsAre("ALFA"));
    // Unchanged: the same credential as the last reading, not a new reading of the entry.
    EXPECT_EQ(reading.certificates().at(0).credential(), reading.certificates().at(0).credential());

    add("BRAVO");
    EXPECT_THAT(subjectsRead(), ::testing::ElementsAre("ALFA", "BRAVO"));
    const std::filesystem::path first = store.entryFiles().at(0);
    ASSERT_EQ(::chmod(first.c_str(), 0644), 0);  // a key other users can read is refused
    // Only the mode changed here, not the contents, and the row stays listed without its key.
    EXPECT_THAT(subjectsRead(), ::testing::ElementsAre("ALFA (sem chave)", "BRAVO"));
    ASSERT_EQ(::chmod(first.c_str(), 0600), 0);
    EXPECT_THAT(subjectsRead(), ::testing::ElementsAre("ALFA", "BRAVO"));
    store.remove(0);
    EXPECT_THAT(subjectsRead(), ::testing::ElementsAre("BRAVO"));

    // Another folder is another store.
    FolderStore other(folder().path() / "OUTRO");
    test::addToStore(other, authority().issueClient("CHARLIE"));
    EXPECT_EQ(UnchangedFolderStore(other.folder()).certificates().at(0).fields().subjectName, "CHARLIE");
    EXPECT_THAT(subjectsRead(), ::testing::ElementsAre("BRAVO"));
}

}  // namespace
}  // namespace kestrel::certificates
