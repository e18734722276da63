// The one place that lists kestrel's subcommands. A new subcommand is a new
// cmd_<name>.cpp, its factory in commands.h, and one line here.
#include "commands.h"

namespace kestrel::cli {

std::vector<std::unique_ptr<Command>> allCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(makeEnviarCommand());
    commands.push_back(makeLoteCommand());
    commands.push_back(makeResultadoCommand());
    commands.push_back(makeConfigUfCommand());
    commands.push_back(makeConsultaGuiasCommand());
    commands.push_back(makeGuiaPdfCommand());
    commands.push_back(makeGuiasDaNfeCommand());
    commands.push_back(makeCertificadosCommand());
    commands.push_back(makeDiagnosticarCommand());
    commands.push_back(makeValidarCommand());
    commands.push_back(makeEsquemasCommand());
    return commands;
}

}  // namespace kestrel::cli
