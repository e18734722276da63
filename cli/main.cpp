// kestrel: command-line host of the kestrel32 library.
#include <cstdlib>
#include <iostream>

#include "command.h"
#include "exit_codes.h"
#include "portuguese_cli.h"

namespace {

using namespace kestrel::cli;

constexpr const char* kFooter = R"(Códigos de saída:
  0  sucesso: o serviço respondeu e o resultado foi mostrado ou gravado
  1  falha interna do kestrel
  2  parâmetros do kestrel inválidos ou ausentes
  3  parâmetro recusado pela biblioteca (-3: ambiente; -4: UF)
  4  falha na transmissão (-1: conexão, TLS, HTTP, tempo esgotado)
  5  erro de arquivo (entrada inexistente ou ilegível, saída não gravável)
  6  biblioteca kestrel32 não encontrada ou incompleta
  7  o serviço respondeu sem a mensagem esperada (falha SOAP ou outra página); a resposta
     foi mostrada ou gravada inteira

Variáveis de ambiente:
  KESTREL32_LIBRARY            caminho da libkestrel32.so (se --biblioteca não for dado)
  KESTREL32_CODEPAGE           página de código dos textos da biblioteca; o kestrel usa UTF-8 se não definida
  KESTREL32_HOST_HOMOLOGACAO, KESTREL32_HOST_PRODUCAO, KESTREL32_CA_FILE,
  KESTREL32_CONNECT_TIMEOUT, KESTREL32_RECEIVE_TIMEOUT   lidas pela própria biblioteca

Exemplo:
  kestrel lote lote.xml --uf 29 --ambiente 2 --forma arquivo --saida recibo.xml)";

struct ParsedCommand {
    Command* command = nullptr;
    int exitCode = kSuccess;  // when no command is to run
};

ParsedCommand parse(CLI::App& app, std::vector<std::pair<CLI::App*, Command*>>& subcommands, int argc,
                    char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return {nullptr, kSuccess};
    } catch (const CLI::ParseError& error) {
        std::cerr << "kestrel: " << describeParseError(error) << "\n";
        return {nullptr, kUsageError};
    }
    for (const auto& [subcommand, command] : subcommands) {
        if (subcommand->parsed()) {
            return {command, kSuccess};
        }
    }
    std::cerr << "kestrel: informe um comando (kestrel --help mostra a lista)\n";
    return {nullptr, kUsageError};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("kestrel: envia mensagens aos web services da GNRE pela biblioteca kestrel32", "kestrel");
    usePortuguese(app);
    app.footer(kFooter);
    std::string libraryPath;
    app.add_option("--biblioteca", libraryPath, "Caminho da libkestrel32.so a carregar")
        ->type_name("CAMINHO");

    auto commands = allCommands();
    std::vector<std::pair<CLI::App*, Command*>> subcommands;
    for (auto& command : commands) {
        auto* subcommand = app.add_subcommand(command->name(), command->description());
        subcommand->group("Comandos");
        usePortugueseInSubcommand(*subcommand);
        command->declare(*subcommand);
        subcommands.emplace_back(subcommand, command.get());
    }
    const auto parsed = parse(app, subcommands, argc, argv);
    if (parsed.command == nullptr) {
        return parsed.exitCode;
    }

    // Results are shown on a UTF-8 terminal and written as UTF-8 files.
    ::setenv("KESTREL32_CODEPAGE", "UTF-8", 0);
    std::unique_ptr<Kestrel32> library;
    const CommandEnvironment environment{
        [&]() -> Kestrel32& {
            if (!library) {
                library = loadKestrel32(libraryPath.empty() ? std::nullopt : std::optional(libraryPath));
            }
            return *library;
        },
        std::cout, std::cerr};
    try {
        return parsed.command->run(environment);
    } catch (const UsageError& error) {
        std::cerr << "kestrel: " << error.what() << "\n";
        return kUsageError;
    } catch (const LibraryError& error) {
        std::cerr << "kestrel: " << error.what() << "\n";
        return kLibraryUnavailable;
    } catch (const std::exception& error) {
        std::cerr << "kestrel: falha inesperada: " << error.what() << "\n";
        return kInternalError;
    }
}
