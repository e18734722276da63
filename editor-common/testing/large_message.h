#pragma once

// Large messages made from small ones, for the editors' benchmarks: the entries of a real
// message (the guides of a result, the receitas of a configuration) repeated until the file
// reaches a size, written as the original is (its declaration, indentation and prefixes).

#include <QByteArray>

namespace kestrel::editor::testing {

namespace large_message_detail {

// Whether `at` lies inside a comment.
inline bool InComment(const QByteArray& bytes, qsizetype at) {
    const qsizetype open = bytes.lastIndexOf("<!--", at);
    return open >= 0 && bytes.indexOf("-->", open) > at;
}

// Where the first start tag of `name` (any prefix) begins in `bytes`; -1 when there is none.
inline qsizetype FirstStartTag(const QByteArray& bytes, const QByteArray& name) {
    for (qsizetype at = bytes.indexOf(name); at > 0; at = bytes.indexOf(name, at + 1)) {
        const qsizetype after = at + name.size();
        const bool nameEnds = after < bytes.size() && (bytes[after] == ' ' || bytes[after] == '>');
        if (!nameEnds || InComment(bytes, at)) {
            continue;
        }
        qsizetype open = at - 1;
        if (bytes[open] == ':') {  // a prefix
            while (open > 0 && bytes[open] != '<' && bytes[open] != '/' && bytes[open] != ' ') {
                --open;
            }
        }
        if (bytes[open] == '<') {
            return open;
        }
    }
    return -1;
}

// One past the '>' of the last end tag of `name` (any prefix); -1 when there is none.
inline qsizetype AfterLastEndTag(const QByteArray& bytes, const QByteArray& name) {
    const qsizetype at = bytes.lastIndexOf(name + '>');
    if (at < 0) {
        return -1;
    }
    qsizetype open = at - 1;
    while (open > 0 && bytes[open] != '<') {
        --open;
    }
    return bytes.mid(open, 2) == "</" ? at + name.size() + 1 : -1;
}

}  // namespace large_message_detail

// `message` with its run of `entry` elements (from the first start tag to the last end tag, and
// the blanks after it) repeated until the whole is at least `size` bytes. Empty when `message`
// has no such element.
inline QByteArray RepeatEntries(const QByteArray& message, const QByteArray& entry, qsizetype size) {
    using namespace large_message_detail;
    const qsizetype first = FirstStartTag(message, entry);
    qsizetype end = AfterLastEndTag(message, entry);
    if (first < 0 || end <= first) {
        return QByteArray();
    }
    const qsizetype blanksEnd = message.indexOf('<', end);
    const QByteArray run = message.mid(first, (blanksEnd < 0 ? message.size() : blanksEnd) - first);
    end = first + run.size();
    QByteArray large = message.left(first);
    large.reserve(size + run.size() + message.size());
    while (large.size() + run.size() + (message.size() - end) < size) {
        large += run;
    }
    large += run;
    return large + message.mid(end);
}

}  // namespace kestrel::editor::testing
