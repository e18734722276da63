/*
 * Turns XML text into an indented view by cutting it into markup and text runs in a single scan,
 * without building a tree. Bytes are decoded first; ReadableXmlStart then hands each piece to an
 * IndentedWriter, which chooses the line breaks from the kind of the piece before and stops
 * keeping characters once past the limit. ReadablePart cuts the kept text back to whole lines. The
 * forms without a limit take the same path with a practically unreachable one.
 */
#include "xml/xml_display.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace kestrel::xml {

namespace {

constexpr QStringView kIndentUnit = u"  ";

// The encoding named by a leading declaration, or UTF-8.
QStringConverter::Encoding DeclaredEncoding(QByteArrayView bytes) {
    if (!bytes.startsWith("<?xml")) {
        return QStringConverter::Utf8;
    }
    const qsizetype end = bytes.indexOf("?>");
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Without a closing "?>" the searched text is empty and the result is UTF-8. Reading as
    // Latin-1 gives every byte a character, so the search works before the real encoding is known.
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(bytes.first(end < 0 ? 0 : end)));
    if (!match.hasMatch()) {
        return QStringConverter::Utf8;
    }
    const QString name = match.captured(1).toUpper();
    if (name == u"ISO-8859-1" || name == u"LATIN1" || name == u"LATIN-1") {
        return QStringConverter::Latin1;
    }
    return QStringConverter::encodingForName(name.toLatin1()).value_or(QStringConverter::Utf8);
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsBlankRun(QStringView text) {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

// Where the markup starting at `from` (a '<') ends, one past its last
// character; text.size() when it is not closed.
qsizetype MarkupEnd(QStringView text, qsizetype from) {
    const auto closedBy = [&](QStringView terminator) {
        // Starting two characters in keeps the '?' of the opening "<?" from serving in its own
        // terminator: "<?>" alone is not closed.
        const qsizetype at = text.indexOf(terminator, from + 2);
        return at < 0 ? text.size() : at + terminator.size();
    };
    const QStringView rest = text.mid(from);
    if (rest.startsWith(u"<!--")) {
        return closedBy(u"-->");
    }
    if (rest.startsWith(u"<![CDATA[")) {
        return closedBy(u"]]>");
    }
    if (rest.startsWith(u"<?")) {
        return closedBy(u"?>");
    }
    // A tag: '>' inside a quoted attribute value does not close it.
    QChar quote;
    for (qsizetype at = from + 1; at < text.size(); ++at) {
        const QChar c = text[at];
        // A null `quote` means outside a quoted value. In <a b="x>y"> the first '>' is passed over
        // and the last one ends the tag.
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return at + 1;
        }
    }
    return text.size();
}

// Builds the readable text piece by piece, keeping its characters only until it is known to
// run past `limit`; past that it only counts the line ends.
class IndentedWriter {
public:
    IndentedWriter(qsizetype expectedSize, qsizetype limit) : limit_(limit) {
        // Allows a quarter more than the source for indentation, but no more than the limit + 1
        // characters that put() keeps.
        out_.reserve(std::min(expectedSize + expectedSize / 4, limit_ + 1));
    }

    void startTag(QStringView tag) {
        openLine();
        put(tag);
        ++depth_;
        last_ = Piece::Start;
    }
    void endTag(QStringView tag) {
        // Surplus end tags leave the depth at zero instead of making it negative.
        depth_ = std::max(0, depth_ - 1);
        // After a start tag or text the end tag stays on the same line, so <a>x</a> takes one
        // line; after another element it gets its own, so <a><b/></a> takes three.
        if (last_ == Piece::End || last_ == Piece::Standalone) {
            openLine();
        }
        put(tag);
        last_ = Piece::End;
    }
    // Empty-element tags, comments, processing instructions.
    void standalone(QStringView markup) {
        openLine();
        put(markup);
        last_ = Piece::Standalone;
    }
    // Text and CDATA stay on the line of the tag before them.
    void text(QStringView text) {
        if (last_ == Piece::End || last_ == Piece::Standalone) {
            openLine();
        }
        put(text);
        last_ = Piece::Text;
    }
    ReadableXmlPart finish() {
        // The last line is ended too, so that counting line ends counts every line.
        if (size_ > 0 && !endsWithLineEnd_) {
            put(u"\n");
        }
        const qsizetype lineEnds = lineEnds_;
        // A text that ran past the limit arrives with limit + 1 characters, which is what makes
        // ReadablePart cut it and mark it as not whole.
        ReadableXmlPart part = ReadablePart(std::move(out_), limit_);
        part.allLines = lineEnds;  // the kept characters are only the start once past the limit
        return part;
    }

private:
    enum class Piece { None, Start, End, Standalone, Text };

