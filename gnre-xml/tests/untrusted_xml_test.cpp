/*
 * Exercises the parser for XML from outside: which tree or refusal a text gives, what is reported,
 * and that leaving content out during the parse does not change the tree in the end. Trees are
 * compared as text through written(). For deferred content, writtenWithContentRead() parses with
 * kGuides, cuts each omitted piece out of the same text by its byte bounds, parses it into its
 * element, and the outcome is set against a whole parse. The original text must therefore stay
 * available until the pieces are read back.
 */
#include "kestrel/gnre_xml/untrusted_xml.h"

#include <libxml/parser.h>

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <filesystem>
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
    // A report is held only when the parser raised one, so an empty optional here means that it
    // had nothing to say.
    EXPECT_FALSE(parsed.firstReport);
}

// The tree written out again, without added indentation.
std::string written(const ParsedXml& parsed) {
    // libxml2 allocates this buffer and leaves it to the caller, so it is copied into the string
    // and then released with xmlFree.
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
    // Byte equality works because the input is already laid out as libxml2 writes it: the
    // declaration on its own line and a line break after the root.
    EXPECT_EQ(written(kept), indented);
    const ParsedXml dropped = parseUntrustedXml(indented, "mensagem", {}, XmlBlanks::Dropped);
    ASSERT_TRUE(dropped.doc);
    // Only blanks between elements go. The spaces inside descricao, the blanks that are all of
    // vazio's content and the spaces around b in the mixed text of misto stay.
    EXPECT_EQ(written(dropped),
              "<?xml version=\"1.0\"?>\n<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">"
              "<situacaoProcess><codigo>402</codigo><descricao>  Lote  processado </descricao>"
              "</situacaoProcess><vazio>   </vazio><misto>a <b>c</b> d</misto></TResultLote_GNRE>\n");
}

TEST(UntrustedXml, RefusesWhatCouldReachOutsideOrExpand) {
    testing::TemporaryFolder folder;
    // The file exists and its path goes into the cases below, so a refusal cannot be explained by
    // a missing target.
    const std::string secret = folder.write("segredo.txt", "SEGREDO").string();
    struct Case {
        const char* defect;
        std::string text;
        XmlRefusal refusal;
    };
    // The parser is stopped at a DOCTYPE and so yields no complete document; the refusal is still
    // Doctype because that flag is looked at before well-formedness. A text with no root element
    // is already malformed to libxml2, which is why the last two cases expect NotWellFormed.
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
    // The file of a report may be null, and a std::string must not be built from a null pointer.
    auto sink = [&heard](const xmlError& error) { heard.emplace_back(error.file ? error.file : ""); };
    int callerHeard = 0;
    // Stands for a handler the caller had installed before. Only a lambda without captures
    // converts to the C function pointer, so the counter travels as the context argument.
    xmlSetStructuredErrorFunc(&callerHeard, [](void* count, xmlError*) { ++*static_cast<int*>(count); });
    ParsedXml parsed = parseUntrustedXml("<a>\n<b></a>", "resposta.xml", sink);
    EXPECT_EQ(parsed.refusal, XmlRefusal::NotWellFormed);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "resposta.xml");
    ASSERT_TRUE(parsed.firstReport && parsed.firstReport->message);
    // The fault is the end tag of a on the second line, met while b is still open.
    EXPECT_EQ(parsed.firstReport->line, 2);
    ASSERT_TRUE(parsed.lastReport);
    // During the parse the parser's own handler replaces the caller's, so the reports above must
    // not have been counted.
    EXPECT_EQ(callerHeard, 0);
    xmlParserCtxt* other = xmlNewParserCtxt();
    // An unclosed element raises a report, which reaches the counter only if the caller's handler
    // is back. XML_PARSE_NOERROR silences printing, not a structured handler. The read gives no
    // document, and xmlFreeDoc accepts null.
    xmlFreeDoc(xmlCtxtReadMemory(other, "<a>", 3, nullptr, nullptr, XML_PARSE_NOERROR));
    xmlFreeParserCtxt(other);
    // The handler holds a pointer to a local variable and is set for the whole thread; left in
    // place, it would write to a dead counter in later tests.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    EXPECT_GT(callerHeard, 0);
}

TEST(UntrustedXml, ATextNodeBeyondLibxml2sDefaultLimitIsRead) {
    // A result's pdfGuias carries whole PDFs as base64: more than the 10 MB libxml2 allows by default.
    const std::string pdf(11 * 1024 * 1024, 'A');
    ParsedXml parsed =
        parseUntrustedXml("<pdfGuias xmlns=\"http://www.gnre.pe.gov.br\">" + pdf + "</pdfGuias>");
    ASSERT_EQ(parsed.refusal, XmlRefusal::None);
    // Comparing sizes is enough to show that nothing was cut off, and a failure prints two numbers
    // instead of 11 MB of text.
    EXPECT_EQ(content(xmlDocGetRootElement(parsed.doc.get())).size(), pdf.size());
}

