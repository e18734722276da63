/*
 * Gives each thread its own rule for what libxml2 may load, behind a single loader shared by the
 * process. Constructing an ExternalLoads points the thread-local `current` at a new Choice, which
 * the loader consults on every request, and destruction restores the pointer saved before it.
 * Scopes therefore nest like a stack and must end in reverse order, on the thread that began them.
 */
#include "kestrel/gnre_xml/external_loads.h"

#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>

#include <mutex>
#include <optional>
#include <string_view>

namespace kestrel::gnre_xml {

namespace fs = std::filesystem;

struct ExternalLoads::Choice {
    Policy policy;
    fs::path folder;
    std::vector<std::string> refused;
};

namespace {

thread_local ExternalLoads::Choice* current = nullptr;  // null: libxml2's own loader
xmlExternalEntityLoader libxmlLoader = nullptr;
std::once_flag installed;

// The local file a URL names: a path (a relative one from the working folder, as libxml2 opens
// it), or a file: URL; nothing for any other scheme.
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
    return fs::absolute(path);
}

bool inside(const fs::path& folder, const fs::path& file) {
    std::error_code error;
    // Links and ".." are resolved before comparing, so a path that only looks as if it lay under
    // the folder doesn't pass.
    const auto resolved = fs::weakly_canonical(file, error);
    if (error) {
        return false;
    }
    auto part = resolved.begin();
    // Compared step by step, not as text: "/a/xsd" must not take in "/a/xsd2/b.xsd".
    for (const auto& step : folder) {
        if (part == resolved.end() || *part != step) {
            return false;
        }
        ++part;
    }
    // A path equal to the folder has no step left and is not inside it.
    return part != resolved.end();
}

xmlParserInputPtr loadAsTheThreadChose(const char* url, const char* id, xmlParserCtxtPtr context) {
    ExternalLoads::Choice* choice = current;
    if (choice == nullptr) {
        return libxmlLoader(url, id, context);
    }
    if (choice->policy == ExternalLoads::WithinFolder) {
        const auto file = url ? localFile(url) : std::nullopt;
        if (file && inside(choice->folder, *file)) {
            return libxmlLoader(file->c_str(), id, context);
        }
    }
    choice->refused.push_back(url ? url : "");
    return nullptr;
}

}  // namespace

ExternalLoads::ExternalLoads(Policy policy, const fs::path& folder)
    : own_(new Choice{policy, {}, {}}), previous_(current) {
    // Saving the loader twice would store our own function in libxmlLoader, which would then call
    // itself without end.
    std::call_once(installed, [] {
        libxmlLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&loadAsTheThreadChose);
    });
    Choice* choice = own_;
    if (policy == WithinFolder) {
        std::error_code error;
        choice->folder = fs::weakly_canonical(fs::absolute(folder), error);
        if (error || choice->folder.empty() || folder.empty()) {
            choice->policy = Nothing;  // a folder that cannot be named holds nothing
        }
    }
    current = choice;
}

ExternalLoads::~ExternalLoads() {
    current = previous_;
    delete own_;
}

// The list belongs to this object's Choice: copy it to keep it past the scope. Refusals made
// during a nested scope go to that scope's list.
const std::vector<std::string>& ExternalLoads::refused() const {
    return own_->refused;
}

}  // namespace kestrel::gnre_xml
