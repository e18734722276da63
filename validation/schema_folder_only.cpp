#include "schema_folder_only.h"

#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>

#include <mutex>
#include <optional>
#include <string_view>

namespace kestrel::validation {
namespace {

namespace fs = std::filesystem;

// libxml2 has one entity loader for the whole process; the limit is the thread's own, so other
// threads' parsing (with no limit set) goes on as before.
struct Limit {
    fs::path folder;  // empty: no limit on this thread
    std::vector<std::string> refused;
};
thread_local Limit limit;
xmlExternalEntityLoader previousLoader = nullptr;
std::once_flag loaderInstalled;

// The local file a URL names: a path (relative ones from the working folder, as libxml2 opens
// them), or a file: URL; nothing for any other scheme.
std::optional<fs::path> localFile(std::string_view url) {
    std::string path(url);
    if (url.starts_with("file://")) {
        path = std::string(url.substr(7));
        if (path.starts_with("localhost/")) {
            path = path.substr(9);
        }
    } else if (url.find("://") != std::string_view::npos || url.starts_with("http:") ||
               url.starts_with("ftp:")) {
        return std::nullopt;
    }
    if (char* unescaped = xmlURIUnescapeString(path.c_str(), 0, nullptr)) {
        path = unescaped;
        xmlFree(unescaped);
    }
    if (path.empty()) {
        return std::nullopt;
    }
    return fs::absolute(path);  // a relative name is opened from the working folder
}

bool inside(const fs::path& folder, const fs::path& file) {
    std::error_code error;
    const auto resolved = fs::weakly_canonical(file, error);
    if (error) {
        return false;
    }
    auto part = resolved.begin();
    for (const auto& step : folder) {
        if (part == resolved.end() || *part != step) {
            return false;
        }
        ++part;
    }
    return part != resolved.end();
}

xmlParserInputPtr loadInsideFolder(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (limit.folder.empty()) {
        return previousLoader(url, id, context);
    }
    const auto file = url ? localFile(url) : std::nullopt;
    if (file && inside(limit.folder, *file)) {
        return previousLoader(file->c_str(), id, context);
    }
    limit.refused.push_back(url ? url : "");
    return nullptr;
}

}  // namespace

SchemaFolderOnly::SchemaFolderOnly(const fs::path& folder) {
    std::call_once(loaderInstalled, [] {
        previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&loadInsideFolder);
    });
    std::error_code error;
    limit.folder = fs::weakly_canonical(fs::absolute(folder), error);
    if (error || limit.folder.empty()) {
        limit.folder = "/nonexistent-schema-folder";  // nothing is inside it
    }
    limit.refused.clear();
}

SchemaFolderOnly::~SchemaFolderOnly() {
    limit.folder.clear();
}

const std::vector<std::string>& SchemaFolderOnly::refusedLocations() const {
    return limit.refused;
}

}  // namespace kestrel::validation
