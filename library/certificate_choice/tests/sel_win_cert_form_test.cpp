/*
 * Drives the certificate selection form directly, without a window. A test fills a temporary
 * store, builds the form over it, selects rows or ticks the box, and calls FormClose or
 * FormDestroy itself. FormClose warns about the validity of the selected row, while FormDestroy
 * writes DefCertificado.res; the two are tested apart. The form asks a callback for the time, and
 * the callback returns the fixture's now, so the expiry tests move the clock instead of issuing
 * certificates with special dates.
 */
#include "certificate_choice/sel_win_cert_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include "certificate_choice/default_certificate_file.h"
#include "certificates/certificate_fields.h"
#include "store_test_support.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::authority;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SelWinCertFormTest : public testing::TemporaryFolderTest {
protected:
    SelWinCertFormTest() { fs::create_directories(hostFolder); }

    TfrmSelWinCert makeForm(RegionalFormat dates = RegionalFormat::brazilian()) {
        // The clock callback captures the fixture and reads now when called, so the form must not
        // outlive the fixture.
        return TfrmSelWinCert(
            TfrmSelWinCert::Context{store, ui, hostFolder, std::move(dates), [this] { return now; }});
    }

    // Adds a certificate and returns its end of validity as the certificate holds it.
    RegionalFormat::TimePoint addCertificate(const std::string& commonName, bool withKey = true) {
        testing::IssuedCertificate issued = authority().issueClient(commonName);
        test::addToStore(store, issued, withKey);
        // Read back from the certificate because its dates hold whole seconds. Computing now from
        // this value gives exact distances, with no fraction to tip a case over a day boundary.
        return certificates::readCertificateFields(*issued.certificate.native()).notAfter;
    }

    certificates::FolderStore store{folder().path() / "MY"};
    fs::path hostFolder = folder().path() / "programa";
    test::RecordingUserInterface ui;
    // Stays at this value until a test changes it, so time does not advance during a test.
    RegionalFormat::TimePoint now = std::chrono::system_clock::now();
};

TEST_F(SelWinCertFormTest, FormCreateListsTheStoreInItsOrder) {
    // Issued through pki::issue to fix the serial number: 0x01A2FF must appear as "01 A2 FF". The
    // issuer is still the shared test authority, whose name is checked below.
    testing::IssuedCertificate first{
        pki::issue({.subject = {.commonName = "EMPRESA B:12345678000195", .organization = "ICP-Brasil"},
                    .serial = 0x01A2FF,
                    .usage = pki::Usage::Client},
                   testing::sharedTestKey(), authority().certificate(), authority().key()),
        testing::sharedTestKey(),
        {authority().certificate()}};
    // Has no common name, so the list must fall back to the organization.
    testing::IssuedCertificate second =
        authority().issue({.subject = {.organization = "EMPRESA A SEM CN"}, .usage = pki::Usage::Client});
    test::addToStore(store, first);
    test::addToStore(store, second, false);

    TfrmSelWinCert form = makeForm();
    ASSERT_EQ(form.rows().size(), 2u);
    const CertificateListRow& row = form.rows()[0];
    EXPECT_EQ(row.serialNumber, "01 A2 FF");
    EXPECT_EQ(row.subjectName, "EMPRESA B:12345678000195");
    EXPECT_EQ(row.issuerName, "AC KESTREL TESTE");
    EXPECT_THAT(row.validFrom,
                ::testing::MatchesRegex(R"([0-9]{2}/[0-9]{2}/[0-9]{4}( [0-9]{2}:[0-9]{2}:[0-9]{2})?)"));
    // Parses the shown text back and compares it with the certificate, which also proves that the
    // text keeps the seconds.
    EXPECT_EQ(RegionalFormat::brazilian().parse(row.validTo),
              certificates::readCertificateFields(*first.certificate.native()).notAfter);
    EXPECT_EQ(row.privateKey, "Yes");
    EXPECT_EQ(form.rows()[1].subjectName, "EMPRESA A SEM CN");
    EXPECT_EQ(form.rows()[1].privateKey, "No");
    EXPECT_EQ(form.selectedRow(), std::nullopt);
    // The index of a list row and that of certificateOfRow must agree, or the user would get
    // another certificate than the one clicked.
    EXPECT_EQ(form.certificateOfRow(0).fields().serialOctets, (std::vector<std::uint8_t>{0x01, 0xA2, 0xFF}));
    EXPECT_NE(form.certificateOfRow(0).credential(), nullptr);
    EXPECT_EQ(form.certificateOfRow(1).fields().subjectName, "EMPRESA A SEM CN");
    EXPECT_EQ(form.certificateOfRow(1).credential(), nullptr) << "no key: nothing to present";
}

