// The Windows store as the selection dialog lists it, checked against what OpenSSL reads from the
// same .pfx on the Linux side (run_host_test.sh passes its serial number and subject).
#include "certificates/windows_store.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "certificate_choice/certificate_list_row.h"
#include "personal_store_import.h"
#include "system/regional_format.h"

namespace kestrel {
namespace {

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(WindowsStore, RowsFollowTheSystemsOrderWithTheDialogsFields) {
    const int row =
        test::importIntoPersonalStore(setting("KESTREL_TEST_PFX"), setting("KESTREL_TEST_PFX_PASSWORD"));
    const std::vector<certificates::Certificate> rows = certificates::WindowsStore().certificates();
    ASSERT_EQ(static_cast<int>(rows.size()), test::personalStoreSize());
    const certificates::Certificate& imported = rows.at(static_cast<std::size_t>(row));

    const CertificateListRow shown =
        makeCertificateListRow(imported.fields(), imported.hasPrivateKey(), RegionalFormat::brazilian());
    EXPECT_EQ(shown.serialNumber, setting("KESTREL_TEST_SERIAL"));
    EXPECT_EQ(shown.subjectName, setting("KESTREL_TEST_SUBJECT_CN"));
    EXPECT_EQ(shown.issuerName, "AC KESTREL TESTE");
    EXPECT_EQ(shown.privateKey, "Yes");
    EXPECT_NE(imported.credential(), nullptr);
    const auto now = std::chrono::system_clock::now();
    EXPECT_LT(imported.fields().notBefore, now);
    EXPECT_GT(imported.fields().notAfter, now);
}

}  // namespace
}  // namespace kestrel
