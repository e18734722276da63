// Requests read as the portal's parser reads them: the one safe parse of outside XML
// (kestrel/gnre_xml/untrusted_xml.h), with the refusals told in the simulator's words; a
// document type declaration is refused (a SOAP message must not carry one).
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

#include "kestrel/gnre_xml/untrusted_xml.h"
#include "xml/xml_element.h"

namespace gnre_sim {

using XmlDocPtr = kestrel::gnre_xml::XmlDocPtr;

struct ParsedXml {
    XmlDocPtr doc;      // null when the text is refused
    std::string error;  // why, in one line (libxml2's own words and the line number)
    // The same apart: the parser's words alone (English) and where it stopped.
    std::string message;
    int line = 0;
    int column = 0;
};

ParsedXml parseUntrustedXml(std::string_view bytes);

// Namespace URI of a node, or empty.
std::string_view namespaceOf(const xmlNode* node);
std::string_view localNameOf(const xmlNode* node);
bool isElement(const xmlNode* node, std::string_view ns, std::string_view localName);

// First child element with that namespace and local name, or nullptr.
xmlNode* findChildElement(const xmlNode* parent, std::string_view ns, std::string_view localName);
// Element children in document order.
std::vector<xmlNode*> childElements(const xmlNode* parent);
// Concatenated text of the direct text children.
std::string directText(const xmlNode* node);

// Copies an element of the GNRE namespace into an XmlElement tree: local names, attributes,
// the text of leaf elements; elements of other namespaces are left out.
XmlElement toXmlElement(const xmlNode* element);

}  // namespace gnre_sim
