// CLI11 with help and error texts in Portuguese, for the project's command-line programs
// (kestrel and gnre-sim). Values are read as text and checked by the helpers below, so
// every refusal reads in Portuguese.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel::cli {

// A refused parameter; what() is one Portuguese line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Help labels, help flag and the default option group in Portuguese. Call before
// adding options.
void usePortuguese(CLI::App& app);

// The same for a subcommand made with add_subcommand (its help flag is made before
// the defaults apply).
void usePortugueseInSubcommand(CLI::App& subcommand);

// Placeholders in Portuguese words: an argument shows its own name alone (not "ARQUIVO TEXTO"),
// an option left with CLI11's generic "TEXT" shows "VALOR". Call after the options are declared;
// reaches the subcommands too.
void usePortuguesePlaceholders(CLI::App& app);

// --version: prints "<program> <version>" and ends with 0 (catch CLI::CallForVersion and
// print app.version()).
void addVersionFlag(CLI::App& app, const std::string& program);

// One Portuguese line for a CLI11 parse error (unknown option, missing value...).
std::string describeParseError(const CLI::ParseError& error);

// Decimal integer within [lowest, highest]; throws UsageError naming the option.
int parseInteger(std::string_view option, const std::string& text, int lowest, int highest);

}  // namespace kestrel::cli
