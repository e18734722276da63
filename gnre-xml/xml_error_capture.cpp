/*
 * Gathers libxml2 errors as one-line messages for as long as an object lives. The constructor
 * remembers the current structured error handler and its context before installing its own, and
 * the destructor puts them back, so nested captures must end in reverse order.
 */
#include "kestrel/gnre_xml/xml_error_capture.h"

namespace kestrel::gnre_xml {
namespace {

// A hostile document can raise one error per byte; a few tell what went wrong.
constexpr std::size_t kKeptMessages = 20;

std::string oneLine(const char* text) {
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    for (auto& c : line) {
        c = (c == '\n' || c == '\r') ? ' ' : c;
    }
    return line;
}

}  // namespace

XmlErrorCapture::XmlErrorCapture()
    : previousHandler_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(this, &XmlErrorCapture::collect);
}

XmlErrorCapture::~XmlErrorCapture() {
    xmlSetStructuredErrorFunc(previousContext_, previousHandler_);
}

void XmlErrorCapture::collect(void* self, xmlError* error) {
    auto* capture = static_cast<XmlErrorCapture*>(self);
    // Once twenty messages are held, later ones are dropped, so the earliest errors are those
    // kept.
    if (error != nullptr && capture->messages_.size() < kKeptMessages) {
        capture->messages_.push_back(oneLine(error->message));
    }
}

}  // namespace kestrel::gnre_xml
