// Requests read as the portal's parser reads them: the one safe parse of outside XML
// (kestrel/gnre_xml/untrusted_xml.h), with the refusals told in the simulator's words; a
// document type declaration is refused (a SOAP message must not carry one).
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

#include "kestrel/gnre_xml/gnre_elements.h"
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

// Elements are walked by namespace and local name with gnre-xml's walker.
using kestrel::gnre_xml::childElements;
using kestrel::gnre_xml::findChildByLocalName;
using kestrel::gnre_xml::findChildElement;
using kestrel::gnre_xml::isElement;
using kestrel::gnre_xml::localNameOf;
using kestrel::gnre_xml::namespaceOf;

// Concatenated text of the direct text children.
std::string directText(const xmlNode* node);

// Copies an element of the GNRE namespace into an XmlElement tree: local names, attributes,
// the text of leaf elements; elements of other namespaces are left out.
XmlElement toXmlElement(const xmlNode* element);

}  // namespace gnre_sim
