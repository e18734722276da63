// Turns a GNRE answer (UTF-8, its payload often escaped as character data) into text of the
// ANSI code page with the escapes of the entity table undone.
#pragma once

#include "text/ansi_code_page.h"

#include <string>
#include <string_view>

namespace kestrel {

// Which rows of the entity table a decoding undoes. An answer whose payload arrives escaped
// inside another element needs them all. A payload that arrives as markup is XML already:
// its own escapes (&amp; &lt; &gt; &quot; &#39;) must stay, or a company name such as
// "Irm&#xE3;os &amp; Cia" would end as a bare '&' and the payload would no longer parse.
enum class EntityRows { All, AccentsOnly };

// Decodes the UTF-8 answer, replaces the entities of the table (&amp; first, so "&amp;lt;"
// ends as "<"; only the table's entities, case-sensitive: "&#227;", "&apos;" and "&AACUTE;"
// stay) and converts to the code page ('?' for what it cannot hold). A text that is not
// well-formed UTF-8 decodes to an empty text.
std::string fncDecodificaResposta(std::string_view response, const AnsiCodePage& codePage,
                                  EntityRows rows = EntityRows::All);

// The entity step alone, on UTF-8 text (replacement characters written as UTF-8). Gives the
// same text as replacing the table's rows one after the other over the whole text, in one pass.
std::string replaceEntities(std::string_view utf8, EntityRows rows = EntityRows::All);

// At an '&' (text[0], size > 0): how many bytes the escape takes and the character it stands
// for ('&' itself when it starts no row). "&amp;" followed by a row's name is one escape
// ("&amp;lt;" is "<"), as the table's order makes it.
std::size_t escapeAt(const char* text, std::size_t size, char32_t& character, EntityRows rows);

// The decoding for a single-byte page, written to target, which must hold
// text.size() + kDecodingSlack bytes (the text never grows). Target may also lie in the text's
// own buffer, at least kDecodingGap bytes before the text (a decoding in place): writes never
// reach a byte not yet read. Returns the end of what was written, or nullptr when the text is
// not well-formed UTF-8 (target then holds a part of the decoding). The loop is the one
// decodingPath() names.
inline constexpr std::size_t kDecodingSlack = 8;
inline constexpr std::size_t kDecodingGap = 32;
char* decodeToSingleBytePage(std::string_view text, const AnsiCodePage& codePage, char* target,
                             EntityRows rows = EntityRows::All);

// The longest end tag the decoding of an element finds on its way (the service's are about 20
// bytes): it looks for a tag before decoding the block ahead of the one where the tag ends, so
// the tag must begin past what has been written by then.
inline constexpr std::size_t kLongestEndTag = 48;

// The same decoding of the element the text begins with: up to its first end tag (at most
// kLongestEndTag bytes) and the unit after it, found on the way (the text is read once, with no
// search of its own), or the whole text when the tag is not in it. `decoded` receives how many
// bytes of the text the element took.
char* decodeElementToSingleBytePage(std::string_view text, std::string_view endTag,
                                    const AnsiCodePage& codePage, char* target, EntityRows rows,
                                    std::size_t& decoded);

// Bytes of the decoding unit (plain byte, UTF-8 sequence or escape) that starts at `at`.
std::size_t unitLength(std::string_view text, std::size_t at, EntityRows rows);

}  // namespace kestrel
