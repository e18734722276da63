/*
 * Turns invoices into GNRE guides and keeps a log of where each value came from. importGuides sets
 * repeated invoices aside, runs one InvoiceImport for each of the others and, if asked, groups the
 * guides at the end. An InvoiceImport first checks whether the invoice can owe a guide, then takes
 * DIFAL and ICMS-ST in turn, with their FCP, and fills a guide from the invoice, the state's rules
 * and the user's choices. All of them append to one ImportResult: a guide with a missing field is
 * not kept, but what it lacks is recorded under needed.
 */
#include "kestrel/nfe_import/guide_import.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "guide_grouping.h"
#include "list_text.h"
#include "repeated_invoices.h"

namespace kestrel::nfe_import {
namespace {

constexpr const char* kDifal = "100102";
constexpr const char* kSubstitution = "100099";
constexpr const char* kPovertyFund = "100129";

// Where a guide goes and what it collects.
struct Tax {
    // The fcp amount belongs to the same operation as the principal but may end up in a guide of
    // its own, hence the second label. The two element strings are invoice paths, used only as the
    // origin in the log.
    std::string label, fcpLabel, receita;
    Cents principal = 0, fcp = 0;
    std::string principalElement, fcpElement;
};

bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string digitsOf(const std::string& text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](unsigned char c) { return std::isdigit(c); });
    return digits;
}

// Changes single bytes, which is enough for the ASCII fragments fillExtraFields looks for:
// "EMISSÃO" still yields "emiss" whatever happens to the accented letter.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// At most `limit` characters of UTF-8 text, never cutting one in two.
std::string firstCharacters(const std::string& text, std::size_t limit, bool& cut) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a byte that starts a character is counted, and the cut falls before the first one
        // beyond the limit. With limit 2, "não" stops at the "o" and returns "nã", which is 3
        // bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit) {
            cut = true;
            return text.substr(0, i);
        }
    }
    cut = false;
    return text;
}

// Builds the guides of one invoice, logging each decision.
class InvoiceImport {
public:
    // Keeps references to the invoice, choices and result, and a pointer into rules, so all of
    // them must outlive this object. A null state_ means the state has no configuration, which the
    // methods below treat differently from a configuration that lacks a revenue.
    InvoiceImport(const Invoice& invoice, const RulesByUf& rules, const ImportChoices& choices,
                  ImportResult& out)
        : nfe_(invoice), choices_(choices), out_(out), uf_(invoice.destinatario.uf) {
        const auto found = rules.find(uf_);
        state_ = found == rules.end() ? nullptr : &found->second;
    }

    void run() {
        for (const auto& warning : nfe_.warnings) {
            note("", warning);
        }
        // Like the other warnings here, this only adds a note and the import goes on. An invoice
        // without a protocol status gets no such note.
        if (nfe_.cStat && *nfe_.cStat != "100" && *nfe_.cStat != "150") {
            note("", "aviso: o protocolo da NF-e tem cStat " + *nfe_.cStat + ", não 100/150 (autorizada)");
        }
        if (!choices_.ambiente.empty() && nfe_.tpAmb != choices_.ambiente) {
            note("", "aviso: NF-e do ambiente " + nfe_.tpAmb + " (tpAmb), e o pedido é para o ambiente " +
                         choices_.ambiente);
        }
        if (const auto reason = invoiceExcluded()) {
            noGuide(*reason);
            return;
        }
        // Guides and open needs are counted together, so run can tell afterwards whether this
        // invoice produced either of them.
        const std::size_t before = out_.guides.size() + out_.needed.size();
        bool anyTax = false;
        for (const auto& tax : taxes()) {
            anyTax = anyTax || tax.principal > 0;
            if (tax.principal > 0) {
                importTax(tax);
            }
        }
        // With no tax due, both explanations are given. If taxes were due but every one was turned
        // away, the collected reasons are used instead. When one tax is turned away and the other
        // yields a guide or a need, the reason stays in the log and the invoice is not listed
        // under noGuide.
        if (!anyTax) {
            noGuide(difalReason() + "; " + substitutionReason());
        } else if (out_.guides.size() + out_.needed.size() == before && noGuideReasons_.size() > 0) {
            noGuide(joinedReasons());
        }
    }

private:
    // The first matching check supplies the reason, so the more specific ones come first: a
    // foreign recipient is reported as such before the general test on idDest. An empty result
    // means the invoice may owe a guide.
    std::optional<std::string> invoiceExcluded() const {
        if (nfe_.finNFe == "2" || nfe_.finNFe == "3" || nfe_.finNFe == "4") {
            // Indexed by the digit itself: finNFe "4" picks "de devolução". The two empty entries
            // fill places 0 and 1, and the condition above keeps the index between 2 and 4.
            static const char* kinds[] = {"", "", "complementar", "de ajuste", "de devolução"};
            return "NF-e " + std::string(kinds[nfe_.finNFe[0] - '0']) + " (finNFe " + nfe_.finNFe +
                   "): não gera guia por operação";
        }
        if (nfe_.destinatario.uf == "EX" || !nfe_.destinatario.idEstrangeiro.empty()) {
            return "destinatário no exterior (UF EX): não há UF favorecida";
        }
        if (nfe_.idDest != "2") {
            return "operação não interestadual (idDest " + nfe_.idDest + ")";
        }
        if (nfe_.emitente.uf == nfe_.destinatario.uf) {
            return "emitente e destinatário na mesma UF (" + uf_ + ")";
        }
        return std::nullopt;
    }

