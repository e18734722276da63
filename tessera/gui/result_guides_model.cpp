/*
 * Serves the guides of one result to a table view, building a row's summary only when the view
 * asks for it. setGuides replaces the whole list inside a model reset; data then goes through
 * guide, which summarizes the element and remembers that one row, and Cell picks the column's text
 * out of it.
 */
#include "gui/result_guides_model.h"

namespace kestrel::tessera {

// The order here must match the case numbers in Cell, which pairs titles and values by position
// alone.
const QStringList ResultGuidesModel::kColumns{"Guia",
                                              "Situação",
                                              "UF",
                                              "Receita",
                                              "Valor",
                                              "Vencimento",
                                              "Nosso número",
                                              "Linha digitável",
                                              "PIX copia e cola",
                                              "Motivos da rejeição"};

namespace {

QString Cell(const GuideSummary& guide, int column) {
    switch (column) {
        case 0:
            return QString::number(guide.number);
        case 1:
            return guide.situacao;
        case 2:
            return guide.uf;
        case 3:
            return guide.receita;
        case 4:
            return guide.valor;
        case 5:
            return guide.vencimento;
        case 6:
            return guide.nossoNumero;
        case 7:
            return guide.linhaDigitavel;
        case 8:
            return guide.qrcodePayload;
        case 9:
            return guide.motivos.join(QStringLiteral("; "));
        default:
            return QString();
    }
}

}  // namespace

void ResultGuidesModel::setGuides(const TXMLTResultLote_GNRE& result, std::vector<xmlNodePtr> guides) {
    beginResetModel();
    resultado_ = result.resultado();
    guides_ = std::move(guides);
    // Forgets the remembered row; otherwise row 0 of the new result could still show row 0 of the
    // previous one.
    summarized_ = -1;
    summary_ = GuideSummary();
    endResetModel();
}

// The reference points at the single remembered summary, so a call with another index overwrites
// what it refers to; copy the summary to keep it. The index is not checked here, so callers must
// test it against guideCount first.
const GuideSummary& ResultGuidesModel::guide(int index) const {
    if (index != summarized_) {
        summary_ = SummarizeGuide(index + 1, TXMLGuia(resultado_->boundChild(guides_[std::size_t(index)])));
        summarized_ = index;
    }
    return summary_;
}

int ResultGuidesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : guideCount();
}

int ResultGuidesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(kColumns.size());
}

QVariant ResultGuidesModel::data(const QModelIndex& index, int role) const {
    // Tooltips get the same text as the cell, so a value cut off by a narrow column can still be
    // read.
    if (!index.isValid() || index.row() >= guideCount() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return QVariant();
    }
    return Cell(guide(index.row()), index.column());
}

QVariant ResultGuidesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return kColumns[section];
}

}  // namespace kestrel::tessera
