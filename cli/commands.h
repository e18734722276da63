// The factory of each subcommand (one per cmd_<name>.cpp).
#pragma once

#include <memory>

#include "command.h"

namespace kestrel::cli {

std::unique_ptr<Command> makeLoteCommand();
std::unique_ptr<Command> makeResultadoCommand();
std::unique_ptr<Command> makeConfigUfCommand();
std::unique_ptr<Command> makeCertificadosCommand();
std::unique_ptr<Command> makeDiagnosticarCommand();
std::unique_ptr<Command> makeValidarCommand();
std::unique_ptr<Command> makeEsquemasCommand();
std::unique_ptr<Command> makeEnviarCommand();
std::unique_ptr<Command> makeConsultaGuiasCommand();
std::unique_ptr<Command> makeGuiaPdfCommand();
std::unique_ptr<Command> makeGuiasDaNfeCommand();

}  // namespace kestrel::cli