    bool difalDue() const {
        return nfe_.indFinal == "1" && nfe_.indIEDest == "9" && nfe_.totals.vICMSUFDest > 0;
    }

    // Tests the conditions of difalDue in the same order and assumes that one of them failed,
    // which is why the last return needs no test. A condition added to difalDue needs its own
    // reason here.
    std::string difalReason() const {
        if (nfe_.indFinal != "1") {
            return "sem DIFAL: não é venda a consumidor final (indFinal " + nfe_.indFinal + ")";
        }
        if (nfe_.indIEDest != "9") {
            return "sem DIFAL: o destinatário é contribuinte (indIEDest " + nfe_.indIEDest + ")";
        }
        return "sem DIFAL: vICMSUFDest é zero";
    }

    std::string substitutionReason() const { return "sem ICMS-ST: vST é zero"; }

    // DIFAL comes before ICMS-ST, and one invoice can owe both. The FCP amount may be zero, in
    // which case importTax adds nothing for it.
    std::vector<Tax> taxes() const {
        std::vector<Tax> list;
        if (difalDue()) {
            list.push_back({"DIFAL", "FCP do DIFAL", kDifal, nfe_.totals.vICMSUFDest, nfe_.totals.vFCPUFDest,
                            "total/ICMSTot/vICMSUFDest", "total/ICMSTot/vFCPUFDest"});
        }
        if (nfe_.totals.vST > 0) {
            list.push_back({"ICMS-ST", "FCP do ICMS-ST", kSubstitution, nfe_.totals.vST, nfe_.totals.vFCPST,
                            "total/ICMSTot/vST", "total/ICMSTot/vFCPST"});
        }
        return list;
    }

    // Why the state does not take this revenue through GNRE, if it does not.
    std::optional<std::string> notCollected(const std::string& receita) const {
        // A configuration settles the matter alone: the revenue is either listed or not collected.
        // The fixed answers for SP and ES apply only without one, so a configured SP that lists
        // 100102 does get its guide.
        if (state_ != nullptr) {
            if (revenue(receita) == nullptr) {
                return "a configuração da UF " + uf_ + " não tem a receita " + receita +
                       ": a UF não a recebe pela GNRE";
            }
            return std::nullopt;
        }
        if (uf_ == "SP") {
            return "SP recebe este imposto pelo seu DARE-SP, não pela GNRE (sem configuração da UF que diga "
                   "o contrário)";
        }
        if (uf_ == "ES") {
            return "ES recebe este imposto pelo seu DUA-e, não pela GNRE (sem configuração da UF que diga o "
                   "contrário)";
        }
        return std::nullopt;
    }

    const validation::RevenueRules* revenue(const std::string& receita) const {
        if (state_ == nullptr) {
            return nullptr;
        }
        for (const auto& r : state_->receitas) {
            if (r.codigo == receita) {
                return &r;
            }
        }
        return nullptr;
    }

