// The guides NF-e make due, for marimba's "Importar NF-e": the invoices read, the states' rules
// (the kept configuration answers) and the choices the user fills in the import table go to the
// import library; the table's rows, the batches it writes and the lines of its decision log
// (where each field came from) come out.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <kestrel/nfe_import/guide_import.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrel::marimba {

struct NfeGuides {
    std::vector<std::string> batches;  // TLote_GNRE 2.00 documents; none when no guide is ready
    QStringList log;
    int guides = 0;
};

// A field of a guide only the user can fill, offered in the row that waits for it.
struct NfeChoiceSlot {
    std::string uf;
    std::string key;      // the choice's name for the import library, e.g. "100099.produto"
    QStringList options;  // the codes the state's rules accept; empty: any text
};

// One line of the import table: a guide, a guide waiting for a choice, an invoice that makes no
// guide due (or could not be read), or one given again ("repetida": its first copy has the guides).
struct NfeImportRow {
    QString nfe, uf, tax, value, receita, documentType, status, missing;
    QString origins;  // where each of its values came from, one decision per line
    std::optional<NfeChoiceSlot> choice;
};

// How much of a file to read: one byte past the largest NF-e taken, so that a bigger file is refused.
qint64 NfeBytesToRead();

class NfeImport {
public:
    // `today`: AAAA-MM-DD.
    explicit NfeImport(const QString& today);

    // Reads one invoice; one that is not a readable NF-e becomes a row that says why.
    void addFile(const QByteArray& bytes, const QString& fileName);
    void setRules(nfe_import::RulesByUf rules) { rules_ = std::move(rules); }
    void setAmbiente(int ambiente) { ambiente_ = ambiente; }
    int ambiente() const { return ambiente_; }
    void choose(const std::string& uf, const std::string& key, const std::string& value);
    // One guide per invoice and tax, or per state and tax where the state allows (see guide_import.h).
    void setGrouping(nfe_import::Grouping grouping) { choices_.grouping = grouping; }

    // The destination states of the invoices read that have no rules yet.
    std::vector<std::string> statesWithoutRules() const;
    bool hasInvoices() const { return !invoices_.empty(); }
    std::vector<NfeImportRow> rows() const;
    // The complete guides as batches, and the log lines for the window.
    NfeGuides guides() const;

private:
    nfe_import::ImportResult run() const;

    QString today_;
    int ambiente_ = 2;
    std::vector<nfe_import::Invoice> invoices_;
    std::vector<NfeImportRow> unreadable_;
    nfe_import::RulesByUf rules_;
    nfe_import::ImportChoices choices_;
};

}  // namespace kestrel::marimba
