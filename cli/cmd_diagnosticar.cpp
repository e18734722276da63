// kestrel diagnosticar: checks, in order and without sending any message, what a call needs to
// reach the GNRE service; for a certificate on a token, the token and its PIN too (a login only
// with --pin-stdin). The command's options; the steps are in diagnosis_steps.cpp, the network
// side in network_probe.cpp.
#include <cstdint>
#include <optional>
#include <string>

#include "command_help.h"
#include "commands.h"
#include "diagnosis_steps.h"
#include "portuguese_cli.h"

namespace kestrel::cli {
namespace {

class DiagnosticarCommand : public Command {
public:
    std::string name() const override { return "diagnosticar"; }
    std::string description() const override {
        return "Confere, sem enviar mensagem, o caminho até o serviço: configurações, nome, TCP, TLS, "
               "certificado do cliente e proxy";
    }
    void declare(CLI::App& command) override {
        command.add_option("--ambiente", ambiente_, "1 produção, 2 homologação (padrão 2)")->type_name("1|2");
        command
            .add_option("--certificado", certificate_,
                        "Linha do certificado a conferir (padrão: a do DefCertificado.res, ou a 0)")
            ->type_name("INDICE");
        command.add_flag(
            "--pin-stdin", pinFromStandardInput_,
            "Certificado num token (A3): lê o PIN da entrada padrão (no terminal, sem eco) e faz "
            "uma tentativa de login, para conferir o PIN e a aceitação do certificado pelo "
            "servidor; sem esta opção nenhum login é tentado");
        command.footer(
            helpFooter({.examples = {"kestrel diagnosticar --certificado 0",
                                     "kestrel diagnosticar --ambiente 1 --certificado 0",
                                     "kestrel diagnosticar --certificado 1 --pin-stdin"},
                        .exitCodes = {0, 2, 9},
                        .ownWords = {{0, "todos os passos deram OK (nenhuma mensagem foi enviada)"},
                                     {9, "um passo deu FALHA: corrija o primeiro e rode de novo"}}}));
    }
    int run(const CommandEnvironment& environment) override {
        std::optional<int> ambiente;
        std::optional<int> row;
        if (!ambiente_.empty()) {
            ambiente = parseInteger("--ambiente", ambiente_, INT32_MIN, INT32_MAX);
        }
        if (!certificate_.empty()) {
            row = parseInteger("--certificado", certificate_, INT32_MIN, INT32_MAX);
        }
        return runDiagnosis(ambiente, row, pinFromStandardInput_, environment.out);
    }

private:
    std::string ambiente_;
    std::string certificate_;
    bool pinFromStandardInput_ = false;
};

}  // namespace

std::unique_ptr<Command> makeDiagnosticarCommand() {
    return std::make_unique<DiagnosticarCommand>();
}

}  // namespace kestrel::cli
