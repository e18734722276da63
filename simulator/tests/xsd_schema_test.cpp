#include "xml/xsd_schema.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <stdexcept>
#include <string>

namespace gnre_sim {
namespace {

// gnre-sim --schemas names a folder a user may have been handed: a schema in it that includes a
// file elsewhere must neither have that file read nor have any of it printed.
TEST(XsdSchema, ASchemaIncludingAFileOutsideItsFolderIsRefusedAndNothingOfThatFileIsPrinted) {
    kestrel::testing::TemporaryFolder folder;
    const auto schema = folder.write("lote_v2.00.xsd",
                                     "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                     "targetNamespace=\"http://www.gnre.pe.gov.br\">"
                                     "<xs:include schemaLocation=\"/etc/passwd\"/></xs:schema>");
    ::testing::internal::CaptureStderr();
    std::string refusal;
    try {
        XsdSchema::load(schema);
    } catch (const std::runtime_error& error) {
        refusal = error.what();
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(refusal, "o schema " + schema.string() +
                           " inclui /etc/passwd, fora da pasta dos schemas; esse arquivo não foi lido");
    EXPECT_EQ(refusal.find("root:"), std::string::npos);
}

}  // namespace
}  // namespace gnre_sim