// The path is matched from the root down, each step in this namespace: a TDadosGNRE counts only
// directly under guias, itself directly under a TLote_GNRE root. Parses receive a pointer to this
// object.
const DeferredElements kGuides{"http://www.gnre.pe.gov.br", {"TLote_GNRE", "guias", "TDadosGNRE"}};

// The tree of a deferred parse with every deferred content read back in, written out.
std::string writtenWithContentRead(const std::string& text) {
    // Blanks must be kept here, as with blanks dropped nothing is deferred.
    ParsedXml parsed = parseUntrustedXml(text, "lote.xml", {}, XmlBlanks::Kept, &kGuides);
    if (!parsed.doc) {
        return "refused";
    }
    for (const DeferredContent& content : parsed.deferred) {
        // Children at this point would mean that content slipped into the tree during the parse,
        // and reading it back would then double it.
        if (content.element->children != nullptr) {
            return "a deferred element has children";
        }
        // The bounds are byte offsets into the text as given, the end excluded: with a start tag
        // in bytes 0 to 2 and "xy" after it, begin is 3 and end 5, so two bytes are cut out. For
        // an empty element both are equal, and empty content succeeds without a parse.
        if (!parseUntrustedContent(
                content.element, std::string_view(text).substr(content.begin, content.end - content.begin))) {
            return "a content did not parse";
        }
    }
    return written(parsed);
}

