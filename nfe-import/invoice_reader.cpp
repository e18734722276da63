/*
 * Turns the bytes of one NF-e into an Invoice. The bytes become a libxml2 tree, the NFe element is
 * located in it, and header, parties and totals are copied out as strings and cents before the
 * tree is freed. The items are then summed separately and compared with the totals, and for an
 * nfeProc the protocol is read from the root. A structure or amount that cannot be used throws
 * InvoiceError, while a doubtful but readable invoice goes on with an entry in its warnings.
 */
#include <kestrel/gnre_xml/gnre_elements.h>
#include <kestrel/gnre_xml/untrusted_xml.h>
#include <libxml/tree.h>

#include <cctype>
#include <memory>
#include <string>

#include "kestrel/nfe_import/invoice.h"

namespace kestrel::nfe_import {
namespace {

constexpr std::string_view kNfeNamespace = "http://www.portalfiscal.inf.br/nfe";

// The NF-e's own elements, by local name in its namespace (gnre-xml's walker).
bool named(const xmlNode* node, std::string_view name) {
    return gnre_xml::isElement(node, kNfeNamespace, name);
}

const xmlNode* child(const xmlNode* node, std::string_view name) {
    return gnre_xml::findChildElement(node, kNfeNamespace, name);
}

std::string text(const xmlNode* node) {
    return gnre_xml::content(node);
}

// The text at a path of child names, empty when any step is absent.
std::string at(const xmlNode* node, std::initializer_list<std::string_view> path) {
    // The loop does not stop at a missing step: the null goes on into the next child call and
    // finally into text, so both must accept null.
    for (const auto step : path) {
        node = child(node, step);
    }
    return text(node);
}

// The first element of that name anywhere below node (ICMS groups differ per CST: ICMS10, ICMS70...).
const xmlNode* findBelow(const xmlNode* node, std::string_view name) {
    // Depth first in document order: a child is tested, then its whole subtree, before its next
    // sibling. A null node gives null, so callers need not test for an absent group.
    for (const xmlNode* c = node ? node->children : nullptr; c != nullptr; c = c->next) {
        if (named(c, name)) {
            return c;
        }
        if (const xmlNode* found = findBelow(c, name)) {
            return found;
        }
    }
    return nullptr;
}

// An absent element counts as 0, but one with malformed text throws through parseCents and so
// refuses the whole invoice.
Cents amountBelow(const xmlNode* node, std::string_view name) {
    const xmlNode* found = findBelow(node, name);
    return found ? parseCents(text(found)) : 0;
}

// The address sits in a group named differently for each party (enderEmit or enderDest), hence the
// parameter. Whatever the invoice leaves out becomes an empty string, so a missing dest yields a
// Party with every field empty.
Party readParty(const xmlNode* node, std::string_view addressName) {
    Party party;
    party.cnpj = at(node, {"CNPJ"});
    party.cpf = at(node, {"CPF"});
    party.idEstrangeiro = at(node, {"idEstrangeiro"});
    party.ie = at(node, {"IE"});
    party.iest = at(node, {"IEST"});
    party.nome = at(node, {"xNome"});
    const xmlNode* address = child(node, addressName);
    party.logradouro = at(address, {"xLgr"});
    party.numero = at(address, {"nro"});
    party.bairro = at(address, {"xBairro"});
    party.codigoMunicipio = at(address, {"cMun"});
    party.uf = at(address, {"UF"});
    party.cep = at(address, {"CEP"});
    party.telefone = at(address, {"fone"});
    return party;
}

gnre_xml::XmlDocPtr parseSafely(std::string_view bytes) {
    // Tested before parsing, so an oversized input costs no tree. Exactly kMaxInvoiceBytes still
    // passes.
    if (bytes.size() > kMaxInvoiceBytes) {
        throw InvoiceError("o arquivo tem mais de " + std::to_string(kMaxInvoiceBytes / (1024 * 1024)) +
                           " MB; uma NF-e não é tão grande");
    }
    auto parsed = gnre_xml::parseUntrustedXml(bytes, "nfe.xml");
    switch (parsed.refusal) {
        case gnre_xml::XmlRefusal::None:
            // The document is a member of parsed, not a local of its own, so without std::move the
            // return would try to copy it.
            return std::move(parsed.doc);
        case gnre_xml::XmlRefusal::Doctype:
            throw InvoiceError("o XML traz uma declaração DOCTYPE, que uma NF-e não tem; arquivo recusado");
        case gnre_xml::XmlRefusal::NotWellFormed:
            throw InvoiceError("não é um XML bem formado" +
                               (parsed.firstReport
                                    ? " (linha " + std::to_string(parsed.firstReport->line) + ")"
                                    : std::string()));
        // Any other refusal ends with the general message, without a line number.
        default:
            throw InvoiceError("não é um XML bem formado");
    }
}

// The NFe element: the root itself, or nfeProc/NFe.
const xmlNode* invoiceElement(const xmlDoc* doc) {
    // The returned node belongs to doc, so the caller must keep the document alive while using it.
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (named(root, "NFe")) {
        return root;
    }
    // An nfeProc without an NFe inside falls through to the same error as a foreign root.
    if (named(root, "nfeProc") && child(root, "NFe") != nullptr) {
        return child(root, "NFe");
    }
    throw InvoiceError("não é uma NF-e: a raiz deveria ser nfeProc ou NFe no espaço de nomes " +
                       std::string(kNfeNamespace));
}

// Walks the det children directly and adds their number to count, which the caller must start at
// 0. ST amounts are searched below ICMS because the group between them varies with the item's CST;
// an item without a tax group adds 0.
TaxAmounts sumItems(const xmlNode* infNFe, int& count) {
    TaxAmounts sums;
    for (const xmlNode* c = infNFe->children; c != nullptr; c = c->next) {
        if (!named(c, "det")) {
            continue;
        }
        ++count;
        const xmlNode* imposto = child(c, "imposto");
        const xmlNode* icms = child(imposto, "ICMS");
        sums.vST += amountBelow(icms, "vICMSST");
        sums.vFCPST += amountBelow(icms, "vFCPST");
        const xmlNode* difal = child(imposto, "ICMSUFDest");
        sums.vICMSUFDest += amountBelow(difal, "vICMSUFDest");
        sums.vFCPUFDest += amountBelow(difal, "vFCPUFDest");
    }
    return sums;
}

// The comparison is exact, with no rounding tolerance: 10.00 against items of 9.99 already warns.
// It changes neither amount.
void crossCheck(Invoice& invoice) {
    const auto check = [&](const char* name, Cents total, Cents items) {
        if (total != items) {
            invoice.warnings.push_back(std::string("o total ") + name + " (" + formatCents(total) +
                                       ") difere da soma dos itens (" + formatCents(items) +
                                       "); a guia usa o total da NF-e");
        }
    };
    check("vST", invoice.totals.vST, invoice.itemSums.vST);
    check("vFCPST", invoice.totals.vFCPST, invoice.itemSums.vFCPST);
    check("vICMSUFDest", invoice.totals.vICMSUFDest, invoice.itemSums.vICMSUFDest);
    check("vFCPUFDest", invoice.totals.vFCPUFDest, invoice.itemSums.vFCPUFDest);
}

}  // namespace

Cents parseCents(std::string_view value) {
    if (value.empty()) {
        return 0;
    }
    Cents whole = 0;
    std::size_t i = 0;
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
        // Tested before each further digit, so whole ends at no more than 1,000,000,000,000,009
        // and the later multiplication by 100 stays well inside 64 bits.
        if (whole > 100'000'000'000'000) {
            throw InvoiceError("valor grande demais: " + std::string(value));
        }
        whole = whole * 10 + (value[i] - '0');
    }
    Cents fraction = 0;
    int decimals = 0;
    if (i < value.size() && value[i] == '.') {
        for (++i; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i, ++decimals) {
            // From the third decimal on only zeros pass: "12.340" is 1234 cents, "12.345" throws
            // rather than being rounded.
            if (decimals >= 2 && value[i] != '0') {
                throw InvoiceError("valor com mais de 2 casas decimais: " + std::string(value));
            }
            if (decimals < 2) {
                fraction = fraction * 10 + (value[i] - '0');
            }
        }
    }
    // A digit is needed on at least one side of the point: "12." gives 1200 and ".5" gives 50, but
    // "." alone throws. A sign, space or comma stops the scan early, so i falls short of the end
    // and the value is refused; negative amounts therefore never come out.
    const bool anyDigit = std::isdigit(static_cast<unsigned char>(value.front())) || decimals > 0;
    if (i != value.size() || !anyDigit) {
        throw InvoiceError("valor que não é um número decimal: " + std::string(value));
    }
    // Scales a short fraction to cents: "12.3" has fraction 3 after one decimal, becomes 30, and
    // the result is 1230.
    for (; decimals < 2; ++decimals) {
        fraction *= 10;
    }
    return whole * 100 + fraction;
}

