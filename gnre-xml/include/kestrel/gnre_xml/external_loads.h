#pragma once

// What libxml2 may read besides the document it parses: a DTD, an external entity, a schema that
// a schema includes or imports. libxml2 (2.9 in Debian 12) has one loader for all of it, for the
// whole process; swapping it around each parse, as a parse on another thread may be doing at the
// same moment, loses one thread's choice to another's. So one loader is installed, once, and never
// swapped; what it lets through is the calling thread's own choice, set for a scope:
//
//   const ExternalLoads none(ExternalLoads::Nothing);               // parsing a user's message
//   const ExternalLoads schemas(ExternalLoads::WithinFolder, dir);  // loading a schema package
//
// A thread that chose nothing gets libxml2's own loader, as before.

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::gnre_xml {

class ExternalLoads {
public:
    enum Policy {
        Nothing,       // every external load is refused
        WithinFolder,  // only files inside the folder (or below it, links resolved); no network
    };

    explicit ExternalLoads(Policy policy, const std::filesystem::path& folder = {});
    ~ExternalLoads();  // the thread's earlier choice comes back
    ExternalLoads(const ExternalLoads&) = delete;
    ExternalLoads& operator=(const ExternalLoads&) = delete;

    // What was asked for and refused during the scope, as libxml2 named it.
    const std::vector<std::string>& refused() const;

    struct Choice;  // the thread's current choice (defined with the loader)

private:
    Choice* own_;
    Choice* previous_;
};

}  // namespace kestrel::gnre_xml