// The title becomes part of the test name, so it must be unique and made of letters and digits. An
// empty messages list means that no warning is expected.
struct ExpiryCase {
    const char* title;
    std::chrono::seconds untilExpiry;  // negative: already expired
    std::vector<std::string> messages;
};

class FormCloseExpiryTest : public SelWinCertFormTest, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(FormCloseExpiryTest, WarnsByWholeDaysLeft) {
    // Sets the clock relative to the end of validity: 84h puts it three and a half days before,
    // and -1h puts it one hour after.
    now = addCertificate("EMPRESA") - GetParam().untilExpiry;
    TfrmSelWinCert form = makeForm();
    form.selectRow(0);
    form.FormClose(ui::ModalResult::Ok);
    EXPECT_EQ(ui.messages, GetParam().messages);
}

// Part days are dropped before the limit is applied: 596160 s is 6.9 days and warns with 6, while
// exactly 168 h is 7 days and stays silent. Two hours left gives 0, which is still "expires", not
// "expired".
INSTANTIATE_TEST_SUITE_P(
    DaysAhead, FormCloseExpiryTest,
    ::testing::Values(
        ExpiryCase{"ThreeAndAHalfDays",
                   84h,
                   {"ATENÇÃO: O certificado selecionado expira em 3. Verifique a data de validade."}},
        ExpiryCase{"SixPointNineDays",
                   std::chrono::seconds(596160),
                   {"ATENÇÃO: O certificado selecionado expira em 6. Verifique a data de validade."}},
        ExpiryCase{"SevenPointTwoDays", std::chrono::seconds(622080), {}},
        ExpiryCase{"ExactlySevenDays", 168h, {}},
        ExpiryCase{"TwoHours",
                   2h,
                   {"ATENÇÃO: O certificado selecionado expira em 0. Verifique a data de validade."}},
        ExpiryCase{"ExpiredAnHourAgo",
                   -1h,
                   {"ATENÇÃO: O certificado selecionado expirou. Verifique a data de validade."}},
        ExpiryCase{"ExpiredTenDaysAgo",
                   -240h,
                   {"ATENÇÃO: O certificado selecionado expirou. Verifique a data de validade."}}),
    [](const ::testing::TestParamInfo<ExpiryCase>& param) { return param.param.title; });

TEST_F(SelWinCertFormTest, FormCloseSaysWhenTheDateCannotBeReadBack) {
    addCertificate("EMPRESA");
    // A regional format whose text strptime cannot read back ("%P" is only written).
    TfrmSelWinCert form = makeForm(RegionalFormat::withPatterns("%d/%m/%Y %P", "%H:%M:%S"));
    form.selectRow(0);
    // The form takes the date back from its own formatted text, so an unreadable format ends in a
    // message instead of a warning about days.
    form.FormClose(ui::ModalResult::Ok);
    EXPECT_THAT(ui.messages, ElementsAre("Erro ao testar data de validade do certificado selecionado."));
}

