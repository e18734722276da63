// gnre-sim: the embedded GNRE service. Serves until SIGINT or SIGTERM.
#include <libxml/parser.h>
#include <signal.h>

#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "gnre_service.h"
#include "server_identity.h"
#include "sim_options.h"
#include "simulator_server.h"
#include "state/batch_store.h"
#include "state/scenario.h"
#include "state_folder.h"

#include <kestrel/file_replacement.h>

namespace {

using namespace gnre_sim;

// Request lines come from the server's threads; each is written whole.
void printLine(const std::string& line) {
    // One mutex for the whole process, shared by the server's threads and the main thread. The
    // flush in std::endl lets a program reading the output through a pipe see each line at once.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cout << line << std::endl;
}

// Readers of the port file see either nothing or the whole number.
void writePortFile(const std::filesystem::path& file, int port) {
    try {
        // The system_error is turned into a runtime_error that names the file, and main prints it
        // before exiting with 1.
        kestrel::files::replaceFile(file, std::to_string(port) + "\n");
    } catch (const std::system_error& failure) {
        throw std::runtime_error("não foi possível gravar " + file.string() + ": " +
                                 failure.code().message());
    }
}

// Used both for the mask in main and for the wait in serve. The two sets must stay equal, because
// sigwait needs its signals blocked beforehand.
sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

Scenario readScenario(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file ends
    // in this error too, not in the parser.
    if (!in || !(text << in.rdbuf())) {
        throw std::runtime_error("não foi possível ler o cenário " + file.string());
    }
    try {
        return parseScenario(text.str());
    } catch (const ScenarioError& error) {
        // The parser sees only text, so the file name is added here.
        throw std::runtime_error("cenário " + file.string() + ": " + error.what());
    }
}

ServerIdentity loadIdentity(const SimOptions& options) {
    // Options that name a certificate file must also name a key file, since both are dereferenced
    // here. The state folder's own CA is then not used.
    if (options.certificateFile) {
        return identityFromFiles(*options.certificateFile, *options.keyFile);
    }
    return identityFromStateFolder(options.stateFolder);
}

// Takes the port that was really bound, because options.port may be 0, and the processing time
// that was finally chosen, which may come from the scenario.
void announce(const SimOptions& options, const ServerIdentity& identity, const BatchStore& store, int port,
              std::chrono::seconds processingTime) {
    printLine("gnre-sim: serviços em https://" + options.host + ":" + std::to_string(port) +
              "/gnreWS/services/ (GnreLoteRecepcao, GnreResultadoLote, GnreConfigUF)");
    if (identity.caFile) {
        printLine("gnre-sim: CA de teste " + identity.caFile->string() +
                  (identity.issuedNow ? " (certificado do servidor emitido agora)" : "") +
                  "; aponte KESTREL32_CA_FILE para ela");
    }
    printLine("gnre-sim: pasta de estado " + options.stateFolder.string() + ", " +
              std::to_string(store.size()) + " lote(s) guardado(s)");
    if (options.schemasFolder) {
        printLine("gnre-sim: validando as mensagens com os XSD de " + options.schemasFolder->string());
    }
    if (options.scenarioFile) {
        printLine("gnre-sim: cenário " + options.scenarioFile->string());
    }
    printLine("gnre-sim: lotes novos ficam em processamento (401) por " +
              std::to_string(processingTime.count()) + " s");
    if (options.portalTls) {
        printLine(std::string("gnre-sim: TLS como o do portal: só TLS 1.2, suítes ") + kPortalCipherSuites);
    }
    if (options.clientCaFile) {
        printLine("gnre-sim: exige certificado de cliente emitido pela CA " + options.clientCaFile->string());
    }
    for (const auto& fault : options.faults) {
        printLine("gnre-sim: falha ligada " + fault.path + "=" + std::string(nameOf(fault.mode)));
    }
    printLine("gnre-sim: pronto (Ctrl+C encerra)");
}

int serve(const SimOptions& options) {
    // Must come first: the identity and the batch archive below both use this folder.
    prepareStateFolder(options.stateFolder);
    const auto identity = loadIdentity(options);
    ServiceSettings settings;
    settings.ambiente = options.ambiente;
    // The command line wins over the scenario, and the scenario over the default. With 5 s in the
    // options and 30 s in the scenario the result is 5 s; without the option it is 30 s.
    settings.processingTime = options.processingTime.value_or(kDefaultProcessingTime);
    if (options.schemasFolder) {
        // Broken schemas or scenarios throw here, before a port is opened.
        settings.schemas = std::make_shared<RequestSchemas>(*options.schemasFolder);
    }
    if (options.scenarioFile) {
        settings.scenario = std::make_shared<Scenario>(readScenario(*options.scenarioFile));
        if (!options.processingTime && settings.scenario->processingTime) {
            settings.processingTime = *settings.scenario->processingTime;
        }
    }
    // The archive reports its warnings through printLine, so they do not mix with request lines
    // from other threads.
    auto archive = std::make_shared<BatchFolder>(
        options.stateFolder, [](const std::string& warning) { printLine("gnre-sim: " + warning); });
    auto store = std::make_shared<BatchStore>(archive);
    auto service = std::make_shared<GnreService>(store, settings);

    ServerOptions serverOptions;
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    serverOptions.clientCaFile = options.clientCaFile;
    serverOptions.portalTls = options.portalTls;
    serverOptions.slowDelay = options.slowDelay;
    serverOptions.log = printLine;
    SimulatorServer server(service, identity, serverOptions);
    // Set before start(), so that the first request already meets the configured faults.
    for (const auto& fault : options.faults) {
        server.faults().set(fault);
    }
    const int port = server.start();
    announce(options, identity, *store, port, service->processingTime());
    // Last: whoever waits for the port file finds the service ready and announced.
    if (options.portFile) {
        writePortFile(*options.portFile, port);
    }

    const sigset_t signals = stopSignals();
    int received = 0;
    // Blocks the main thread while the server's threads do the work. A stop signal that arrived
    // during startup stays pending, since main blocked it, and ends this wait at once.
    sigwait(&signals, &received);
    printLine(std::string("gnre-sim: sinal ") + (received == SIGINT ? "SIGINT" : "SIGTERM") +
              " recebido, encerrando");
    // Returns after the listener thread has been joined, so the closing line below comes after the
    // server's work.
    server.stop();
    printLine("gnre-sim: encerrado");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Block the stop signals before any thread starts, so every thread inherits the mask
    // and only sigwait() in serve() receives them.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process; with SIGPIPE
    // ignored the write just fails with EPIPE.
    signal(SIGPIPE, SIG_IGN);

    const auto parsed = parseSimOptions(argc, argv);
    // An int means that parsing already settled the outcome and the process ends with that code;
    // otherwise the variant holds the options.
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    // libxml2 wants its global state set up once on the main thread before other threads use the
    // parser.
    xmlInitParser();
    try {
        // Startup failures arrive here as exceptions, become one line on stderr and give exit code
        // 1.
        return serve(std::get<SimOptions>(parsed));
    } catch (const std::exception& error) {
        std::cerr << "gnre-sim: " << error.what() << std::endl;
        return 1;
    }
}
