/*
 * Compiles an XSD file with libxml2 and passes the parser's errors to the caller's sink. The
 * folder guard and the error capture are set up before the parser exists and outlive it. The
 * result separates a parser that could not be created from a schema that was opened but failed to
 * compile.
 */
#include "kestrel/gnre_xml/xsd_schema.h"

#include "kestrel/gnre_xml/external_loads.h"
#include "kestrel/gnre_xml/xml_error_capture.h"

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
    const ExternalLoads folderOnly(ExternalLoads::WithinFolder,
                                   std::filesystem::absolute(mainSchema).parent_path());
    const XmlErrorCapture unattached;  // what libxml2 reports without the schema parser's context
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserFree> parser(
        xmlSchemaNewParserCtxt(mainSchema.string().c_str()));
    if (!parser) {
        return loaded;
    }
    loaded.opened = true;
    // The context is a plain void pointer, hence the const_cast; forward() makes the sink const
    // again before calling it.
    xmlSchemaSetParserStructuredErrors(parser.get(), &forward, const_cast<XmlReportSink*>(&sink));
    loaded.schema.reset(xmlSchemaParse(parser.get()));
    // Read only after the parse, because includes are loaded during it.
    loaded.refusedIncludes = folderOnly.refused();
    if (!loaded.refusedIncludes.empty()) {
        loaded.schema.reset();  // without a part it names, it is not the schema it says it is
    }
    return loaded;
}

}  // namespace kestrel::gnre_xml
