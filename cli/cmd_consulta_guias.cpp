// kestrel consulta-guias: the guide-query services of manual 2.07 and later.
//
//   kestrel consulta-guias enviar consulta.xml --uf 26      TLote_ConsultaGNRE to GnreLoteRecepcaoConsulta;
//                                                           answers TRetLote_GNRE (the query's receipt)
//   kestrel consulta-guias resultado recibo.xml --uf 26     TConsLote_GNRE to GnreResultadoLoteConsulta;
//                                                           answers TResultLote_GNRE (the guides found)
//
// Both take the options of the other service commands (--saida, --forma, --certificado...).
#include "commands.h"
#include "portuguese_cli.h"
#include "service_command.h"

namespace kestrel::cli {
namespace {

// Groups two service commands under one name and does no service work itself: declare gives each
// child its own CLI11 subcommand, and run hands over to the one that was parsed. declare must come
// before run, which dereferences the pointers set there.
class ConsultaGuiasCommand final : public Command {
public:
    // Each .name is also the word typed after consulta-guias, since declare registers the child
    // under its name(). The exports are pointers to members, so building the children needs no
    // Kestrel32 object yet.
    ConsultaGuiasCommand()
        : send_(makeServiceCommand({.name = "enviar",
                                    .description =
                                        "Envia um lote de consultas de guias (TLote_ConsultaGNRE) ao "
                                        "GnreLoteRecepcaoConsulta; devolve o recibo (TRetLote_GNRE)",
                                    .message = "TLote_ConsultaGNRE",
                                    .answer = "TRetLote_GNRE",
                                    .defaultVersion = "2.00",
                                    .exports = &Kestrel32::loteRecepcaoConsulta,
                                    .examples = {"kestrel consulta-guias enviar consulta-guias.xml --uf 29 "
                                                 "--certificado 0"}})),
          result_(makeServiceCommand(
              {.name = "resultado",
               .description = "Pede ao GnreResultadoLoteConsulta o resultado de um lote de "
                              "consultas (TConsLote_GNRE com o recibo); devolve "
                              "TResultLote_GNRE com as guias encontradas",
               .message = "TConsLote_GNRE",
               .answer = "TResultLote_GNRE",
               .defaultVersion = "2.00",
               .exports = &Kestrel32::resultadoLoteConsulta,
               .examples = {"kestrel consulta-guias resultado consulta-recibo.xml --uf 29 "
                            "--certificado 0"}})) {}

    std::string name() const override { return "consulta-guias"; }
    std::string description() const override {
        return "Consulta guias já emitidas (serviços GnreLoteRecepcaoConsulta e GnreResultadoLoteConsulta, "
               "manual "
               "2.07 em diante): enviar o lote de consultas, depois pedir o resultado";
    }

    void declare(CLI::App& command) override {
        // The minimum of 0 lets a bare "kestrel consulta-guias" pass the parser and reach the
        // UsageError in run; the maximum of 1 keeps both steps from being chosen in one call.
        command.require_subcommand(0, 1);
        command.footer(
            "Exemplos:\n"
            "  kestrel consulta-guias enviar consulta-guias.xml --uf 29 --certificado 0\n"
            "  kestrel consulta-guias resultado consulta-recibo.xml --uf 29 --certificado 0\n"
            "(os códigos de saída de cada passo: kestrel consulta-guias enviar --help)");
        // The child declares its options on this new App, not on the parent, so both steps can
        // have their own --uf without a name clash.
        sendApp_ = command.add_subcommand(send_->name(), send_->description());
        usePortugueseInSubcommand(*sendApp_);
        send_->declare(*sendApp_);
        resultApp_ = command.add_subcommand(result_->name(), result_->description());
        usePortugueseInSubcommand(*resultApp_);
        result_->declare(*resultApp_);
    }

    // The chosen child's exit code is returned unchanged.
    int run(const CommandEnvironment& environment) override {
        if (sendApp_->parsed()) {
            return send_->run(environment);
        }
        if (resultApp_->parsed()) {
            return result_->run(environment);
        }
        // Reached when neither word was given, which the parser allows.
        throw UsageError("consulta-guias: informe enviar ou resultado (kestrel consulta-guias --help)");
    }

private:
    // The same child object gets declare and then run, so it can hold its parsed options between
    // the two calls.
    std::unique_ptr<Command> send_;
    std::unique_ptr<Command> result_;
    // Not owned: CLI11 keeps each subcommand inside its parent App, so these are valid only while
    // that App lives. Null until declare has run.
    CLI::App* sendApp_ = nullptr;
    CLI::App* resultApp_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> makeConsultaGuiasCommand() {
    return std::make_unique<ConsultaGuiasCommand>();
}

}  // namespace kestrel::cli
