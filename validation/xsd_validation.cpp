/*
 * Checks the bytes of a GNRE message against the XSD schema for its kind and turns the problems
 * into Portuguese findings. validateMessage parses the bytes, takes the message out of a SOAP
 * envelope, identifies its kind and version, finds the schema file in a given folder or among the
 * installed packages, and validates just that element. Parser, schema and content findings go into
 * one ValidationReport, limited to kMaxFindings with the rest counted. A fault in the document
 * becomes a finding, while a schema that is missing or does not load is thrown as an exception.
 */
#include "kestrel/validation/xsd_validation.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <memory>

#include "kestrel/gnre_xml/gnre_elements.h"
#include "kestrel/gnre_xml/untrusted_xml.h"
#include "kestrel/gnre_xml/xsd_schema.h"
#include "kestrel/validation/content_checks.h"
#include "kestrel/validation/schema_store.h"
#include "unpublished_elements.h"
#include "xml_path.h"

namespace kestrel::validation {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSoap12Namespace = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kSoap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
// Lets a unique_ptr release the libxml2 validation context on each way out, exceptions included.
struct ValidFree {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

using gnre_xml::text;

const xmlNode* firstElementChild(const xmlNode* node) {
    const auto elements = gnre_xml::childElements(node);
    return elements.empty() ? nullptr : elements.front();
}

// The GNRE message of a document: its root, or for a SOAP envelope the first element in
// the GNRE namespace within the body (the payload sits in a wrapper element).
const xmlNode* messageElement(const xmlNode* root) {
    const auto rootNamespace = gnre_xml::namespaceOf(root);
    if (text(root->name) != "Envelope" ||
        (rootNamespace != kSoap12Namespace && rootNamespace != kSoap11Namespace)) {
        return root;
    }
    const xmlNode* body = gnre_xml::findChildByLocalName(root, "Body");
    // Follows only the first element child at each level, from the wrapper in Body downwards, and
    // stops at the first one in the GNRE namespace. Later siblings are not looked at.
    for (const xmlNode* candidate = firstElementChild(body); candidate;
         candidate = firstElementChild(candidate)) {
        if (gnre_xml::namespaceOf(candidate) == kGnreNamespace) {
            return candidate;
        }
    }
    // An envelope without such an element is returned as it is, so validateMessage reports it by
    // its own root and namespace.
    return root;
}

MessageIdentity identify(const xmlNode* element) {
    MessageIdentity identity;
    identity.root = text(element->name);
    identity.namespaceUri = std::string(gnre_xml::namespaceOf(element));
    // xmlGetNoNsProp returns a copy that the caller has to free; a missing attribute gives null
    // and leaves versao empty.
    if (xmlChar* versao = xmlGetNoNsProp(element, BAD_CAST "versao")) {
        identity.versao = text(versao);
        xmlFree(versao);
    }
    // resultAsText is set when resultado holds words and no child element: plain text sets it,
    // while the line breaks around an element do not.
    if (const xmlNode* resultado = gnre_xml::findChildByLocalName(element, "resultado")) {
        bool hasText = false;
        bool hasGuide = false;
        for (const xmlNode* child = resultado->children; child; child = child->next) {
            hasGuide = hasGuide || child->type == XML_ELEMENT_NODE;
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                for (const char c : text(child->content)) {
                    hasText = hasText || (c != ' ' && c != '\n' && c != '\r' && c != '\t');
                }
            }
        }
        identity.resultAsText = hasText && !hasGuide;
    }
    return identity;
}

// Receives libxml2 errors and appends them as findings. With schemaErrors true, each error counts
// and may carry a node for the path; with it false, only the first is kept. It owns nothing, so
// the vector, counter and message must outlive the call that reports to it.
struct Collector {
    std::vector<Finding>* findings;
    std::size_t* omitted;
    const xmlNode* message;
    bool schemaErrors;

