// Invoices given more than once. An NF-e is named by its access key (infNFe/@Id, which an
// nfeProc's protocol repeats as chNFe): two files with one key are one invoice, whatever their names
// or forms, and only the first makes guides.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/nfe_import/invoice.h"

namespace kestrel::nfe_import {

// For each invoice, the index of the first one before it with the same key; nullopt for a first copy.
std::vector<std::optional<std::size_t>> firstCopies(const std::vector<Invoice>& invoices);

// The log's words for invoices[copy], a repeat of invoices[first]: which file repeats which (or,
// without file names, which position), and what differs between the two copies, if anything.
std::string repeatReason(const std::vector<Invoice>& invoices, std::size_t copy, std::size_t first);

}  // namespace kestrel::nfe_import
