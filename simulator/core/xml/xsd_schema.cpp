/*
 * Loads XSD files into shared, immutable schemas and validates libxml2 nodes against them.
 * RequestSchemas picks the schema by service and hands the node to XsdSchema, which validates it
 * in a context of its own. Load and validation errors both pass through FirstError, so a caller
 * gets one message instead of libxml2's whole list.
 */
#include "xml/xsd_schema.h"

#include <libxml/xmlerror.h>

#include <stdexcept>

namespace gnre_sim {
namespace {

struct ValidContextFree {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

// Keeps the first error reported through libxml2's structured error callback.
struct FirstError {
    std::optional<std::string> text;

    // Has the signature of libxml2's C callback, so the collector arrives as an untyped pointer.
    // Later errors are dropped because they are often consequences of the first.
    static void collect(void* self, xmlError* error) {
        auto* first = static_cast<FirstError*>(self);
        if (first->text || error == nullptr) {
            return;
        }
        std::string message = error->message ? error->message : "erro de validação";
        // libxml2 ends its messages with a newline; "bad value.\n" becomes "bad value.", which
        // fits inside a longer sentence.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
            message.pop_back();
        }
        first->text = message;
    }
};

}  // namespace

std::shared_ptr<const XsdSchema> XsdSchema::load(const std::filesystem::path& mainSchema) {
    FirstError error;
    kestrel::gnre_xml::LoadedSchema loaded = kestrel::gnre_xml::loadXsdSchema(
        mainSchema,
        [&error](const xmlError& report) { FirstError::collect(&error, const_cast<xmlError*>(&report)); });
    // Tested before the other outcomes, so that the error names the refused include and not just a
    // schema that failed to load.
    if (!loaded.refusedIncludes.empty()) {
        throw std::runtime_error("o schema " + mainSchema.string() + " inclui " +
                                 loaded.refusedIncludes.front() +
                                 ", fora da pasta dos schemas; esse arquivo não foi lido");
    }
    if (!loaded.opened) {
        throw std::runtime_error("não foi possível abrir o schema " + mainSchema.string());
    }
    if (!loaded.schema) {
        throw std::runtime_error("schema " + mainSchema.string() +
                                 " inválido ou ilegível: " + error.text.value_or("sem detalhe"));
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const XsdSchema>(new XsdSchema(std::move(loaded.schema)));
}

std::optional<std::string> XsdSchema::validate(const xmlNode* element) const {
    std::unique_ptr<xmlSchemaValidCtxt, ValidContextFree> context(xmlSchemaNewValidCtxt(schema_.get()));
    if (!context) {
        return "sem memória para validar";
    }
    FirstError error;
    xmlSchemaSetValidStructuredErrors(context.get(), &FirstError::collect, &error);
    const int result = xmlSchemaValidateOneElement(context.get(), const_cast<xmlNode*>(element));
    // Zero means valid. A positive result is a validation error and a negative one an internal
    // failure; both are reported as a problem.
    if (result == 0) {
        return std::nullopt;
    }
    return error.text.value_or("documento inválido para o schema");
}

RequestSchemas::RequestSchemas(const std::filesystem::path& folder) {
    // These three are required: a failed load throws out of the constructor. The map keys are
    // views, so the names from traitsOf must outlive the map.
    for (const auto service : {Service::LoteRecepcao, Service::ResultadoLote, Service::ConfigUF}) {
        const auto name = traitsOf(service).mainSchema;
        byMainSchema_[name] = XsdSchema::load(folder / name);
    }
    const auto queries = traitsOf(Service::LoteRecepcaoConsulta).mainSchema;
    if (std::filesystem::exists(folder / queries)) {
        byMainSchema_[queries] = XsdSchema::load(folder / queries);
    }
}

std::optional<std::string> RequestSchemas::validate(Service service, const xmlNode* message) const {
    const auto schema = byMainSchema_.find(traitsOf(service).mainSchema);
    // A service whose schema was not loaded gives the same result as a valid message.
    if (schema == byMainSchema_.end()) {
        return std::nullopt;
    }
    return schema->second->validate(message);
}

}  // namespace gnre_sim
