/*
 * Turns NF-e files into GNRE guides by way of the import library, and words the outcome as table
 * rows or as batches with a log. NfeImport gathers the invoices, rules and choices; rows() and
 * guides() each run the import afresh from them and keep no result, so whatever was added or
 * chosen before the call counts and nothing has to be refreshed. Files that could not be read
 * never reach the import: they are kept apart as finished rows and joined to both outputs.
 */
#include "batch/nfe_guides.h"

#include <kestrel/nfe_import/batch_xml.h>

#include <algorithm>

namespace kestrel::marimba {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// An empty tax or field would leave double spaces, so simplified() closes the gaps and the indent
// is put back afterwards. The bracket is formatted on its own and then joined, so a percent sign
// in the value is not taken for a placeholder.
QString describe(const nfe_import::Decision& d) {
    QString line = QStringLiteral("  %1 %2 %3").arg(text(d.tax), text(d.field), text(d.value)).simplified();
    return QStringLiteral("  ") + line +
           QStringLiteral(" [%1: %2]").arg(text(nfe_import::sourceName(d.source)), text(d.origin));
}

// The decisions of one invoice's guide for a tax (a grouped guide: of each of its invoices, and
// of the guide itself).
QString originsOf(const nfe_import::ImportResult& result, const QString& numbers, const std::string& tax) {
    QStringList lines;
    // For a grouped guide with numbers "101, 102", decisions logged under 101, under 102 and under
    // the whole text "101, 102" all count. For a single invoice the two tests come to the same.
    const QStringList invoices = numbers.split(QStringLiteral(", "));
    for (const auto& d : result.log) {
        const bool ofThisGuide = invoices.contains(text(d.nfe)) || text(d.nfe) == numbers;
        // A decision without a field has nothing to show before the equals sign and is left out
        // here; describe() still writes it to the log.
        if (ofThisGuide && d.tax == tax && !d.field.empty()) {
            lines << QStringLiteral("%1 = %2 (%3: %4)")
                         .arg(text(d.field), text(d.value), text(nfe_import::sourceName(d.source)),
                              text(d.origin));
        }
    }
    return lines.join(u'\n');
}

// The value a decision gave a field of one invoice's guide, if any.
QString decided(const nfe_import::ImportResult& result, const std::string& nfe, const std::string& tax,
                const std::string& field) {
    // The first match in the log wins. Without one the result is a null QString, which shows as an
    // empty cell.
    for (const auto& d : result.log) {
        if (d.nfe == nfe && d.tax == tax && d.field == field) {
            return text(d.value);
        }
    }
    return {};
}

// Other codes come back as they are, including the empty text that decided() gives when no type
// was logged.
QString documentTypeName(const std::string& tipo) {
    if (tipo == "10") {
        return QStringLiteral("10 (número da NF-e)");
    }
    if (tipo == "22" || tipo == "24") {
        return text(tipo) + QStringLiteral(" (chave de acesso)");
    }
    return text(tipo);
}

}  // namespace

qint64 NfeBytesToRead() {
    return static_cast<qint64>(nfe_import::kMaxInvoiceBytes) + 1;
}

NfeImport::NfeImport(const QString& today) : today_(today) {
    choices_.today = today.toStdString();
}

