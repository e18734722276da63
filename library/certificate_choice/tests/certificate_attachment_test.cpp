/*
 * Runs attachChosenCertificate against a folder store of freshly issued certificates, a scripted
 * user interface and a request that records what it is given. A test prepares the default file,
 * the dialog script or another store, calls run, and then compares the recorded chains with those
 * of the expected rows and looks at the messages and error boxes. Rows count from 0 in the order
 * the certificates were added, and the issued list follows the same order, so a row number indexes
 * both. Index -1 leaves the choice to DefCertificado.res and, without that file, to the dialog;
 * other numbers are taken as rows, even when no such row exists.
 */
#include "certificate_choice/certificate_attachment.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include "certificates/pem_credential.h"
#include "certificates/store_error.h"
#include "certificates/token_store.h"
#include "certificates/unchanged_folder_store.h"
#include "store_test_support.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::authority;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the chain of each certificate offered to it, in order, so a test can tell which rows were
// presented and how often.
class RecordingRequest final : public OutgoingRequest {
public:
    bool acceptsCertificate = true;
    std::vector<std::string> presentedChains;

    void replaceHeader(std::string_view, std::string_view) override {}
    bool attachClientCertificate(const certificates::Certificate& certificate) override {
        const certificates::ClientCredential* credential = certificate.credential();
        EXPECT_NE(credential, nullptr);
        // EXPECT_NE does not stop the function, so this second check keeps a missing credential
        // from being dereferenced.
        if (credential != nullptr) {
            EXPECT_FALSE(credential->privateKeyPem.empty());
            presentedChains.push_back(credential->certificateChainPem);
        }
        // The answer comes after the recording, so a refused certificate still shows up in
        // presentedChains.
        return acceptsCertificate;
    }
};

// Fails at the moment its rows are listed, which is when a store that cannot be opened comes to
// notice here.
class FailingStore final : public certificates::CertificateStore {
public:
    std::vector<certificates::Certificate> certificates() const override {
        throw certificates::StoreError(
            "Não foi possível abrir o repositório de certificados '/x': Permission denied");
    }
};

class CertificateAttachmentTest : public testing::TemporaryFolderTest {
protected:
    // The members declared further down are already built when this body runs, so the store and
    // the list can be filled here.
    CertificateAttachmentTest() {
        fs::create_directories(hostFolder);
        // The second certificate expires in two days: choosing it by index or default file warns of nothing.
        for (const auto& [name, days] :
             {std::pair{"EMPRESA ZERO:11111111000111", 365}, {"EMPRESA UM:22222222000122", 2}}) {
            // The validity counts from the moment of issue: 24 * 2 = 48 hours for the second
            // certificate. A little of that has passed when the dialog checks it, so one whole day
            // is left, not two.
            issued.push_back(authority().issue({.subject = {.commonName = name},
                                                .notAfter = std::chrono::hours(24 * days),
                                                .usage = pki::Usage::Client}));
            // Adding to the store and to issued in the same step keeps row n equal to issued[n];
            // chainsOfRows depends on it.
            test::addToStore(store, issued.back());
        }
    }

    // A null store means the fixture's own. hostFolder is read at each call, so a test may point
    // it elsewhere before calling.
    void run(int certificateIndex, const certificates::CertificateStore* from = nullptr) {
        attachChosenCertificate(request, CertificateChoice{from != nullptr ? *from : store, ui, hostFolder,
                                                           certificateIndex, RegionalFormat::brazilian(),
                                                           [] { return std::chrono::system_clock::now(); }});
    }

    void writeDefault(const std::string& text) { pki::writeFile(hostFolder / "DefCertificado.res", text); }

    // Gives the expected chains in the order asked. Rows are not range-checked, so each must be
    // below issued.size().
    std::vector<std::string> chainsOfRows(std::initializer_list<int> rows) const {
        std::vector<std::string> chains;
        for (int row : rows) {
            chains.push_back(issued[static_cast<std::size_t>(row)].certificateChainPem());
        }
        return chains;
    }

    // The base class has set up folder() before this is initialised. Everything the fixture writes
    // stays below that temporary folder.
    certificates::FolderStore store{folder().path() / "MY"};
    std::vector<testing::IssuedCertificate> issued;
    fs::path hostFolder = folder().path() / "programa";
    test::RecordingUserInterface ui;
    RecordingRequest request;
};