    void put(QStringView piece) {
        if (piece.isEmpty()) {
            return;
        }
        if (out_.size() <= limit_) {  // one character past the limit tells that it runs past it
            out_ += piece.first(std::min(piece.size(), limit_ + 1 - out_.size()));
        }
        // The counters go on after characters stop being kept; openLine() and finish() rely on
        // them rather than on out_.
        size_ += piece.size();
        lineEnds_ += piece.count(u'\n');
        endsWithLineEnd_ = piece.back() == u'\n';
    }

    void openLine() {
        if (size_ > 0 && !endsWithLineEnd_) {
            put(u"\n");
        }
        for (int level = 0; level < depth_; ++level) {
            put(kIndentUnit);
        }
    }

    const qsizetype limit_;
    QString out_;
    qsizetype size_ = 0;
    qsizetype lineEnds_ = 0;
    bool endsWithLineEnd_ = false;
    int depth_ = 0;
    Piece last_ = Piece::None;
};

ReadableXmlPart ReadableXmlStart(QStringView text, qsizetype limit) {
    qsizetype start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    if (start == text.size() || text[start] != u'<') {
        return ReadablePart(text.toString(), limit);
    }
    IndentedWriter writer(text.size(), limit);
    for (qsizetype at = start; at < text.size();) {
        if (text[at] != u'<') {
            qsizetype next = text.indexOf(u'<', at);
            next = next < 0 ? text.size() : next;
            const QStringView run = text.sliced(at, next - at);
            if (!IsBlankRun(run)) {
                writer.text(run);
            }
            at = next;
            continue;
        }
        const qsizetype end = MarkupEnd(text, at);
        const QStringView markup = text.sliced(at, end - at);
        if (markup.startsWith(u"</")) {
            // CDATA has to be tested before the "<!" case below, which would put it on a line of
            // its own.
            writer.endTag(markup);
        } else if (markup.startsWith(u"<![CDATA[")) {
            // Markup not ending in '>' ran unclosed to the end of the text; like a comment, it
            // opens no depth.
            writer.text(markup);
        } else if (markup.startsWith(u"<!") || markup.startsWith(u"<?") || markup.endsWith(u"/>") ||
                   !markup.endsWith(u'>')) {
            writer.standalone(markup);
        } else {
            writer.startTag(markup);
        }
        at = end;
    }
    return writer.finish();
}

// One below the maximum, because the writer computes limit + 1 and that must not overflow.
constexpr qsizetype kNoLimit = std::numeric_limits<qsizetype>::max() - 1;

}  // namespace

ReadableXmlPart ReadablePart(QString readable, qsizetype limit) {
    ReadableXmlPart part;
    part.allLines = readable.count(u'\n');
    if (readable.size() <= limit) {
        part.shownLines = part.allLines;
        part.text = std::move(readable);
        return part;
    }
    // Cuts just after the last line end within the limit. With limit 10 and line ends at 4 and 12,
    // the search from 9 finds 4 and five characters stay; when none is found, -1 + 1 gives 0 and
    // the first `limit` characters stay.
    const qsizetype cut = readable.lastIndexOf(u'\n', limit - 1) + 1;
    readable.truncate(cut > 0 ? cut : limit);
    part.whole = false;
    part.shownLines = readable.count(u'\n');
    part.text = std::move(readable);
    return part;
}

QString ReadableXml(QStringView text) {
    return ReadableXmlStart(text, kNoLimit).text;
}

ReadableXmlPart ReadableXmlStart(const QByteArray& bytes, qsizetype limit) {
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView content = byteOrderMark ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // A byte-order mark settles the encoding as UTF-8, whatever the declaration names.
    QStringDecoder decode(byteOrderMark ? QStringConverter::Utf8 : DeclaredEncoding(content));
    const QString text = decode(content);
    return ReadableXmlStart(QStringView(text), limit);
}

QString ReadableXml(const QByteArray& bytes) {
    return ReadableXmlStart(bytes, kNoLimit).text;
}

}  // namespace kestrel::xml