    void importTax(const Tax& tax) {
        tax_ = tax.label;
        // An emitter registered in the destination state settles the tax periodically, so the
        // guide per operation is made only when withIest asks for it.
        if (!nfe_.emitente.iest.empty() && !choices_.withIest) {
            reason(tax.label + ": o emitente é inscrito na UF de destino (emit/IEST " + nfe_.emitente.iest +
                   ") e recolhe por apuração; peça a guia por operação se quiser");
            return;
        }
        if (const auto why = notCollected(tax.receita)) {
            reason(tax.label + ": " + *why);
            return;
        }
        // fcpSeparate writes its decision to the log, so it is called once and only when there is
        // an FCP amount to place.
        const bool separate = tax.fcp > 0 && fcpSeparate(tax);
        // Leaves before any guide is made, so the principal is held back too. Otherwise the user
        // would get a guide for the tax while its FCP was still undecided.
        if (tax.fcp > 0 && separate && revenue(kPovertyFund) == nullptr && state_ != nullptr) {
            needed(tax.receita, "fcp",
                   "a UF não aceita o FCP na receita " + tax.receita +
                       " e sua configuração não tem a receita " + kPovertyFund);
            return;
        }
        std::vector<GuideValue> values = principalValues(tax.receita, tax.principal, "11", "21");
        log(tax.label, "valor", formatCents(tax.principal), Source::Invoice, tax.principalElement);
        // Joined FCP travels in the same item under types 12 and 22, beside 11 and 21 for the
        // principal. For 100.00 of tax and 20.00 of FCP the item gets 11 = 100.00 and 12 = 20.00
        // when the state wants principals only.
        if (tax.fcp > 0 && !separate) {
            auto fcpValues = principalValues(tax.receita, tax.fcp, "12", "22");
            values.insert(values.end(), fcpValues.begin(), fcpValues.end());
            log(tax.label, "valor FCP", formatCents(tax.fcp), Source::Invoice, tax.fcpElement);
        }
        makeGuide(tax.label, tax.receita, std::move(values));
        if (tax.fcp > 0 && separate) {
            log(tax.fcpLabel, "valor FCP", formatCents(tax.fcp), Source::Invoice, tax.fcpElement);
            // In a guide of its own the fund is the revenue's principal (type 11), as valorExigido reads it.
            makeGuide(tax.fcpLabel, kPovertyFund, principalValues(kPovertyFund, tax.fcp, "11", "21"));
        }
    }

    // The value types the state's valorExigido asks for: P principal, T total, A both.
    std::vector<GuideValue> principalValues(const std::string& receita, Cents amount, const char* principal,
                                            const char* total) const {
        const auto* r = revenue(receita);
        const std::string wanted = r ? r->valorExigido : "";
        if (wanted == "T") {
            return {{total, amount}};
        }
        if (wanted == "A") {
            return {{principal, amount}, {total, amount}};
        }
        return {{principal, amount}};
    }

    // The state's rule comes first: O keeps the fund in the same item, while N or an empty value
    // sends it to its own guide. Any other code, or no configuration, leaves it to the user's
    // --fcp, and without that the fund stays in the same item.
    bool fcpSeparate(const Tax& tax) {
        const auto* r = revenue(tax.receita);
        if (r != nullptr && r->exigeValorFecp == "O") {
            log(tax.label, "FCP", "no mesmo item (valor tipo 12)", Source::StateRule,
                "exigeValorFecp O da receita " + tax.receita);
            return false;
        }
        if (r != nullptr && (r->exigeValorFecp == "N" || r->exigeValorFecp.empty())) {
            log(tax.fcpLabel, "FCP", "guia própria (receita 100129)", Source::StateRule,
                "exigeValorFecp " + (r->exigeValorFecp.empty() ? std::string("ausente (N)") : "N") +
                    " da receita " + tax.receita);
            return true;
        }
        if (choices_.fcp != FcpPlacement::Unset) {
            const bool separate = choices_.fcp == FcpPlacement::Separate;
            log(tax.label, "FCP",
                separate ? "guia própria (receita 100129)" : "no mesmo item (valor tipo 12)",
                Source::UserChoice, separate ? "--fcp separado" : "--fcp junto");
            return separate;
        }
        log(tax.label, "FCP", "no mesmo item (valor tipo 12)", Source::Default,
            "a UF deixa em aberto; --fcp separado faz uma guia da receita 100129");
        return false;
    }

