// kestrel config-uf: asks GnreConfigUF what a state requires (TConsultaConfigUf).
#include "commands.h"
#include "service_command.h"

namespace kestrel::cli {

// Needs no class of its own: the fields passed here are what sets this command apart from others
// built by makeServiceCommand. keepsAnswers goes with --guardar in the second example; the two
// consulta-guias services leave it unset.
std::unique_ptr<Command> makeConfigUfCommand() {
    return makeServiceCommand(
        {.name = "config-uf",
         .description = "Consulta as configurações de uma UF (TConsultaConfigUf) no "
                        "GnreConfigUF; devolve TConfigUf",
         .message = "TConsultaConfigUf",
         .answer = "TConfigUf",
         .defaultVersion = "1.00",
         .exports = &Kestrel32::configUF,
         .keepsAnswers = true,
         .examples = {"kestrel config-uf consulta-uf.xml --uf 29 --certificado 0",
                      "kestrel config-uf consulta-uf.xml --uf 29 --certificado 0 --guardar"}});
}

}  // namespace kestrel::cli
