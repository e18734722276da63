#include "kestrel/gnre_xml/untrusted_xml.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>

namespace kestrel::gnre_xml {
namespace {

// NONET: never fetch anything. No NOENT and no DTDLOAD: entities stay unsubstituted and no DTD is
// read. HUGE lifts libxml2's limits on one text node and on nesting depth; the whole text is
// bounded by kMaxUntrustedXmlBytes. BIG_LINES: line numbers past 65535 are reported as they are.
// COMPACT: a text shorter than 16 bytes (most GNRE values: codes, dates, amounts, CNPJ) is kept
// inside its node instead of in an allocation of its own; the tree reads and writes the same.
constexpr int kUntrustedParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                       XML_PARSE_BIG_LINES | XML_PARSE_HUGE | XML_PARSE_COMPACT;

// The text handed to the parser a block at a time, as from a file. Given whole
// (xmlCtxtReadMemory), libxml2 2.9 first copies it into a buffer of its own: a second copy of a
// large file for as long as its tree takes to grow.
struct TextInput {
    std::string_view rest;
};

int readTextInput(void* context, char* buffer, int length) {
    auto* input = static_cast<TextInput*>(context);
    const std::size_t count = std::min(static_cast<std::size_t>(length), input->rest.size());
    std::memcpy(buffer, input->rest.data(), count);
    input->rest.remove_prefix(count);
    return static_cast<int>(count);
}

struct ParserContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// What a parse with deferred elements follows as it goes: the open elements matched against the
// path, the content being left out, and the handlers that build the tree (libxml2's own).
struct Deferral {
    const DeferredElements* elements = nullptr;
    std::string_view text;
    xmlSAXHandler building{};
    std::size_t depth = 0;    // elements open
    std::size_t matched = 0;  // of them, from the root, those named by the path
    std::size_t inside = 0;   // elements open within the deferred one, itself included
    std::size_t begin = 0;    // where its content starts
    bool misplaced = false;   // a content whose bounds the text does not confirm
    std::vector<DeferredContent> found;
};

struct ParseState {
    const XmlReportSink* sink = nullptr;
    ParsedXml* parsed = nullptr;
    bool doctype = false;
    Deferral* deferral = nullptr;
};

XmlReport reportOf(const xmlError& error) {
    return {error.message ? std::optional<std::string>(error.message) : std::nullopt, error.line, error.int2};
}

void collect(void* context, xmlError* error) {
    auto* state = static_cast<ParseState*>(context);
    if (error == nullptr) {
        return;
    }
    if (!state->parsed->firstReport && error->message != nullptr) {
        state->parsed->firstReport = reportOf(*error);
    }
    if (*state->sink) {
        (*state->sink)(*error);
    }
}

// Called by the parser at "<!DOCTYPE": nothing after it is read.
void stopAtDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    static_cast<ParseState*>(parser->_private)->doctype = true;
    xmlStopParser(parser);
}

// libxml2 of Debian 12 has no per-context handler for every parse report; the structured handler
// is per thread, and the one there before is put back.
class ReportsCollected {
public:
    explicit ReportsCollected(ParseState& state)
        : previousHandler_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(&state, &collect);
    }
    ~ReportsCollected() { xmlSetStructuredErrorFunc(previousContext_, previousHandler_); }
    ReportsCollected(const ReportsCollected&) = delete;
    ReportsCollected& operator=(const ReportsCollected&) = delete;

private:
    xmlStructuredErrorFunc previousHandler_;
    void* previousContext_;
};

Deferral& deferralOf(void* context) {
    return *static_cast<ParseState*>(static_cast<xmlParserCtxt*>(context)->_private)->deferral;
}