    // Fills every part even after one has failed, so that a single run reports all the choices the
    // user still has to make. The guide is added to the result only if none was missing.
    void makeGuide(const std::string& tax, const std::string& receita, std::vector<GuideValue> values) {
        tax_ = tax;
        // Cleared for each guide, so that a gap in the tax's guide does not also discard the
        // separate FCP guide made after it.
        missing_ = false;
        ImportedGuide guide;
        guide.tax = tax;
        guide.ufFavorecida = uf_;
        log(tax, "ufFavorecida", uf_, Source::Invoice, "dest/enderDest/UF");
        if (choices_.grouping == Grouping::ByInvoice) {
            log(tax, "tipoGnre", "0", Source::Default, "uma guia por NF-e e imposto (GNRE simples)");
        }  // else the grouping decides it, once every invoice is read
        guide.emitente = emitter();
        GuideItem item;
        item.nfeChave = nfe_.chave;
        item.nfeNumero = nfe_.numero;
        item.receita = receita;
        log(tax, "receita", receita, Source::Default, receitaWhy(receita));
        item.valores = std::move(values);
        fillDocument(item);
        fillRevenueChoices(item);
        fillDates(item, guide);
        fillRecipient(item);
        fillExtraFields(item);
        guide.itens.push_back(std::move(item));
        // Grouped, a guide's total is known only once the grouping has placed every invoice.
        if (choices_.grouping == Grouping::ByInvoice || missing_) {
            log(tax, "valorGNRE", formatCents(guide.valorGNRE()), Source::Note, "soma dos valores da guia");
        }
        if (!missing_) {
            out_.guides.push_back(std::move(guide));
        }
    }

    // Restates the conditions that invoiceExcluded, difalDue and taxes have already checked; if
    // those change, these texts must follow.
    static std::string receitaWhy(const std::string& receita) {
        if (receita == kDifal) {
            return "DIFAL: idDest 2, indFinal 1, indIEDest 9, vICMSUFDest > 0";
        }
        if (receita == kSubstitution) {
            return "ICMS-ST por operação: idDest 2, vST > 0";
        }
        return "FCP em guia própria";
    }

    // Fields the invoice lacks or that do not fit the format are left empty and do not block the
    // guide. Each accepted value is logged with its invoice element.
    GuideParty emitter() {
        const Party& emit = nfe_.emitente;
        GuideParty party;
        if (!emit.cnpj.empty()) {
            party.cnpj = emit.cnpj;
            log(tax_, "contribuinteEmitente/CNPJ", emit.cnpj, Source::Invoice, "emit/CNPJ");
        } else {
            party.cpf = emit.cpf;
            log(tax_, "contribuinteEmitente/CPF", emit.cpf, Source::Invoice, "emit/CPF");
        }
        if (!emit.iest.empty()) {
            party.ie = emit.iest;
            log(tax_, "contribuinteEmitente/IE", emit.iest, Source::Invoice, "emit/IEST");
        } else {
            log(tax_, "contribuinteEmitente/IE", "", Source::Note,
                "sem IE: o emitente não é inscrito na UF favorecida (emit/IEST ausente); a IE de origem "
                "(emit/IE) não vale lá");
        }
        bool cut = false;
        party.razaoSocial = firstCharacters(emit.nome, 60, cut);
        log(tax_, "contribuinteEmitente/razaoSocial", party.razaoSocial, Source::Invoice,
            cut ? "emit/xNome, cortado em 60" : "emit/xNome");
        // Street, number and district become "Rua A, 10 - Centro". An empty number or district
        // takes its separator with it, and the limit of 60 characters applies to the joined text.
        std::string street = emit.logradouro;
        street += emit.numero.empty() ? "" : ", " + emit.numero;
        street += emit.bairro.empty() ? "" : " - " + emit.bairro;
        party.endereco = firstCharacters(street, 60, cut);
        if (!party.endereco.empty()) {
            log(tax_, "contribuinteEmitente/endereco", party.endereco, Source::Invoice,
                std::string("emit/enderEmit xLgr, nro, xBairro") + (cut ? ", cortado em 60" : ""));
        }
        party.municipio =
            municipality("contribuinteEmitente/municipio", emit.codigoMunicipio, "emit/enderEmit/cMun");
        party.uf = emit.uf;
        log(tax_, "contribuinteEmitente/uf", emit.uf, Source::Invoice, "emit/enderEmit/UF");
        if (emit.cep.size() == 8 && isDigits(emit.cep)) {
            party.cep = emit.cep;
            log(tax_, "contribuinteEmitente/cep", emit.cep, Source::Invoice, "emit/enderEmit/CEP");
        }
        // Punctuation is dropped before measuring: "(00) 0000-0000" has ten digits and is
        // accepted. The log line for a rejected number shows it as it was written.
        const std::string phone = digitsOf(emit.telefone);
        if (phone.size() >= 6 && phone.size() <= 11) {
            party.telefone = phone;
            log(tax_, "contribuinteEmitente/telefone", phone, Source::Invoice, "emit/enderEmit/fone");
        } else if (!emit.telefone.empty()) {
            log(tax_, "contribuinteEmitente/telefone", "", Source::Note,
                "emit/enderEmit/fone '" + emit.telefone + "' não tem 6 a 11 dígitos; omitido");
        }
        return party;
    }

