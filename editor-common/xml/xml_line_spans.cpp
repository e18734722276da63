/*
 * Cuts one line of XML text into stretches to be coloured. A single cursor, at_, moves forward
 * through the line: scan jumps to the next "<" and hands over to delimited, skipPast or tag, which
 * leave the cursor after what they consumed. Spans are appended as the cursor passes them, so they
 * come out in order and do not overlap.
 */
#include "xml/xml_line_spans.h"

namespace kestrel::xml {

namespace {

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u':' || c == u'-';
}

class LineScanner {
public:
    explicit LineScanner(QStringView line) : line_(line) {}

    QList<XmlSpan> scan() {
        while (at_ < line_.size()) {
            const qsizetype open = line_.indexOf(u'<', at_);
            if (open < 0) {
                break;
            }
            at_ = open;
            const QStringView rest = line_.sliced(at_);
            if (rest.startsWith(u"<!--")) {
                delimited(u"-->", XmlSpanKind::Comment);
            } else if (rest.startsWith(u"<?")) {
                delimited(u"?>", XmlSpanKind::Declaration);
            } else if (rest.startsWith(u"<![CDATA[")) {
                // CDATA gets no span, but it has to be stepped over so that a "<" inside it is not
                // taken for a tag.
                skipPast(u"]]>");
            } else {
                tag();
            }
        }
        // The spans are moved out and the cursor stays at its last place, so a scanner serves for
        // one scan.
        return std::move(spans_);
    }

private:
    void add(qsizetype start, qsizetype end, XmlSpanKind kind) {
        if (end > start) {
            spans_.append({start, end - start, kind});
        }
    }

    qsizetype endOf(QStringView terminator) const {
        const qsizetype found = line_.indexOf(terminator, at_ + 2);
        return found < 0 ? line_.size() : found + terminator.size();
    }

    void delimited(QStringView terminator, XmlSpanKind kind) {
        const qsizetype end = endOf(terminator);
        add(at_, end, kind);
        at_ = end;
    }

    void skipPast(QStringView terminator) { at_ = endOf(terminator); }

    qsizetype nameEnd(qsizetype from) const {
        while (from < line_.size() && IsNameChar(line_[from])) {
            ++from;
        }
        return from;
    }

    // "<name" or "</name", then attributes up to ">" or "/>".
    void tag() {
        const qsizetype start = at_;
        // At least the "<" is consumed, so scan moves on even when no name follows; a lone "<"
        // becomes a Tag span of length 1.
        at_ += line_.sliced(at_).startsWith(u"</") ? 2 : 1;
        at_ = nameEnd(at_);
        add(start, at_, XmlSpanKind::Tag);
        // For <a b="1"/> the spans (start, length) are Tag (0, 2), AttributeName (3, 1),
        // AttributeValue (5, 3) and Tag (8, 2).
        while (at_ < line_.size()) {
            const QChar c = line_[at_];
            if (c == u'>') {
                add(at_, at_ + 1, XmlSpanKind::Tag);
                ++at_;
                return;
            }
            if (c == u'/' && at_ + 1 < line_.size() && line_[at_ + 1] == u'>') {
                add(at_, at_ + 2, XmlSpanKind::Tag);
                at_ += 2;
                return;
            }
            if (c == u'"' || c == u'\'') {
                // Only the same kind of quote closes the value, so a ">" or the other quote inside
                // it does not end the tag.
                const qsizetype close = line_.indexOf(c, at_ + 1);
                const qsizetype end = close < 0 ? line_.size() : close + 1;
                add(at_, end, XmlSpanKind::AttributeValue);
                at_ = end;
            } else if (IsNameChar(c)) {
                const qsizetype end = nameEnd(at_);
                add(at_, end, XmlSpanKind::AttributeName);
                at_ = end;
            } else if (c == u'<') {
                return;  // a tag left open: the next one starts here
            } else {
                ++at_;
            }
        }
    }

    QStringView line_;
    qsizetype at_ = 0;
    QList<XmlSpan> spans_;
};

}  // namespace

QList<XmlSpan> XmlLineSpans(QStringView line) {
    return LineScanner(line).scan();
}

}  // namespace kestrel::xml
