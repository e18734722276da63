/*
 * Finds elements in a libxml2 tree and reads their names and text, without changing the tree. The
 * general searches take a namespace and rest on isElement; the short forms (named, child,
 * children, find) fix the namespace to the GNRE one and go through the same test. Null nodes are
 * accepted throughout, so lookups can be chained and a missing step simply ends in null or empty.
 * Returned nodes and string views belong to the tree and must not outlive it.
 */
#include "kestrel/gnre_xml/gnre_elements.h"

#include "kestrel/gnre_xml/gnre_namespace.h"

namespace kestrel::gnre_xml {
namespace {

std::string_view view(const xmlChar* value) {
    return value ? std::string_view(reinterpret_cast<const char*>(value)) : std::string_view();
}

// Depth first, in document order: a match deep inside an earlier child wins over a shallower one
// in a later child. The starting node is depth 0, so maxDepth 1 looks at it and its children only;
// the limit also bounds the recursion.
const xmlNode* findFrom(const xmlNode* node, std::string_view name, int depth, int maxDepth) {
    if (!node || depth > maxDepth) {
        return nullptr;
    }
    if (named(node, name)) {
        return node;
    }
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (const xmlNode* found = findFrom(c, name, depth + 1, maxDepth)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

std::string text(const xmlChar* value) {
    return std::string(view(value));
}

std::string_view namespaceOf(const xmlNode* node) {
    return node && node->ns ? view(node->ns->href) : std::string_view();
}

std::string_view localNameOf(const xmlNode* node) {
    return node ? view(node->name) : std::string_view();
}

bool isElement(const xmlNode* node, std::string_view ns, std::string_view localName) {
    // The type is tested before the namespace is read, so text and comment nodes are turned away
    // first.
    return node && node->type == XML_ELEMENT_NODE && namespaceOf(node) == ns &&
           localNameOf(node) == localName;
}

std::vector<const xmlNode*> childElements(const xmlNode* node) {
    std::vector<const xmlNode*> elements;
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            elements.push_back(c);
        }
    }
    return elements;
}

const xmlNode* findChildElement(const xmlNode* parent, std::string_view ns, std::string_view localName,
                                int ordinal) {
    if (ordinal < 0) {
        return nullptr;
    }
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        // The ordinal goes down only on a match, since && stops at the first false. With ordinal
        // 1, the first match compares 1 and leaves 0, and the second compares 0 and is returned.
        if (isElement(c, ns, localName) && ordinal-- == 0) {
            return c;
        }
    }
    return nullptr;
}

const xmlNode* findChildByLocalName(const xmlNode* parent, std::string_view localName) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && localNameOf(c) == localName) {
            return c;
        }
    }
    return nullptr;
}

const xmlNode* nextSiblingElement(const xmlNode* node, std::string_view ns, std::string_view localName) {
    // Starts after the node itself, which is what lets a loop such as the one in children move on.
    for (const xmlNode* c = node ? node->next : nullptr; c; c = c->next) {
        if (isElement(c, ns, localName)) {
            return c;
        }
    }
    return nullptr;
}

std::size_t countChildElements(const xmlNode* parent, std::string_view ns, std::string_view localName) {
    std::size_t count = 0;
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        count += isElement(c, ns, localName) ? 1 : 0;
    }
    return count;
}

bool isGnre(const xmlNode* node) {
    return node && node->type == XML_ELEMENT_NODE && namespaceOf(node) == kGnreNamespace;
}

bool named(const xmlNode* node, std::string_view name) {
    return isElement(node, kGnreNamespace, name);
}

const xmlNode* child(const xmlNode* node, std::string_view name) {
    return findChildElement(node, kGnreNamespace, name);
}

std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name) {
    std::vector<const xmlNode*> found;
    // Each step continues from the last match, so the siblings are walked once; asking
    // findChildElement for ordinals 0, 1, 2 would start again from the first child each time.
    for (const xmlNode* c = child(node, name); c; c = nextSiblingElement(c, kGnreNamespace, name)) {
        found.push_back(c);
    }
    return found;
}

const xmlNode* find(const xmlNode* node, std::string_view name, int maxDepth) {
    return findFrom(node, name, 0, maxDepth);
}

std::string content(const xmlNode* node) {
    if (!node) {
        return {};
    }
    // libxml2 returns a new string, joining the text of all descendants, which must be freed here;
    // text() copies it first and turns a null into an empty string.
    xmlChar* value = xmlNodeGetContent(node);
    std::string result = text(value);
    xmlFree(value);
    const auto begin = result.find_first_not_of(" \t\r\n");
    const auto end = result.find_last_not_of(" \t\r\n");
    // Text of blanks alone has no first position, and substr would throw on npos. For "\n 12 \n",
    // begin is 2 and end is 3, so two characters are kept: "12". Blanks between words stay.
    return begin == std::string::npos ? std::string() : result.substr(begin, end - begin + 1);
}

}  // namespace kestrel::gnre_xml
