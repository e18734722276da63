#pragma once

#include <QString>
#include <optional>

namespace kestrel::xml {

// Reads a decimal integer the way message fields hold one: surrounding XML
// white space is ignored, one optional sign may lead, then at least one digit
// and nothing else ("030" is 30). Blanks inside, separators, fractions and
// values outside the range of int give no value.
std::optional<int> ParseDecimalInteger(const QString& text);

}  // namespace kestrel::xml
