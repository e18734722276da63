#pragma once

#include <kestrel/gnre_xml/gnre_namespace.h>

namespace kestrel::xml {

// The one namespace of every GNRE message element. Messages declare it as the
// default namespace on their root; elements below the root are unprefixed.
using gnre_xml::kGnreNamespace;

}  // namespace kestrel::xml
