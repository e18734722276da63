#include "exchange/embedded_message.h"

#include "text/utf8_reader.h"

namespace kestrel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kXmlBlanks = " \t\r\n";

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        i += asciiRun(text.data() + i, text.size() - i);
        if (i < text.size() && readUtf8(text, i) == kMalformed) {
            return false;
        }
    }
    return true;
}

std::string_view withoutLeadingBlanks(std::string_view text) {
    std::size_t start = text.find_first_not_of(kXmlBlanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// "<?xml" followed by a blank or "?>" opens the declaration; "<?xml-stylesheet" is another
// instruction and stays.
bool opensDeclaration(std::string_view text) {
    if (text.substr(0, 5) != "<?xml" || text.size() < 7) {
        return false;
    }
    return kXmlBlanks.find(text[5]) != std::string_view::npos || text.substr(5, 2) == "?>";
}

}  // namespace

std::string_view withoutPrologue(std::string_view message) {
    std::string_view rest = message;
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        rest.remove_prefix(kByteOrderMark.size());
    }
    std::string_view start = withoutLeadingBlanks(rest);
    if (!opensDeclaration(start)) {
        return rest.size() == message.size() ? message : rest;
    }
    std::size_t end = start.find("?>");
    if (end == std::string_view::npos) {
        return message;  // not a declaration after all: the service judges it as it stands
    }
    return withoutLeadingBlanks(start.substr(end + 2));
}

std::string embeddedMessage(std::string_view sMensagem, const AnsiCodePage& codePage) {
    // The prologue is ASCII in any code page, so it comes off before the bytes are judged.
    std::string_view body = withoutPrologue(sMensagem);
    return isValidUtf8(body) ? std::string(body) : codePage.toUtf8(body);
}

}  // namespace kestrel
