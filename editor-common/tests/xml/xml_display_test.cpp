#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "xml/xml_display.h"

namespace kestrel::xml {
namespace {

TEST(XmlDisplayTest, IndentsElementsAndKeepsTheFilesOwnDeclaration) {
    const QByteArray bytes =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<ns1:R xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\"> "
        "<ns1:a>j&#xE1;</ns1:a> <ns1:b><c x=\"1\">2</c></ns1:b></ns1:R>";
    EXPECT_EQ(ReadableXml(bytes),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ns1:R xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\">\n"
              "  <ns1:a>já</ns1:a>\n"
              "  <ns1:b>\n"
              "    <c x=\"1\">2</c>\n"
              "  </ns1:b>\n"
              "</ns1:R>\n");
}

TEST(XmlDisplayTest, ShowsBytesThatDoNotParseAsTheyAre) {
    EXPECT_EQ(ReadableXml("ambiente=1\n<a>"), "ambiente=1\n<a>");
}

}  // namespace
}  // namespace kestrel::xml
