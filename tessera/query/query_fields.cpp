/*
 * Moves the batch result query between the grid and the XML message through one table, kQueryRows,
 * which ties a grid key to the getter and setter of its element. Defaults, composing and filling
 * all loop over that table, so a row added there reaches all three.
 */
#include "query/query_fields.h"

#include "text/sanitize_value.h"

namespace kestrel::tessera {

const QList<QueryRow> kQueryRows{
    {"ambiente", "2", u'N', 1, &TXMLTConsLote_GNRE::ambiente, &TXMLTConsLote_GNRE::setAmbiente},
    {"numeroRecibo", "2100257819", u'N', 10, &TXMLTConsLote_GNRE::numeroRecibo,
     &TXMLTConsLote_GNRE::setNumeroRecibo},
    {"IncluirPDFGuias", "N", u'C', 1, &TXMLTConsLote_GNRE::incluirPDFGuias,
     &TXMLTConsLote_GNRE::setIncluirPDFGuias},
    {"IncluirArquivoPagamento", "N", u'C', 1, &TXMLTConsLote_GNRE::incluirArquivoPagamento,
     &TXMLTConsLote_GNRE::setIncluirArquivoPagamento},
};

QList<QPair<QString, QString>> QueryGridDefaults() {
    QList<QPair<QString, QString>> rows;
    for (const QueryRow& row : kQueryRows) {
        rows.append({QString::fromLatin1(row.key), QString::fromLatin1(row.defaultValue)});
    }
    return rows;
}

void ComposeQuery(editor::KeyValueRows& grid, TXMLTConsLote_GNRE& query) {
    for (const QueryRow& row : kQueryRows) {
        const QString key = QString::fromLatin1(row.key);
        // SanitizeValue changes the row in the grid, so the value must be read after this call to
        // get the cleaned text.
        if (editor::SanitizeValue(grid, key, QChar(row.kind), row.maxLength)) {
            (query.*row.write)(grid.value(key));
        }
    }
}

void FillQueryGrid(editor::KeyValueRows& grid, const TXMLTConsLote_GNRE& query) {
    for (const QueryRow& row : kQueryRows) {
        grid.setValue(QString::fromLatin1(row.key), (query.*row.read)());
    }
}

QString SuggestedQueryFileName(const editor::KeyValueRows& grid) {
    // The default receipt number gives 2100257819-ped-rec-GNRE.xml.
    return grid.value(QStringLiteral("numeroRecibo")) + QStringLiteral("-ped-rec-GNRE.xml");
}

}  // namespace kestrel::tessera
