// An NF-e against its official schema package (PL_009, PL_010, ...): procNFe_v4.00.xsd for an
// nfeProc, nfe_v4.00.xsd for a bare NFe. What it finds is a warning to the user, never a stop:
// states and ERPs send invoices that miss the schema on details that do not touch the guides.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::nfe_import {

struct InvoiceSchemaCheck {
    std::filesystem::path schemaFile;
    std::vector<std::string> problems;  // "linha N: ..." as libxml2 says it, at most kMaxSchemaProblems
};

inline constexpr std::size_t kMaxSchemaProblems = 20;

// Throws InvoiceError (Portuguese) when the file is no NF-e or the package lacks or cannot load its schema.
InvoiceSchemaCheck checkInvoiceSchema(std::string_view bytes, const std::filesystem::path& packageFolder);

}  // namespace kestrel::nfe_import
