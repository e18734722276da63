// What makes two batch files the same batch for kestrel enviar: their content as XML, not their
// bytes. The same batch saved again with CR LF line ends, another indentation, a byte-order mark,
// comments or another encoding declaration is the same batch and is never sent a second time.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::cli {

// SHA-256 (lower-case hex) of the batch's canonical form: Canonical XML 1.0 without comments of
// the parsed file, blank-only text between elements dropped. A file that is not well-formed XML
// (the portal will refuse it, but it is still sent exactly once) is identified by its bytes.
std::string batchIdentity(std::string_view bytes);

// The identity of the same file as kestrel enviar recorded it before: the SHA-256 of its bytes.
// Records made that way are still found, so an earlier batch is never taken for a new one.
std::string byteIdentity(std::string_view bytes);

}  // namespace kestrel::cli
