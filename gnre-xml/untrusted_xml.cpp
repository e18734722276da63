#include "kestrel/gnre_xml/untrusted_xml.h"

#include <libxml/parser.h>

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

struct ParseState {
    const XmlReportSink* sink = nullptr;
    ParsedXml* parsed = nullptr;
    bool doctype = false;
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

}  // namespace

ParsedXml parseUntrustedXml(std::string_view bytes, const char* documentName, const XmlReportSink& sink,
                            XmlBlanks blanks) {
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
    ParseState state{&sink, &parsed};
    parser->_private = &state;
    parser->sax->internalSubset = stopAtDoctype;
    XmlDocPtr doc;
    {
        ReportsCollected reports(state);
        TextInput input{bytes};
        doc.reset(
            xmlCtxtReadIO(parser.get(), readTextInput, nullptr, &input, documentName, nullptr,
                          kUntrustedParseOptions | (blanks == XmlBlanks::Dropped ? XML_PARSE_NOBLANKS : 0)));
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
    } else {
        parsed.doc = std::move(doc);
    }
    return parsed;
}

}  // namespace kestrel::gnre_xml
