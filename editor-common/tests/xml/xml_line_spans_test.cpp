/*
 * Checks how XmlLineSpans splits a single line of XML into tags, attribute names, values,
 * declarations and comments for colouring. One test compares the spans as readable text, the other
 * their order, bounds and number.
 */
#include <gtest/gtest.h>

#include <QList>

#include "qstring_printer.h"

#include "xml/xml_line_spans.h"

namespace kestrel::xml {
namespace {

// The spans as "kind:text" pieces, for readable failures.
QStringList Pieces(const QString& line) {
    QStringList pieces;
    for (const XmlSpan& span : XmlLineSpans(line)) {
        // Indexed by the numeric value of the kind, so the order here must follow its enumerators;
        // a new kind needs a name here, or the index runs past the array.
        static const char* const kNames[] = {"tag", "name", "value", "decl", "comment"};
        pieces.append(QString::fromLatin1(kNames[int(span.kind)]) + u':' + line.mid(span.start, span.length));
    }
    return pieces;
}

TEST(XmlLineSpansTest, ColoursEachPartOfALine) {
    struct Case {
        const char* line;
        const char* pieces;  // "kind:text", left to right
    };
    // Blanks, '=' and element text belong to no span, and neither does CDATA, even when its
    // content looks like a tag.
    const Case cases[] = {
        {"  <c02_receita>100099</c02_receita>", "tag:<c02_receita | tag:> | tag:</c02_receita | tag:>"},
        {"<guia versao=\"2.00\" x='a>b'/>",
         "tag:<guia | name:versao | value:\"2.00\" | name:x | value:'a>b' | tag:/>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "decl:<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"<!-- <a x=\"1\"> --><b>", "comment:<!-- <a x=\"1\"> --> | tag:<b | tag:>"},
        {"<a><![CDATA[<b x='1'>]]></a>", "tag:<a | tag:> | tag:</a | tag:>"},
        {"<ns1:R xmlns:ns1=\"u\">", "tag:<ns1:R | name:xmlns:ns1 | value:\"u\" | tag:>"},
        // Left open at the end of the line: coloured to its end.
        {"<a x=\"unterminated", "tag:<a | name:x | value:\"unterminated"},
        {"<!-- still open", "comment:<!-- still open"},
        {"<a b=\"1\" <c>", "tag:<a | name:b | value:\"1\" | tag:<c | tag:>"},
        // Text between tags, entities included, is left alone.
        {"a &amp; b > c", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pieces(QString::fromUtf8(c.line)).join(QStringLiteral(" | ")), QString::fromUtf8(c.pieces))
            << c.line;
    }
}

TEST(XmlLineSpansTest, SpansAreOrderedAndInsideTheLine) {
    const QString line = QStringLiteral("<a b='1'><!--x--><?p?><c d=\"2\"/></a> tail <e");
    qsizetype end = 0;
    for (const XmlSpan& span : XmlLineSpans(line)) {
        // end still holds the end of the previous span, so a smaller start would mean an overlap
        // or a wrong order.
        EXPECT_GE(span.start, end);
        EXPECT_GT(span.length, 0);
        end = span.start + span.length;
        EXPECT_LE(end, line.size());
    }
    // Four spans for <a b='1'>, one each for the comment and the instruction, four for <c d="2"/>,
    // two for </a> and one for the open <e.
    EXPECT_EQ(XmlLineSpans(line).size(), 13);
}

}  // namespace
}  // namespace kestrel::xml
