/*
 * Builds the path of an element by walking up its parents to the message and putting each name in
 * front, with its place among siblings of the same name.
 */
#include "xml_path.h"

namespace kestrel::validation {

std::string pathBelow(const xmlNode* node, const xmlNode* message) {
    std::string path;
    for (; node && node != message && node->type == XML_ELEMENT_NODE; node = node->parent) {
        int position = 0;
        int same = 0;
        for (const xmlNode* sibling = node->parent ? node->parent->children : nullptr; sibling;
             sibling = sibling->next) {
            if (sibling->type == XML_ELEMENT_NODE && xmlStrEqual(sibling->name, node->name)) {
                ++same;
                if (sibling == node) {
                    position = same;
                }
            }
        }
        std::string step = reinterpret_cast<const char*>(node->name);
        // The second of two TDadosGNRE gives TDadosGNRE[2]; a single guias stays plain.
        if (same > 1) {
            step += "[" + std::to_string(position) + "]";
        }
        path = path.empty() ? step : step + "/" + path;
    }
    return path;
}

}  // namespace kestrel::validation
