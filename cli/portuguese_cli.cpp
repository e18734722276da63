/*
 * Puts CLI11's help and parse errors into Portuguese and reads integers strictly. Labels and
 * defaults are set on an app before its options exist, while placeholders are corrected by a walk
 * over the finished command tree. Refusals take two paths: CLI11's own errors are reworded by
 * their name, and values checked here throw UsageError.
 */
#include "portuguese_cli.h"

#include <charconv>
#include <memory>

namespace kestrel::cli {
namespace {

// Cuts at the first colon and space: "not expected: --x" gives "--x". Text without them comes back
// whole.
std::string afterColon(const std::string& text) {
    const auto colon = text.find(": ");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

}  // namespace

void usePortuguese(CLI::App& app) {
    auto formatter = std::make_shared<CLI::Formatter>();
    formatter->label("Usage", "Uso");
    formatter->label("OPTIONS", "OPÇÕES");
    formatter->label("SUBCOMMAND", "COMANDO");
    formatter->label("SUBCOMMANDS", "COMANDOS");
    formatter->label("Positionals", "Argumentos");
    formatter->label("REQUIRED", "(obrigatório)");
    formatter->label("TEXT", "TEXTO");
    formatter->label("Env", "Variável");
    formatter->label("Needs", "Requer");
    formatter->label("Excludes", "Exclui");
    formatter->column_width(34);
    app.formatter(formatter);
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
}

void usePortuguesePlaceholders(CLI::App& app) {
    for (CLI::Option* option : app.get_options()) {
        // Options given a type name of their own, such as ARQUIVO, keep it.
        if (option->get_type_name() != "TEXT") {
            continue;
        }
        option->type_name(option->get_positional() ? "" : "VALOR");
    }
    // The filter that accepts everything matters: without a filter CLI11 returns only the
    // subcommands parsed from the command line, and at declaration time there are none.
    for (CLI::App* subcommand : app.get_subcommands([](CLI::App*) { return true; })) {
        usePortuguesePlaceholders(*subcommand);
    }
}

void addVersionFlag(CLI::App& app, const std::string& program) {
    app.set_version_flag("--version", program + " " + KESTREL_VERSION, "Mostra a versão e sai");
}

void usePortugueseInSubcommand(CLI::App& subcommand) {
    if (auto* help = subcommand.get_help_ptr()) {
        help->group("Opções");
    }
}

std::string describeParseError(const CLI::ParseError& error) {
    const std::string name = error.get_name();
    const std::string text = error.what();
    // The text is tested besides the name, so this wording is recognised under another error name
    // too.
    if (name == "ExtrasError" || text.starts_with("The following argument")) {
        return "argumento não esperado: " + afterColon(text);
    }
    if (name == "RequiredError") {
        return "falta um parâmetro obrigatório: " + text;
    }
    if (name == "ArgumentMismatch") {
        return "a opção precisa de um valor: " + text;
    }
    if (name == "OptionNotFound") {
        return "opção desconhecida: " + text;
    }
    if (name == "RequiresError" || name == "ExcludesError") {
        return "combinação de opções inválida: " + text;
    }
    return "parâmetros inválidos: " + text;
}

int parseInteger(std::string_view option, const std::string& text, int lowest, int highest) {
    int value = 0;
    // from_chars accepts a minus sign but no plus sign or leading space, and reports a number too
    // large for int as a failure. It stops at the first character it cannot use, so "12x" is
    // caught by comparing end with the end of the text.
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(option) + ": '" + text + "' não é um número inteiro");
    }
    // Both bounds are allowed: with 1 and 2, "2" passes and "3" is refused.
    if (value < lowest || value > highest) {
        throw UsageError(std::string(option) + ": " + text + " fora do intervalo " + std::to_string(lowest) +
                         " a " + std::to_string(highest));
    }
    return value;
}

}  // namespace kestrel::cli
