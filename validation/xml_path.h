// Where an element lies below the message element, as findings name it.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace kestrel::validation {

// "guias/TDadosGNRE[2]/itensGNRE/item/receita": local names below `message`, with a position
// where siblings share the name.
std::string pathBelow(const xmlNode* node, const xmlNode* message);

}  // namespace kestrel::validation
