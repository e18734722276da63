#pragma once

// Walking a parsed GNRE message: elements are matched by local name in the GNRE namespace only,
// so a foreign element of the same name is never taken for a GNRE one.

#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::gnre_xml {

// The libxml2 string as text; a null value is the empty text.
std::string text(const xmlChar* value);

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
