// XSD validation with libxml2. A loaded schema is read-only and may be shared by
// threads; each validation makes its own context.
#pragma once

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kestrel/gnre_xml/xsd_schema.h"
#include "xml/service.h"

namespace gnre_sim {

class XsdSchema {
public:
    // Loads a main schema file and the files it includes. Throws std::runtime_error
    // with libxml2's reason when it cannot.
    static std::shared_ptr<const XsdSchema> load(const std::filesystem::path& mainSchema);

    // Nothing when the element (and what it holds) is valid; otherwise the first
    // problem, in one line.
    std::optional<std::string> validate(const xmlNode* element) const;

    XsdSchema(const XsdSchema&) = delete;
    XsdSchema& operator=(const XsdSchema&) = delete;

private:
    explicit XsdSchema(kestrel::gnre_xml::XmlSchemaPtr schema) : schema_(std::move(schema)) {}
    kestrel::gnre_xml::XmlSchemaPtr schema_;
};

// The request schemas of the services, from one XSD folder. The guide-query schema
// is newer than the other files; a folder without it leaves those requests unchecked.
class RequestSchemas {
public:
    // Throws std::runtime_error naming the file that could not be loaded.
    explicit RequestSchemas(const std::filesystem::path& folder);

    std::optional<std::string> validate(Service service, const xmlNode* message) const;

private:
    std::map<std::string_view, std::shared_ptr<const XsdSchema>> byMainSchema_;
};

}  // namespace gnre_sim
