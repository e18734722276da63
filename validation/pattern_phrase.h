// What an XSD pattern of the GNRE schemas asks for, in words a tax clerk reads: "valor com
// duas casas decimais, por exemplo 150.00" instead of the regular expression. Patterns of the
// published schemas have their own phrase; runs of digits of any length are described from
// their counts; any other pattern has none (the finding then shows the pattern alone).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::validation {

std::optional<std::string> patternPhrase(std::string_view pattern);

}  // namespace kestrel::validation
