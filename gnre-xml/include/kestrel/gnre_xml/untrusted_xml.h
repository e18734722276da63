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
#include <vector>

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

// Elements whose content a tree leaves out, for a caller that reads a large document a part at a
// time: each element whose path from the root has these local names, every one in `namespaceUri`,
// stands in the tree with its attributes and namespace declarations but no children. Its content
// is parsed and checked as the rest of the text is (a fault in it refuses the whole text); where
// it lies is noted (ParsedXml::deferred) so that parseUntrustedContent reads it into the element
// when it is needed.
struct DeferredElements {
    std::string namespaceUri;
    std::vector<std::string> path;  // local names from the root down: {"TLote_GNRE", "guias", "TDadosGNRE"}
};

// Where the content of a deferred element lies in the parsed text: the bytes [begin, end) between
// the end of its start tag and the start of its end tag (empty for an element written `<a/>`).
struct DeferredContent {
    xmlNode* element = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct ParsedXml {
    XmlDocPtr doc;  // null unless refusal is None
    XmlRefusal refusal = XmlRefusal::None;
    std::optional<XmlReport> firstReport;   // the parser's first report that has a text
    std::optional<XmlReport> lastReport;    // the last error the parser recorded
    std::vector<DeferredContent> deferred;  // in document order; see DeferredElements
};

// Called with each report of the parser, in order (warnings included).
using XmlReportSink = std::function<void(const xmlError&)>;

// What becomes of the blanks between elements (an indented file's line breaks and indentation).
// Kept, a tree written out again gives the text as it was laid out. Dropped, they are left out of
// the tree, a third of an indented file's nodes: for a tree that is only read. Blanks inside an
// element that holds only text, or beside its text, are kept either way (libxml2's rule for a
// document without a DTD).
enum class XmlBlanks { Kept, Dropped };

// documentName is what libxml2 names the text in its reports (xmlError::file). With `deferred`,
// the content of those elements is left out of the tree (DeferredElements) when the blanks are
// kept (a content parsed alone cannot tell its last blanks from text as the whole parse does, and
// a tree without blanks is only read). The tree is whole, with nothing deferred, for a text whose
// encoding does not write markup as ASCII does (UTF-16, UCS-4, EBCDIC), or where a content's
// bounds cannot be told (which a well-formed text in an encoding libxml2 reads never gives).
ParsedXml parseUntrustedXml(std::string_view bytes, const char* documentName = "mensagem",
                            const XmlReportSink& sink = {}, XmlBlanks blanks = XmlBlanks::Kept,
                            const DeferredElements* deferred = nullptr);

// Reads `content` (the bytes of a DeferredContent of a parse of the same text) into `element`,
// which has no children: parsed with parseUntrustedXml's options, blanks kept, in
// the document's encoding, with the namespace declarations in scope at the element, so that the
// element then holds what the whole tree would hold. Returns false, leaving the element empty,
// when the content is not well-formed (which content of a text parseUntrustedXml accepted never
// is) or memory runs out. Reports of the parser are dropped.
bool parseUntrustedContent(xmlNode* element, std::string_view content);

}  // namespace kestrel::gnre_xml
