#pragma once

// The one way XML from outside is parsed: messages, answers, batches and files a user opens.
// libxml2 never reaches the network, loads no DTD and substitutes no entity, and a document type
// declaration stops the parse where it starts, so its declarations are never read (an entity
// declared there could otherwise be expanded later, by xmlNodeGetContent). Parser errors are
// collected, never printed. Huge text nodes are allowed (a result's pdfGuias carries whole PDFs)
// because the size of the whole text is bounded instead.

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::gnre_xml {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The largest text parsed: what libxml2 takes in one call.
inline constexpr std::size_t kMaxUntrustedXmlBytes = INT_MAX;

// One of libxml2's reports: its own words (English, trailing line break kept; none when it gave
// no text) and where.
struct XmlReport {
    std::optional<std::string> message;
    int line = 0;
    int column = 0;
};

enum class XmlRefusal {
    None,
    TooLarge,       // more than kMaxUntrustedXmlBytes; nothing parsed
    OutOfMemory,    // no parser could be made
    Doctype,        // a document type declaration: refused where it starts
    NotWellFormed,  // see firstReport and lastReport
    NoRootElement,  // well-formed text with no element at all (only a declaration or comments)
};

struct ParsedXml {
    XmlDocPtr doc;  // null unless refusal is None
    XmlRefusal refusal = XmlRefusal::None;
    std::optional<XmlReport> firstReport;  // the parser's first report that has a text
    std::optional<XmlReport> lastReport;   // the last error the parser recorded
};

// Called with each report of the parser, in order (warnings included).
using XmlReportSink = std::function<void(const xmlError&)>;

// What becomes of the blanks between elements (an indented file's line breaks and indentation).
// Kept, a tree written out again gives the text as it was laid out. Dropped, they are left out of
// the tree, a third of an indented file's nodes: for a tree that is only read. Blanks inside an
// element that holds only text, or beside its text, are kept either way (libxml2's rule for a
// document without a DTD).
enum class XmlBlanks { Kept, Dropped };

// documentName is what libxml2 names the text in its reports (xmlError::file).
ParsedXml parseUntrustedXml(std::string_view bytes, const char* documentName = "mensagem",
                            const XmlReportSink& sink = {}, XmlBlanks blanks = XmlBlanks::Kept);

}  // namespace kestrel::gnre_xml
