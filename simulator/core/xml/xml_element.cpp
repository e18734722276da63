/*
 * Builds and searches the element tree with linear scans by exact name, where the first match
 * wins. Pointers from the lookups point into the children vector, so a later append to the same
 * element can invalidate them.
 */
#include "xml/xml_element.h"

namespace gnre_sim {

// Chained calls nest: add("a").add("b") puts b inside a.
XmlElement& XmlElement::add(std::string childName, std::string childText) {
    children.emplace_back(std::move(childName), std::move(childText));
    return children.back();
}

// Returns this element, so chained calls add to it; a repeated name is stored again, and
// attribute() finds the first.
XmlElement& XmlElement::addAttribute(std::string attributeName, std::string value) {
    attributes.emplace_back(std::move(attributeName), std::move(value));
    return *this;
}

const XmlElement* XmlElement::child(std::string_view childName) const {
    for (const auto& element : children) {
        if (element.name == childName) {
            return &element;
        }
    }
    return nullptr;
}

std::string XmlElement::childText(std::string_view childName) const {
    const auto* element = child(childName);
    return element ? element->text : std::string();
}

std::string XmlElement::attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) {
            return value;
        }
    }
    return {};
}

std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view childName) const {
    std::vector<const XmlElement*> found;
    for (const auto& element : children) {
        if (element.name == childName) {
            found.push_back(&element);
        }
    }
    return found;
}

}  // namespace gnre_sim
