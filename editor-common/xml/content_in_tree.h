#pragma once

#include <libxml/tree.h>

#include "xml/xml_node.h"

namespace kestrel::xml {

// The content of an element that a deferred parse left out of the tree (XmlDocument::ParseDeferred)
// in the tree for as long as this lives: the element then holds what the whole tree would hold.
// After, the element is empty again and the content's nodes are freed, so no view of them may
// outlive this. Nests (the content is read once). For any other element, or one that does not
// exist, it does nothing: code that reads a part of a message through it reads a whole tree too.
class ContentInTree {
public:
    // Throws XmlError when the content cannot be read.
    explicit ContentInTree(const XmlNode& node);
    ~ContentInTree();
    ContentInTree(const ContentInTree&) = delete;
    ContentInTree& operator=(const ContentInTree&) = delete;

private:
    XmlNode node_;  // keeps the document alive
    xmlNodePtr read_ = nullptr;
};

}  // namespace kestrel::xml
