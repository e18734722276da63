#pragma once

#include <QString>
#include <functional>

#include "config/config_uf_v100.h"
#include "text/key_value_rows.h"

namespace kestrel::quillon {

// The configuration tab's grid with the given form name ("ValueListEditor7").
using ConfigGridByName = std::function<editor::KeyValueRows&(const QString& gridName)>;

// Shows a configuration in the grids, one value per step, walking the element
// tree depth first in element order: the root's rows, then the first receita
// (its attributes and texts, then each requirement and the first item of each
// list), its first campoAdicional, and finally the first versao of versoesXml.
// Values are shown as read (no trimming); tamanho and casasDecimais are read
// as integers and shown in decimal. Nothing is cleared first.
//
// What the schema makes optional and the file leaves out (a list such as
// produtos or receitas, an integer such as casasDecimais) shows as an empty row
// and the fill goes on, so every schema-valid configuration is shown whole.
// Throws XmlError at the first step that meets a list that is there without
// the item the schema requires in it (<produtos/>), or an integer element that
// is there but empty or not a decimal integer; the rows of the steps before it
// are filled, the others keep what they held.
void FillConfigGrids(const ConfigGridByName& grids, const config_uf_v100::TXMLTConfigUf& config);

}  // namespace kestrel::quillon
