// Which GNRE message a document holds, and which main schema of a schema package
// describes it. Pure logic: the caller reads the root of the document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/gnre_xml/gnre_namespace.h"

namespace kestrel::validation {

inline constexpr std::string_view kGnreNamespace = gnre_xml::kGnreNamespace;

// What the root of a document tells about the message.
struct MessageIdentity {
    std::string root;          // local name of the root element, e.g. "TLote_GNRE"
    std::string namespaceUri;  // namespace of the root element
    std::string versao;        // the root's versao attribute; empty when absent
    // TResultLote_GNRE only: resultado holds the positional text of layout 1.00 instead
    // of the guia elements of layout 2.00.
    bool resultAsText = false;
};

// The main schema of one message: the file that describes its root, and a name for messages.
struct MessageSchema {
    std::string mainSchema;  // e.g. "lote_gnre_v2.00.xsd"
    std::string message;     // e.g. "TLote_GNRE 2.00"
};

// The main schema for a message, or nothing when the root is not a GNRE message this
// toolkit knows (wrong namespace, unknown name, unknown layout version).
std::optional<MessageSchema> schemaForMessage(const MessageIdentity& identity);

// The roots this toolkit validates, for messages that list them.
std::vector<std::string> knownMessageRoots();

// Every main schema file name schemaForMessage can answer; a schema package holds some of them.
std::vector<std::string> knownMainSchemas();

}  // namespace kestrel::validation
