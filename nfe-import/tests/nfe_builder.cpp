#include "nfe_builder.h"

#include <kestrel/nfe_import/invoice.h>

namespace kestrel::nfe_import::testing {
namespace {

std::string element(const std::string& name, const std::string& value) {
    return value.empty() ? "" : "<" + name + ">" + value + "</" + name + ">";
}

std::string sum(const std::vector<NfeItem>& items, std::string NfeItem::*field) {
    Cents total = 0;
    for (const auto& item : items) {
        total += parseCents(item.*field);
    }
    return formatCents(total);
}

// The access key's last digit: modulo 11 of its first 43 digits, weighted 2 to 9 from the right.
char checkDigit(const std::string& first43) {
    int sum = 0;
    int weight = 2;
    for (auto digit = first43.rbegin(); digit != first43.rend(); ++digit) {
        sum += (*digit - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? '0' : static_cast<char>('0' + 11 - rest);
}

}  // namespace

std::string NfeBuilder::xml() const {
    std::string details;
    int number = 0;
    for (const auto& item : items) {
        const std::string n = std::to_string(++number);
        details +=
            "<det nItem=\"" + n + "\"><prod><cProd>" + n +
            "</cProd><xProd>Peça</xProd><vProd>100.00</vProd></prod><imposto><ICMS><ICMS10><orig>0</orig>"
            "<CST>10</CST>" +
            element("vICMSST", item.vICMSST) + element("vFCPST", item.vFCPST) + "</ICMS10></ICMS>";
        if (!item.vICMSUFDest.empty()) {
            details += "<ICMSUFDest>" + element("vFCPUFDest", item.vFCPUFDest) +
                       element("vICMSUFDest", item.vICMSUFDest) +
                       "<vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>";
        }
        details += "</imposto></det>";
    }
    const auto total = [&](const std::string& given, std::string NfeItem::*field) {
        return given.empty() ? sum(items, field) : given;
    };
    std::string nfe =
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" + chave +
        "\"><ide><cUF>35</cUF><mod>55</mod><serie>1</serie><nNF>" + numero + "</nNF><dhEmi>" + dhEmi +
        "</dhEmi><tpNF>1</tpNF><idDest>" + idDest + "</idDest><tpAmb>2</tpAmb><finNFe>" + finNFe +
        "</finNFe><indFinal>" + indFinal + "</indFinal></ide><emit>" + element("CNPJ", emitCnpj) + "<xNome>" +
        emitNome +
        "</xNome><enderEmit><xLgr>Rua das Acácias</xLgr><nro>100</nro><xBairro>Bela Vista</xBairro>"
        "<cMun>" +
        emitMun + "</cMun><UF>" + emitUf +
        "</UF><CEP>01310100</CEP><fone>(11) 3333-4444</fone>"
        "</enderEmit>" +
        element("IE", emitIe) + element("IEST", emitIest) + "</emit><dest>" + element("CNPJ", destCnpj) +
        element("CPF", destCpf) + "<xNome>" + destNome + "</xNome><enderDest><cMun>" + destMun +
        "</cMun><UF>" + destUf + "</UF></enderDest><indIEDest>" + indIEDest + "</indIEDest>" +
        element("IE", destIe) + "</dest>" + details + "<total><ICMSTot>" +
        element("vFCPUFDest", total(vFCPUFDest, &NfeItem::vFCPUFDest)) +
        element("vICMSUFDest", total(vICMSUFDest, &NfeItem::vICMSUFDest)) + "<vST>" +
        total(vST, &NfeItem::vICMSST) + "</vST>" + element("vFCPST", total(vFCPST, &NfeItem::vFCPST)) +
        "</ICMSTot></total></infNFe></NFe>";
    if (!withProtocol) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nfe;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\">" +
           nfe + "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>" +
           (protocolKey.empty() ? chave : protocolKey) + "</chNFe><cStat>" + cStat +
           "</cStat></infProt></protNFe></nfeProc>";
}

void NfeBuilder::numbered(const std::string& number) {
    numero = number;
    const std::string first43 = "352606112223330001815500100000" + number + "100004512";
    chave = first43 + checkDigit(first43);
}

NfeBuilder NfeBuilder::substitutionToRio(std::vector<NfeItem> items) {
    NfeBuilder nfe;
    nfe.destUf = "RJ";
    nfe.destMun = "3304557";
    nfe.indFinal = "0";
    nfe.indIEDest = "1";
    nfe.destCpf = "";
    nfe.destCnpj = "44555666000181";
    nfe.destIe = "12345678";
    nfe.items = std::move(items);
    return nfe;
}

}  // namespace kestrel::nfe_import::testing
