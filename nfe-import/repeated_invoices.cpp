/*
 * Finds the invoices whose access key already came earlier in the input and words the log entry
 * for such a repeat. firstCopies pairs a repeat's position with that of the first holder of its
 * key, and repeatReason takes such a pair. It joins the wording by file name or position with the
 * fields on which the two copies disagree.
 */
#include "repeated_invoices.h"

#include <map>

#include "list_text.h"

namespace kestrel::nfe_import {
namespace {

// "arquivo B.xml é a mesma de A.xml", or by position where the caller gave no file names.
std::string whichRepeatsWhich(const std::vector<Invoice>& invoices, std::size_t copy, std::size_t first) {
    const std::string& copyFile = invoices[copy].fileName;
    const std::string& firstFile = invoices[first].fileName;
    // One missing name is enough to fall back to positions, counted from 1: copy 1 and first 0
    // give "a 2ª NF-e dada é a mesma da 1ª".
    if (copyFile.empty() || firstFile.empty()) {
        return "a " + std::to_string(copy + 1) + "ª NF-e dada é a mesma da " + std::to_string(first + 1) +
               "ª";
    }
    if (copyFile == firstFile) {
        return "arquivo " + copyFile + " dado mais de uma vez";
    }
    return "arquivo " + copyFile + " é a mesma de " + firstFile;
}

// The elements the guides are made of on which two copies of one key disagree: one of them was
// altered, and the clerk should know which one the guides came from.
std::vector<std::string> differences(const Invoice& a, const Invoice& b) {
    std::vector<std::string> names;
    const auto compare = [&](bool same, const char* name) {
        if (!same) {
            names.push_back(name);
        }
    };
    compare(a.numero == b.numero, "ide/nNF");
    compare(a.dataEmissao == b.dataEmissao, "ide/dhEmi");
    // A change in either the CNPJ or the CPF is listed under this one name.
    compare(a.emitente.cnpj == b.emitente.cnpj && a.emitente.cpf == b.emitente.cpf, "emit/CNPJ");
    compare(a.emitente.iest == b.emitente.iest, "emit/IEST");
    compare(a.destinatario.uf == b.destinatario.uf, "dest/enderDest/UF");
    compare(a.totals.vST == b.totals.vST, "vST");
    compare(a.totals.vFCPST == b.totals.vFCPST, "vFCPST");
    compare(a.totals.vICMSUFDest == b.totals.vICMSUFDest, "vICMSUFDest");
    compare(a.totals.vFCPUFDest == b.totals.vFCPUFDest, "vFCPUFDest");
    return names;
}

}  // namespace

std::vector<std::optional<std::size_t>> firstCopies(const std::vector<Invoice>& invoices) {
    std::vector<std::optional<std::size_t>> firsts(invoices.size());
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < invoices.size(); ++i) {
        // emplace leaves an existing entry alone, so the map keeps the earliest index: keys K, L,
        // K, K give nullopt, nullopt, 0, 0.
        const auto [at, isNew] = seen.emplace(invoices[i].chave, i);
        if (!isNew) {
            firsts[i] = at->second;
        }
    }
    return firsts;
}

std::string repeatReason(const std::vector<Invoice>& invoices, std::size_t copy, std::size_t first) {
    std::string reason = "NF-e " + invoices[copy].chave + " repetida (" +
                         whichRepeatsWhich(invoices, copy, first) + "): nenhuma guia a mais";
    // Copies that agree on the compared fields get no warning, even if they differ elsewhere.
    if (const auto differ = differences(invoices[first], invoices[copy]); !differ.empty()) {
        const std::string& firstFile = invoices[first].fileName;
        reason += "; atenção: as cópias diferem em " + joined(differ) + ", e as guias vêm " +
                  (firstFile.empty() ? std::string("da primeira") : "de " + firstFile) +
                  "; confira qual é a certa";
    }
    return reason;
}

}  // namespace kestrel::nfe_import
