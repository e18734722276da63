#pragma once

#include <functional>

#include "batch/batch_editor.h"
#include "batch/nfe_guides.h"
#include "gnre/lote_gnre_v200.h"
#include "gui/editor_window.h"

class QTabWidget;

namespace kestrel::editor {
class KeyValueGrid;
class RecordNavigator;
}  // namespace kestrel::editor

namespace kestrel::marimba {

struct BatchGrids;
struct ReceiptGrids;
class NfeImportDialog;

// The batch submission editor: composes, saves and opens TLote_GNRE batches
// on the request tab and opens TRetLote_GNRE receipts on the response tab.
class MarimbaWindow : public editor::EditorWindow {
    Q_OBJECT
public:
    explicit MarimbaWindow(QWidget* parent = nullptr);

    // Puts every guide of `guides` after the last guide of the batch in the grids and shows the
    // first of them; the next "1.Novo" composes them with the others.
    void addGuides(const gnre::TXMLTLote_GNRE& guides);
    // "Importar NF-e": the NF-e chosen in the open dialog, shown in the import table with the
    // states' kept configurations (NfeImportDialog); "Adicionar ao lote" there adds the ready guides
    // as addGuides does, and the log says where each field came from, what is missing and why no
    // guide is due.
    void importNfe();
    // Whether the states' configurations are being fetched for the import table.
    bool isFetchingConfigurations() const { return fetchesUnderWay_ > 0; }
    // The batch the request tab holds (the entries in view as the grids last showed them).
    const BatchEditor& batch() const { return batch_; }

protected:
    xml::XmlNode newMessage() override;
    void writeMessageFields(xml::XmlNode& message) override;
    editor::GridFill requestFill(const editor::GridRows& rows) override;
    editor::GridFill responseFill(const editor::GridRows& rows) override;
    QString suggestedFileName() const override;
    QStringList requestReady(const xml::XmlNode& message, bool opened) override;

private:
    void buildRequestTab();
    QWidget* buildEmitterTab(QWidget* parent);
    QWidget* buildItemTab(QWidget* parent);
    void buildResponseTab();
    BatchGrids batchGrids(const editor::GridRows& rows) const;
    // Takes the grids into the batch, applies `change`, shows the result in the grids.
    void changeBatch(const std::function<void(BatchEditor&)>& change);
    // `feminine`: how the log lines agree with the entry's name ("Guia adicionada", "Item adicionado").
    void connectNavigator(editor::RecordNavigator* navigator, void (BatchEditor::*select)(int),
                          void (BatchEditor::*add)(), void (BatchEditor::*remove)(), bool feminine);
    void showPositions();
    ReceiptGrids receiptGrids(const editor::GridRows& rows) const;
    // The import table's steps: the kept rules of an environment, a fetch on a worker, the guides
    // into the grids.
    nfe_import::RulesByUf keptRules(int ambiente);
    void fetchConfigurations(NfeImportDialog* dialog, const QStringList& ufs, int ambiente,
                             int certificateRow);
    void addImportedGuides(const NfeImport& import);

    editor::KeyValueGrid* version_ = nullptr;
    editor::KeyValueGrid* guias_ = nullptr;
    editor::KeyValueGrid* emitter_ = nullptr;
    editor::KeyValueGrid* emitterId_ = nullptr;
    editor::KeyValueGrid* item_ = nullptr;
    editor::KeyValueGrid* documentoOrigem_ = nullptr;
    editor::KeyValueGrid* referencia_ = nullptr;
    editor::KeyValueGrid* valor_ = nullptr;
    editor::KeyValueGrid* addressee_ = nullptr;
    editor::KeyValueGrid* addresseeId_ = nullptr;
    editor::KeyValueGrid* campoExtra_ = nullptr;
    editor::KeyValueGrid* receiptHeader_ = nullptr;
    editor::KeyValueGrid* situacaoRecepcao_ = nullptr;
    editor::KeyValueGrid* recibo_ = nullptr;
    BatchEditor batch_;
    editor::RecordNavigator* guideNavigator_ = nullptr;
    editor::RecordNavigator* itemNavigator_ = nullptr;
    editor::RecordNavigator* valorNavigator_ = nullptr;
    editor::RecordNavigator* campoExtraNavigator_ = nullptr;
    // What the last "1.Novo" wrote as typed although it does not fit its field, as log lines.
    QStringList unfitValues_;
    int fetchesUnderWay_ = 0;
};

}  // namespace kestrel::marimba
