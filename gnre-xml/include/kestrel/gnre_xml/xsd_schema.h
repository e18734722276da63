#pragma once

// Loading an XSD schema (with the files it includes and imports, from its own folder). A loaded
// schema is read-only and may be shared by threads; each validation makes its own context.

#include <libxml/xmlschemas.h>

#include <filesystem>
#include <memory>

#include "kestrel/gnre_xml/untrusted_xml.h"

namespace kestrel::gnre_xml {

struct SchemaFree {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
using XmlSchemaPtr = std::unique_ptr<xmlSchema, SchemaFree>;

struct LoadedSchema {
    XmlSchemaPtr schema;  // null when the schema could not be loaded
    bool opened = false;  // false: not even a schema parser could be made for the file
};

// sink hears each report of the schema parser, in order.
LoadedSchema loadXsdSchema(const std::filesystem::path& mainSchema, const XmlReportSink& sink = {});

}  // namespace kestrel::gnre_xml
