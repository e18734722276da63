#pragma once

// Walking a parsed XML tree by element: an element is matched by its namespace URI and its local
// name (exactly, case included), never by its prefix, so a foreign element of the same name is
// never taken for a GNRE one. The one walker of the simulator, the editors, validation, the
// printable result and the CLI; none of it allocates, so it serves large results too.

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::gnre_xml {

// The libxml2 string as text; a null value is the empty text.
std::string text(const xmlChar* value);

// The node's namespace URI and local name; empty for a null node or one without.
std::string_view namespaceOf(const xmlNode* node);
std::string_view localNameOf(const xmlNode* node);

// Whether the node is an element of that namespace ("" for none) and local name.
bool isElement(const xmlNode* node, std::string_view ns, std::string_view localName);

// The element children of a node, in document order (none for a null node).
std::vector<const xmlNode*> childElements(const xmlNode* node);
// The ordinal-th (0: the first) direct child element of that namespace and local name, or null
// (also for a null parent or a negative ordinal).
const xmlNode* findChildElement(const xmlNode* parent, std::string_view ns, std::string_view localName,
                                int ordinal = 0);
// The first direct child element of that local name, whatever its namespace, or null.
const xmlNode* findChildByLocalName(const xmlNode* parent, std::string_view localName);
// The first sibling element after node of that namespace and local name, or null.
const xmlNode* nextSiblingElement(const xmlNode* node, std::string_view ns, std::string_view localName);
// How many direct child elements of that namespace and local name the parent has.
std::size_t countChildElements(const xmlNode* parent, std::string_view ns, std::string_view localName);

// The same in the GNRE namespace.
// Whether the node is a GNRE element; with a name, one of that local name.
bool isGnre(const xmlNode* node);
bool named(const xmlNode* node, std::string_view name);
// The first direct GNRE child of that name, or null (also for a null node).
const xmlNode* child(const xmlNode* node, std::string_view name);
// Every direct GNRE child of that name, in document order.
std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name);
// The node itself or its first descendant of that name, looking no deeper than maxDepth levels.
const xmlNode* find(const xmlNode* node, std::string_view name, int maxDepth);

// The node's text with the surrounding blanks removed; empty for a null node.
std::string content(const xmlNode* node);

}  // namespace kestrel::gnre_xml