    // Static, with the collector passed as a plain pointer, because libxml2 takes a C callback.
    static void collect(void* self, xmlError* error) {
        auto* collector = static_cast<Collector*>(self);
        if (error == nullptr || error->level == XML_ERR_WARNING) {
            return;
        }
        if (!collector->schemaErrors && !collector->findings->empty()) {
            return;  // after the first parse error the rest only follow from it
        }
        // At the limit errors are still counted, so the report can tell how many were left out.
        if (collector->findings->size() >= kMaxFindings) {
            ++*collector->omitted;
            return;
        }
        Finding finding;
        finding.line = error->line;
        const std::string message = error->message ? error->message : "";
        if (collector->schemaErrors) {
            const auto* node = static_cast<const xmlNode*>(error->node);
            if (node && node->type == XML_ELEMENT_NODE) {
                finding.element = text(node->name);
                finding.path = pathBelow(node, collector->message);
                // Falls back on the node's own line when the error carries none.
                if (finding.line <= 0) {
                    finding.line = static_cast<int>(xmlGetLineNo(node));
                }
            }
            finding.message = portugueseSchemaMessage(message);
        } else {
            finding.message = portugueseParseMessage(message);
        }
        collector->findings->push_back(std::move(finding));
    }
};

gnre_xml::XmlSchemaPtr loadSchema(const fs::path& mainSchema) {
    std::vector<Finding> errors;
    std::size_t omitted = 0;
    // These findings only feed the exception text below, so the parse mode is enough: the first
    // error is the one quoted, and no path is built.
    Collector collector{&errors, &omitted, nullptr, false};
    // Only the package's own folder is read (loadXsdSchema refuses what a schema names elsewhere).
    gnre_xml::LoadedSchema loaded = gnre_xml::loadXsdSchema(mainSchema, [&collector](const xmlError& error) {
        Collector::collect(&collector, const_cast<xmlError*>(&error));
    });
    // Tested first, so a refused include is named as the cause even when the schema failed to load
    // as well.
    if (!loaded.refusedIncludes.empty()) {
        throw std::runtime_error("o esquema " + mainSchema.string() + " inclui " +
                                 loaded.refusedIncludes.front() +
                                 ", fora da pasta do pacote de esquemas; esse arquivo não foi lido");
    }
    if (!loaded.opened) {
        throw std::runtime_error("não foi possível abrir o esquema " + mainSchema.string());
    }
    if (!loaded.schema) {
        throw std::runtime_error("o esquema " + mainSchema.string() + " não pôde ser carregado" +
                                 (errors.empty() ? std::string() : ": " + errors.front().message));
    }
    return std::move(loaded.schema);
}

// Adds to findings what stopped the parse. Running out of memory says nothing about the document,
// so it is thrown instead.
gnre_xml::XmlDocPtr parse(std::string_view bytes, std::vector<Finding>& findings, std::size_t& omitted) {
    Collector collector{&findings, &omitted, nullptr, false};
    gnre_xml::ParsedXml parsed =
        gnre_xml::parseUntrustedXml(bytes, "mensagem", [&collector](const xmlError& error) {
            Collector::collect(&collector, const_cast<xmlError*>(&error));
        });
    switch (parsed.refusal) {
        // NoRootElement adds nothing here because validateMessage has its own finding for a
        // document without a root.
        case gnre_xml::XmlRefusal::None:
        case gnre_xml::XmlRefusal::NoRootElement:
            break;
        case gnre_xml::XmlRefusal::TooLarge:
            findings.push_back({0, "", "", "arquivo grande demais para uma mensagem GNRE"});
            break;
        case gnre_xml::XmlRefusal::OutOfMemory:
            throw std::runtime_error("sem memória para ler a mensagem");
        case gnre_xml::XmlRefusal::Doctype:
            findings.push_back(
                {1, "", "", "declaração de tipo de documento (DOCTYPE) não é aceita numa mensagem GNRE"});
            break;
        case gnre_xml::XmlRefusal::NotWellFormed:
            // The parser's own error says more than this general one, which is used only when
            // there is none.
            if (findings.empty()) {
                findings.push_back({0, "", "", "o arquivo não é um documento XML"});
            }
            break;
    }
    return std::move(parsed.doc);
}

// Keeps the same limit as Collector for findings made outside libxml2: what does not fit is
// counted and dropped.
void addWithinLimit(ValidationReport& report, std::vector<Finding> findings) {
    for (auto& finding : findings) {
        if (report.findings.size() < kMaxFindings) {
            report.findings.push_back(std::move(finding));
        } else {
            ++report.omittedFindings;
        }
    }
}

std::string rootsList() {
    std::string list;
    for (const auto& root : knownMessageRoots()) {
        list += (list.empty() ? "" : ", ") + root;
    }
    return list;
}

}  // namespace

