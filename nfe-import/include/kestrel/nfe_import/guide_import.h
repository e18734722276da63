// The GNRE guides an NF-e makes due, and the decision log that says where each field came from.
//
// Pure: the invoices, the states' configuration answers and the user's choices go in; guides,
// the log, the choices still needed and the reasons why no guide is due come out.
//
// Rules (each one leaves a line in the log):
//   DIFAL (receita 100102): interstate (idDest 2) sale to a final consumer (indFinal 1) who is not a
//     taxpayer (indIEDest 9) with vICMSUFDest > 0; its FCP is vFCPUFDest.
//   ICMS-ST per operation (receita 100099): interstate with vST > 0; its FCP is vFCPST, in its own
//     value or guide, never added to the DIFAL's.
//   None for a complement, adjustment or return (finNFe 2, 3, 4), a foreign destination, an emitter
//     registered in the destination state (emit/IEST: it pays by period) unless the user asks, or a
//     state that does not take that revenue through GNRE: its configuration answer decides; without
//     one SP (DARE-SP) and ES (DUA-e) are taken as not collecting through GNRE.
//   The FCP goes as value type 12 of the same item or as its own guide (receita 100129) as the
//     state's exigeValorFecp says (O: in the item; N: its own guide); where the state leaves it open,
//     the user's choice, by default in the same item. In its own guide the fund is that revenue's
//     principal (value type 11).
//   Due and payment dates: the user's (default: the emission date).
//
// The same NF-e given twice (the same file twice, a copy under another name, an nfeProc and its
// bare NFe) is one invoice: invoices are the same when their access keys (infNFe/@Id) are. Only the
// first copy makes guides; each later one is listed in `repeated` and logged with the files it
// repeats, so its tax is never paid twice.
//
// Guides: one per invoice and tax (tipoGnre 0), or, when the user asks (Grouping::ByState), one
// per destination state and tax of tipoGnre 1 ("múltiplos documentos de origem"): each item is one
// invoice with its own documentoOrigem, so it takes the guides of one revenue, one emitter and one
// payment date. The state's answer decides: tipo 1 among its tiposGnreDaUF and among the revenue's
// tiposGnre (an empty list allows any). Where the answer says neither, or there is none, nothing
// is grouped and the log says so, unless the user chooses tipoGnre (1 groups, 0 does not). A
// grouped guide holds at most the state's qtdMaximas/itensPorGuia items (100, the layout's most).
// The log gives a grouped guide's valorGNRE once, and each invoice's "parte da NF-e" of it.
// Tipo 2 ("múltiplas receitas") is not made: each tax keeps its own guide, so the FCP of ST never
// meets the DIFAL's.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <kestrel/validation/state_rules.h>

#include "kestrel/nfe_import/invoice.h"

namespace kestrel::nfe_import {

enum class Source { Invoice, StateRule, UserChoice, Default, Missing, Note };

// One line of the decision log.
struct Decision {
    std::string nfe;    // the invoice's number
    std::string uf;     // the state the guide is for
    std::string tax;    // "DIFAL", "FCP do DIFAL", "ICMS-ST", "FCP do ICMS-ST"; empty: the invoice
    std::string field;  // a GNRE element name, or empty for a decision about the guide itself
    std::string value;
    Source source = Source::Note;
    std::string
        origin;  // the NF-e element, the state's rule or the choice it came from; or why it is missing
};

enum class DueDate { Emission, Today, Fixed };
enum class FcpPlacement { Unset, Together, Separate };
enum class Grouping { ByInvoice, ByState };

struct ImportChoices {
    DueDate dueDate = DueDate::Emission;
    bool dueDateGiven = false;
    std::string fixedDate;  // AAAA-MM-DD, for DueDate::Fixed
    std::string today;      // AAAA-MM-DD, the caller's clock
    FcpPlacement fcp = FcpPlacement::Unset;
    std::string ambiente;   // "1" production, "2" homologation: an NF-e of the other one is warned of
    bool withIest = false;  // guides also for an emitter registered in the destination state
    Grouping grouping = Grouping::ByInvoice;
    // By UF: field -> value. A field may name its receita: "100099.produto" before "produto".
    // Fields: documentoOrigem (its tipo), produto, detalhamentoReceita, periodo, parcela, convenio,
    // campoExtra.<codigo>, contribuinteDestinatario.CPF (a correction of the invoice's), tipoGnre
    // (with Grouping::ByState: 1 groups, 0 keeps one guide per invoice, whatever the state says).
    std::map<std::string, std::map<std::string, std::string>> byUf;
};

struct GuideParty {
    std::string cnpj, cpf, ie;
    std::string razaoSocial, endereco, municipio, uf, cep, telefone;
};

struct GuideValue {
    std::string tipo;  // 11 principal ICMS, 12 principal FCP, 21 total ICMS, 22 total FCP
    Cents amount = 0;
};

struct GuideItem {
    std::string nfeChave, nfeNumero;  // the invoice the item comes from
    std::string receita;
    std::string detalhamentoReceita;
    std::string documentoOrigemTipo, documentoOrigem;
    std::string produto;
    std::string periodo, mes, ano, parcela;
    std::string dataVencimento;
    std::vector<GuideValue> valores;
    std::string convenio;
    std::optional<GuideParty> destinatario;
    std::vector<std::pair<std::string, std::string>> camposExtras;  // codigo, valor
};

struct ImportedGuide {
    std::string tax;
    std::string ufFavorecida;
    std::string tipoGnre = "0";
    GuideParty emitente;
    std::vector<GuideItem> itens;
    std::string dataPagamento;

    Cents valorGNRE() const;
    // The numbers of the invoices its items come from: "4512", or "4512, 4513" for a grouped guide.
    std::string invoiceNumbers() const;
};

// A field only the user can fill, for one state (and receita).
struct NeededChoice {
    std::string nfe, uf, tax, receita, field;
    std::string why;
};

struct NoGuide {
    std::string nfe;
    std::string reason;
};

// A later copy of an invoice given before: it makes no guide.
struct RepeatedInvoice {
    std::string nfe;     // the invoice's number
    std::string chave;   // its access key
    std::string uf;      // its destination state
    std::string reason;  // "NF-e <chave> repetida (arquivo B.xml é a mesma de A.xml): nenhuma guia a mais"
};

struct ImportResult {
    std::vector<ImportedGuide> guides;  // complete guides only
    std::vector<Decision> log;
    std::vector<NeededChoice> needed;       // a guide waiting for these is left out of guides
    std::vector<NoGuide> noGuide;           // invoices that make no guide due, with the reasons
    std::vector<RepeatedInvoice> repeated;  // invoices given again, in the order given
};

using RulesByUf = std::map<std::string, validation::StateRules>;

ImportResult importGuides(const std::vector<Invoice>& invoices, const RulesByUf& rules,
                          const ImportChoices& choices);

// The Portuguese name of a source, for the log: "NF-e", "regra da UF", "escolha", "padrão", "falta", "nota".
std::string sourceName(Source source);

}  // namespace kestrel::nfe_import
