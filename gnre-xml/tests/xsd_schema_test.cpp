#include "kestrel/gnre_xml/xsd_schema.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <string>
#include <vector>

namespace kestrel::gnre_xml {
namespace {

constexpr char kMainSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.gnre.pe.gov.br"
           targetNamespace="http://www.gnre.pe.gov.br" elementFormDefault="qualified">
  <xs:include schemaLocation="tipos.xsd"/>
  <xs:element name="TConsulta" type="TCodigo"/>
</xs:schema>)";

constexpr char kIncluded[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="http://www.gnre.pe.gov.br">
  <xs:simpleType name="TCodigo"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{2}"/></xs:restriction></xs:simpleType>
</xs:schema>)";

int validate(const LoadedSchema& loaded, const std::string& message) {
    ParsedXml parsed = parseUntrustedXml(message);
    xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(loaded.schema.get());
    xmlSchemaSetValidStructuredErrors(
        context, [](void*, xmlError*) {}, nullptr);
    const int result = xmlSchemaValidateDoc(context, parsed.doc.get());
    xmlSchemaFreeValidCtxt(context);
    return result;
}

TEST(XsdSchema, LoadsTheSchemaWithWhatItIncludesFromItsFolder) {
    testing::TemporaryFolder folder;
    folder.write("tipos.xsd", kIncluded);
    LoadedSchema loaded = loadXsdSchema(folder.write("consulta.xsd", kMainSchema));
    ASSERT_TRUE(loaded.opened);
    ASSERT_TRUE(loaded.schema);
    EXPECT_EQ(validate(loaded, "<TConsulta xmlns=\"http://www.gnre.pe.gov.br\">29</TConsulta>"), 0);
    EXPECT_GT(validate(loaded, "<TConsulta xmlns=\"http://www.gnre.pe.gov.br\">BA</TConsulta>"), 0);
}

TEST(XsdSchema, AMissingOrBrokenSchemaGivesNoSchemaAndTellsTheSinkWhy) {
    testing::TemporaryFolder folder;
    for (const auto& schema : {folder.path() / "ausente.xsd", folder.write("quebrado.xsd", "<xs:schema")}) {
        SCOPED_TRACE(schema.string());
        std::vector<std::string> heard;
        LoadedSchema loaded =
            loadXsdSchema(schema, [&heard](const xmlError& error) { heard.emplace_back(error.message); });
        EXPECT_FALSE(loaded.schema);
        EXPECT_FALSE(heard.empty());
    }
}

}  // namespace
}  // namespace kestrel::gnre_xml
