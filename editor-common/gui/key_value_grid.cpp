/*
 * Shows key and value pairs in a table and finds a row by its key through a hash of case-folded
 * keys. Every row, from the constructor or from writing an unknown key, is added by one method
 * that creates both cells and updates the hash, so the two stay in step. A delegate shortens long
 * values for painting only, while reads and edits use the full text in the cell.
 */
#include "gui/key_value_grid.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace kestrel::editor {

namespace {
constexpr int kKeyColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kDefaultKeyColumnWidth = 160;

// Paints a cell from the start of its text only, cut before any other work on it; editing still
// gets the whole value.
class ShortTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        // Other types have no long text to cut and keep Qt's usual formatting.
        if (value.typeId() != QMetaType::QString) {
            return QStyledItemDelegate::displayText(value, locale);
        }
        return QStyledItemDelegate::displayText(KeyValueGrid::shownText(value.toString()), locale);
    }
};
}  // namespace

KeyValueGrid::Rows KeyValueGrid::emptyRows(const QStringList& keys) {
    Rows rows;
    for (const QString& key : keys) {
        rows.append({key, QString()});
    }
    return rows;
}

QString KeyValueGrid::shownText(const QString& value) {
    if (value.size() <= kShownValueLength) {
        return value;
    }
    // A value of 1000 characters is shown whole; one of 1500 becomes its first 1000 plus the
    // ellipsis, 1001 in all.
    return value.left(kShownValueLength) + QChar(0x2026);
}

KeyValueGrid::KeyValueGrid(const QString& objectName, const Rows& rows, QWidget* parent)
    : QTableWidget(0, 2, parent) {
    setObjectName(objectName);
    setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setKeyColumnWidth(kDefaultKeyColumnWidth);
    setItemDelegate(new ShortTextDelegate(this));
    for (const auto& [key, value] : rows) {
        appendRow(key, value);
    }
}

// An unknown key reads as an empty string, just like a key whose value is empty.
QString KeyValueGrid::value(const QString& key) const {
    const int row = rowOf(key);
    if (row < 0) {
        return QString();
    }
    const QTableWidgetItem* cell = item(row, kValueColumn);
    return cell == nullptr ? QString() : cell->text();
}

void KeyValueGrid::setValue(const QString& key, const QString& value) {
    const int row = rowOf(key);
    if (row < 0) {
        appendRow(key, value);
        return;
    }
    // The cell exists, because adding a row always creates it.
    item(row, kValueColumn)->setText(value);
}

// Lists the keys in row order and as first spelled, duplicates included: rows "UF" and "uf" give
// two entries, though look-ups reach only the first.
QStringList KeyValueGrid::keys() const {
    QStringList all;
    for (int row = 0; row < rowCount(); ++row) {
        all.append(item(row, kKeyColumn)->text());
    }
    return all;
}

void KeyValueGrid::setKeyColumnWidth(int width) {
    setColumnWidth(kKeyColumn, width);
}

int KeyValueGrid::rowOf(const QString& key) const {
    // Row numbers start at 0, so -1 can mark a missing key.
    return rowByFoldedKey_.value(key.toCaseFolded(), -1);
}

void KeyValueGrid::appendRow(const QString& key, const QString& value) {
    const int row = rowCount();
    insertRow(row);
    auto* keyCell = new QTableWidgetItem(key);
    // Enabled alone leaves out the editable and selectable flags; an edited key would no longer
    // match its entry in the hash.
    keyCell->setFlags(Qt::ItemIsEnabled);
    setItem(row, kKeyColumn, keyCell);
    setItem(row, kValueColumn, new QTableWidgetItem(value));
    const QString folded = key.toCaseFolded();
    if (!rowByFoldedKey_.contains(folded)) {  // the first row of a key is the one read and written
        rowByFoldedKey_.insert(folded, row);
    }
}

}  // namespace kestrel::editor