    // The GNRE municipality: the IBGE code without its two UF digits.
    std::string municipality(const std::string& field, const std::string& code, const std::string& element) {
        // Code "4106902" becomes "06902". The value stays text, since as a number it would lose
        // the leading zero.
        if (code.size() == 7 && isDigits(code)) {
            log(tax_, field, code.substr(2), Source::Invoice, element + " sem os 2 dígitos da UF");
            return code.substr(2);
        }
        if (!code.empty()) {
            log(tax_, field, "", Source::Note, element + " '" + code + "' não é um código IBGE; omitido");
        }
        return {};
    }

    // A configured revenue must say "S" to get a document, whereas without a configuration the
    // document is filled in anyway, using the invoice number.
    void fillDocument(GuideItem& item) {
        const auto* r = revenue(item.receita);
        if (r != nullptr && r->exigeDocumentoOrigem != "S") {
            return;
        }
        const std::vector<std::string> allowed = r ? r->tiposDocumentoOrigem : std::vector<std::string>{};
        const bool keyIsNumeric = isDigits(nfe_.chave);
        const auto chosen = choice(item.receita, "documentoOrigem");
        std::string tipo;
        if (chosen) {
            tipo = *chosen;
            log(tax_, "documentoOrigem/tipo", tipo, Source::UserChoice,
                "--escolha " + uf_ + ":documentoOrigem");
        } else if (r == nullptr) {
            tipo = "10";
            log(tax_, "documentoOrigem/tipo", tipo, Source::Default,
                "sem configuração da UF: o número da NF-e");
        } else {
            // Tried in order of preference. Types 24 and 22 carry the access key and are passed
            // over when it has letters; 10 carries the invoice number. If the state accepts 22 and
            // 10, a numeric key gives 22 and a key with letters gives 10.
            for (const char* candidate : {"24", "22", "10"}) {
                const bool isKey = std::string(candidate) != "10";
                if (contains(allowed, candidate) && (!isKey || keyIsNumeric)) {
                    tipo = candidate;
                    break;
                }
            }
            if (tipo.empty()) {
                needed(item.receita, "documentoOrigem",
                       "tipos aceitos pela UF: " + joined(allowed) +
                           (keyIsNumeric ? "" : "; a chave com letras não cabe no leiaute 2.13"));
                return;
            }
            log(tax_, "documentoOrigem/tipo", tipo, Source::StateRule,
                "tiposDocumentosOrigem " + joined(allowed) +
                    (keyIsNumeric ? "" : "; a chave tem letras e não cabe nos tipos 22/24 do leiaute 2.13"));
        }
        item.documentoOrigemTipo = tipo;
        if (tipo == "10") {
            item.documentoOrigem = nfe_.numero;
            log(tax_, "documentoOrigem", nfe_.numero, Source::Invoice, "ide/nNF");
        } else if (tipo == "22" || tipo == "24") {
            // Reached only through a user's choice, as the automatic selection above skips 22 and
            // 24 for such a key.
            if (!keyIsNumeric) {
                needed(item.receita, "documentoOrigem",
                       "a chave com letras não cabe no tipo " + tipo + " do leiaute 2.13");
                return;
            }
            item.documentoOrigem = nfe_.chave;
            log(tax_, "documentoOrigem", nfe_.chave, Source::Invoice, "infNFe/@Id (chave de acesso)");
        } else {
            // Also just for a chosen type: the automatic ones are 10, 22 and 24, all of which the
            // invoice can fill.
            needed(item.receita, "documentoOrigem", "o tipo " + tipo + " não se preenche a partir da NF-e");
        }
    }

