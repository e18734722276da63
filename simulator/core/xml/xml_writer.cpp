/*
 * Writes an XmlElement tree as text by depth-first recursion into one shared output string. Only
 * the root carries the namespace declarations; descendants inherit them and take the same prefix.
 * The style decides prefix, escaping and layout, while the depth passed down sets each line's
 * indentation.
 */
#include "xml/xml_writer.h"

#include "kestrel/gnre_xml/xml_escape.h"

#include "xml/service.h"

namespace gnre_sim {
namespace {

std::string qualified(const XmlWriteStyle& style, const std::string& name) {
    // With prefix "ns1", "Lote" becomes "ns1:Lote". Attribute names do not pass through here and
    // stay unprefixed.
    return style.prefix.empty() ? name : std::string(style.prefix) + ":" + name;
}

void newLine(std::string& out, const XmlWriteStyle& style, int depth) {
    out += '\n';
    for (int level = 0; level < depth; ++level) {
        out += style.indent;
    }
}

void writeElement(std::string& out, const XmlElement& element, const XmlWriteStyle& style, bool isRoot,
                  int depth) {
    const auto tag = qualified(style, element.name);
    out += '<';
    out += tag;
    if (isRoot) {
        out += " xmlns=\"";
        out += kGnreNamespace;
        out += '"';
        if (!style.prefix.empty()) {
            out += " xmlns:";
            out += style.prefix;
            out += "=\"";
            out += kGnreNamespace;
            out += '"';
        }
    }
    for (const auto& [name, value] : element.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        out += kestrel::gnre_xml::escapeXmlText(value, {.quotes = true, .asciiOnly = style.asciiOnly});
        out += '"';
    }
    out += '>';
    out += kestrel::gnre_xml::escapeXmlText(element.text, {.asciiOnly = style.asciiOnly});
    for (const auto& child : element.children) {
        // An empty indent also suppresses line breaks, so the whole tree stays on one line.
        if (!style.indent.empty()) {
            newLine(out, style, depth + 1);
        }
        writeElement(out, child, style, false, depth + 1);
    }
    // Only an element with children gets its end tag on a new line. With depth 3, the root's
    // children take four indents and its end tag three.
    if (!style.indent.empty() && !element.children.empty()) {
        newLine(out, style, depth);
    }
    out += "</";
    out += tag;
    out += '>';
}

}  // namespace

std::string writeGnreElement(const XmlElement& root, const XmlWriteStyle& style) {
    std::string out;
    writeElement(out, root, style, true, style.depth);
    return out;
}

}  // namespace gnre_sim
