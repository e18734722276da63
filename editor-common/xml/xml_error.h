#pragma once

#include <stdexcept>
#include <string>

namespace kestrel::xml {

// Raised by the document and node operations: a file that cannot be read,
// parsed or written, a root element of the wrong kind, an integer that does
// not convert, a collection index out of range. Editors turn it into one log
// line; the message is for developers only.
class XmlError : public std::runtime_error {
public:
    explicit XmlError(const std::string& what) : std::runtime_error(what) {}
};

// A document with a DOCTYPE. GNRE messages never carry one, and its internal entities could make
// a small file expand without limit when read: the parse stops at the declaration.
class DoctypeRefused : public XmlError {
public:
    using XmlError::XmlError;
};

}  // namespace kestrel::xml
