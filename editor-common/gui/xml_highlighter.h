#pragma once

#include <QTextBlock>
#include <QTextCharFormat>

namespace kestrel::editor {

// Colours tags, attribute names, quoted values, comments and the declaration
// of one text block at a time, so a viewer colours only the lines it shows:
// the cost does not grow with the size of the file.
class XmlHighlighter {
public:
    XmlHighlighter();

    // Gives `block` its colours unless it has them already; returns whether
    // the block's formats changed (its layout must then be redone).
    bool highlight(QTextBlock block) const;

private:
    QTextCharFormat tag_;
    QTextCharFormat attributeName_;
    QTextCharFormat attributeValue_;
    QTextCharFormat declaration_;
    QTextCharFormat comment_;
};

}  // namespace kestrel::editor
