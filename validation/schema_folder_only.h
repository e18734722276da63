// Schemas are read from their package's own folder only. A schema names the files it includes and
// imports (schemaLocation), and libxml2 reads whatever it names: an absolute path anywhere on the
// machine, "..", a network address. While a SchemaFolderOnly lives, the schemas that this thread
// loads may include only files inside `folder` (or folders below it, links resolved); any other
// location is refused as if absent, and named by refusedLocations().
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::validation {

class SchemaFolderOnly {
public:
    explicit SchemaFolderOnly(const std::filesystem::path& folder);
    ~SchemaFolderOnly();
    SchemaFolderOnly(const SchemaFolderOnly&) = delete;
    SchemaFolderOnly& operator=(const SchemaFolderOnly&) = delete;

    const std::vector<std::string>& refusedLocations() const;
};

}  // namespace kestrel::validation
