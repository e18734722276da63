#pragma once

#include <QHash>
#include <QStringList>

#include "gui/editor_window.h"

class QTabWidget;

namespace kestrel::editor {
class KeyValueGrid;
}

namespace kestrel::quillon {

struct QueryGrids;
class StateSummaryTabs;

// The UF configuration query editor: composes, saves and opens
// TConsultaConfigUf queries on the request tab and shows TConfigUf
// configurations in nested tabs on the response tab.
class QuillonWindow : public editor::EditorWindow {
    Q_OBJECT
public:
    explicit QuillonWindow(QWidget* parent = nullptr);

protected:
    xml::XmlNode newMessage() override;
    void writeMessageFields(xml::XmlNode& message) override;
    editor::GridFill requestFill(const editor::GridRows& rows) override;
    editor::GridFill responseFill(const editor::GridRows& rows) override;
    QString suggestedFileName() const override;
    QStringList requestReady(const xml::XmlNode& message, bool opened) override;
    void responseBound() override;

private:
    void buildQueryTab();
    void buildConfigTab();
    QWidget* buildReceitasTab(QWidget* parent);
    QWidget* buildTiposDocumentosOrigemTab(QWidget* parent);
    QWidget* buildCamposAdicionaisTab(QWidget* parent);
    // A configuration grid with `rows`, all empty, known to the fill by name.
    editor::KeyValueGrid* configGrid(const QString& objectName, const QStringList& rows);
    QueryGrids queryGrids(const editor::GridRows& rows) const;

    editor::KeyValueGrid* queryHeader_ = nullptr;
    editor::KeyValueGrid* queryReceita_ = nullptr;
    QHash<QString, editor::KeyValueGrid*> configGrids_;
    StateSummaryTabs* summary_ = nullptr;
    // What "1.Novo" did to the values typed, logged after its success line.
    QStringList composeNotes_;
};

}  // namespace kestrel::quillon
