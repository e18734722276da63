#pragma once

// Compares two XML messages as XML (xml/xml_equivalence.h): the same elements, attributes and
// texts, whatever the prefixes, indentation, comments or declaration. For round-trip tests.

#include <QByteArray>
#include <QString>

#include "xml/xml_document.h"
#include "xml/xml_equivalence.h"

namespace kestrel::editor::testing {

// Empty when `a` and `b` hold the same message; else where and how they first differ.
inline QString XmlDifference(const QByteArray& a, const QByteArray& b) {
    try {
        const auto first = xml::XmlDocument::Parse(a, QStringLiteral("first"));
        const auto second = xml::XmlDocument::Parse(b, QStringLiteral("second"));
        const std::optional<xml::XmlDifference> difference =
            xml::FirstDifference(first->rootElement(), second->rootElement());
        if (!difference) {
            return QString();
        }
        static const char* const kKinds[] = {"element name", "attributes", "text", "missing in the first",
                                             "missing in the second"};
        return difference->path + ": " + kKinds[int(difference->kind)];
    } catch (const std::exception& failure) {
        return QStringLiteral("does not parse: ") + failure.what();
    }
}

}  // namespace kestrel::editor::testing
