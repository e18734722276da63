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

}  // namespace kestrel::xml