TEST_F(CertificateAttachmentTest, TheCallersIndexPresentsThatRowWithoutTheDialog) {
    writeDefault("abc\r\n");  // never read while an index is set
    for (int row : {0, 1}) {
        run(row);
    }
    // Both runs add to the same request, so the order of the chains also shows which run presented
    // which row.
    EXPECT_EQ(request.presentedChains, chainsOfRows({0, 1}));
    EXPECT_EQ(ui.dialogsShown, 0);
    EXPECT_THAT(ui.messages, IsEmpty()) << "no expiry warning without the dialog";
    // Had the file been read, its 'abc' would have given an error box, so an empty list shows that
    // the index comes first.
    EXPECT_THAT(ui.errors, IsEmpty());
}

TEST_F(CertificateAttachmentTest, TheDefaultFilePresentsItsRowWithoutTheDialog) {
    // Row 1 is the one that expires in two days, which makes the empty message list below
    // meaningful: a row taken from the file skips the expiry check.
    writeDefault("1\r\n");
    run(-1);
    EXPECT_EQ(request.presentedChains, chainsOfRows({1}));
    EXPECT_EQ(ui.dialogsShown, 0);
    EXPECT_THAT(ui.messages, IsEmpty());
}

TEST_F(CertificateAttachmentTest, RowsThatDoNotExistAttachNothing) {
    writeDefault("7\r\n");
    run(-1);
    // With two certificates, 2 is the first row past the end. -2 does not mean "no index": the
    // file still holds 7, yet the message names -2 and the index as its source.
    for (int index : {2, 3, -2}) {
        run(index);
    }
    EXPECT_THAT(request.presentedChains, IsEmpty());
    // The message stays as it is; a second line says which row was asked and how many there are.
    const std::string rows = ", mas o reposit\u00f3rio de certificados tem 2 certificados (linhas 0 a 1).";
    EXPECT_EQ(
        ui.messages,
        (std::vector<std::string>{
            kNoCertificateSelected + std::string("\nFoi pedida a linha 7 por DefCertificado.res") + rows,
            kNoCertificateSelected + std::string("\nFoi pedida a linha 2 pelo \u00edndice do certificado") +
                rows,
            kNoCertificateSelected + std::string("\nFoi pedida a linha 3 pelo \u00edndice do certificado") +
                rows,
            kNoCertificateSelected + std::string("\nFoi pedida a linha -2 pelo \u00edndice do certificado") +
                rows}));
    EXPECT_THAT(ui.errors, IsEmpty());
}

TEST_F(CertificateAttachmentTest, ADefaultFileThatIsNotANumberGivesAnErrorBox) {
    writeDefault("abc\r\n");
    run(-1);
    // The line ending is not part of the quoted text. The bad file ends the call: it neither falls
    // back to the dialog nor counts as no selection.
    EXPECT_THAT(ui.errors, ElementsAre("'abc' is not a valid integer value"));
    EXPECT_THAT(ui.messages, IsEmpty());
    EXPECT_THAT(request.presentedChains, IsEmpty());
    EXPECT_EQ(ui.dialogsShown, 0);
}

TEST_F(CertificateAttachmentTest, TheDialogChoosesWhenThereIsNoIndexNorDefault) {
    ui.dialogScript = [](ui::SelectionDialogForm& form) {
        form.selectRow(1);
        return ui::ModalResult::Ok;
    };
    run(-1);
    EXPECT_EQ(ui.dialogsShown, 1);
    EXPECT_EQ(request.presentedChains, chainsOfRows({1}));
    // Slightly less than 48 hours remain, and part days are dropped, so the text says 1.
    EXPECT_THAT(ui.messages,
                ElementsAre("ATENÇÃO: O certificado selecionado expira em 1. Verifique a data de validade."));
    // The box was not ticked, so accepting a row leaves no default behind.
    EXPECT_FALSE(fs::exists(hostFolder / "DefCertificado.res"));
}

