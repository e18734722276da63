/*
 * Turns gnre-sim's command line into checked SimOptions, or into the exit code to end with. The
 * work has two stages: declareOptions lets CLI11 fill a RawOptions with the text as typed, then
 * convert checks ranges, allowed values and combinations and builds the typed options. Every
 * refusal in convert is a cli::UsageError, which parseSimOptions catches together with CLI11's own
 * exceptions and prints on standard error.
 */
#include "sim_options.h"

#include <filesystem>
#include <iostream>

#include "portuguese_cli.h"
#include "simulator_server.h"
#include "state_folder.h"

namespace gnre_sim {
namespace {

namespace cli = kestrel::cli;

// Numbers stay text here so that convert can check them and name the parameter in its refusal. An
// empty string stands for a parameter that was not given; the other initial values are the
// defaults, and they pass through the same checks as typed ones.
struct RawOptions {
    std::string host = "127.0.0.1";
    std::string port = "0";
    std::string portFile;
    std::string stateFolder;
    std::string certificateFile;
    std::string keyFile;
    std::string clientCaFile;
    bool portalTls = false;
    std::string schemasFolder;
    std::string scenarioFile;
    std::string ambiente = "2";
    std::string processingSeconds;
    std::string slowSeconds = "5";
    std::vector<std::string> faults;
};

// The example scenario the help points at: the one installed beside the program
// (share/doc/kestrel/examples); from a build folder, where the installation puts it and the source
// tree's (the man page is made from a build folder).
std::string exampleScenario() {
    std::error_code error;
    // On Linux this link leads to the running program, so /usr/bin/gnre-sim looks for its example
    // under /usr/share/doc/kestrel/examples, wherever the installation was put.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto installed =
        program.parent_path().parent_path() / "share/doc/kestrel/examples/cenario-exemplo.xml";
    // error still holds the result of read_symlink at this point; it has to be tested before
    // is_regular_file overwrites it.
    if (!error && std::filesystem::is_regular_file(installed, error)) {
        return installed.lexically_normal().string();
    }
    // The macro has to be a string literal, since it is joined to the text after it at compile
    // time.
    return KESTREL_EXAMPLES_INSTALLED "/cenario-exemplo.xml; no código-fonte, examples/cenario-exemplo.xml";
}

// CLI11 keeps references to raw's fields and writes to them during app.parse, so raw must outlive
// the parse and stay at the same address.
void declareOptions(CLI::App& app, RawOptions& raw) {
    app.add_option("--endereco", raw.host, "Endereço de escuta: 127.0.0.1 (padrão), ::1 ou localhost")
        ->type_name("ENDERECO");
    app.add_option("--porta", raw.port, "Porta HTTPS; 0 (padrão) escolhe uma porta livre")
        ->type_name("PORTA");
    app.add_option("--arquivo-porta", raw.portFile, "Grava a porta escolhida neste arquivo quando pronto")
        ->type_name("ARQUIVO");
    app.add_option("--estado", raw.stateFolder,
                   "Pasta de estado: CA de teste, certificado do servidor e lotes recebidos "
                   "(padrão: $XDG_STATE_HOME/gnre-sim ou ~/.local/state/gnre-sim)")
        ->type_name("PASTA");
    app.add_option("--certificado", raw.certificateFile,
                   "Certificado PEM do servidor (com a cadeia) em vez do gerado na pasta de estado")
        ->type_name("ARQUIVO");
    app.add_option("--chave", raw.keyFile, "Chave privada PEM do --certificado")->type_name("ARQUIVO");
    app.add_option(
           "--ca-cliente,--client-ca", raw.clientCaFile,
           "Exige no TLS um certificado de cliente emitido por esta CA (PEM); sem ela, o aperto de mão "
           "é recusado")
        ->type_name("ARQUIVO");
    app.add_flag("--tls-portal", raw.portalTls,
                 "Oferece no TLS só o que o Portal GNRE oferece: TLS 1.2 com as suítes ECDHE-RSA-AES-GCM "
                 "(sem ela: TLS 1.2 e 1.3 com as suítes padrão do OpenSSL)");
    app.add_option("--schemas", raw.schemasFolder,
                   "Pasta dos XSD da GNRE: valida cada mensagem e recusa a inválida com o código do serviço")
        ->type_name("PASTA");
    // The description is built when the option is declared, so exampleScenario looks at the disk
    // on every run and not just for --help.
    app.add_option(
           "--cenario", raw.scenarioFile,
           "Arquivo XML de cenário: recusas por CNPJ (101, 102, 154), guias recusadas por UF, receita "
           "ou valor, resultado 404, tempo de processamento (veja " +
               exampleScenario() + ")")
        ->type_name("ARQUIVO");
    app.add_option("--ambiente", raw.ambiente,
                   "Ambiente informado nos recibos: 1 produção, 2 homologação (padrão)")
        ->type_name("1|2");
    app.add_option(
           "--processamento", raw.processingSeconds,
           "Segundos em que um lote recém-recebido fica \"em processamento\" (401), como informado em "
           "tempoEstimadoProc; padrão: o do --cenario, ou 2; 0 responde o resultado logo")
        ->type_name("SEGUNDOS");
    // The limit shown is the constant that convert enforces, so help and check cannot drift apart.
    app.add_option(
           "--atraso-lento", raw.slowSeconds,
           "Espera da falha \"lento\", de 0 a " + std::to_string(kLongestSlowDelay.count()) + " s; padrão 5")
        ->type_name("SEGUNDOS");
    app.add_option("--falha", raw.faults,
                   "Falha simulada num caminho: CAMINHO=404|500|html|lento|derrubar; CAMINHO é o caminho "
                   "(/gnreWS/services/GnreConfigUF) ou o nome do serviço (GnreConfigUF); repetível")
        ->type_name("CAMINHO=MODO");
}

std::optional<std::filesystem::path> pathOrNothing(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(text);
}

// Stops at the first value it refuses, so one run reports one problem. It touches no file: whether
// the paths exist is left to whoever opens them.
SimOptions convert(const RawOptions& raw) {
    SimOptions options;
    if (!isLoopbackHost(raw.host)) {
        throw cli::UsageError("--endereco: o simulador só escuta em loopback (127.0.0.1, ::1 ou localhost)");
    }
    options.host = raw.host;
    options.port = cli::parseInteger("--porta", raw.port, 0, 65535);
    options.portFile = pathOrNothing(raw.portFile);
    options.stateFolder =
        raw.stateFolder.empty() ? defaultStateFolder() : std::filesystem::path(raw.stateFolder);
    options.certificateFile = pathOrNothing(raw.certificateFile);
    options.keyFile = pathOrNothing(raw.keyFile);
    // True when just one of the two was given. Neither is fine, and the server then uses the
    // certificate generated in the state folder.
    if (options.certificateFile.has_value() != options.keyFile.has_value()) {
        throw cli::UsageError("--certificado e --chave vão juntos");
    }
    options.clientCaFile = pathOrNothing(raw.clientCaFile);
    options.portalTls = raw.portalTls;
    options.schemasFolder = pathOrNothing(raw.schemasFolder);
    options.scenarioFile = pathOrNothing(raw.scenarioFile);
    if (raw.ambiente != "1" && raw.ambiente != "2") {
        throw cli::UsageError("--ambiente: use 1 (produção) ou 2 (homologação)");
    }
    options.ambiente = raw.ambiente;
    // Left unset when the parameter is absent, so that the scenario's time or the default can
    // apply. A typed 0 is a real value and is kept; the upper limit, 86400, is one day.
    if (!raw.processingSeconds.empty()) {
        options.processingTime =
            std::chrono::seconds(cli::parseInteger("--processamento", raw.processingSeconds, 0, 86400));
    }
    options.slowDelay = std::chrono::seconds(
        cli::parseInteger("--atraso-lento", raw.slowSeconds, 0, static_cast<int>(kLongestSlowDelay.count())));
    for (const auto& text : raw.faults) {
        // One unreadable setting refuses the whole command line, so the simulator does not start
        // with only part of the faults asked for.
        const auto setting = parseFaultSetting(text);
        if (!setting) {
            throw cli::UsageError("--falha: '" + text + "' não é CAMINHO=404|500|html|lento|derrubar");
        }
        options.faults.push_back(*setting);
    }
    return options;
}

}  // namespace

std::variant<SimOptions, int> parseSimOptions(int argc, char** argv) {
    CLI::App app(
        "gnre-sim: simulador local dos web services da GNRE (GnreLoteRecepcao, GnreResultadoLote e "
        "GnreConfigUF) em HTTPS no 127.0.0.1, para testes e demonstrações. Encerre com Ctrl+C.",
        "gnre-sim");
    cli::usePortuguese(app);
    RawOptions raw;
    declareOptions(app, raw);
    cli::addVersionFlag(app, "gnre-sim");
    // CLI11 reports --help and --version by throwing, and both exceptions derive from ParseError.
    // Their handlers must stay ahead of the ParseError one, or asking for help would print an
    // error and return 2.
    try {
        app.parse(argc, argv);
        // Called inside the try block so that its UsageError reaches the handler below.
        return convert(raw);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << app.version() << "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "gnre-sim: " << cli::describeParseError(error) << "\n";
    } catch (const cli::UsageError& error) {
        std::cerr << "gnre-sim: " << error.what() << "\n";
    }
    // Reached only from the two error handlers.
    return 2;
}

}  // namespace gnre_sim
