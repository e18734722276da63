/*
 * Checks that a schema loads together with what it includes, provided the included file lies in
 * the schema's own folder, and that a failed load gives no schema but does give messages. Each
 * test writes its files into a temporary folder and loads from there; validate() then shows that
 * the loaded rules really apply.
 */
#include "kestrel/gnre_xml/xsd_schema.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::gnre_xml {
namespace {

// TCodigo is defined only in the included file, so this schema cannot load unless the include was
// read.
constexpr char kMainSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.gnre.pe.gov.br"
           targetNamespace="http://www.gnre.pe.gov.br" elementFormDefault="qualified">
  <xs:include schemaLocation="tipos.xsd"/>
  <xs:element name="TConsulta" type="TCodigo"/>
</xs:schema>)";

// A pattern must match the whole value: "29" fits two digits, "BA" does not.
constexpr char kIncluded[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="http://www.gnre.pe.gov.br">
  <xs:simpleType name="TCodigo"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{2}"/></xs:restriction></xs:simpleType>
</xs:schema>)";

// Gives 0 for a valid message, a positive code for an invalid one and -1 when validation itself
// fails, so callers expect more than 0 and not merely something other than 0.
int validate(const LoadedSchema& loaded, const std::string& message) {
    ParsedXml parsed = parseUntrustedXml(message);
    xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(loaded.schema.get());
    // The empty handler keeps the expected validation errors from being printed.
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
    // The first path fails on opening, the second opens and fails on parsing.
    for (const auto& schema : {folder.path() / "ausente.xsd", folder.write("quebrado.xsd", "<xs:schema")}) {
        SCOPED_TRACE(schema.string());
        std::vector<std::string> heard;
        LoadedSchema loaded =
            loadXsdSchema(schema, [&heard](const xmlError& error) { heard.emplace_back(error.message); });
        EXPECT_FALSE(loaded.schema);
        EXPECT_FALSE(heard.empty());
    }
}

// A schema names what it includes; nothing outside its folder is read (here a valid type schema,
// so a read would have loaded), and libxml2 prints nothing of it.
TEST(XsdSchema, WhatASchemaIncludesFromOutsideItsFolderIsRefusedUnreadAndUnprinted) {
    testing::TemporaryFolder folder;
    const auto outside = folder.write("fora.xsd", kIncluded);
    std::filesystem::create_directory(folder.path() / "pacote");
    // The link's name lies inside the folder but its target does not, so judging by the name alone
    // would let it through.
    std::filesystem::create_symlink(outside, folder.path() / "pacote" / "atalho.xsd");
    const auto mainSchema = [&](const std::string& location) {
        std::string text = kMainSchema;
        // 9 is the length of "tipos.xsd". If kMainSchema stopped naming that file, find would give
        // npos and replace would throw.
        text.replace(text.find("tipos.xsd"), 9, location);
        return folder.write("pacote/consulta.xsd", text);
    };
    const std::string locations[] = {"/etc/passwd", "file:///etc/passwd", "../fora.xsd", "atalho.xsd",
                                     "http://127.0.0.1:1/tipos.xsd"};
    for (const std::string& location : locations) {
        SCOPED_TRACE(location);
        const auto schema = mainSchema(location);
        std::vector<std::string> heard;
        ::testing::internal::CaptureStderr();
        LoadedSchema loaded =
            loadXsdSchema(schema, [&heard](const xmlError& error) { heard.emplace_back(error.message); });
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(loaded.schema);
        ASSERT_EQ(loaded.refusedIncludes.size(), 1u);
        // Only the part after the last slash is looked for: "../fora.xsd" gives "fora.xsd".
        // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is used.
        EXPECT_NE(loaded.refusedIncludes.front().find(location.substr(location.rfind('/') + 1)),
                  std::string::npos)
            << loaded.refusedIncludes.front();
        for (const auto& message : heard) {
            // Lines of /etc/passwd start this way, so finding it would mean that file content
            // reached a message.
            EXPECT_EQ(message.find("root:"), std::string::npos) << message;
        }
    }
    // A way out and back in stays inside: the schema loads.
    folder.write("pacote/tipos.xsd", kIncluded);
    const LoadedSchema inside = loadXsdSchema(mainSchema("../pacote/tipos.xsd"));
    EXPECT_TRUE(inside.schema);
    EXPECT_TRUE(inside.refusedIncludes.empty());
}

}  // namespace
}  // namespace kestrel::gnre_xml
