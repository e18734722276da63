// kestrel: command-line host of the kestrel32 library.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include "command.h"
#include "completion_table.h"
#include "exit_codes.h"
#include "portuguese_cli.h"

namespace {

using namespace kestrel::cli;

// Nothing ties this text to the exit code constants or to the getenv calls, so a new code or
// variable must be added here by hand as well.
constexpr const char* kFooter = R"(Códigos de saída:
  0  sucesso: o serviço respondeu e o resultado foi mostrado ou gravado
  1  falha interna do kestrel
  2  parâmetros do kestrel inválidos ou ausentes
  3  parâmetro recusado pela biblioteca (-4: UF); o --ambiente o kestrel confere antes (2)
  4  falha na transmissão (-1: conexão, TLS, HTTP, tempo esgotado)
  5  erro de arquivo (entrada inexistente ou ilegível, saída não gravável)
  6  biblioteca kestrel32 não encontrada ou incompleta
  7  o serviço respondeu sem a mensagem esperada (falha SOAP ou outra página); a resposta
     foi mostrada ou gravada inteira
  8  o serviço respondeu com um código de recusa (por exemplo 102: CNPJ não habilitado; 602:
     recibo desconhecido; 453: UF não cadastrada); o resumo mostra o código e o motivo
  9  diagnosticar encontrou um passo com FALHA
  10 a mensagem não passou na validação (esquema XSD ou regras da UF); nada foi enviado
  11 esquemas XSD não instalados (kestrel esquemas instalar PASTA)
  12 enviar: situação desconhecida (o lote pode ter chegado ao portal); nada foi reenviado
  13 enviar --aguardar: o lote ainda estava em processamento ao fim da espera
  14 guias-da-nfe: falta uma escolha do usuário (diz qual campo, de qual UF)
  15 guias-da-nfe: nenhuma guia é devida pelas NF-e (o motivo de cada uma é mostrado)

Variáveis de ambiente do kestrel:
  KESTREL32_LIBRARY            caminho da libkestrel32.so (se --biblioteca não for dado)
  KESTREL_ESQUEMAS             pasta dos esquemas instalados (padrão ${XDG_DATA_HOME:-~/.local/share}/kestrel/esquemas)
  KESTREL_ENVIOS               registro do enviar (padrão ${XDG_STATE_HOME:-~/.local/state}/kestrel/envios)

Variáveis lidas pela biblioteca kestrel32:
  KESTREL32_HOST_HOMOLOGACAO, KESTREL32_HOST_PRODUCAO, KESTREL32_HOST_PORTAL
                               servidores dos serviços (host ou host:porta), no lugar dos do portal
  KESTREL32_CA_FILE            arquivo PEM com ACs confiáveis além das do sistema
  KESTREL32_CERT_STORE         repositório de certificados (padrão ${XDG_DATA_HOME:-~/.local/share}/kestrel32/MY)
  KESTREL32_PKCS11_MODULES     módulos PKCS#11 de tokens e cartões além dos registrados no p11-kit (separados por ':')
  KESTREL32_TOKEN_PIN          PIN do token quando não há tela para perguntá-lo (sem ela, nenhum login é tentado)
  KESTREL32_APP_DIR            pasta de proxy_config.res e DefCertificado.res (padrão: a do programa)
  KESTREL32_CODEPAGE           página de código dos textos da biblioteca; o kestrel usa UTF-8 se não definida
  KESTREL32_CONNECT_TIMEOUT    segundos para conectar, proxy e TLS incluídos (padrão 60)
  KESTREL32_RECEIVE_TIMEOUT    segundos sem nenhum byte depois de conectado (padrão 30)
  KESTREL32_TOTAL_TIMEOUT      segundos para a troca inteira (padrão 300)
  KESTREL32_MAX_RESPONSE_MB    maior resposta aceita, em MiB (padrão 64)
  KESTREL32_UI                 headless: nenhuma janela (mensagens na saída de erro); qt: janelas Qt
  KESTREL32_LOG                arquivo onde cada chamada é registrada (endereço, tempos, falha)

Exemplos (cada comando tem os seus: kestrel COMANDO --help):
  kestrel diagnosticar --certificado 0
  kestrel enviar lote.xml --uf 29 --certificado 0 --aguardar)";

// A null command means there is nothing left to run: parse has already printed the help, version
// or error, and main returns exitCode as it is.
struct ParsedCommand {
    Command* command = nullptr;
    int exitCode = kSuccess;  // when no command is to run
};

// The first word that is neither an option nor an option's value: where a command is expected.
std::optional<std::string> firstWord(int argc, char** argv,
                                     const std::vector<std::string>& optionsWithValue) {
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            // After "--" the next argument is taken as the word even if it begins with a dash.
            return i + 1 < argc ? std::optional(std::string(argv[i + 1])) : std::nullopt;
        }
        if (!argument.starts_with("-")) {
            return argument;
        }
        // Only the separate form is matched. "--biblioteca=/x/lib.so" carries its value in the
        // same argument, so nothing more is skipped for it.
        if (std::find(optionsWithValue.begin(), optionsWithValue.end(), argument) != optionsWithValue.end()) {
            // In "--biblioteca /x/lib.so enviar" this steps over the path, so the word found is
            // "enviar"; without it the path would be reported as an unknown command.
            ++i;  // its value
        }
    }
    return std::nullopt;
}

