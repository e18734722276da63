#pragma once

#include <QString>

namespace kestrel::editor {

// The "Como Comprar?" tab: what kestrel is and how to get it (HTML).
QString AboutText();

}  // namespace kestrel::editor