    // A code the state asks for: the user's, else the only one the state lists, else missing.
    std::string required(const std::string& receita, const std::string& field,
                         const std::vector<std::string>& list) {
        // The user's code wins even when the state lists a single one. With several codes listed
        // none is picked, because nothing in the invoice tells which applies. The empty string
        // returned at the end is harmless to the result, as needed has already marked the guide as
        // missing.
        if (const auto chosen = choice(receita, field)) {
            log(tax_, field, *chosen, Source::UserChoice, "--escolha " + uf_ + ":" + field);
            return *chosen;
        }
        if (list.size() == 1) {
            log(tax_, field, list.front(), Source::StateRule, "o único código que a UF aceita");
            return list.front();
        }
        needed(receita, field,
               list.empty() ? "a UF o exige" : "a UF o exige; códigos aceitos: " + joined(list));
        return {};
    }

    void fillRevenueChoices(GuideItem& item) {
        const auto* r = revenue(item.receita);
        if (r == nullptr) {
            return;
        }
        if (r->exigeDetalhamentoReceita == "S") {
            item.detalhamentoReceita = required(item.receita, "detalhamentoReceita", r->detalhamentos);
        }
        if (r->exigeProduto == "S") {
            item.produto = required(item.receita, "produto", r->produtos);
        }
        if (r->exigePeriodoReferencia == "S") {
            // Relies on a date of the form AAAA-MM-DD: "2025-03-14" gives month 03 and year 2025.
            // With fewer than 5 characters substr throws std::out_of_range.
            item.mes = nfe_.dataEmissao.substr(5, 2);
            item.ano = nfe_.dataEmissao.substr(0, 4);
            log(tax_, "referencia", item.mes + "/" + item.ano, Source::Invoice, "mês de ide/dhEmi");
            // Period and instalment refine the reference month, so they are asked for only when
            // the state requires that month.
            if (r->exigePeriodoApuracao == "S") {
                item.periodo = required(item.receita, "periodo", r->periodosApuracao);
            }
            if (r->exigeParcela == "S") {
                // The empty list means there are no codes to choose from, so only a user's choice
                // can supply the value.
                item.parcela = required(item.receita, "parcela", {});
            }
        }
        if (r->exigeConvenio == "S") {
            item.convenio = required(item.receita, "convenio", {});
        }
    }

    void fillDates(GuideItem& item, ImportedGuide& guide) {
        std::string date = nfe_.dataEmissao;
        // dueDateGiven affects only how the date is explained in the log; the date itself follows
        // dueDate, with the issue date as the fallback.
        Source source = choices_.dueDateGiven ? Source::UserChoice : Source::Default;
        std::string origin = choices_.dueDateGiven ? "--vencimento emissao" : "a data de emissão (ide/dhEmi)";
        if (choices_.dueDate == DueDate::Today) {
            date = choices_.today;
            origin = "--vencimento hoje";
        } else if (choices_.dueDate == DueDate::Fixed) {
            date = choices_.fixedDate;
            origin = "--vencimento " + date;
        }
        item.dataVencimento = date;
        guide.dataPagamento = date;
        log(tax_, "dataVencimento", date, source, origin);
        log(tax_, "dataPagamento", date, source, origin);
        // Compared as text, which matches calendar order because AAAA-MM-DD puts the year first. A
        // date equal to today gets no note, and an empty today turns both checks off.
        if (!choices_.today.empty() && date > choices_.today) {
            note(tax_, "vencimento depois de hoje (" + choices_.today + "): algumas UFs recusam");
        } else if (!choices_.today.empty() && date < choices_.today) {
            note(tax_, "vencimento já passou (" + choices_.today +
                           "): a UF pode cobrar multa e juros ou recusar a data");
        }
    }

