// kestrel lote: sends a batch of guides (TLote_GNRE) to GnreLoteRecepcao.
#include "commands.h"
#include "service_command.h"

namespace kestrel::cli {

// Only the data of the service is given here; makeServiceCommand supplies the behaviour. exports
// selects the Kestrel32 member to call. savesPaymentFile is left at its default, unlike in
// resultado, whose answer can carry a payment file.
std::unique_ptr<Command> makeLoteCommand() {
    return makeServiceCommand(
        {.name = "lote",
         .description = "Envia um lote de guias (TLote_GNRE) ao GnreLoteRecepcao; devolve o "
                        "recibo (TRetLote_GNRE)",
         .message = "TLote_GNRE",
         .answer = "TRetLote_GNRE",
         .defaultVersion = "2.00",
         .exports = &Kestrel32::loteRecepcao,
         .examples = {"kestrel lote lote.xml --uf 29 --certificado 0",
                      "kestrel lote lote.xml --uf BA --certificado 0 --forma arquivo --saida "
                      "recibo.xml"}});
}

}  // namespace kestrel::cli
