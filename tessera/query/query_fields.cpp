/*
 * Moves values between the query grid and the query message, driven by one table, `kQueryRows`.
 * The same table gives the grid its starting rows, tells `ComposeQuery` how to clean and write
 * them, and tells `FillQueryGrid` how to read them back, so a new field needs only a new entry
 * there.
 */
#include "query/query_fields.h"

namespace kestrel::tessera {

namespace {
// Must stay above `kQueryRows`, which copies it while being initialised; objects in one source
// file are initialised from top to bottom.
const editor::FieldRule kFlag{u'C', 1, QStringLiteral("[SN]"), QStringLiteral("S ou N")};
}  // namespace

// IncluirNoticias starts empty, so the query the window composes at start is the one it always did.
const QList<QueryRow> kQueryRows{
    {"ambiente",
     "2",
     {u'N', 1, QStringLiteral("[12]"), QStringLiteral("1 produção ou 2 homologação")},
     &TXMLTConsLote_GNRE::ambiente,
     &TXMLTConsLote_GNRE::setAmbiente},
    {"numeroRecibo",
     "2100257819",
     {u'N', -1, QStringLiteral("[0-9]{10}|[0-9]{14}"), QStringLiteral("10 ou 14 dígitos")},
     &TXMLTConsLote_GNRE::numeroRecibo,
     &TXMLTConsLote_GNRE::setNumeroRecibo},
    {"IncluirPDFGuias", "N", kFlag, &TXMLTConsLote_GNRE::incluirPDFGuias,
     &TXMLTConsLote_GNRE::setIncluirPDFGuias},
    {"IncluirArquivoPagamento", "N", kFlag, &TXMLTConsLote_GNRE::incluirArquivoPagamento,
     &TXMLTConsLote_GNRE::setIncluirArquivoPagamento},
    {"IncluirNoticias", "", kFlag, &TXMLTConsLote_GNRE::incluirNoticias,
     &TXMLTConsLote_GNRE::setIncluirNoticias},
};

QList<QPair<QString, QString>> QueryGridDefaults() {
    QList<QPair<QString, QString>> rows;
    for (const QueryRow& row : kQueryRows) {
        rows.append({QString::fromLatin1(row.key), QString::fromLatin1(row.defaultValue)});
    }
    return rows;
}

QStringList ComposeQuery(editor::KeyValueRows& grid, TXMLTConsLote_GNRE& query) {
    QStringList notes;
    for (const QueryRow& row : kQueryRows) {
        const QString key = QString::fromLatin1(row.key);
        // Cleans the row inside the grid, so the `grid.value(key)` read below is already the
        // cleaned text.
        const editor::SanitizedField field = editor::SanitizeField(grid, key, row.rule);
        if (field.write) {
            (query.*row.write)(grid.value(key));
        }
        notes += field.notes;
    }
    return notes;
}

void FillQueryGrid(editor::KeyValueRows& grid, const TXMLTConsLote_GNRE& query) {
    for (const QueryRow& row : kQueryRows) {
        grid.setValue(QString::fromLatin1(row.key), (query.*row.read)());
    }
}

QString SuggestedQueryFileName(const editor::KeyValueRows& grid) {
    // The key must match the one in `kQueryRows`. With the starting value the name is
    // "2100257819-ped-rec-GNRE.xml".
    return grid.value(QStringLiteral("numeroRecibo")) + QStringLiteral("-ped-rec-GNRE.xml");
}

}  // namespace kestrel::tessera