    // As with the document, a configured revenue must ask for the recipient with "S", while an
    // unconfigured state gets it anyway.
    void fillRecipient(GuideItem& item) {
        const auto* r = revenue(item.receita);
        if (r != nullptr && r->exigeContribuinteDestinatario != "S") {
            return;
        }
        const Party& dest = nfe_.destinatario;
        GuideParty party;
        // Looked up first, so a corrected CPF replaces whatever the invoice has, including a CNPJ.
        if (const auto corrected = choice(item.receita, "contribuinteDestinatario.CPF")) {
            party.cpf = *corrected;
            log(tax_, "contribuinteDestinatario/CPF", *corrected, Source::UserChoice,
                "--escolha " + uf_ + ":contribuinteDestinatario.CPF, em vez de dest/CPF '" + dest.cpf + "'");
        } else if (!dest.cnpj.empty()) {
            party.cnpj = dest.cnpj;
            log(tax_, "contribuinteDestinatario/CNPJ", dest.cnpj, Source::Invoice, "dest/CNPJ");
        } else if (dest.cpf.size() == 11 && isDigits(dest.cpf)) {
            party.cpf = dest.cpf;
            log(tax_, "contribuinteDestinatario/CPF", dest.cpf, Source::Invoice, "dest/CPF");
        } else {
            // Leaves without setting item.destinatario; needed has already kept this guide out of
            // the result.
            needed(item.receita, "contribuinteDestinatario",
                   dest.cpf.empty() ? "o destinatário não tem CNPJ nem CPF"
                                    : "dest/CPF '" + dest.cpf + "' não tem 11 dígitos");
            return;
        }
        // The state registration is sent only for a recipient marked as a taxpayer (indIEDest 1),
        // even if the invoice carries one in other cases.
        if (nfe_.indIEDest == "1" && !dest.ie.empty()) {
            party.ie = dest.ie;
            log(tax_, "contribuinteDestinatario/IE", dest.ie, Source::Invoice, "dest/IE (indIEDest 1)");
        }
        bool cut = false;
        party.razaoSocial = firstCharacters(dest.nome, 60, cut);
        log(tax_, "contribuinteDestinatario/razaoSocial", party.razaoSocial, Source::Invoice,
            cut ? "dest/xNome, cortado em 60" : "dest/xNome");
        party.municipio =
            municipality("contribuinteDestinatario/municipio", dest.codigoMunicipio, "dest/enderDest/cMun");
        if (r == nullptr) {
            log(tax_, "contribuinteDestinatario", "", Source::Default, "sem configuração da UF: informado");
        }
        item.destinatario = party;
    }

    void fillExtraFields(GuideItem& item) {
        const auto* r = revenue(item.receita);
        if (r == nullptr) {
            return;
        }
        // The state names these fields freely, so the title decides what fits: "chave" takes the
        // access key, "data" together with "emiss" the issue date. The user's choice comes before
        // this matching and can correct it. "Chave de acesso da NF-e" gets the key; a title that
        // matches nothing is reported as missing if mandatory and left blank otherwise.
        for (const auto& extra : r->camposAdicionais) {
            const std::string field = "campoExtra." + extra.codigo;
            const std::string title = lowered(extra.titulo);
            std::optional<std::string> value;
            if (const auto chosen = choice(item.receita, field)) {
                value = chosen;
                log(tax_, field, *chosen, Source::UserChoice, "--escolha " + uf_ + ":" + field);
            } else if (title.find("chave") != std::string::npos) {
                value = nfe_.chave;
                log(tax_, field, nfe_.chave, Source::Invoice, "infNFe/@Id, para \"" + extra.titulo + "\"");
            } else if (title.find("data") != std::string::npos && title.find("emiss") != std::string::npos) {
                value = nfe_.dataEmissao;
                log(tax_, field, nfe_.dataEmissao, Source::Invoice,
                    "ide/dhEmi, para \"" + extra.titulo + "\"");
            } else if (extra.obrigatorio) {
                needed(item.receita, field, "campo adicional \"" + extra.titulo + "\" obrigatório");
            } else {
                log(tax_, field, "", Source::Note,
                    "campo adicional opcional \"" + extra.titulo + "\" deixado em branco");
            }
            // Blank and missing fields are not added, so camposExtras holds only fields with an
            // answer.
            if (value) {
                item.camposExtras.emplace_back(extra.codigo, *value);
            }
        }
    }

    // The entry for one revenue beats the state-wide one: "100102.produto" is tried before
    // "produto". That way the tax and its separate FCP guide, which have different revenues, can
    // get different answers.
    std::optional<std::string> choice(const std::string& receita, const std::string& field) const {
        const auto state = choices_.byUf.find(uf_);
        if (state == choices_.byUf.end()) {
            return std::nullopt;
        }
        for (const auto& key : {receita + "." + field, field}) {
            const auto found = state->second.find(key);
            if (found != state->second.end()) {
                return found->second;
            }
        }
        return std::nullopt;
    }

    void log(const std::string& tax, const std::string& field, const std::string& value, Source source,
             const std::string& origin) {
        out_.log.push_back({nfe_.numero, uf_, tax, field, value, source, origin});
    }
    void note(const std::string& tax, const std::string& text) { log(tax, "", "", Source::Note, text); }

