/*
 * Checks the raw bytes of an NF-e against the XSD that fits its root element, taken from a given
 * package folder. Whatever prevents the check (input that does not parse, a schema that does not
 * load, no validation context) is thrown as InvoiceError. A document the schema refuses is an
 * ordinary result instead: libxml2 hands its errors to a callback, which stores them as Portuguese
 * texts in the returned problems.
 */
#include "kestrel/nfe_import/invoice_schema.h"

#include <kestrel/gnre_xml/untrusted_xml.h>
#include <kestrel/gnre_xml/xsd_schema.h>
#include <kestrel/validation/finding.h>
#include <libxml/xmlschemas.h>

#include <memory>

#include "kestrel/nfe_import/invoice.h"

namespace kestrel::nfe_import {
namespace {

struct ValidFree {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

std::string reportText(const xmlError& error) {
    std::string message = error.message ? error.message : "recusa sem detalhe";
    // libxml2 ends its messages with a newline, which would split the report's line.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    // The pointer is untyped and may be null or name another kind of node, so the element is left
    // out unless it is one: "linha 12, elemento vNF: ..." or just "linha 12: ...".
    const auto* node = static_cast<const xmlNode*>(error.node);
    const std::string element = node != nullptr && node->type == XML_ELEMENT_NODE
                                    ? ", elemento " + std::string(reinterpret_cast<const char*>(node->name))
                                    : std::string();
    return "linha " + std::to_string(error.line) + element + ": " +
           validation::portugueseSchemaMessage(message);
}

}  // namespace

InvoiceSchemaCheck checkInvoiceSchema(std::string_view bytes, const std::filesystem::path& packageFolder) {
    auto parsed = gnre_xml::parseUntrustedXml(bytes, "nfe.xml");
    if (parsed.refusal != gnre_xml::XmlRefusal::None) {
        throw InvoiceError("não é um XML bem formado, sem DOCTYPE");
    }
    const xmlNode* root = xmlDocGetRootElement(parsed.doc.get());
    const std::string rootName = root ? reinterpret_cast<const char*>(root->name) : "";
    InvoiceSchemaCheck check;
    check.schemaFile = packageFolder / (rootName == "nfeProc" ? "procNFe_v4.00.xsd" : "nfe_v4.00.xsd");
    std::vector<std::string> loadProblems;
    auto loaded = gnre_xml::loadXsdSchema(
        check.schemaFile, [&](const xmlError& error) { loadProblems.push_back(reportText(error)); });
    if (!loaded.schema) {
        throw InvoiceError("o esquema " + check.schemaFile.string() + " não pôde ser carregado" +
                           (loadProblems.empty() ? std::string() : ": " + loadProblems.front()));
    }
    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> context(xmlSchemaNewValidCtxt(loaded.schema.get()));
    if (!context) {
        throw InvoiceError("sem memória para validar a NF-e");
    }
    // Captures nothing, since libxml2 takes a plain function pointer; the list arrives through
    // data. Past kMaxSchemaProblems further errors are dropped while validation runs on.
    const auto collect = [](void* data, xmlErrorPtr error) {
        auto* problems = static_cast<std::vector<std::string>*>(data);
        if (error != nullptr && problems->size() < kMaxSchemaProblems) {
            problems->push_back(reportText(*error));
        }
    };
    xmlSchemaSetValidStructuredErrors(context.get(), collect, &check.problems);
    // Nonzero also covers an internal failure of the validator. Without this entry, a refusal that
    // reported nothing would look like a valid invoice.
    if (xmlSchemaValidateDoc(context.get(), parsed.doc.get()) != 0 && check.problems.empty()) {
        check.problems.push_back("o esquema recusa a NF-e (sem detalhe do libxml2)");
    }
    return check;
}

}  // namespace kestrel::nfe_import
