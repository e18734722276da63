// Checks a GNRE message against the official schema of its kind (libxml2's XSD support).
//
// The message is parsed offline (no network, no external entities, no DTD loading); its
// root and versao choose the main schema (message_kind.h), which comes from an explicit
// schema folder or from the newest installed package that has it (schema_store.h).
// A SOAP envelope (a whole answer of the library) is checked by the GNRE message inside it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/validation/finding.h"
#include "kestrel/validation/message_kind.h"

namespace kestrel::validation {

// The schema a message needs is not available; what() says exactly how to get it.
class SchemaUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where schemas come from: one flat folder of .xsd files, or else the installed packages.
struct SchemaSource {
    std::optional<std::filesystem::path> folder;  // e.g. an unpacked portal package
    std::filesystem::path store;                  // the installed packages (schema_store.h)

    static SchemaSource installed();  // the user's store, no folder
};

struct ValidationReport {
    bool wellFormed = false;
    std::optional<MessageSchema> schema;  // the message kind, when recognised
    std::filesystem::path schemaFile;     // the main schema used
    std::string packageVersion;           // installed package used; empty for an explicit folder
    std::vector<Finding> findings;        // in document order, at most kMaxFindings
    std::size_t omittedFindings = 0;      // beyond kMaxFindings

    bool valid() const { return wellFormed && schema && findings.empty() && omittedFindings == 0; }
};

inline constexpr std::size_t kMaxFindings = 200;

// Checks the bytes of one message. A document that is not well formed, or whose root is
// not a known GNRE message, gives a report with findings (not an exception). Throws
// SchemaUnavailable when the schema for the message cannot be found, and std::runtime_error
// (Portuguese) when the schema found cannot be loaded.
ValidationReport validateMessage(std::string_view bytes, const SchemaSource& source);

// Loads a main schema to see that it compiles; throws std::runtime_error (Portuguese) with
// libxml2's reason when it does not.
void checkSchemaLoads(const std::filesystem::path& mainSchema);

}  // namespace kestrel::validation
