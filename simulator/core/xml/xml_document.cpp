/*
 * Parses request text through the shared gnre_xml parser and turns its result into the simulator's
 * own types. parseUntrustedXml maps each kind of refusal to texts and, for some, a position, which
 * readSoapRequest puts into its fault. On success the caller walks the libxml2 nodes, reads them
 * with directText, or copies them with toXmlElement into a tree that holds no pointers into the
 * document.
 */
#include "xml/xml_document.h"

#include <vector>

#include "xml/service.h"

namespace gnre_sim {
namespace {

// Trailing breaks and spaces go first, so only inner breaks become spaces: "a\nb\n" gives "a b".
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    for (auto& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

std::string describeError(const std::optional<kestrel::gnre_xml::XmlReport>& report) {
    if (!report || !report->message) {
        return "documento XML inválido";
    }
    return oneLine(*report->message) + " (linha " + std::to_string(report->line) + ")";
}

}  // namespace

ParsedXml parseUntrustedXml(std::string_view bytes) {
    using kestrel::gnre_xml::XmlRefusal;
    // doc stays null unless the parse succeeds, and callers test it to detect a refusal.
    ParsedXml parsed;
    kestrel::gnre_xml::ParsedXml read = kestrel::gnre_xml::parseUntrustedXml(bytes, "mensagem.xml");
    switch (read.refusal) {
        case XmlRefusal::None:
            parsed.doc = std::move(read.doc);
            break;
        case XmlRefusal::TooLarge:
            parsed.error = "documento grande demais";
            break;
        case XmlRefusal::OutOfMemory:
            parsed.error = "sem memória para ler o documento";
            break;
        case XmlRefusal::NotWellFormed: {
            const auto& last = read.lastReport;
            parsed.error = describeError(last);
            parsed.message = last && last->message ? oneLine(*last->message) : "Premature end of file.";
            parsed.line = last ? last->line : 1;
            parsed.column = last ? last->column : 1;
            break;
        }
        case XmlRefusal::Doctype:
            parsed.error = "declaração de tipo de documento (DOCTYPE) não é permitida";
            parsed.message =
                "DOCTYPE is disallowed: a SOAP message must not carry a document type declaration.";
            parsed.line = parsed.column = 1;
            break;
        case XmlRefusal::NoRootElement:
            parsed.error = "documento sem elemento raiz";
            parsed.message = "Premature end of file.";
            parsed.line = parsed.column = 1;
            break;
    }
    return parsed;
}

std::string directText(const xmlNode* node) {
    std::string text;
    // Text inside child elements is left out, while CDATA counts: "ab<x>c</x>d" gives "abd".
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr) {
            text += reinterpret_cast<const char*>(child->content);
        }
    }
    return text;
}

// Calls itself for each level. The namespace test covers the children only, so the caller must
// pick the right top element.
XmlElement toXmlElement(const xmlNode* element) {
    XmlElement copy{std::string(localNameOf(element))};
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->ns != nullptr) {
            continue;  // qualified attributes (xsi:...) are not message data
        }
        // libxml2 allocates this string for the caller; it is copied into the tree and then
        // released with xmlFree.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
        copy.addAttribute(reinterpret_cast<const char*>(attribute->name),
                          value ? reinterpret_cast<const char*>(value) : "");
        xmlFree(value);
    }
    for (const xmlNode* child : childElements(element)) {
        if (namespaceOf(child) == kGnreNamespace) {
            copy.children.push_back(toXmlElement(child));
        }
    }
    // Judged by the children copied, not those present: an element holding only foreign children
    // keeps its direct text, and one with copied children loses it.
    if (copy.children.empty()) {
        copy.text = directText(element);
    }
    return copy;
}

}  // namespace gnre_sim
