// NF-e 4.00 documents for the cases the public samples lack, made from a few values.
#pragma once

#include <string>
#include <vector>

namespace kestrel::nfe_import::testing {

struct NfeItem {
    std::string vICMSST = "0.00", vFCPST;
    std::string vICMSUFDest, vFCPUFDest;  // empty: no ICMSUFDest group
};

struct NfeBuilder {
    std::string chave = "35260611222333000181550010000045121000045128";
    std::string numero = "4512";
    std::string dhEmi = "2026-06-15T10:00:00-03:00";
    std::string finNFe = "1", idDest = "2", indFinal = "1", indIEDest = "9";
    std::string emitCnpj = "11222333000181", emitIe = "110042490114", emitIest;
    std::string emitNome = "Comércio de Peças Exemplo Ltda", emitUf = "SP", emitMun = "3550308";
    std::string destCpf = "12345678909", destCnpj, destIe, destUf = "BA", destMun = "2927408";
    std::string destNome = "José Antônio da Conceição";
    std::vector<NfeItem> items{NfeItem{}};
    // Totals; empty: the sum of the items.
    std::string vST, vFCPST, vICMSUFDest, vFCPUFDest;
    bool withProtocol = false;  // an nfeProc, with protNFe, instead of a bare NFe
    std::string cStat = "100";
    std::string protocolKey;  // the protocol's chNFe; empty: the invoice's own key

    std::string xml() const;
    // Number `numero` (4 digits), with an access key of its own: that number in its nNF digits
    // (26 to 34) and its check digit.
    void numbered(const std::string& numero);

    // A sale with ST from SP to a taxpayer in RJ who buys for resale.
    static NfeBuilder substitutionToRio(std::vector<NfeItem> items);
};

}  // namespace kestrel::nfe_import::testing
