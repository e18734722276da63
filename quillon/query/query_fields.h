#pragma once

#include <QStringList>
#include "query/consulta_config_uf_v100.h"

#include "text/key_value_rows.h"

namespace kestrel::quillon {

// The query tab's grids.
struct QueryGrids {
    editor::KeyValueRows& header;   // Ambiente, Uf, TiposGnre
    editor::KeyValueRows& receita;  // Courier, AtributoCourier
};

// Writes the grids into `query`, a new query, in the order of the 2.13 schema:
// Ambiente (number, 1 character) to ambiente, Uf (text, 2 characters) to uf,
// Courier (number, 6 characters) as the text of receita, the revenue code the
// schema expects there (the row keeps its old label), AtributoCourier (S or N)
// to receita's courier attribute, and TiposGnre (S or N) to tiposGnre. Each row
// is sanitized in its grid and written only when something is left, so an empty
// row leaves its element out. Returns the log sentences that say which values
// typed were changed or left out, and which written ones the layout does not
// accept (those are written as they stand).
QStringList ComposeConfigQuery(QueryGrids& grids, consulta_config_uf_v100::TXMLTConsultaConfigUf& query);

// Puts a query back into the grids, each row from the field that compose
// writes it to, as stored; a field the file lacks gives the empty text. The
// Courier row takes the text of receita, or, in a file written before the code
// moved there, the digits of its courier attribute (AtributoCourier then stays
// empty).
void FillQueryGrids(QueryGrids& grids, const consulta_config_uf_v100::TXMLTConsultaConfigUf& query);

// The name preset in the save dialog: the current query's state code (letters
// and digits only, so that nothing read from a file can turn the name into a
// path) before "-ped-consConfigUF-GNRE.xml"; that suffix alone when there is
// no query or it has no state code.
QString SuggestedQueryFileName(const consulta_config_uf_v100::TXMLTConsultaConfigUf* query);

}  // namespace kestrel::quillon
