// A plain element tree for GNRE messages: every element lies in the GNRE namespace,
// so only local names are kept. Leaf elements carry text; others carry children.
// The answers are built as such trees, and stored batches are kept as one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gnre_sim {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // UTF-8
    std::vector<XmlElement> children;

    XmlElement() = default;
    explicit XmlElement(std::string elementName, std::string elementText = {})
        : name(std::move(elementName)), text(std::move(elementText)) {}

    // Appends a child and returns it (valid until the next append to this element).
    XmlElement& add(std::string childName, std::string childText = {});
    XmlElement& addAttribute(std::string attributeName, std::string value);

    // First child with that name, or nullptr.
    const XmlElement* child(std::string_view childName) const;
    // Text of the first child with that name; empty when absent.
    std::string childText(std::string_view childName) const;
    // Value of the attribute; empty when absent.
    std::string attribute(std::string_view attributeName) const;
    bool operator==(const XmlElement&) const = default;

    // Every child with that name, in document order.
    std::vector<const XmlElement*> childrenNamed(std::string_view childName) const;
};

}  // namespace gnre_sim
