/*
 * Pins down the text a reader sees for raw XML bytes. ReadableXml puts elements on indented lines
 * without altering their content, and input that does not begin with markup comes out as it is.
 * ReadableXmlStart gives a limited beginning of that text and is held against ReadablePart, which
 * cuts the finished whole.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "qstring_printer.h"

#include "xml/xml_display.h"

namespace kestrel::xml {
namespace {

TEST(XmlDisplayTest, IndentsElementsAndKeepsTheFilesOwnDeclaration) {
    const QByteArray bytes =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<ns1:R xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\"> "
        "<ns1:a>j&#xE1;</ns1:a> <ns1:b><c x=\"1\">2</c></ns1:b></ns1:R>";
    // The byte order mark, the CRLF and the blanks between tags go, while &#xE1; stays spelled as
    // in the bytes instead of turning into the letter.
    EXPECT_EQ(ReadableXml(bytes),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ns1:R xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\">\n"
              "  <ns1:a>j&#xE1;</ns1:a>\n"
              "  <ns1:b>\n"
              "    <c x=\"1\">2</c>\n"
              "  </ns1:b>\n"
              "</ns1:R>\n");
}

TEST(XmlDisplayTest, ShowsBytesThatDoNotParseAsTheyAre) {
    // No final line end is added here, unlike for input that is laid out as markup.
    EXPECT_EQ(ReadableXml("ambiente=1\n<a>"), "ambiente=1\n<a>");
}

TEST(XmlDisplayTest, PutsEachKindOfMarkupWhereAReaderExpectsIt) {
    struct Case {
        const char* what;
        const char* input;
        const char* shown;
    };
    // Each expected text ends with a line end, even where the input has none or breaks off inside
    // a tag.
    const Case cases[] = {
        {"text keeps its own blanks, on the line of its element", "<r><a> x  y </a></r>",
         "<r>\n  <a> x  y </a>\n</r>\n"},
        {"empty elements, comments and instructions take their own line",
         "<r><a/><!-- n <b> --><?pi x?><c></c></r>",
         "<r>\n  <a/>\n  <!-- n <b> -->\n  <?pi x?>\n  <c></c>\n</r>\n"},
        {"a '>' inside an attribute value does not end the tag", "<r><a v=\"1>2\" w='>'>t</a></r>",
         "<r>\n  <a v=\"1>2\" w='>'>t</a>\n</r>\n"},
        {"CDATA stays inline, markup inside it untouched", "<r><a><![CDATA[<b>&]]></a></r>",
         "<r>\n  <a><![CDATA[<b>&]]></a>\n</r>\n"},
        {"an indented file comes out as it went in", "<r>\n  <a>1</a>\n  <b>\n    <c/>\n  </b>\n</r>\n",
         "<r>\n  <a>1</a>\n  <b>\n    <c/>\n  </b>\n</r>\n"},
        {"markup left open at the end is shown as it is", "<r><a>1</a><b x=\"",
         "<r>\n  <a>1</a>\n  <b x=\"\n"},
        {"a stray end tag does not indent below zero", "</x><r/>", "</x>\n<r/>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadableXml(QByteArray(c.input)), QString::fromUtf8(c.shown)) << c.what;
    }
}

// What the viewer shows is the file: taking out the blanks between tags on both sides leaves the
// same text, character for character.
TEST(XmlDisplayTest, ShowsExactlyTheFilesContent) {
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">";
    for (int guide = 0; guide < 50; ++guide) {
        bytes += "<guia versao='2.00'><!-- g" + QByteArray::number(guide) +
                 " --><c01_UfFavorecida> SP </c01_UfFavorecida><c02_receita>100099</c02_receita>"
                 "<c23_informacoes>a &amp; b &#xE1; &lt;c&gt;</c23_informacoes><vazio/>"
                 "<itensGNRE><item><valor tipo=\"11\">10.50</valor></item></itensGNRE></guia>\n";
    }
    bytes += "</TResultLote_GNRE>";
    // Matches blanks only when nothing else stands between '>' and '<', so the blanks around SP in
    // c01_UfFavorecida are compared too and must survive.
    static const QRegularExpression blanksBetweenTags(QStringLiteral(">\\s+<"));
    const QString shown = ReadableXml(bytes);
    // The comparison alone would also pass if no line were broken; the count after it rules that
    // out. trimmed() takes off the final line end that the input lacks.
    EXPECT_EQ(QString(shown).replace(blanksBetweenTags, QStringLiteral("><")).trimmed(),
              QString::fromUtf8(bytes).replace(blanksBetweenTags, QStringLiteral("><")));
    // A guide takes 12 lines, from its start tag through the comment, the fields and the nested
    // item to its end tag, so 50 guides give about 600, well above the 400 asked for.
    EXPECT_GT(shown.count(u'\n'), 50 * 8) << "one line per element";
}

TEST(XmlDisplayTest, DecodesTheEncodingTheDeclarationNames) {
    // The byte 0xE3 is ã in ISO-8859-1 but is not valid UTF-8 before an 'o', so this passes only
    // if the declaration picks the decoder.
    EXPECT_EQ(ReadableXml(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>S\xE3o</a>")),
              QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>São</a>\n"));
    EXPECT_EQ(ReadableXml(QByteArray("<a>S\xC3\xA3o</a>")), QString::fromUtf8("<a>São</a>\n"));
    // An unknown encoding name falls back to UTF-8, as a missing declaration does, and is still
    // shown as written.
    EXPECT_EQ(ReadableXml(QByteArray("<?xml version='1.0' encoding='nonsense'?><a>S\xC3\xA3o</a>")),
              QString::fromUtf8("<?xml version='1.0' encoding='nonsense'?>\n<a>São</a>\n"));
}

// The start made without the whole readable text is the whole text cut at the same place, with the
// same line counts, wherever the limit falls: past the end, on it, just before it, right after or
// before a line end, inside the first line, and in files that do not begin with markup.
TEST(XmlDisplayTest, TheStartIsTheWholeReadableTextCutAtTheLimit) {
    QByteArray guides = "\xEF\xBB\xBF<?xml version=\"1.0\"?><R xmlns=\"http://www.gnre.pe.gov.br\">";
    for (int guide = 0; guide < 40; ++guide) {
        // The line end inside <t> makes the line count differ from the number of elements, so it
        // cannot be had by counting tags.
        guides +=
            "<guia><c02_receita>" + QByteArray::number(guide) + "</c02_receita><t>a\nb</t><vazio/></guia>";
    }
    guides += "</R>";
    const QByteArray inputs[] = {guides, "<a>one long line without line ends</a>", "ambiente=1\n<a>\nb\n"};
    for (const QByteArray& bytes : inputs) {
        const QString whole = ReadableXml(bytes);
        const qsizetype firstLineEnd = whole.indexOf(u'\n');
        // Every readable text here ends with a line end, so neither search gives -1 and all the
        // limits stay above zero.
        const qsizetype middleLineEnd = whole.indexOf(u'\n', whole.size() / 2);
        const qsizetype limits[] = {whole.size() + 10,
                                    whole.size(),
                                    whole.size() - 1,
                                    middleLineEnd,
                                    middleLineEnd + 1,
                                    middleLineEnd + 2,
                                    firstLineEnd,
                                    3,
                                    1};
        for (const qsizetype limit : limits) {
            // The same assertions run for 27 pairs of input and limit, so a failure has to name
            // its pair.
            SCOPED_TRACE(bytes.left(20).toStdString() + " limit " + std::to_string(limit));
            const ReadableXmlPart expected = ReadablePart(whole, limit);
            const ReadableXmlPart part = ReadableXmlStart(bytes, limit);
            EXPECT_EQ(part.text, expected.text);
            // A limit equal to the size still gives the whole text; one character less does not.
            EXPECT_EQ(part.whole, limit >= whole.size());
            EXPECT_EQ(part.whole, expected.whole);
            EXPECT_EQ(part.shownLines, expected.shownLines);
            // allLines covers the full text even when the part is cut early, so the count has to
            // go on past the limit.
            EXPECT_EQ(part.allLines, whole.count(u'\n'));
            EXPECT_EQ(part.allLines, expected.allLines);
            EXPECT_LE(part.text.size(), limit);
        }
    }
}

}  // namespace
}  // namespace kestrel::xml
