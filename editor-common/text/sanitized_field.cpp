/*
 * Cleans one grid row through SanitizeValue and tells the user, in Portuguese notes, what became
 * of the value typed. The typed text is read before the cleaning overwrites the row and the
 * written text after it, and the notes come from comparing the two. A written value that misses
 * the rule's pattern gets a note and is kept.
 */
#include "text/sanitized_field.h"

#include <QRegularExpression>

#include "text/sanitize_value.h"

namespace kestrel::editor {

namespace {

// The blanks and control characters SanitizeValue trims.
QString Trimmed(const QString& value) {
    qsizetype first = 0;
    qsizetype last = value.size();
    while (first < last && value.at(first).unicode() <= 32) {
        ++first;
    }
    while (last > first && value.at(last - 1).unicode() <= 32) {
        --last;
    }
    return value.mid(first, last - first);
}

bool Fits(const QString& value, const QString& pattern) {
    if (pattern.isEmpty()) {
        return true;
    }
    // Anchoring makes the pattern cover the whole value: with "\d{2}", "12" fits and "123" does
    // not.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    return whole.match(value).hasMatch();
}

}  // namespace

SanitizedField SanitizeField(KeyValueRows& rows, const QString& key, const FieldRule& rule) {
    // Must come before SanitizeValue, which rewrites the row. Trimming here keeps blanks at the
    // ends from counting as a change.
    const QString typed = Trimmed(rows.value(key));
    SanitizedField field;
    field.write = SanitizeValue(rows, key, rule.kind, rule.maxLength);
    const QString written = rows.value(key);
    const QString name = QStringLiteral("Campo \"%1\": ").arg(key);
    if (!field.write) {
        // A row that was blank to begin with is left out without a note.
        if (!typed.isEmpty()) {
            field.notes << name + QStringLiteral(
                                      "o valor digitado \"%1\" ficou vazio depois da limpeza e não foi "
                                      "gravado na mensagem.")
                                      .arg(typed);
        }
        return field;
    }
    if (written != typed) {
        field.notes
            << name + QStringLiteral("o valor digitado \"%1\" foi gravado como \"%2\".").arg(typed, written);
    }
    if (!Fits(written, rule.pattern)) {
        field.notes << name + QStringLiteral(
                                  "\"%1\" não é o que o leiaute aceita (%2); foi gravado assim mesmo: "
                                  "confira com \"Validar\" antes de enviar.")
                                  .arg(written, rule.accepted);
    }
    return field;
}

}  // namespace kestrel::editor