// Runs CLI11 and turns each of its parsing outcomes into a command to run or an exit code, with
// the text already printed. Help and version arrive as exceptions too. Both derive from
// CLI::ParseError, so their handlers must stay ahead of the general one or they would be reported
// as usage errors.
ParsedCommand parse(CLI::App& app, std::vector<std::pair<CLI::App*, Command*>>& subcommands, int argc,
                    char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CLI11 passes this on to the subcommand already parsed, so "kestrel enviar --help" shows
        // the help of enviar.
        std::cout << app.help();
        return {nullptr, kSuccess};
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return {nullptr, kSuccess};
    } catch (const CLI::ParseError& error) {
        // The list must name the program's own options that take a value, as added in main; a new
        // one left out here would have its value mistaken for the command.
        const auto word = firstWord(argc, argv, {"--biblioteca"});
        const bool known =
            word && std::any_of(subcommands.begin(), subcommands.end(),
                                [&](const auto& entry) { return entry.second->name() == *word; });
        // A mistyped command gets its own message, since CLI11's error may speak of some other
        // argument. For "kestrel envair lote.xml" the word is "envair", which matches no name, so
        // the valid names are listed. With a known command, or no word at all, CLI11's own error
        // is described instead.
        if (word && !known) {
            std::string names;
            for (const auto& [subcommand, command] : subcommands) {
                names += (names.empty() ? "" : ", ") + command->name();
            }
            std::cerr << "kestrel: comando desconhecido: '" << *word << "' (os comandos são " << names
                      << "; kestrel --help mostra a lista)\n";
            return {nullptr, kUsageError};
        }
        std::cerr << "kestrel: " << describeParseError(error) << "\n";
        return {nullptr, kUsageError};
    }
    for (const auto& [subcommand, command] : subcommands) {
        if (subcommand->parsed()) {
            return {command, kSuccess};
        }
    }
    // Reached when the line parses but names no command.
    std::cerr << "kestrel: informe um comando (kestrel --help mostra a lista)\n";
    return {nullptr, kUsageError};
}

}  // namespace

// Builds the command tree, answers the completion request, parses the line and runs the chosen
// command. The library is not loaded until the command asks the environment for it, so help and
// usage errors work on a machine without it.
int main(int argc, char** argv) {
    CLI::App app("kestrel: envia mensagens aos web services da GNRE pela biblioteca kestrel32", "kestrel");
    usePortuguese(app);
    addVersionFlag(app, "kestrel");
    // CLI11 keeps a reference to this string and fills it during parsing; it stays empty when the
    // option is not given.
    std::string libraryPath;
    app.add_option("--biblioteca", libraryPath, "Caminho da libkestrel32.so a carregar")
        ->type_name("CAMINHO");

    // Owns the command objects. The pairs in subcommands and the parsed result hold plain pointers
    // into it, so it must live until run returns.
    auto commands = allCommands();
    std::vector<std::pair<CLI::App*, Command*>> subcommands;
    for (auto& command : commands) {
        auto* subcommand = app.add_subcommand(command->name(), command->description());
        subcommand->group("Comandos");
        usePortugueseInSubcommand(*subcommand);
        // declare comes before the placeholders are translated, so whatever it adds to the
        // subcommand is already there to be treated.
        command->declare(*subcommand);
        usePortuguesePlaceholders(*subcommand);
        subcommands.emplace_back(subcommand, command.get());
    }
    // After the subcommands: CLI11 hands the program's footer to subcommands made after it.
    app.footer(kFooter);
    // Answered before parsing, and only when it is the sole argument, as argc also counts the
    // program name. It has to follow the loop above, which fills the tree that the table is
    // printed from.
    if (argc == 2 && std::string_view(argv[1]) == kCompletionTableOption) {
        printCompletionTable(app, std::cout);
        return kSuccess;
    }
    const auto parsed = parse(app, subcommands, argc, argv);
    if (parsed.command == nullptr) {
        return parsed.exitCode;
    }

    // Results are shown on a UTF-8 terminal and written as UTF-8 files.
    ::setenv("KESTREL32_CODEPAGE", "UTF-8", 0);
    // Held outside the lambda so that the first request loads the library and later ones get the
    // same object, which then outlives run. Loading happens after the setenv above, so the library
    // finds the code page already set.
    std::unique_ptr<Kestrel32> library;
    const CommandEnvironment environment{
        [&]() -> Kestrel32& {
            if (!library) {
                // An empty path is passed as no choice, which leaves KESTREL32_LIBRARY and the
                // usual folders to be searched.
                library = loadKestrel32(libraryPath.empty() ? std::nullopt : std::optional(libraryPath));
            }
            return *library;
        },
        std::cout, std::cerr};
    // The specific handlers come first: LibraryError is also a std::exception, and the last
    // handler would report it as an internal failure.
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
