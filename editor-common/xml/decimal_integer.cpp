/*
 * Checks the shape of the text by hand first, then leaves the conversion and the range check to
 * toInt.
 */
#include "xml/decimal_integer.h"

namespace kestrel::xml {

namespace {

bool IsXmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

std::optional<int> ParseDecimalInteger(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsXmlSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsXmlSpace(text[end - 1])) {
        --end;
    }
    qsizetype digitsBegin = begin;
    if (digitsBegin < end && (text[digitsBegin] == u'+' || text[digitsBegin] == u'-')) {
        ++digitsBegin;
    }
    // Empty, blank and sign-only text such as "+" ends here.
    if (digitsBegin == end) {
        return std::nullopt;
    }
    for (qsizetype i = digitsBegin; i < end; ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    // Only the range can still fail: " -030 " gives -30, "2147483648" gives no value.
    const int value = text.mid(begin, end - begin).toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

}  // namespace kestrel::xml
