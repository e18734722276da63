// One NF-e (the electronic invoice) as far as its GNRE guides need it, read from the bytes of an
// nfeProc or a bare NFe of layout 4.00 (3.10 is read too, with a warning).
//
// The file comes from outside: it is parsed offline, with no DTD, no entity expansion and no
// network, and refused above kMaxInvoiceBytes. The signature is not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::nfe_import {

inline constexpr std::size_t kMaxInvoiceBytes = 5 * 1024 * 1024;

// A file that is not a readable NF-e; what() is Portuguese.
class InvoiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An amount in cents, as written in the NF-e (up to 2 decimals; more are refused).
using Cents = std::int64_t;

struct Party {
    std::string cnpj, cpf, idEstrangeiro;
    std::string ie, iest;  // iest: the emitter's registration in the destination state
    std::string nome;
    std::string logradouro, numero, bairro;
    std::string codigoMunicipio;  // IBGE, 7 digits with the UF's two
    std::string uf;
    std::string cep, telefone;
};

// The taxes a guide may collect, as the invoice's totals (ICMSTot) and the sum of its items give them.
struct TaxAmounts {
    Cents vST = 0;          // ICMS withheld by substitution (ST)
    Cents vFCPST = 0;       // the poverty fund part of ST
    Cents vICMSUFDest = 0;  // DIFAL owed to the destination state
    Cents vFCPUFDest = 0;   // the poverty fund part of the DIFAL
};

struct Invoice {
    std::string layout;       // infNFe/@versao: "4.00", "3.10"
    std::string chave;        // the 44-character access key (Id without "NFe")
    std::string protocolKey;  // protNFe/infProt/chNFe of an nfeProc; empty without a protocol
    std::string modelo, serie, numero;
    std::string dataEmissao;  // AAAA-MM-DD of dhEmi (dEmi in older layouts)
    std::string tpAmb, finNFe, idDest, indFinal, indIEDest;
    Party emitente, destinatario;  // emit and dest
    TaxAmounts totals;
    TaxAmounts itemSums;
    int itemCount = 0;
    std::optional<std::string> cStat;   // protNFe/infProt/cStat of an nfeProc
    std::vector<std::string> warnings;  // Portuguese
    // The file it was read from, as the user named it, for the log; set by the caller, may be empty.
    std::string fileName;
};

// Reads the bytes of one NF-e. Throws InvoiceError.
Invoice readInvoice(std::string_view bytes);

// "12.34" -> 1234. Empty -> 0. Throws InvoiceError for anything else than a plain decimal.
Cents parseCents(std::string_view text);
// 1234 -> "12.34".
std::string formatCents(Cents cents);

}  // namespace kestrel::nfe_import