std::string formatCents(Cents cents) {
    // The sign is kept apart because the integer division loses it for small amounts: -5 has 0
    // whole units and must still print as "-0.05".
    const std::string sign = cents < 0 ? "-" : "";
    const Cents magnitude = cents < 0 ? -cents : cents;
    const std::string fraction = std::to_string(magnitude % 100);
    return sign + std::to_string(magnitude / 100) + "." + (fraction.size() == 1 ? "0" : "") + fraction;
}

Invoice readInvoice(std::string_view bytes) {
    // Owns the tree for the whole function; the node pointers below all point into it.
    const auto doc = parseSafely(bytes);
    const xmlNode* nfe = invoiceElement(doc.get());
    const xmlNode* infNFe = child(nfe, "infNFe");
    if (infNFe == nullptr) {
        throw InvoiceError("a NF-e não tem o grupo infNFe");
    }
    Invoice invoice;
    // xmlGetProp returns an allocated copy, or null when the attribute is absent, so each is held
    // with xmlFree as its deleter.
    std::unique_ptr<xmlChar, decltype(xmlFree)> version(xmlGetProp(infNFe, BAD_CAST "versao"), xmlFree);
    std::unique_ptr<xmlChar, decltype(xmlFree)> id(xmlGetProp(infNFe, BAD_CAST "Id"), xmlFree);
    invoice.layout = version ? reinterpret_cast<const char*>(version.get()) : "";
    const std::string idText = id ? reinterpret_cast<const char*>(id.get()) : "";
    // rfind from position 0 tests for the prefix only. An Id of "NFe" plus 44 characters leaves
    // the 44; one without the prefix is taken whole, and a missing Id fails the length test below.
    invoice.chave = idText.rfind("NFe", 0) == 0 ? idText.substr(3) : idText;
    if (invoice.layout != "4.00") {
        if (invoice.layout != "3.10") {
            throw InvoiceError("leiaute de NF-e '" + invoice.layout + "' não suportado (use 4.00)");
        }
        invoice.warnings.push_back(
            "NF-e no leiaute 3.10, que não é mais aceito pela SEFAZ; lida assim mesmo");
    }
    if (invoice.chave.size() != 44) {
        throw InvoiceError("a chave de acesso (atributo Id de infNFe) não tem 44 caracteres: " + idText);
    }
    const xmlNode* ide = child(infNFe, "ide");
    invoice.modelo = at(ide, {"mod"});
    invoice.serie = at(ide, {"serie"});
    invoice.numero = at(ide, {"nNF"});
    // dhEmi carries a time and offset, as in "2024-05-31T22:15:00-03:00"; the first 10 characters
    // give the date as the emitter wrote it, with no time zone conversion.
    const std::string emitted = at(ide, {"dhEmi"}).empty() ? at(ide, {"dEmi"}) : at(ide, {"dhEmi"});
    invoice.dataEmissao = emitted.substr(0, 10);
    invoice.tpAmb = at(ide, {"tpAmb"});
    invoice.finNFe = at(ide, {"finNFe"});
    invoice.idDest = at(ide, {"idDest"});
    invoice.indFinal = at(ide, {"indFinal"});
    invoice.emitente = readParty(child(infNFe, "emit"), "enderEmit");
    invoice.destinatario = readParty(child(infNFe, "dest"), "enderDest");
    invoice.indIEDest = at(infNFe, {"dest", "indIEDest"});
    const xmlNode* icmsTot = child(child(infNFe, "total"), "ICMSTot");
    // Without this stop the empty texts below would parse as zeros, and the invoice would look as
    // if it owed no tax. A single missing amount inside ICMSTot does read as 0.
    if (icmsTot == nullptr) {
        throw InvoiceError("a NF-e não tem os totais (total/ICMSTot)");
    }
    invoice.totals.vST = parseCents(at(icmsTot, {"vST"}));
    invoice.totals.vFCPST = parseCents(at(icmsTot, {"vFCPST"}));
    invoice.totals.vICMSUFDest = parseCents(at(icmsTot, {"vICMSUFDest"}));
    invoice.totals.vFCPUFDest = parseCents(at(icmsTot, {"vFCPUFDest"}));
    invoice.itemSums = sumItems(infNFe, invoice.itemCount);
    crossCheck(invoice);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // The protocol is a sibling of NFe under the root, so a bare NFe leaves cStat unset and
    // protocolKey empty.
    if (named(root, "nfeProc")) {
        const std::string status = at(root, {"protNFe", "infProt", "cStat"});
        if (!status.empty()) {
            invoice.cStat = status;
        }
        invoice.protocolKey = at(root, {"protNFe", "infProt", "chNFe"});
        if (!invoice.protocolKey.empty() && invoice.protocolKey != invoice.chave) {
            invoice.warnings.push_back("a chave do protocolo (protNFe/infProt/chNFe " + invoice.protocolKey +
                                       ") difere da chave da NF-e (infNFe/@Id " + invoice.chave +
                                       "): o protocolo pode ser de outra NF-e");
        }
    }
    return invoice;
}

}  // namespace kestrel::nfe_import