// Where the parser stands in the text, in bytes of the text as given; npos when it cannot say.
std::size_t textOffset(void* context) {
    const long consumed = xmlByteConsumed(static_cast<xmlParserCtxt*>(context));
    return consumed < 0 ? std::string_view::npos : static_cast<std::size_t>(consumed);
}

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the content of an element starts, the parser standing at the end of its start tag (at
// its '>' or "/>", perhaps after blanks); npos when the text has no such end there.
std::size_t contentBegin(std::string_view text, std::size_t at) {
    while (at < text.size() && isXmlBlank(text[at])) {
        ++at;
    }
    if (at < text.size() && text[at] == '>') {
        return at + 1;
    }
    return text.substr(at).rfind("/>", 0) == 0 ? at + 2 : std::string_view::npos;
}

// Where the content of an element ends, the parser standing just past its end tag; npos when the
// text has no end tag there. An element written `<a/>` ends where its content began.
std::size_t contentEnd(std::string_view text, std::size_t begin, std::size_t at) {
    if (at == begin && at >= 2 && text.substr(at - 2, 2) == "/>") {
        return begin;
    }
    if (at == std::string_view::npos || at > text.size() || at < begin + 3 || text[at - 1] != '>') {
        return std::string_view::npos;
    }
    const std::size_t tag = text.rfind('<', at - 1);
    return tag != std::string_view::npos && tag >= begin && text[tag + 1] == '/' ? tag
                                                                                 : std::string_view::npos;
}

bool namedByPath(const Deferral& deferral, const xmlChar* localName, const xmlChar* uri) {
    const DeferredElements& elements = *deferral.elements;
    return deferral.matched == deferral.depth && deferral.depth < elements.path.size() && uri != nullptr &&
           xmlStrEqual(uri, BAD_CAST elements.namespaceUri.c_str()) &&
           xmlStrEqual(localName, BAD_CAST elements.path[deferral.depth].c_str());
}

void deferringStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                           int namespaceCount, const xmlChar** namespaces, int attributeCount,
                           int defaultedCount, const xmlChar** attributes) {
    Deferral& deferral = deferralOf(context);
    if (deferral.inside > 0) {
        ++deferral.inside;
        return;
    }
    deferral.building.startElementNs(context, localName, prefix, uri, namespaceCount, namespaces,
                                     attributeCount, defaultedCount, attributes);
    if (namedByPath(deferral, localName, uri)) {
        ++deferral.matched;
    }
    ++deferral.depth;
    if (deferral.matched == deferral.elements->path.size() && deferral.matched == deferral.depth) {
        const std::size_t at = textOffset(context);
        deferral.begin = at == std::string_view::npos ? at : contentBegin(deferral.text, at);
        deferral.misplaced = deferral.misplaced || deferral.begin == std::string_view::npos;
        deferral.inside = 1;
    }
}

void deferringEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    Deferral& deferral = deferralOf(context);
    if (deferral.inside > 1) {
        --deferral.inside;
        return;
    }
    if (deferral.inside == 1) {
        deferral.inside = 0;
        const std::size_t end = deferral.misplaced
                                    ? std::string_view::npos
                                    : contentEnd(deferral.text, deferral.begin, textOffset(context));
        deferral.misplaced = deferral.misplaced || end == std::string_view::npos;
        if (!deferral.misplaced) {
            xmlNodePtr element = static_cast<xmlParserCtxt*>(context)->node;
            deferral.found.push_back(DeferredContent{element, deferral.begin, end});
        }
    }
    if (deferral.matched == deferral.depth) {
        --deferral.matched;
    }
    --deferral.depth;
    deferral.building.endElementNs(context, localName, prefix, uri);
}

// A handler of the tree (`Handler`, a member of xmlSAXHandler) called only outside deferred content.
template <auto Handler, typename... Arguments>
void unlessDeferred(void* context, Arguments... arguments) {
    Deferral& deferral = deferralOf(context);
    if (deferral.inside == 0) {
        (deferral.building.*Handler)(context, arguments...);
    }
}

// The tree's handlers behind the ones that leave deferred content out. Whitespace goes where text
// goes, as the blanks are kept.
void deferContent(xmlSAXHandler& sax, Deferral& deferral) {
    deferral.building = sax;
    sax.startElementNs = deferringStartElement;
    sax.endElementNs = deferringEndElement;
    sax.characters = unlessDeferred<&xmlSAXHandler::characters, const xmlChar*, int>;
    sax.ignorableWhitespace = sax.characters;
    sax.cdataBlock = unlessDeferred<&xmlSAXHandler::cdataBlock, const xmlChar*, int>;
    sax.comment = unlessDeferred<&xmlSAXHandler::comment, const xmlChar*>;
    sax.processingInstruction =
        unlessDeferred<&xmlSAXHandler::processingInstruction, const xmlChar*, const xmlChar*>;
    sax.reference = unlessDeferred<&xmlSAXHandler::reference, const xmlChar*>;
}

