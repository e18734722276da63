#include "kestrel/gnre_xml/xsd_schema.h"

namespace kestrel::gnre_xml {
namespace {

struct SchemaParserFree {
    void operator()(xmlSchemaParserCtxt* parser) const { xmlSchemaFreeParserCtxt(parser); }
};

void forward(void* sink, xmlError* error) {
    const auto& reportSink = *static_cast<const XmlReportSink*>(sink);
    if (error != nullptr && reportSink) {
        reportSink(*error);
    }
}

}  // namespace

LoadedSchema loadXsdSchema(const std::filesystem::path& mainSchema, const XmlReportSink& sink) {
    LoadedSchema loaded;
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserFree> parser(
        xmlSchemaNewParserCtxt(mainSchema.string().c_str()));
    if (!parser) {
        return loaded;
    }
    loaded.opened = true;
    xmlSchemaSetParserStructuredErrors(parser.get(), &forward, const_cast<XmlReportSink*>(&sink));
    loaded.schema.reset(xmlSchemaParse(parser.get()));
    return loaded;
}

}  // namespace kestrel::gnre_xml
