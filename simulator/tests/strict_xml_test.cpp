#include "xml/strict_xml.h"

#include <gtest/gtest.h>

namespace gnre_sim {
namespace {

TEST(StrictXml, RefusesWhatAConformingParserRefusesWhereItStands) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;  // "" when the bytes pass
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string reservedTarget =
        "The processing instruction target matching \"[xX][mM][lL]\" is not allowed.";
    const Case cases[] = {
        {"declaration and mark at the start",
         "\xEF\xBB\xBF" + declaration + "<a>S\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80</a>", ""},
        {"other processing instructions", "<a><?xml-stylesheet href=\"x\"?><?xmlx?></a>", ""},
        {"declaration inside", "<a>\n  <b>" + declaration + "</b></a>",
         "org.xml.sax.SAXParseException; lineNumber: 2; columnNumber: 6; " + reservedTarget},
        {"declaration in other case", "<a><?XmL version=\"1.0\"?></a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; " + reservedTarget},
        {"declaration after blanks", "\n" + declaration + "<a/>",
         "org.xml.sax.SAXParseException; lineNumber: 2; columnNumber: 1; " + reservedTarget},
        {"mark inside", "<a>\xEF\xBB\xBF<b/></a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; A byte order mark is only allowed "
         "at "
         "the start of the document."},
        {"Latin-1 letter", "<a>S\xE3o</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 5; Invalid byte 2 of 3-byte UTF-8 "
         "sequence."},
        {"stray continuation byte", "<a>\x80</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; Invalid byte 1 of 1-byte UTF-8 "
         "sequence."},
        {"overlong slash", "<a>\xC0\xAF</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; Invalid byte 1 of 1-byte UTF-8 "
         "sequence."},
        {"surrogate", "<a>\xED\xA0\x80</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; Invalid byte 2 of 3-byte UTF-8 "
         "sequence."},
        {"cut at the end", "<a/>\xE2\x82",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 5; Expected byte 3 of 3-byte UTF-8 "
         "sequence."},
        // the first problem in the text is the one reported
        {"bad byte before a declaration", "<a>\xFF" + declaration + "</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; Invalid byte 1 of 1-byte UTF-8 "
         "sequence."},
        {"declaration before a bad byte", "<a>" + declaration + "\xFF</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; " + reservedTarget},
        {"mark before a declaration", "<a>\xEF\xBB\xBF" + declaration + "</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; A byte order mark is only allowed "
         "at the start of the document."},
        {"declaration before a mark", "<a>" + declaration + "\xEF\xBB\xBF</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; " + reservedTarget},
        {"mark cut by a bad byte", "<a>\xEF\xBB</a>",
         "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 4; Invalid byte 3 of 3-byte UTF-8 "
         "sequence."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strictXmlProblem(c.bytes).value_or(""), c.reason) << c.what;
    }
}

}  // namespace
}  // namespace gnre_sim
