/*
 * Covers the classes that read and write a query document, and the file name suggested from a
 * query. Documents are either built in memory and compared byte for byte, or opened from a file,
 * where a wrong root, a wrong namespace, broken XML and a missing file must end in XmlError. The
 * byte comparison also fixes the order of the elements, which follows the first write of each
 * field.
 */
#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>

#include "qstring_printer.h"

#include "query/consulta_config_uf_v100.h"
#include "query/query_fields.h"
#include "test_files.h"
#include "xml/xml_error.h"

namespace kestrel::quillon::consulta_config_uf_v100 {
namespace {

using kestrel::quillon::testing::SharedFile;
using kestrel::quillon::testing::TempFiles;
using kestrel::xml::XmlError;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(ConsultaConfigUfV100Test, CourierCreatesReceitaAfterTheFieldsWrittenBefore) {
    TXMLTConsultaConfigUf query = NewConfigQueryDocument();
    // Gives the declaration the encoding that kDeclaration expects.
    query.document().setEncoding("UTF-8");
    query.setUf("BA");
    query.receita().setCourier("100056");
    query.setAmbiente("2");
    // The second setUf replaces the text of the existing uf, which keeps its place in front.
    // ambiente is written for the first time after receita, so it comes last.
    query.setUf("SP");
    EXPECT_EQ(
        query.document().toBytes(),
        QByteArray(kDeclaration) +
            "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><uf>SP</uf><receita courier=\"100056\"/>"
            "<ambiente>2</ambiente></TConsultaConfigUf>\n");
}

TEST(ConsultaConfigUfV100Test, ReadsThePlainAndThePrefixedForm) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    TempFiles files;
    ASSERT_TRUE(files.isValid());
    const TXMLTConsultaConfigUf sample =
        OpenConfigQueryDocument(SharedFile("samples/constructed_req_TConsultaConfigUf_receita_courier.xml"));
    EXPECT_EQ(sample.ambiente(), "2");
    EXPECT_EQ(sample.uf(), "RJ");
    EXPECT_EQ(sample.receita().courier(), "S");
    EXPECT_EQ(sample.receita().text(), "100056");

    // Names are matched by namespace and not by prefix: g is bound to the GNRE namespace, so these
    // elements read like unprefixed ones. The courier attribute itself has no prefix.
    const TXMLTConsultaConfigUf prefixed = OpenConfigQueryDocument(
        files.write("<g:TConsultaConfigUf xmlns:g=\"http://www.gnre.pe.gov.br\"><g:ambiente>1</g:ambiente>"
                    "<g:uf>PE</g:uf><g:receita courier=\"100102\"/></g:TConsultaConfigUf>"));
    EXPECT_EQ(prefixed.ambiente(), "1");
    EXPECT_EQ(prefixed.uf(), "PE");
    EXPECT_EQ(prefixed.receita().courier(), "100102");
}

TEST(ConsultaConfigUfV100Test, RefusesFilesThatAreNoQuery) {
    TempFiles files;
    ASSERT_TRUE(files.isValid());
    const QByteArray refused[] = {
        "<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente></TConfigUf>",
        "<TConsultaConfigUf><ambiente>2</ambiente></TConsultaConfigUf>",
        "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\"/>",
        "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente>",
    };
    for (const QByteArray& bytes : refused) {
        EXPECT_THROW(OpenConfigQueryDocument(files.write(bytes)), XmlError) << bytes.constData();
    }
    EXPECT_THROW(OpenConfigQueryDocument(files.path("ausente.xml")), XmlError);
}

TEST(ConsultaConfigUfV100Test, SuggestedFileNameTakesOnlyLettersAndDigitsOfTheState) {
    EXPECT_EQ(SuggestedQueryFileName(nullptr), "-ped-consConfigUF-GNRE.xml");
    const struct {
        const char* uf;
        const char* name;
    } cases[] = {
        {"BA", "BA-ped-consConfigUF-GNRE.xml"},      {"", "-ped-consConfigUF-GNRE.xml"},
        {"B.", "B-ped-consConfigUF-GNRE.xml"},       {"../../etc/x", "etcx-ped-consConfigUF-GNRE.xml"},
        {"/tmp/é", "tmp-ped-consConfigUF-GNRE.xml"},
    };
    for (const auto& c : cases) {
        TXMLTConsultaConfigUf query = NewConfigQueryDocument();
        // An empty uf in the table means that setUf is not called, so this case covers a query
        // without any uf element.
        if (*c.uf != '\0') {
            query.setUf(c.uf);
        }
        EXPECT_EQ(SuggestedQueryFileName(&query), c.name) << c.uf;
    }
}

}  // namespace
}  // namespace kestrel::quillon::consulta_config_uf_v100
