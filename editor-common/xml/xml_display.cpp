#include "xml/xml_display.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace kestrel::xml {

namespace {

constexpr QStringView kIndentUnit = u"  ";

// The encoding named by a leading declaration, or UTF-8.
QStringConverter::Encoding DeclaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml")) {
        return QStringConverter::Utf8;
    }
    const qsizetype end = bytes.indexOf("?>");
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(bytes.left(end < 0 ? 0 : end)));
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

// Builds the readable text piece by piece.
class IndentedWriter {
public:
    explicit IndentedWriter(qsizetype expectedSize) { out_.reserve(expectedSize + expectedSize / 4); }

    void startTag(QStringView tag) {
        openLine();
        out_ += tag;
        ++depth_;
        last_ = Piece::Start;
    }
    void endTag(QStringView tag) {
        depth_ = std::max(0, depth_ - 1);
        if (last_ == Piece::End || last_ == Piece::Standalone) {
            openLine();
        }
        out_ += tag;
        last_ = Piece::End;
    }
    // Empty-element tags, comments, processing instructions.
    void standalone(QStringView markup) {
        openLine();
        out_ += markup;
        last_ = Piece::Standalone;
    }
    // Text and CDATA stay on the line of the tag before them.
    void text(QStringView text) {
        if (last_ == Piece::End || last_ == Piece::Standalone) {
            openLine();
        }
        out_ += text;
        last_ = Piece::Text;
    }
    QString finish() {
        if (!out_.isEmpty() && !out_.endsWith(u'\n')) {
            out_ += u'\n';
        }
        return std::move(out_);
    }

private:
    enum class Piece { None, Start, End, Standalone, Text };

    void openLine() {
        if (!out_.isEmpty() && !out_.endsWith(u'\n')) {
            out_ += u'\n';
        }
        for (int level = 0; level < depth_; ++level) {
            out_ += kIndentUnit;
        }
    }

    QString out_;
    int depth_ = 0;
    Piece last_ = Piece::None;
};

}  // namespace

QString ReadableXml(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    if (start == text.size() || text[start] != u'<') {
        return text.toString();
    }
    IndentedWriter writer(text.size());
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
            writer.endTag(markup);
        } else if (markup.startsWith(u"<![CDATA[")) {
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

QString ReadableXml(const QByteArray& bytes) {
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray content = byteOrderMark ? bytes.mid(3) : bytes;
    QStringDecoder decode(byteOrderMark ? QStringConverter::Utf8 : DeclaredEncoding(content));
    const QString text = decode(content);
    return ReadableXml(QStringView(text));
}

}  // namespace kestrel::xml
