#pragma once

#include "gui/editor_window.h"

class QTabWidget;

namespace kestrel::editor {
class KeyValueGrid;
}

namespace kestrel::marimba {

struct BatchGrids;
struct ReceiptGrids;

// The batch submission editor: composes, saves and opens TLote_GNRE batches
// on the request tab and opens TRetLote_GNRE receipts on the response tab.
class MarimbaWindow : public editor::EditorWindow {
    Q_OBJECT
public:
    explicit MarimbaWindow(QWidget* parent = nullptr);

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
    ReceiptGrids receiptGrids(const editor::GridRows& rows) const;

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
    // What the last "1.Novo" wrote as typed although it does not fit its field, as log lines.
    QStringList unfitValues_;
};

}  // namespace kestrel::marimba