    // Does three things that belong together: marks the current guide as incomplete, logs the gap
    // and lists it for the user. It reads tax_, which importTax and makeGuide set beforehand.
    void needed(const std::string& receita, const std::string& field, const std::string& why) {
        missing_ = true;
        log(tax_, field, "", Source::Missing, why);
        out_.needed.push_back({nfe_.numero, uf_, tax_, receita, field, why});
    }

    // Records why one tax yields no guide. Whether the whole invoice counts as having none is
    // decided by run once all taxes are through.
    void reason(const std::string& text) {
        noGuideReasons_.push_back(text);
        log("", "", "", Source::Note, "nenhuma guia: " + text);
    }

    // Needs at least one reason, since it starts from front(); run checks that before calling.
    std::string joinedReasons() const {
        return std::accumulate(std::next(noGuideReasons_.begin()), noGuideReasons_.end(),
                               noGuideReasons_.front(),
                               [](const std::string& a, const std::string& b) { return a + "; " + b; });
    }

    void noGuide(const std::string& why) {
        out_.noGuide.push_back({nfe_.numero, why});
        // Reasons gathered through reason() are already in the log, so only a direct explanation,
        // such as an excluded invoice, is logged here.
        if (noGuideReasons_.empty()) {
            log("", "", "", Source::Note, "nenhuma guia: " + why);
        }
    }

    const Invoice& nfe_;
    const ImportChoices& choices_;
    ImportResult& out_;
    std::string uf_;
    const validation::StateRules* state_ = nullptr;
    // Label of the tax or FCP guide being worked on. The fill methods log under it, so it must be
    // set before they run.
    std::string tax_;
    bool missing_ = false;
    std::vector<std::string> noGuideReasons_;
};

}  // namespace

// Adds the values of all items in cents, leaving out totals that repeat a principal. An item with
// 11 = 100.00, 21 = 100.00 and 12 = 20.00 gives 120.00, while one with just 21 = 100.00 gives
// 100.00.
Cents ImportedGuide::valorGNRE() const {
    Cents total = 0;
    for (const auto& item : itens) {
        for (const auto& value : item.valores) {
            // A total (21, 22) restates its principal (11, 12) when both are given.
            const bool restates =
                (value.tipo == "21" || value.tipo == "22") &&
                std::any_of(item.valores.begin(), item.valores.end(), [&](const GuideValue& v) {
                    // Builds the matching principal's code from the second digit: "21" looks for
                    // "11" and "22" for "12". The search stays within the same item, so another
                    // invoice's principal in a grouped guide does not cancel this total.
                    return v.tipo == std::string(1, '1') + value.tipo[1];
                });
            total += restates ? 0 : value.amount;
        }
    }
    return total;
}

// Names each invoice once, in item order, even if several items carry the same number.
std::string ImportedGuide::invoiceNumbers() const {
    std::vector<std::string> numbers;
    for (const auto& item : itens) {
        if (!contains(numbers, item.nfeNumero)) {
            numbers.push_back(item.nfeNumero);
        }
    }
    return joined(numbers);
}

ImportResult importGuides(const std::vector<Invoice>& invoices, const RulesByUf& rules,
                          const ImportChoices& choices) {
    ImportResult result;
    const auto firsts = firstCopies(invoices);
    for (std::size_t i = 0; i < invoices.size(); ++i) {
        const Invoice& invoice = invoices[i];
        // A repeated copy gets a note and an entry under repeated but no guides, so the same
        // operation is not charged twice.
        if (firsts[i]) {
            const std::string reason = repeatReason(invoices, i, *firsts[i]);
            result.log.push_back({invoice.numero, invoice.destinatario.uf, "", "", "", Source::Note, reason});
            result.repeated.push_back({invoice.numero, invoice.chave, invoice.destinatario.uf, reason});
            continue;
        }
        InvoiceImport(invoice, rules, choices, result).run();
    }
    // Runs after the loop because a group may take guides from any of the invoices.
    if (choices.grouping == Grouping::ByState) {
        groupByState(result, rules, choices);
    }
    return result;
}

std::string sourceName(Source source) {
    switch (source) {
        case Source::Invoice:
            return "NF-e";
        case Source::StateRule:
            return "regra da UF";
        case Source::UserChoice:
            return "escolha";
        case Source::Default:
            return "padrão";
        case Source::Missing:
            return "falta";
        case Source::Note:
            return "nota";
    }
    // Covers a value outside the enumerators, so the function returns a text in that case too.
    return "nota";
}

}  // namespace kestrel::nfe_import