// Batches whose guides' content is left out of the tree and read back in later: the tree then
// is the one a whole parse makes, whatever stands in and between the guides.
TEST(UntrustedXml, DeferredContentReadBackGivesTheWholeTree) {
    const std::string guide =
        "<TDadosGNRE versao=\"2.00\"><ufFavorecida>BA</ufFavorecida><tipoGnre>0</tipoGnre></TDadosGNRE>";
    // Guides past the parser's buffers, accents among them, as the parser reads the text a block at a time.
    const auto many = [](const std::string& accent) {
        std::string guides;
        // In ISO-8859-1 the accent is one byte of the text but two in the UTF-8 the parser works
        // in. Bounds counted in the wrong one would drift by a byte per guide, up to 3000 by the
        // end.
        for (int count = 0; count < 3000; ++count) {
            guides += "<TDadosGNRE><razaoSocial>S" + accent + "o " + std::to_string(count) +
                      "</razaoSocial></TDadosGNRE>\n";
        }
        return guides;
    };
    struct Case {
        const char* name;
        std::string text;
        // How many elements must be left out of the tree, not how many bear the guide's name.
        std::size_t deferred;
    };
    const Case cases[] = {
        {"thousands of guides, ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TLote_GNRE "
         "xmlns=\"http://www.gnre.pe.gov.br\"><guias>" +
             many("\xE3") + "</guias></TLote_GNRE>",
         3000},
        {"thousands of guides, UTF-8",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias>" + many("\xC3\xA3") +
             "</guias></TLote_GNRE>",
         3000},
        {"two guides",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias>" + guide + guide + "</guias></TLote_GNRE>",
         2},
        {"indented, CR LF, a byte-order mark",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TLote_GNRE "
         "xmlns=\"http://www.gnre.pe.gov.br\">\r\n  <guias>\r\n    <TDadosGNRE versao=\"2.00\">\r\n      "
         "<ufFavorecida>BA</ufFavorecida>\r\n    </TDadosGNRE >\r\n  </guias>\r\n</TLote_GNRE>\r\n",
         1},
        {"a prefix declared on the root",
         "<g:TLote_GNRE xmlns:g=\"http://www.gnre.pe.gov.br\" xmlns:x=\"urn:x\"><g:guias><g:TDadosGNRE "
         "x:a=\"1\"><g:ufFavorecida>BA</g:ufFavorecida><x:extra g:b=\"2\"/></g:TDadosGNRE></g:guias>"
         "</g:TLote_GNRE>",
         1},
        {"namespaces declared on a guide and inside it",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><g:TDadosGNRE "
         "xmlns:g=\"http://www.gnre.pe.gov.br\"><g:tipoGnre>0</g:tipoGnre><o xmlns=\"urn:outro\"><p/></o>"
         "</g:TDadosGNRE></guias></TLote_GNRE>",
         1},
        {"comments, instructions and text between guides",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><!-- primeira -->" + guide +
             "<?marca sim?>\n x " + guide + "<![CDATA[fim]]></guias><!-- depois --></TLote_GNRE>",
         2},
        {"comments, instructions, CDATA and references inside a guide",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE><!-- c --><?pi d?>"
         "<razaoSocial>A &amp; B &#233; &lt;C&gt;<![CDATA[<x>&]]></razaoSocial></TDadosGNRE></guias>"
         "</TLote_GNRE>",
         1},
        {"empty guides",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE/><TDadosGNRE "
         "versao=\"2.00\" /><TDadosGNRE></TDadosGNRE></guias></TLote_GNRE>",
         3},
        {"ISO-8859-1, accents before and in the guides",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">"
         "<!-- \xE7\xE3o --><guias><TDadosGNRE><razaoSocial>S\xE3o Jo\xE3o</razaoSocial></TDadosGNRE>"
         "<TDadosGNRE><endereco>Pra\xE7\x61</endereco></TDadosGNRE></guias></TLote_GNRE>",
         2},
        {"windows-1252 declared after a UTF-8 byte-order mark: read as the declaration says, as a whole "
         "parse does",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><TLote_GNRE "
         "xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE><r>S\xC3\xA3o \x80</r></TDadosGNRE></guias>"
         "</TLote_GNRE>",
         1},
        {"a guide elsewhere is no guide of the batch",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><TDadosGNRE><a/></TDadosGNRE><guias><TDadosGNRE "
         "xmlns=\"urn:outro\"><a/></TDadosGNRE><x><TDadosGNRE><a/></TDadosGNRE></x>" +
             guide + "</guias></TLote_GNRE>",
         1},
        {"a prefix declared nowhere (a namespace error libxml2 lets through)",
         "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE><x:a>1</x:a></TDadosGNRE>"
         "</guias></TLote_GNRE>",
         1},
        {"another root",
         "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias>" + guide +
             "</guias></TResultLote_GNRE>",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedXml deferred = parseUntrustedXml(c.text, "lote.xml", {}, XmlBlanks::Kept, &kGuides);
        ASSERT_EQ(deferred.refusal, XmlRefusal::None);
        // Without this count the next comparison could pass with nothing deferred, both sides
        // being whole parses. In the case of guides elsewhere, only the last of four elements
        // named TDadosGNRE counts: one hangs from the root, one is in another namespace and one
        // sits a level too deep.
        EXPECT_EQ(deferred.deferred.size(), c.deferred);
        EXPECT_EQ(writtenWithContentRead(c.text), written(parseUntrustedXml(c.text)));
        // A tree without blanks between elements is only read: it is made whole.
        EXPECT_TRUE(parseUntrustedXml(c.text, "lote.xml", {}, XmlBlanks::Dropped, &kGuides).deferred.empty());
    }
}

// The batches of the project, whole and with their guides read in one at a time, give the same tree.
TEST(UntrustedXml, DeferredContentOfTheProjectsBatches) {
    for (const char* file :
         {"examples/lote-exemplo.xml", "marimba/tests/data/lote_3guias_2itens_2camposextras.xml"}) {
        SCOPED_TRACE(file);
        const std::string text = testing::readFile(std::filesystem::path(KESTREL_SOURCE_DIR) / file);
        const ParsedXml deferred = parseUntrustedXml(text, "lote.xml", {}, XmlBlanks::Kept, &kGuides);
        ASSERT_EQ(deferred.refusal, XmlRefusal::None);
        // At least one guide must have been left out, or the comparison below would only set a
        // whole parse against another.
        EXPECT_FALSE(deferred.deferred.empty());
        EXPECT_EQ(writtenWithContentRead(text), written(parseUntrustedXml(text)));
    }
}

// A fault inside a guide refuses the whole text, with the report a whole parse gives.
TEST(UntrustedXml, AFaultInADeferredContentRefusesTheText) {
    // The parser still reads content that builds no nodes, so each of these must be noticed
    // although no handler of the tree sees it.
    const char* faults[] = {
        "<ufFavorecida>BA</uf>", "<a>&e;</a>", "<a b=\"1\" b=\"2\"/>", "texto \x80\xFF", "<a>]]></a>",
        "<!DOCTYPE a>",          "<a",
    };
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        const std::string text =
            std::string("<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE>") + fault +
            "</TDadosGNRE></guias></TLote_GNRE>";
        // The whole parse serves as the reference, so no refusal or message of libxml2 is written
        // down here.
        const ParsedXml whole = parseUntrustedXml(text);
        const ParsedXml deferred = parseUntrustedXml(text, "mensagem", {}, XmlBlanks::Kept, &kGuides);
        EXPECT_EQ(deferred.refusal, whole.refusal);
        EXPECT_FALSE(deferred.doc);
        // Fatal on purpose: the lines below read both reports once the whole parse has one.
        ASSERT_EQ(deferred.firstReport.has_value(), whole.firstReport.has_value());
        if (whole.firstReport) {
            EXPECT_EQ(deferred.firstReport->message, whole.firstReport->message);
            EXPECT_EQ(deferred.firstReport->column, whole.firstReport->column);
        }
    }
}

// Where markup is not written as in ASCII, the bounds of a content are not looked for: the tree is whole.
TEST(UntrustedXml, AUtf16TextGetsItsWholeTree) {
    const std::string ascii =
        "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE><uf>BA</uf></TDadosGNRE></guias>"
        "</TLote_GNRE>";
    // FF FE is the little-endian byte-order mark. The text is pure ASCII, so a zero byte after
    // each character is all it takes to make UTF-16 of it.
    std::string utf16 = "\xFF\xFE";
    for (char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    const ParsedXml parsed = parseUntrustedXml(utf16, "lote.xml", {}, XmlBlanks::Kept, &kGuides);
    ASSERT_EQ(parsed.refusal, XmlRefusal::None);
    EXPECT_TRUE(parsed.deferred.empty());
    EXPECT_EQ(written(parsed), written(parseUntrustedXml(ascii)));
}

}  // namespace
}  // namespace kestrel::gnre_xml