TEST_F(CertificateAttachmentTest, CancelOrOkWithoutARowAttachesNothing) {
    // The first script selects a row but cancels, the second accepts with nothing selected.
    // Neither half of the choice is enough alone.
    const std::function<ui::ModalResult(ui::SelectionDialogForm&)> scripts[] = {
        [](ui::SelectionDialogForm& form) {
            form.selectRow(0);
            return ui::ModalResult::Cancel;
        },
        [](ui::SelectionDialogForm&) { return ui::ModalResult::Ok; },
    };
    for (const auto& script : scripts) {
        ui.dialogScript = script;
        run(-1);
    }
    EXPECT_THAT(request.presentedChains, IsEmpty());
    // One message for each run, without the second line about a requested row, since no row number
    // was asked for.
    EXPECT_EQ(ui.messages, std::vector<std::string>(2, kNoCertificateSelected));
}

TEST_F(CertificateAttachmentTest, TickingTheBoxAndCancellingKeepsTheRowForTheNextCall) {
    ui.dialogScript = [](ui::SelectionDialogForm& form) {
        form.selectRow(1);
        // The tick is honoured apart from the dialog's result: Cancel stops the presentation but
        // not the writing of the file.
        form.setDefaultBoxTicked(true);
        return ui::ModalResult::Cancel;
    };
    run(-1);
    EXPECT_THAT(request.presentedChains, IsEmpty());
    EXPECT_EQ(testing::readFile(hostFolder / "DefCertificado.res"), "1\r\n");

    // The script would cancel again if the dialog opened, so a presented chain can only come from
    // the row in the file.
    run(-1);
    EXPECT_EQ(ui.dialogsShown, 1) << "the next call uses the file";
    EXPECT_EQ(request.presentedChains, chainsOfRows({1}));
}

TEST_F(CertificateAttachmentTest, ARefusedCertificateIsReported) {
    request.acceptsCertificate = false;
    run(0);
    EXPECT_THAT(ui.messages, ElementsAre(kCertificateRefused));
}

TEST_F(CertificateAttachmentTest, AnExpiredCertificateChosenInTheDialogIsStillPresented) {
    // Valid from 48 hours ago until one hour ago, so it has expired but its dates are still in a
    // sensible order.
    testing::IssuedCertificate expired = authority().issue({.subject = {.commonName = "VENCIDA"},
                                                            .notBefore = -48h,
                                                            .notAfter = -1h,
                                                            .usage = pki::Usage::Client});
    test::addToStore(store, expired);
    ui.dialogScript = [](ui::SelectionDialogForm& form) {
        // The fixture already holds rows 0 and 1, so the certificate added last is row 2.
        form.selectRow(2);
        return ui::ModalResult::Ok;
    };
    run(-1);
    EXPECT_THAT(ui.messages,
                ElementsAre("ATENÇÃO: O certificado selecionado expirou. Verifique a data de validade."));
    // The expiry only warns. The chain is compared directly because this certificate was not added
    // to issued.
    EXPECT_EQ(request.presentedChains, std::vector<std::string>{expired.certificateChainPem()});
}

TEST_F(CertificateAttachmentTest, KeysThatCannotBeUsedGiveAnErrorBoxThatSaysWhy) {
    // Lets group and others read the file of row 0. The store then refuses its key, and the error
    // must tell the user which mode to set.
    ASSERT_EQ(::chmod(store.entryFiles().at(0).c_str(), 0644), 0);
    run(0);
    // The last argument leaves the private key out; the new entry becomes row 2.
    test::addToStore(store, authority().issueClient("SEM CHAVE"), false);
    run(2);
    // Stops here on a wrong count, because the lines below index both elements. Their order is
    // that of the two runs.
    ASSERT_EQ(ui.errors.size(), 2u);
    EXPECT_THAT(ui.errors[0], ::testing::HasSubstr("chmod 600"));
    EXPECT_EQ(
        ui.errors[1],
        "O certificado da linha 2 não tem chave privada no repositório e não pode autenticar a conexão.");
    EXPECT_THAT(request.presentedChains, IsEmpty());
}

TEST_F(CertificateAttachmentTest, AStoreThatCannotBeOpenedGivesAnErrorBox) {
    FailingStore failing;
    run(0, &failing);
    // The exception does not leave run: its text reaches the user as a single error box.
    EXPECT_THAT(ui.errors, ElementsAre(::testing::HasSubstr("Permission denied")));
    EXPECT_THAT(request.presentedChains, IsEmpty());
}

