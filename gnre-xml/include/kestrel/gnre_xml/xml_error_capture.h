#pragma once

// libxml2 (2.9 in Debian 12) reports some failures without a parser context (a failed encoding
// conversion, an I/O error, a schema include it could not load), and those go to standard error
// whatever the parse options say, unless the thread has a structured error handler. While an
// XmlErrorCapture lives, the thread's handler keeps them instead, so a caller can report them in
// its own words; the handler the thread had before is put back at the end.

#include <libxml/xmlerror.h>

#include <string>
#include <vector>

namespace kestrel::gnre_xml {

class XmlErrorCapture {
public:
    XmlErrorCapture();
    ~XmlErrorCapture();
    XmlErrorCapture(const XmlErrorCapture&) = delete;
    XmlErrorCapture& operator=(const XmlErrorCapture&) = delete;

    // The messages caught so far (the first few, each on one line), warnings included.
    const std::vector<std::string>& messages() const { return messages_; }

private:
    static void collect(void* self, xmlError* error);

    xmlStructuredErrorFunc previousHandler_;
    void* previousContext_;
    std::vector<std::string> messages_;
};

}  // namespace kestrel::gnre_xml
