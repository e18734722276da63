#include "kestrel/gnre_xml/untrusted_xml.h"

#include <libxml/parser.h>

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <string>
#include <vector>

#include "kestrel/gnre_xml/gnre_elements.h"

namespace kestrel::gnre_xml {
namespace {

TEST(UntrustedXml, AWellFormedMessageGivesItsTree) {
    ParsedXml parsed = parseUntrustedXml(
        "<?xml version=\"1.0\"?><TLote_GNRE "
        "xmlns=\"http://www.gnre.pe.gov.br\"><guias>x</guias></TLote_GNRE>");
    ASSERT_EQ(parsed.refusal, XmlRefusal::None);
    ASSERT_TRUE(parsed.doc);
    EXPECT_EQ(content(child(xmlDocGetRootElement(parsed.doc.get()), "guias")), "x");
    EXPECT_FALSE(parsed.firstReport);
}

// The tree written out again, without added indentation.
std::string written(const ParsedXml& parsed) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(parsed.doc.get(), &text, &size, 0);
    std::string bytes(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return bytes;
}

TEST(UntrustedXml, BlanksBetweenElementsAreKeptOrDroppedAsAsked) {
    const std::string indented =
        "<?xml version=\"1.0\"?>\n<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">\n"
        "  <situacaoProcess>\n    <codigo>402</codigo>\n    <descricao>  Lote  processado </descricao>\n"
        "  </situacaoProcess>\n  <vazio>   </vazio>\n  <misto>a <b>c</b> d</misto>\n</TResultLote_GNRE>\n";
    const ParsedXml kept = parseUntrustedXml(indented);
    ASSERT_TRUE(kept.doc);
    EXPECT_EQ(written(kept), indented);
    const ParsedXml dropped = parseUntrustedXml(indented, "mensagem", {}, XmlBlanks::Dropped);
    ASSERT_TRUE(dropped.doc);
    EXPECT_EQ(written(dropped),
              "<?xml version=\"1.0\"?>\n<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">"
              "<situacaoProcess><codigo>402</codigo><descricao>  Lote  processado </descricao>"
              "</situacaoProcess><vazio>   </vazio><misto>a <b>c</b> d</misto></TResultLote_GNRE>\n");
}

TEST(UntrustedXml, RefusesWhatCouldReachOutsideOrExpand) {
    testing::TemporaryFolder folder;
    const std::string secret = folder.write("segredo.txt", "SEGREDO").string();
    struct Case {
        const char* defect;
        std::string text;
        XmlRefusal refusal;
    };
    const Case cases[] = {
        {"an internal entity declared in a DOCTYPE", "<!DOCTYPE a [<!ENTITY e \"SEGREDO\">]><a>&e;</a>",
         XmlRefusal::Doctype},
        {"an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>&e;</a>",
         XmlRefusal::Doctype},
        {"an external DTD", "<!DOCTYPE a SYSTEM \"file://" + secret + "\"><a/>", XmlRefusal::Doctype},
        {"an undeclared entity", "<a>&e;</a>", XmlRefusal::NotWellFormed},
        {"an unclosed element", "<a><b></a>", XmlRefusal::NotWellFormed},
        {"nothing at all", "", XmlRefusal::NotWellFormed},
        {"a declaration and a comment only", "<?xml version=\"1.0\"?><!-- nada -->",
         XmlRefusal::NotWellFormed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defect);
        ParsedXml parsed = parseUntrustedXml(c.text);
        EXPECT_EQ(parsed.refusal, c.refusal);
        EXPECT_FALSE(parsed.doc);
    }
}

TEST(UntrustedXml, ReportsReachTheSinkAndTheCallersHandlerIsPutBack) {
    std::vector<std::string> heard;
    auto sink = [&heard](const xmlError& error) { heard.emplace_back(error.file ? error.file : ""); };
    int callerHeard = 0;
    xmlSetStructuredErrorFunc(&callerHeard, [](void* count, xmlError*) { ++*static_cast<int*>(count); });
    ParsedXml parsed = parseUntrustedXml("<a>\n<b></a>", "resposta.xml", sink);
    EXPECT_EQ(parsed.refusal, XmlRefusal::NotWellFormed);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "resposta.xml");
    ASSERT_TRUE(parsed.firstReport && parsed.firstReport->message);
    EXPECT_EQ(parsed.firstReport->line, 2);
    ASSERT_TRUE(parsed.lastReport);
    EXPECT_EQ(callerHeard, 0);
    xmlParserCtxt* other = xmlNewParserCtxt();
    xmlFreeDoc(xmlCtxtReadMemory(other, "<a>", 3, nullptr, nullptr, XML_PARSE_NOERROR));
    xmlFreeParserCtxt(other);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    EXPECT_GT(callerHeard, 0);
}

TEST(UntrustedXml, ATextNodeBeyondLibxml2sDefaultLimitIsRead) {
    // A result's pdfGuias carries whole PDFs as base64: more than the 10 MB libxml2 allows by default.
    const std::string pdf(11 * 1024 * 1024, 'A');
    ParsedXml parsed =
        parseUntrustedXml("<pdfGuias xmlns=\"http://www.gnre.pe.gov.br\">" + pdf + "</pdfGuias>");
    ASSERT_EQ(parsed.refusal, XmlRefusal::None);
    EXPECT_EQ(content(xmlDocGetRootElement(parsed.doc.get())).size(), pdf.size());
}

}  // namespace
}  // namespace kestrel::gnre_xml