TEST_F(CertificateAttachmentTest, ADefaultThatCannotBeWrittenGivesAnErrorBoxAfterPresenting) {
    fs::path hostFile = folder().path() / "arquivo";
    pki::writeFile(hostFile, "não é pasta");
    // The host folder is now a regular file. Looking for a default below it counts as finding
    // none, so the dialog still opens, but writing one there must fail.
    hostFolder = hostFile;
    ui.dialogScript = [](ui::SelectionDialogForm& form) {
        form.selectRow(0);
        form.setDefaultBoxTicked(true);
        return ui::ModalResult::Ok;
    };
    run(-1);
    // The failed write costs the user only the default; the chosen certificate has been presented
    // all the same.
    EXPECT_EQ(request.presentedChains, chainsOfRows({0}));
    EXPECT_THAT(ui.errors, ElementsAre(::testing::HasSubstr("DefCertificado.res")));
}

// Stands for the tokens after the store folder: its rows are costly to list (each module is
// loaded and asked), so it counts how often they are listed.
class CountedRows final : public certificates::CertificateStore {
public:
    // Keeps references only, so the wrapped store and the counter must outlive this object.
    CountedRows(const certificates::CertificateStore& rows, int& listings)
        : rows_(rows), listings_(listings) {}
    std::vector<certificates::Certificate> certificates() const override {
        // Counted before forwarding, so a listing that throws counts too. The counter is reached
        // through a reference, which is why a const method can raise it.
        ++listings_;
        return rows_.certificates();
    }

private:
    const certificates::CertificateStore& rows_;
    int& listings_;
};

TEST_F(CertificateAttachmentTest, TheLaterRowsAreListedOnlyWhenTheChosenRowMayBeOneOfThem) {
    certificates::FolderStore later{folder().path() / "TOKEN"};
    // Becomes issued[2], matching its row after the two of the store folder.
    issued.push_back(authority().issue(
        {.subject = {.commonName = "EMPRESA TOKEN:33333333000133"}, .usage = pki::Usage::Client}));
    test::addToStore(later, issued.back());
    // Declared before rows, like later, because CountedRows refers to both and must be destroyed
    // first.
    int listings = 0;
    const certificates::RowsThenRows rows(
        std::make_unique<certificates::UnchangedFolderStore>(store.folder()),
        std::make_unique<CountedRows>(later, listings));
    ui.dialogScript = [](ui::SelectionDialogForm& form) {
        form.selectRow(2);
        return ui::ModalResult::Ok;
    };
    // The folder has rows 0 and 1, so index 1 is settled without the later store. Index 2 cannot
    // be, and costs one listing. Index 5 costs one as well, because the message needs the total of
    // 3.
    const struct {
        int index;
        const char* defaultFile;  // nullptr: none
        int listingsOfLaterRows;
        std::vector<int> presented;
    } cases[] = {
        {0, nullptr, 0, {0}},                          // the caller's index names a row of the store folder
        {1, nullptr, 0, {1}},  {-1, "1\r\n", 0, {1}},  // so does DefCertificado.res
        {2, nullptr, 1, {2}},                          // past the folder's rows
        {-1, nullptr, 1, {2}},                         // the dialog shows every row
        {5, nullptr, 1, {}},  // a row that does not exist: the message counts every row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << ", DefCertificado.res "
                                          << (c.defaultFile ? c.defaultFile : "(none)"));
        // Clears the file of the previous case; otherwise the "1" would also answer for later
        // cases with index -1. Removing a file that is not there is no error.
        fs::remove(hostFolder / "DefCertificado.res");
        if (c.defaultFile != nullptr) {
            writeDefault(c.defaultFile);
        }
        listings = 0;
        request.presentedChains.clear();
        run(c.index, &rows);
        // An exact count, so listing the later rows twice within one call fails as well.
        EXPECT_EQ(listings, c.listingsOfLaterRows);
        std::vector<std::string> expected;
        for (int row : c.presented) {
            expected.push_back(issued[static_cast<std::size_t>(row)].certificateChainPem());
        }
        EXPECT_EQ(request.presentedChains, expected);
    }
    // Messages pile up over the cases, so the last one belongs to index 5.
    EXPECT_THAT(ui.messages.back(), ::testing::HasSubstr("tem 3 certificados (linhas 0 a 2)."));
    EXPECT_THAT(ui.errors, IsEmpty());
}

}  // namespace
}  // namespace kestrel