SchemaSource SchemaSource::installed() {
    return SchemaSource{std::nullopt, schemaStoreFolder()};
}

void checkSchemaLoads(const fs::path& mainSchema) {
    // The loaded schema is released at once; only the exceptions of loadSchema matter here.
    loadSchema(mainSchema);
}

ValidationReport validateMessage(std::string_view bytes, const SchemaSource& source) {
    ValidationReport report;
    const auto doc = parse(bytes, report.findings, report.omittedFindings);
    if (!doc) {
        return report;
    }
    report.wellFormed = true;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr) {
        report.findings.push_back({0, "", "", "o documento não tem elemento raiz"});
        return report;
    }
    const xmlNode* message = messageElement(root);
    const auto identity = identify(message);
    report.schema = schemaForMessage(identity);
    if (!report.schema) {
        // The order of the tests decides what the reader is told: a wrong namespace first, then an
        // unknown version, then an unknown root. A root in the GNRE namespace that has a versao
        // therefore gets the version message.
        Finding finding{static_cast<int>(xmlGetLineNo(message)), identity.root, "", ""};
        if (identity.namespaceUri != kGnreNamespace) {
            finding.message = "a raiz não está no namespace da GNRE (" + std::string(kGnreNamespace) +
                              "); não é uma mensagem GNRE";
        } else if (!identity.versao.empty()) {
            finding.message = "versão " + identity.versao + " desconhecida para " + identity.root;
        } else {
            finding.message = "não é uma mensagem GNRE conhecida (esperado: " + rootsList() + ")";
        }
        report.findings.push_back(std::move(finding));
        return report;
    }
    if (source.folder) {
        report.schemaFile = *source.folder / report.schema->mainSchema;
        // Checked before loading, so a folder without the file gives SchemaUnavailable and not a
        // general load error.
        if (!fs::is_regular_file(report.schemaFile)) {
            throw SchemaUnavailable("a pasta de esquemas " + source.folder->string() + " não tem " +
                                    report.schema->mainSchema + " (esquema de " + report.schema->message +
                                    ")");
        }
    } else {
        const auto packages = installedPackages(source.store);
        if (packages.empty()) {
            throw SchemaUnavailable(howToInstallSchemas(source.store));
        }
        const auto package = packageHolding(packages, report.schema->mainSchema);
        if (!package) {
            throw SchemaUnavailable("nenhum pacote de esquemas instalado em " + source.store.string() +
                                    " tem " + report.schema->mainSchema + " (esquema de " +
                                    report.schema->message +
                                    "); instale um pacote mais novo do Portal GNRE com: kestrel esquemas "
                                    "instalar PASTA");
        }
        report.schemaFile = package->folder / report.schema->mainSchema;
        // Set only for an installed package; a schema from a given folder has no version to
        // report.
        report.packageVersion = package->version;
    }
    // The parsed document is this call's own, so the message may be edited in place.
    auto setAside =
        setAsideUnpublishedElements(const_cast<xmlNode*>(message), *report.schema, report.schemaFile);
    // Declared before the context, which refers to it, so that the context is freed first.
    const auto schema = loadSchema(report.schemaFile);
    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> context(xmlSchemaNewValidCtxt(schema.get()));
    if (!context) {
        throw std::runtime_error("sem memória para validar");
    }
    Collector collector{&report.findings, &report.omittedFindings, message, true};
    xmlSchemaSetValidStructuredErrors(context.get(), &Collector::collect, &collector);
    // Validates the one element and not the document, since the message may sit inside an envelope
    // that is no part of the GNRE schema.
    const int result = xmlSchemaValidateOneElement(context.get(), const_cast<xmlNode*>(message));
    // Without this, a refusal that came with no error would leave the report without a finding.
    if (result != 0 && report.findings.empty()) {
        report.findings.push_back({static_cast<int>(xmlGetLineNo(message)), identity.root, "",
                                   "o esquema recusa a mensagem (sem detalhe do libxml2)"});
    }
    // Runs while the list holds only the schema stage's findings, before the others are appended.
    explainAlphanumericCnpjRefusals(report.findings);
    // These were found before validation but are added after the schema's, so they take only the
    // room left under the limit.
    addWithinLimit(report, std::move(setAside));
    // Runs whether or not the schema accepted the message, so one report can hold both kinds of
    // finding.
    addWithinLimit(report, checkRequestContent(message));
    return report;
}

}  // namespace kestrel::validation
