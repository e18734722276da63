#pragma once

#include <QString>
#include <optional>

#include <libxml/tree.h>

namespace kestrel::xml {

// Where two XML trees first differ as messages: in an element's namespace or local name, its
// attributes, its own text (whitespace between child elements is indentation, not text), or its
// child elements (one tree has a child the other lacks). Prefixes, indentation, comments and the
// declaration do not count.
struct XmlDifference {
    enum class Kind { Name, Attributes, Text, MissingInFirst, MissingInSecond };
    Kind kind;
    // Local names from the root down, each with its place among same-named siblings when it is
    // not the first ("TLote_GNRE/guias/TDadosGNRE[3]/c01_UfFavorecida"); for a missing child,
    // the child the other tree has.
    QString path;
};

// Nothing when the trees under `first` and `second` hold the same message.
std::optional<XmlDifference> FirstDifference(xmlNodePtr first, xmlNodePtr second);

// The pieces of FirstDifference, for a caller that compares a tree it makes one part at a time.
// FirstDifference of two elements that lie below the path `parentPath` of the first tree: paths
// in the result start with it.
std::optional<XmlDifference> FirstDifferenceBelow(xmlNodePtr first, xmlNodePtr second,
                                                  const QString& parentPath);
// How two elements themselves differ (namespace and name, attributes, own text), children aside.
std::optional<XmlDifference::Kind> ElementDifference(xmlNodePtr first, xmlNodePtr second);
// An element's step in a path: "name", or "name[n]" for the n-th of that name among its siblings.
QString PathStep(xmlNodePtr element);
// The first element at or after `node` among its siblings; null when none.
xmlNodePtr NextElement(xmlNodePtr node);

}  // namespace kestrel::xml
