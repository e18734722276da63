/*
 * Turns an import result into Portuguese text: a column-aligned table of the logged decisions,
 * then the choices still needed, the invoices that owe no guide, the repeated ones and the number
 * of guides. decisionReport collects the rows and table pads them; the result itself is only read.
 */
#include "kestrel/nfe_import/decision_report.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kestrel::nfe_import {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "não" is 3 characters
// though it takes 4 bytes. Padding by size() would misalign rows with accents.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

using Row = std::array<std::string, 7>;

std::string table(const std::vector<Row>& rows) {
    std::array<std::size_t, 7> widths{};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], characters(row[i]));
        }
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                // Pads to the widest cell plus two: width 5 and a cell of 2 characters give 5
                // spaces.
                line += std::string(widths[i] - characters(row[i]) + 2, ' ');
            }
        }
        // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
        // becomes empty.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

}  // namespace

std::string decisionReport(const ImportResult& result) {
    std::vector<Row> rows{{"NF-e", "UF", "imposto", "campo", "valor", "fonte", "de onde / por quê"}};
    for (const auto& d : result.log) {
        rows.push_back({d.nfe, d.uf, d.tax, d.field, d.value, sourceName(d.source), d.origin});
    }
    std::string text = "Decisões por campo (a assinatura das NF-e não é conferida):\n" + table(rows);
    if (!result.needed.empty()) {
        text += "\nEscolhas necessárias (use --escolha UF:campo=valor):\n";
        for (const auto& need : result.needed) {
            text += "  NF-e " + need.nfe + ", " + need.uf + ", receita " + need.receita + ": " + need.field +
                    " — " + need.why + "\n";
        }
    }
    for (const auto& none : result.noGuide) {
        text += "NF-e " + none.nfe + ": nenhuma guia devida — " + none.reason + "\n";
    }
    for (const auto& repeat : result.repeated) {
        text += repeat.reason + "\n";
    }
    // Zero takes the plural: "0 guias geradas."
    text += std::to_string(result.guides.size()) + (result.guides.size() == 1 ? " guia" : " guias") +
            " gerada" + (result.guides.size() == 1 ? "" : "s") + ".\n";
    return text;
}

}  // namespace kestrel::nfe_import