// Whether markup is written in `bytes` as in ASCII, so that the bounds of a content can be found
// in them: not for UTF-16, UCS-4 or EBCDIC, which libxml2 tells by the first bytes.
bool writesMarkupAsAscii(std::string_view bytes) {
    unsigned char start[4] = {0, 0, 0, 0};
    std::memcpy(start, bytes.data(), std::min<std::size_t>(4, bytes.size()));
    if (bytes.size() < 4) {
        return true;
    }
    const xmlCharEncoding encoding = xmlDetectCharEncoding(start, 4);
    return encoding == XML_CHAR_ENCODING_NONE || encoding == XML_CHAR_ENCODING_UTF8;
}

int parseOptions(XmlBlanks blanks) {
    return kUntrustedParseOptions | (blanks == XmlBlanks::Dropped ? XML_PARSE_NOBLANKS : 0);
}

}  // namespace

ParsedXml parseUntrustedXml(std::string_view bytes, const char* documentName, const XmlReportSink& sink,
                            XmlBlanks blanks, const DeferredElements* deferred) {
    ParsedXml parsed;
    if (bytes.size() > kMaxUntrustedXmlBytes) {
        parsed.refusal = XmlRefusal::TooLarge;
        return parsed;
    }
    std::unique_ptr<xmlParserCtxt, ParserContextFree> parser(xmlNewParserCtxt());
    if (!parser) {
        parsed.refusal = XmlRefusal::OutOfMemory;
        return parsed;
    }
    Deferral deferral;
    ParseState state{&sink, &parsed};
    if (deferred != nullptr && !deferred->path.empty() && blanks == XmlBlanks::Kept &&
        writesMarkupAsAscii(bytes)) {
        deferral.elements = deferred;
        deferral.text = bytes;
        state.deferral = &deferral;
        deferContent(*parser->sax, deferral);
    }
    parser->_private = &state;
    parser->sax->internalSubset = stopAtDoctype;
    XmlDocPtr doc;
    {
        ReportsCollected reports(state);
        TextInput input{bytes};
        doc.reset(xmlCtxtReadIO(parser.get(), readTextInput, nullptr, &input, documentName, nullptr,
                                parseOptions(blanks)));
    }
    if (const xmlError* last = xmlCtxtGetLastError(parser.get())) {
        parsed.lastReport = reportOf(*last);
    }
    if (state.doctype) {
        parsed.refusal = XmlRefusal::Doctype;
    } else if (!doc || !parser->wellFormed) {
        parsed.refusal = XmlRefusal::NotWellFormed;
    } else if (xmlDocGetRootElement(doc.get()) == nullptr) {
        parsed.refusal = XmlRefusal::NoRootElement;
    } else if (deferral.misplaced) {
        return parseUntrustedXml(bytes, documentName, sink, blanks);
    } else {
        parsed.doc = std::move(doc);
        parsed.deferred = std::move(deferral.found);
    }
    return parsed;
}

bool parseUntrustedContent(xmlNode* element, std::string_view content) {
    if (content.empty()) {
        return true;
    }
    if (content.size() > kMaxUntrustedXmlBytes) {
        return false;
    }
    const XmlReportSink none;
    ParsedXml reports;
    ParseState state{&none, &reports};
    xmlNodePtr list = nullptr;
    xmlParserErrors result = XML_ERR_OK;
    {
        ReportsCollected collected(state);
        result = xmlParseInNodeContext(element, content.data(), static_cast<int>(content.size()),
                                       parseOptions(XmlBlanks::Kept), &list);
    }
    if (result != XML_ERR_OK) {
        xmlFreeNodeList(list);
        return false;
    }
    xmlAddChildList(element, list);
    return true;
}

}  // namespace kestrel::gnre_xml
