#include "completion_table.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kestrel::cli {
namespace {

std::string variableSuffix(const std::string& path) {
    std::string suffix = path;
    for (char& c : suffix) {
        if (c == '-' || c == ' ') {
            c = '_';
        }
    }
    return suffix;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::vector<CLI::App*> childrenOf(const CLI::App& app) {
    return const_cast<CLI::App&>(app).get_subcommands([](const CLI::App*) { return true; });
}

void printCommand(const CLI::App& app, const std::string& path, std::vector<std::string>& withValue,
                  std::ostream& out) {
    std::vector<std::string> options;
    for (const CLI::Option* option : app.get_options()) {
        for (const auto& name : option->get_lnames()) {
            options.push_back("--" + name);
            if (option->get_expected_max() > 0 &&
                std::find(withValue.begin(), withValue.end(), "--" + name) == withValue.end()) {
                withValue.push_back("--" + name);
            }
        }
    }
    out << "_kestrel_options_" << variableSuffix(path) << "='" << joined(options) << "'\n";
    std::vector<std::string> names;
    for (const CLI::App* child : childrenOf(app)) {
        names.push_back(child->get_name());
    }
    if (!names.empty()) {
        out << (path.empty() ? std::string("_kestrel_commands")
                             : "_kestrel_subcommands_" + variableSuffix(path))
            << "='" << joined(names) << "'\n";
    }
    for (const CLI::App* child : childrenOf(app)) {
        printCommand(*child, path.empty() ? child->get_name() : path + " " + child->get_name(), withValue,
                     out);
    }
}

}  // namespace

void printCompletionTable(const CLI::App& app, std::ostream& out) {
    out << "# Made by kestrel " << kCompletionTableOption << " when kestrel was built.\n";
    std::vector<std::string> withValue;
    printCommand(app, "", withValue, out);
    out << "_kestrel_options_with_value='" << joined(withValue) << "'\n";
}

}  // namespace kestrel::cli
