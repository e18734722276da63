#include "system/code_page_converter.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "text/utf8_reader.h"

namespace kestrel::system {
namespace {

constexpr const char* kDefaultCodePage = "WINDOWS-1252";

// Owns one descriptor. Copying is deleted because two owners would close the same descriptor
// twice.
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            // The constructor's probe has UTF-32LE as its fixed target, so there the name to
            // report is the source.
            throw std::runtime_error("código de página desconhecido: " + (to == "UTF-32LE" ? from : to));
        }
    }
    ~Iconv() { iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts the input, turning what cannot be converted into '?' (replacement bytes must be
    // valid in the target). Input sequences that iconv finds invalid are skipped one byte at a time.
    std::string convert(std::string_view input, std::string_view replacement) {
        std::string output;
        // Four output bytes for each input byte plus 16, so 10 bytes of input get 56; a longer
        // result is handled by doubling on E2BIG.
        output.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = 0;
        // Null buffers put the descriptor back into its initial shift state.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            // Computed anew on each pass, because a resize may have moved the buffer.
            char* out = output.data() + used;
            std::size_t outLeft = output.size() - used;
            // iconv moves in and inLeft past what it has converted even when it stops with an
            // error, so the next pass starts where this one ended.
            std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: one unconvertible or undefined character.
            output.resize(std::max(output.size(), used + replacement.size() + 16));
            std::memcpy(output.data() + used, replacement.data(), replacement.size());
            used += replacement.size();
            std::size_t skip = 1;
            // A well-formed UTF-8 character that the page lacks is skipped whole: the three bytes
            // of a euro sign give one replacement, not three. A malformed sequence advances by one
            // byte.
            if (errno == EILSEQ && sourceIsUtf8_) {
                std::size_t position = static_cast<std::size_t>(in - input.data());
                std::size_t next = position;
                if (readUtf8(input, next) != kMalformed) {
                    skip = next - position;
                }
            }
            // inLeft is unsigned, so skipping more than is left would wrap it to a huge count.
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
        }
        output.resize(used);
        return output;
    }

    iconv_t handle() const { return handle_; }
    bool sourceIsUtf8_ = false;

private:
    iconv_t handle_;
};

}  // namespace

std::string ansiCodePageName() {
    const char* setting = std::getenv("KESTREL32_CODEPAGE");
    return setting && *setting ? setting : kDefaultCodePage;
}

CodePageConverter::CodePageConverter(std::string name) : name_(std::move(name)) {
    Iconv probe("UTF-32LE", name_);  // throws for a name iconv does not know
}

CodePageConverter::ByteKind CodePageConverter::decodeByte(unsigned char byte, char32_t& character) const {
    Iconv toUtf32("UTF-32LE", name_);
    char in = static_cast<char>(byte);
    char* inPointer = &in;
    std::size_t inLeft = 1;
    char32_t out = 0;
    char* outPointer = reinterpret_cast<char*>(&out);
    std::size_t outLeft = sizeof out;
    std::size_t result = iconv(toUtf32.handle(), &inPointer, &inLeft, &outPointer, &outLeft);
    // Success counts only when all four bytes of the UTF-32 character have been written.
    if (result != static_cast<std::size_t>(-1) && outLeft == 0) {
        character = out;
        return ByteKind::Character;
    }
    // EILSEQ means the byte is invalid on its own. EINVAL means the input ended inside a sequence,
    // as with 0x81 in CP932, which makes it a lead byte.
    return errno == EILSEQ ? ByteKind::Undefined : ByteKind::LeadByte;
}

std::string CodePageConverter::fromUtf8(std::string_view utf8) const {
    Iconv converter(name_, "UTF-8");
    converter.sourceIsUtf8_ = true;
    return converter.convert(utf8, "?");
}

std::string CodePageConverter::toUtf8(std::string_view text) const {
    Iconv converter("UTF-8", name_);
    return converter.convert(text, "?");
}

}  // namespace kestrel::system
