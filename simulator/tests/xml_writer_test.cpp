#include "xml/xml_writer.h"

#include <gtest/gtest.h>

#include "xml/xml_document.h"

namespace gnre_sim {
namespace {

// A receipt with a nested element, written in both styles below.
XmlElement SmallReceipt() {
    XmlElement root{"TRetLote_GNRE"};
    root.add("ambiente", "2");
    // add returns the new child, so the chained call puts numero inside recibo and not beside it.
    root.add("recibo").add("numero", "2400000001");
    return root;
}

TEST(XmlWriter, PayloadDeclaresTheGnreNamespaceAsNs1AndAsDefaultAndPrefixesEveryElement) {
    const XmlElement root = SmallReceipt();

    EXPECT_EQ(
        writeGnreElement(root, kPayloadStyle),
        "<ns1:TRetLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\">"
        "<ns1:ambiente>2</ns1:ambiente><ns1:recibo><ns1:numero>2400000001</ns1:numero></ns1:recibo>"
        "</ns1:TRetLote_GNRE>");
}

TEST(XmlWriter, TheAnswerStyleLaysOutALinePerElementIndentedByTabs) {
    const XmlElement root = SmallReceipt();

    // The opening root tag has no indentation, yet its closing tag has three tabs and its children
    // four: the caller supplies the indentation before the first tag. Elements holding only text
    // stay on one line, and no line break follows the last tag.
    EXPECT_EQ(
        writeGnreElement(root, kAnswerPayloadStyle),
        "<ns1:TRetLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\">\n"
        "\t\t\t\t<ns1:ambiente>2</ns1:ambiente>\n"
        "\t\t\t\t<ns1:recibo>\n"
        "\t\t\t\t\t<ns1:numero>2400000001</ns1:numero>\n"
        "\t\t\t\t</ns1:recibo>\n"
        "\t\t\t</ns1:TRetLote_GNRE>");
}

TEST(XmlWriter, AttributesStayUnprefixedAndEscaped) {
    XmlElement root{"guia"};
    root.addAttribute("versao", "2.00");
    root.add("valor", "1.00").addAttribute("tipo", "a\"b<&");

    // Namespace declarations come before the root's own attributes. The double quote is escaped
    // here because it would end the attribute value; in element text it is left alone.
    EXPECT_EQ(writeGnreElement(root, kPayloadStyle),
              "<ns1:guia xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\" "
              "versao=\"2.00\">"
              "<ns1:valor tipo=\"a&quot;b&lt;&amp;\">1.00</ns1:valor></ns1:guia>");
}

TEST(XmlWriter, PlainStyleReadsBackAsTheSameTree) {
    XmlElement root{"TLote_GNRE"};
    root.addAttribute("versao", "2.00");
    auto& guide = root.add("guias").add("TDadosGNRE");
    guide.addAttribute("versao", "2.00");
    // Mixes a non-ASCII letter with markup characters, so the value returns unchanged only if
    // writer escaping and parser decoding agree.
    guide.add("razaoSocial", "Distribuidora São Jorge & Filhos <Matriz>");

    const auto parsed = parseUntrustedXml(writeGnreElement(root, kPlainStyle));
    // ASSERT stops the test here, because the next line needs a parsed document.
    ASSERT_TRUE(parsed.doc) << parsed.error;
    const auto copy = toXmlElement(xmlDocGetRootElement(parsed.doc.get()));

    EXPECT_EQ(copy.attribute("versao"), "2.00");
    const auto* readGuide = copy.child("guias")->child("TDadosGNRE");
    // Must stop the test on a missing guide, since the checks below dereference the pointer.
    ASSERT_NE(readGuide, nullptr);
    EXPECT_EQ(readGuide->attribute("versao"), "2.00");
    EXPECT_EQ(readGuide->childText("razaoSocial"), "Distribuidora São Jorge & Filhos <Matriz>");
}

}  // namespace
}  // namespace gnre_sim
