// kestrel resultado: asks GnreResultadoLote for the result of a batch (TConsLote_GNRE).
// With --saida, a payment file the answer carries (arquivoPagamento) is written beside it.
#include "commands.h"
#include "service_command.h"

namespace kestrel::cli {

std::unique_ptr<Command> makeResultadoCommand() {
    return makeServiceCommand(
        {.name = "resultado",
         .description = "Consulta o resultado de um lote (TConsLote_GNRE) no GnreResultadoLote; "
                        "devolve TResultLote_GNRE",
         .message = "TConsLote_GNRE",
         .answer = "TResultLote_GNRE",
         .defaultVersion = "2.00",
         .exports = &Kestrel32::resultadoLote,
         .savesPaymentFile = true,
         .examples = {"kestrel resultado consulta-lote.xml --uf 29 --certificado 0",
                      "kestrel resultado consulta-lote.xml --uf 29 --certificado 0 --saida "
                      "resultado.xml"}});
}

}  // namespace kestrel::cli
