/*
 * Fills an element with its deferred content on construction and empties it on destruction, only
 * when there was deferred content.
 */
#include "xml/content_in_tree.h"

namespace kestrel::xml {

ContentInTree::ContentInTree(const XmlNode& node) : node_(node) {
    xmlNodePtr element = node_.element();
    if (element != nullptr && node_.document().readContent(element)) {
        read_ = element;
    }
}

ContentInTree::~ContentInTree() {
    if (read_ != nullptr) {
        node_.document().dropContent(read_);
    }
}

}  // namespace kestrel::xml
