#include "gui/xml_highlighter.h"

namespace kestrel::editor {

namespace {

QTextCharFormat Format(const QColor& colour, bool bold = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold) {
        format.setFontWeight(QFont::Bold);
    }
    return format;
}

}  // namespace

XmlHighlighter::XmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    // Later rules paint over earlier ones.
    rules_ = {
        {QRegularExpression(QStringLiteral("</?[\\w.:-]+|/?>")), Format(QColor(0x80, 0x00, 0x00), true)},
        {QRegularExpression(QStringLiteral("\\s[\\w.:-]+(?==)")), Format(QColor(0xc0, 0x00, 0x00))},
        {QRegularExpression(QStringLiteral("\"[^\"]*\"|'[^']*'")), Format(QColor(0x00, 0x00, 0xc0))},
        {QRegularExpression(QStringLiteral("<\\?.*\\?>")), Format(QColor(0x00, 0x80, 0x80))},
        {QRegularExpression(QStringLiteral("<!--.*-->")), Format(QColor(0x80, 0x80, 0x80))},
    };
}

void XmlHighlighter::highlightBlock(const QString& text) {
    for (const Rule& rule : rules_) {
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
        }
    }
}

}  // namespace kestrel::editor
