#include "kestrel/gnre_xml/gnre_elements.h"

#include "kestrel/gnre_xml/gnre_namespace.h"

namespace kestrel::gnre_xml {
namespace {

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
    return value ? reinterpret_cast<const char*>(value) : "";
}

bool isGnre(const xmlNode* node) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && text(node->ns->href) == kGnreNamespace;
}

bool named(const xmlNode* node, std::string_view name) {
    return isGnre(node) && text(node->name) == name;
}

const xmlNode* child(const xmlNode* node, std::string_view name) {
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if (named(c, name)) {
            return c;
        }
    }
    return nullptr;
}

std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if (named(c, name)) {
            found.push_back(c);
        }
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
    xmlChar* value = xmlNodeGetContent(node);
    std::string result = text(value);
    xmlFree(value);
    const auto begin = result.find_first_not_of(" \t\r\n");
    const auto end = result.find_last_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : result.substr(begin, end - begin + 1);
}

}  // namespace kestrel::gnre_xml