void NfeImport::addFile(const QByteArray& bytes, const QString& fileName) {
    try {
        // The view borrows the memory of bytes for this call. If the read throws, nothing has been
        // pushed, so invoices_ holds only invoices that were read; errors other than InvoiceError
        // go on to the caller.
        invoices_.push_back(nfe_import::readInvoice(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
        invoices_.back().fileName = fileName.toStdString();
    } catch (const nfe_import::InvoiceError& error) {
        NfeImportRow row;
        row.nfe = fileName;
        row.status = QStringLiteral("não lida");
        row.missing = text(error.what());
        unreadable_.push_back(std::move(row));
    }
}

// A second answer for the same state and key replaces the first. The key has the form that rows()
// puts into its choice slot.
void NfeImport::choose(const std::string& uf, const std::string& key, const std::string& value) {
    choices_.byUf[uf][key] = value;
}

// Lists each state once, in the order the invoices first name it. Invoices to SP, EX, RJ and SP,
// with rules present for RJ, give just SP.
std::vector<std::string> NfeImport::statesWithoutRules() const {
    std::vector<std::string> states;
    for (const auto& invoice : invoices_) {
        const std::string& uf = invoice.destinatario.uf;
        if (!uf.empty() && uf != "EX" && rules_.count(uf) == 0 &&
            std::find(states.begin(), states.end(), uf) == states.end()) {
            states.push_back(uf);
        }
    }
    return states;
}

// The ambiente is kept as a number and the library takes it as text, so it is filled into a copy;
// choices_ itself stays as the user left it.
nfe_import::ImportResult NfeImport::run() const {
    auto choices = choices_;
    choices.ambiente = std::to_string(ambiente_);
    return nfe_import::importGuides(invoices_, rules_, choices);
}

// All rows but the unreadable ones come from the same run, so they agree with each other. Ready
// guides come first, then those waiting for a choice, invoices without a guide, repeated ones and
// unreadable files.
std::vector<NfeImportRow> NfeImport::rows() const {
    const auto result = run();
    std::vector<NfeImportRow> rows;
    for (const auto& guide : result.guides) {
        NfeImportRow row;
        row.nfe = text(guide.invoiceNumbers());
        row.uf = text(guide.ufFavorecida);
        row.tax = text(guide.tax);
        row.value = text(nfe_import::formatCents(guide.valorGNRE()));
        // The first item stands for the guide in the table. A guide must have at least one item,
        // as front() on an empty list is undefined.
        row.receita = text(guide.itens.front().receita);
        row.documentType = documentTypeName(guide.itens.front().documentoOrigemTipo);
        row.status = QStringLiteral("pronta");
        row.origins = originsOf(result, row.nfe, guide.tax);
        rows.push_back(std::move(row));
    }
    for (const auto& need : result.needed) {
        NfeImportRow row;
        row.nfe = text(need.nfe);
        row.uf = text(need.uf);
        row.tax = text(need.tax);
        // No finished guide exists to ask, so the value and the document type are taken from the
        // decisions logged so far and stay blank if there are none.
        row.value = decided(result, need.nfe, need.tax, "valor");
        row.receita = text(need.receita);
        row.documentType =
            documentTypeName(decided(result, need.nfe, need.tax, "documentoOrigem/tipo").toStdString());
        row.status = QStringLiteral("falta escolha");
        row.missing = text(need.field) + QStringLiteral(": ") + text(need.why);
        row.origins = originsOf(result, row.nfe, need.tax);
        if (need.field != "fcp") {  // the state's rule settles where the FCP goes, no choice does
            // The slot carries the state and key under which choose() files the answer. Receita
            // 100099 with field produto gives "100099.produto"; contribuinteDestinatario gets
            // ".CPF" added, as the answer is that one field of the addressee.
            NfeChoiceSlot slot{
                need.uf,
                need.receita + "." +
                    (need.field == "contribuinteDestinatario" ? "contribuinteDestinatario.CPF" : need.field),
                {}};
            const auto state = rules_.find(need.uf);
            // The conditional makes a temporary vector, a copy of the state's receitas or an empty
            // one, which lives until the loop ends. The pointer codes leads into that copy and
            // must not be kept beyond it.
            for (const auto& r :
                 state == rules_.end() ? std::vector<validation::RevenueRules>{} : state->second.receitas) {
                if (r.codigo != need.receita) {
                    continue;
                }
                // Fields without a list of codes give null, which leaves the options empty, as
                // does a state without rules.
                const std::vector<std::string>* codes =
                    need.field == "produto"               ? &r.produtos
                    : need.field == "detalhamentoReceita" ? &r.detalhamentos
                    : need.field == "periodo"             ? &r.periodosApuracao
                    : need.field == "documentoOrigem"     ? &r.tiposDocumentoOrigem
                                                          : nullptr;
                for (const auto& code : codes ? *codes : std::vector<std::string>{}) {
                    slot.options << text(code);
                }
            }
            row.choice = std::move(slot);
        }
        rows.push_back(std::move(row));
    }
    for (const auto& none : result.noGuide) {
        NfeImportRow row;
        row.nfe = text(none.nfe);
        for (const auto& invoice : invoices_) {
            if (invoice.numero == none.nfe) {
                row.uf = text(invoice.destinatario.uf);
            }
        }
        row.status = QStringLiteral("nenhuma guia devida");
        row.missing = text(none.reason);
        rows.push_back(std::move(row));
    }
    for (const auto& repeat : result.repeated) {
        NfeImportRow row;
        row.nfe = text(repeat.nfe);
        row.uf = text(repeat.uf);
        row.status = QStringLiteral("repetida");
        row.missing = text(repeat.reason);
        rows.push_back(std::move(row));
    }
    // Copied and not moved, because the next call needs these rows again.
    rows.insert(rows.end(), unreadable_.begin(), unreadable_.end());
    return rows;
}

// Only complete guides go into the batches; a guide that still waits for a choice leaves just a
// log line with the field it lacks. The log runs from the files through the decisions to the
// outcome, with the imported guides last.
NfeGuides NfeImport::guides() const {
    NfeGuides out;
    for (const auto& row : unreadable_) {
        out.log << QStringLiteral("NF-e %1 não importada: %2").arg(row.nfe, row.missing);
    }
    const auto result = run();
    for (std::size_t i = 0; i < invoices_.size(); ++i) {
        out.log << QStringLiteral("NF-e %1 (%2) lida; a assinatura não é conferida")
                       .arg(text(invoices_[i].numero), text(invoices_[i].fileName));
    }
    for (const auto& decision : result.log) {
        out.log << describe(decision);
    }
    for (const auto& need : result.needed) {
        out.log << QStringLiteral("NF-e %1, %2, receita %3: falta %4 — %5; a guia não foi adicionada")
                       .arg(text(need.nfe), text(need.uf), text(need.receita), text(need.field),
                            text(need.why));
    }
    for (const auto& none : result.noGuide) {
        out.log << QStringLiteral("NF-e %1: nenhuma guia devida — %2").arg(text(none.nfe), text(none.reason));
    }
    for (const auto& repeat : result.repeated) {
        out.log << text(repeat.reason);
    }
    out.guides = static_cast<int>(result.guides.size());
    out.batches = nfe_import::batchesXml(result.guides, rules_);
    for (const auto& guide : result.guides) {
        out.log << QStringLiteral("Guia importada da NF-e %1: %2, receita %3, %4, valor %5")
                       .arg(text(guide.invoiceNumbers()), text(guide.ufFavorecida),
                            text(guide.itens.front().receita), text(guide.tax),
                            text(nfe_import::formatCents(guide.valorGNRE())));
    }
    return out;
}

}  // namespace kestrel::marimba