TEST_F(SelWinCertFormTest, FormCloseSaysNothingOnCancelOrWithoutASelection) {
    // The clock stands a day after the end of validity, so a check made by mistake in either call
    // below would leave a message.
    now = addCertificate("VENCIDO") + 24h;
    TfrmSelWinCert form = makeForm();
    // Nothing is selected yet, so even Ok has no date to check.
    form.FormClose(ui::ModalResult::Ok);
    form.selectRow(0);
    form.FormClose(ui::ModalResult::Cancel);
    EXPECT_THAT(ui.messages, IsEmpty());
}

TEST_F(SelWinCertFormTest, SelectsOnlyRowsThatExist) {
    addCertificate("A");
    addCertificate("B");
    TfrmSelWinCert form = makeForm();
    EXPECT_FALSE(form.lvCerificatesDblClick()) << "a double click without a selected row does nothing";
    for (int row : {1, 0}) {
        form.selectRow(row);
        EXPECT_EQ(form.selectedRow(), row);
        EXPECT_TRUE(form.lvCerificatesDblClick());
    }
    for (int row : {2, -1, -2, 100}) {
        // Selecting a real row first shows that a bad number clears the selection; without it, an
        // ignored call would pass as well.
        form.selectRow(0);
        form.selectRow(row);
        EXPECT_EQ(form.selectedRow(), std::nullopt) << row;
    }
}

TEST_F(SelWinCertFormTest, FormDestroyWritesTheDefaultOnlyWhenTickedWithARow) {
    addCertificate("A");
    addCertificate("B");
    // A file appears or changes only with the tick and a row together. In the other cases an
    // earlier file keeps its content: leaving the box unticked does not delete the default.
    const struct {
        bool ticked;
        std::optional<int> row;
        std::optional<std::string> earlierFile;
        std::optional<std::string> fileAfter;
    } cases[] = {
        {true, 1, std::nullopt, "1\r\n"},
        {true, 0, "1\r\n", "0\r\n"},
        {true, std::nullopt, std::nullopt, std::nullopt},
        {true, std::nullopt, "1\r\n", "1\r\n"},
        {false, 1, std::nullopt, std::nullopt},
        {false, 1, "0\r\n", "0\r\n"},
    };
    const fs::path file = hostFolder / "DefCertificado.res";
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ticked " << c.ticked << " row " << c.row.value_or(-1));
        // Each case starts from its own earlierFile, not from what the case before wrote.
        fs::remove(file);
        if (c.earlierFile) {
            pki::writeFile(file, *c.earlierFile);
        }
        TfrmSelWinCert form = makeForm();
        form.setDefaultBoxTicked(c.ticked);
        if (c.row) {
            form.selectRow(*c.row);
        }
        form.FormDestroy();
        EXPECT_EQ(fs::exists(file), c.fileAfter.has_value());
        // The check above does not stop the test, so this guard avoids reading a file that is
        // missing.
        if (c.fileAfter && fs::exists(file)) {
            EXPECT_EQ(testing::readFile(file), *c.fileAfter);
        }
    }
}

TEST_F(SelWinCertFormTest, FormDestroyFailsWhenTheDefaultCannotBeWritten) {
    addCertificate("A");
    // Works because the folder is still empty; fs::remove does not delete a folder with content.
    fs::remove(hostFolder);
    TfrmSelWinCert form = makeForm();
    form.setDefaultBoxTicked(true);
    form.selectRow(0);
    // The error leaves FormDestroy instead of being shown, so the caller has to report it.
    EXPECT_THROW(form.FormDestroy(), DefaultCertificateFileError);
}

TEST_F(SelWinCertFormTest, AnEmptyStoreGivesAnEmptyList) {
    TfrmSelWinCert form = makeForm();
    EXPECT_THAT(form.rows(), IsEmpty());
    // Row 0 is out of range here and must leave no selection.
    form.selectRow(0);
    EXPECT_EQ(form.selectedRow(), std::nullopt);
}

}  // namespace
}  // namespace kestrel
