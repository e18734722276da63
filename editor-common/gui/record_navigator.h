#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrel::editor {

// A bar that walks a list of entries shown one at a time in grids: "Guia 2 de 5", previous and
// next, add and remove. It keeps no list itself: the owner says where it stands (setPosition)
// and acts on the requests. Its controls are named after the bar (objectName + "Posicao",
// "Anterior", "Seguinte", "Adicionar", "Remover") so tests and scripts find them. Removing is
// offered while more than one entry is left.
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    // `noun` names one entry in the position text ("Guia", "Item").
    RecordNavigator(const QString& objectName, const QString& noun, QWidget* parent = nullptr);

    // Zero-based `index` out of `count` entries (at least one).
    void setPosition(int index, int count);
    QString positionText() const;
    const QString& noun() const { return noun_; }

signals:
    void moveRequested(int index);
    void addRequested();
    void removeRequested();

private:
    QPushButton* addButton(const QString& text, const QString& name);

    QString noun_;
    int index_ = 0;
    int count_ = 1;
    QLabel* position_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace kestrel::editor
