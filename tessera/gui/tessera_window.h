#pragma once

#include <memory>

#include "gui/editor_window.h"

class QTabWidget;
class QTableView;

namespace kestrel::editor {
class KeyValueGrid;
}

namespace kestrel::tessera {

struct ResultGrids;
class ResultGuidesTab;
struct ResultGuidesView;

// The batch result query editor: composes, saves and opens TConsLote_GNRE
// queries on the request tab and shows TResultLote_GNRE results on the
// response tab.
class TesseraWindow : public editor::EditorWindow {
    Q_OBJECT
public:
    explicit TesseraWindow(QWidget* parent = nullptr);

public slots:
    // "Salvar PDF das guias": asks a folder and writes there the PDFs of the open result, and its
    // payment file (arquivoPagamento) when it has one.
    void saveGuidePdfs();
    // Fills the guide grids with guide `index` (0-based) of the open result.
    void showGuide(int index);

protected:
    xml::XmlNode newMessage() override;
    void writeMessageFields(xml::XmlNode& message) override;
    editor::GridFill requestFill(const editor::GridRows& rows) override;
    editor::GridFill responseFill(const editor::GridRows& rows) override;
    QString suggestedFileName() const override;
    void responseBound() override;
    QStringList requestReady(const xml::XmlNode& message, bool opened) override;

private:
    void buildQueryTab();
    void buildResultTab();
    QWidget* buildGuiaTab(QWidget* parent);
    QWidget* buildItemTab(QWidget* parent);
    QWidget* buildDestinatarioTab(QWidget* parent);
    QTabWidget* buildGuidesAndNewsTabs();
    ResultGrids resultGrids(const editor::GridRows& rows) const;

    editor::KeyValueGrid* query_ = nullptr;
    editor::KeyValueGrid* batch_ = nullptr;
    editor::KeyValueGrid* situacaoProcess_ = nullptr;
    editor::KeyValueGrid* guia_ = nullptr;
    editor::KeyValueGrid* c03Emitente_ = nullptr;
    editor::KeyValueGrid* c35Destinatario_ = nullptr;
    editor::KeyValueGrid* c05Referencia_ = nullptr;
    editor::KeyValueGrid* c39CampoExtra_ = nullptr;
    editor::KeyValueGrid* emitenteIdentificacao_ = nullptr;
    editor::KeyValueGrid* item_ = nullptr;
    editor::KeyValueGrid* documentoOrigem_ = nullptr;
    editor::KeyValueGrid* referencia_ = nullptr;
    editor::KeyValueGrid* valor_ = nullptr;
    editor::KeyValueGrid* destinatario_ = nullptr;
    editor::KeyValueGrid* destinatarioIdentificacao_ = nullptr;
    editor::KeyValueGrid* campoExtra_ = nullptr;
    ResultGuidesTab* guides_ = nullptr;
    QTableView* news_ = nullptr;
    // What the guides tab shows of the result being filled, made where the grids are filled (on a
    // worker for a large file), and the root it was made from.
    struct PreparedView;
    std::shared_ptr<PreparedView> prepared_;
    // What "1.Novo" did to the values typed, logged after its success line.
    QStringList composeNotes_;
};

}  // namespace kestrel::tessera
