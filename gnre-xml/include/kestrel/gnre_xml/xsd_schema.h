#pragma once

// Loading an XSD schema (with the files it includes and imports, from its own folder). A schema
// names the files it includes, and libxml2 would read whatever it names: an absolute path
// anywhere, "..", a network address. Only files inside the main schema's folder are read; libxml2's
// messages go to the sink (or nowhere), never to standard error. A loaded schema is read-only and
// may be shared by threads; each validation makes its own context.

#include <libxml/xmlschemas.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/gnre_xml/untrusted_xml.h"

namespace kestrel::gnre_xml {

struct SchemaFree {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
using XmlSchemaPtr = std::unique_ptr<xmlSchema, SchemaFree>;

struct LoadedSchema {
    XmlSchemaPtr schema;  // null when the schema could not be loaded
    bool opened = false;  // false: not even a schema parser could be made for the file
    // What the schema named outside its folder, as it named it: refused, never read. A schema
    // that names any such file is not loaded (schema is null).
    std::vector<std::string> refusedIncludes;
};

// sink hears each report of the schema parser, in order.
LoadedSchema loadXsdSchema(const std::filesystem::path& mainSchema, const XmlReportSink& sink = {});

}  // namespace kestrel::gnre_xml
