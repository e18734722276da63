// The words each kestrel command accepts, for the bash completion that the build makes from them,
// so that the completion offers exactly what the commands take.
#pragma once

#include <CLI/CLI.hpp>

#include <iosfwd>

namespace kestrel::cli {

// The hidden option that prints the table instead of running a command.
inline constexpr const char* kCompletionTableOption = "--tabela-do-complemento";

// Writes bash assignments: `_kestrel_commands` (the commands), and for the program and each command
// path (`certificados importar` becomes `certificados_importar`) `_kestrel_options_PATH` (its long
// options) and, when it has some, `_kestrel_subcommands_PATH`; and `_kestrel_options_with_value`, the
// options that take the next word as their value.
void printCompletionTable(const CLI::App& app, std::ostream& out);

}  // namespace kestrel::cli
