/*
 * Turns clicks into requests and draws the position it was last given. A click leaves the index as
 * it is: the owner handles the signal, then calls setPosition, which refreshes the text and
 * decides which buttons can be pressed.
 */
#include "gui/record_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kestrel::editor {

RecordNavigator::RecordNavigator(const QString& objectName, const QString& noun, QWidget* parent)
    : QWidget(parent), noun_(noun) {
    // Must come before the buttons are made, since addButton builds their names from objectName().
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    position_ = new QLabel(this);
    position_->setObjectName(objectName + QStringLiteral("Posicao"));
    position_->setMinimumWidth(
        position_->fontMetrics().horizontalAdvance(noun + QStringLiteral(" 0000 de 0000")));
    QFont bold = position_->font();
    bold.setBold(true);
    position_->setFont(bold);
    previous_ = addButton(QStringLiteral("< Anterior"), QStringLiteral("Anterior"));
    layout->addWidget(previous_);
    layout->addWidget(position_);
    next_ = addButton(QStringLiteral("Seguinte >"), QStringLiteral("Seguinte"));
    layout->addWidget(next_);
    layout->addSpacing(16);
    QPushButton* add = addButton(QStringLiteral("Adicionar"), QStringLiteral("Adicionar"));
    layout->addWidget(add);
    remove_ = addButton(QStringLiteral("Remover"), QStringLiteral("Remover"));
    layout->addWidget(remove_);
    layout->addStretch(1);
    // The target needs no range check here, because setPosition disables this button at the first
    // entry and the next button at the last.
    connect(previous_, &QPushButton::clicked, this, [this] { emit moveRequested(index_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { emit moveRequested(index_ + 1); });
    connect(add, &QPushButton::clicked, this, &RecordNavigator::addRequested);
    connect(remove_, &QPushButton::clicked, this, &RecordNavigator::removeRequested);
    // Comes last because it uses the label and the buttons. With one entry, previous, next and
    // remove start disabled.
    setPosition(0, 1);
}

QPushButton* RecordNavigator::addButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName() + name);
    return button;
}

void RecordNavigator::setPosition(int index, int count) {
    index_ = index;
    count_ = count;
    position_->setText(positionText());
    previous_->setEnabled(index > 0);
    // With index 4 of 5, 5 < 5 fails and next is off.
    next_->setEnabled(index + 1 < count);
    remove_->setEnabled(count > 1);
}

QString RecordNavigator::positionText() const {
    return QStringLiteral("%1 %2 de %3").arg(noun_).arg(index_ + 1).arg(count_);
}

}  // namespace kestrel::editor
