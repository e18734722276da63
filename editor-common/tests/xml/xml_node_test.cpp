/*
 * Covers reading and writing values through XmlNode on documents held in memory, along with the
 * integer parser. child() may lead to elements that do not exist yet: reads leave them absent,
 * while a write creates what is missing on the way. Comparing the serialized body reveals any
 * element added by mistake.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "xml/decimal_integer.h"
#include "xml/xml_error.h"
#include "xml/xml_node.h"

namespace kestrel::xml {
namespace {

// Drops the first line, which is the XML declaration, and the final line end. Any node will do,
// since the whole document is serialized and not just the node.
QByteArray Body(const XmlNode& node) {
    QByteArray bytes = node.document().toBytes();
    return bytes.mid(bytes.indexOf('\n') + 1).trimmed();
}

TEST(DecimalIntegerTest, AcceptsPlainDecimalsAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Blanks are accepted around a number but not inside it, and "030" is decimal, not octal.
    // 2147483648 is one above the largest 32-bit int and is refused instead of wrapping.
    const Case cases[] = {
        {"12", 12},
        {"030", 30},
        {" 7\r\n", 7},
        {"-5", -5},
        {"+5", 5},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"A1", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"-", std::nullopt},
        {"2147483648", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimalInteger(QString::fromUtf8(c.text)), c.expected) << "text '" << c.text << "'";
    }
}

TEST(XmlNodeTest, ElementsAppearInTheOrderOfTheirFirstWrite) {
    XmlNode root = XmlNode::NewRoot("r");
    root.writeText("b", "1");
    root.writeText("a", "2");
    // The second write replaces the text in place, so b neither moves behind a nor appears twice.
    root.writeText("b", "3");
    EXPECT_EQ(Body(root), R"(<r xmlns="http://www.gnre.pe.gov.br"><b>3</b><a>2</a></r>)");
}

TEST(XmlNodeTest, ReadingThroughAbsentElementsAddsNothing) {
    XmlNode root = XmlNode::NewRoot("r");
    const XmlNode deep = root.child("x").child("y");
    EXPECT_EQ(deep.readText("z"), "");
    EXPECT_EQ(deep.readAttribute("t"), "");
    EXPECT_EQ(deep.text(), "");
    EXPECT_FALSE(deep.exists());
    // An integer has no empty value to return, so absence throws here where the text reads give an
    // empty string.
    EXPECT_THROW(deep.readInteger("n"), XmlError);
    EXPECT_EQ(Body(root), R"(<r xmlns="http://www.gnre.pe.gov.br"/>)");
}

TEST(XmlNodeTest, AnAttributeWriteCreatesTheElementWithoutChildren) {
    XmlNode root = XmlNode::NewRoot("r");
    XmlNode node = root.child("x").child("y");
    node.writeAttribute("tipo", "10");
    EXPECT_EQ(Body(root), R"(<r xmlns="http://www.gnre.pe.gov.br"><x><y tipo="10"/></x></r>)");
    EXPECT_EQ(root.child("x").child("y").readAttribute("tipo"), "10");
}

TEST(XmlNodeTest, TextIsStoredAsGivenAndEscapedOnlyWhenWritten) {
    XmlNode root = XmlNode::NewRoot("r");
    // The typed &amp; counts as five plain characters, so it is written as &amp;amp; and reads
    // back unchanged.
    root.writeText("t", "A & B <C> &amp;");
    root.writeAttribute("a", "\"x\" & y");
    EXPECT_EQ(root.readText("t"), "A & B <C> &amp;");
    EXPECT_EQ(root.readAttribute("a"), "\"x\" & y");
    EXPECT_EQ(
        Body(root),
        R"(<r xmlns="http://www.gnre.pe.gov.br" a="&quot;x&quot; &amp; y"><t>A &amp; B &lt;C&gt; &amp;amp;</t></r>)");
}

TEST(XmlNodeTest, OwnTextSitsBesideAttributes) {
    XmlNode root = XmlNode::NewRoot("r");
    XmlNode doc = root.child("documentoOrigem");
    doc.writeAttribute("tipo", "10");
    doc.setText("123");
    EXPECT_EQ(Body(root),
              R"(<r xmlns="http://www.gnre.pe.gov.br"><documentoOrigem tipo="10">123</documentoOrigem></r>)");
}

TEST(XmlNodeTest, IntegerPropertiesConvertOrFail) {
    XmlNode root = XmlNode::NewRoot("r");
    root.writeInteger("n", -42);
    EXPECT_EQ(root.readText("n"), "-42");
    EXPECT_EQ(root.readInteger("n"), -42);
    // An element that exists but is empty fails as letters do; it is not taken as 0.
    root.writeText("n", "");
    EXPECT_THROW(root.readInteger("n"), XmlError);
    root.writeText("n", "A1");
    EXPECT_THROW(root.readInteger("n"), XmlError);
}

}  // namespace
}  // namespace kestrel::xml
