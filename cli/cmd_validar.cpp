// kestrel validar: checks GNRE messages against the official schemas before they are sent
// or after they are received.
//
//   kestrel validar lote.xml                 the schema comes from the installed packages
//   kestrel validar lote.xml --esquemas DIR  ... or from a folder of .xsd files
//   kestrel validar --config-uf rj.xml lote.xml     also each guide against its state's rules
//   kestrel validar --config-uf-guardada lote.xml   ... kept by kestrel config-uf --guardar
//
// Exit code 0 when every file is valid, 10 when a problem was found, 11 when a schema is
// missing (and nothing else was wrong).
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <kestrel/validation/state_rules_input.h>

#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"
#include "message_check.h"
#include "portuguese_cli.h"
#include "state_rules_files.h"

namespace kestrel::cli {
namespace {

class ValidarCommand final : public Command {
public:
    std::string name() const override { return "validar"; }
    std::string description() const override {
        return "Valida mensagens GNRE (as seis: lote, recibo, consulta, resultado, consulta e configuração "
               "da UF) pelos esquemas XSD oficiais; mostra cada problema com linha e elemento";
    }

    void declare(CLI::App& command) override {
        command.add_option("ARQUIVO", files_, "Arquivos XML das mensagens")->type_name("ARQUIVO");
        command
            .add_option(
                "--esquemas", schemaFolder_,
                "Pasta com os arquivos .xsd a usar, em vez dos pacotes instalados com kestrel esquemas "
                "instalar")
            ->type_name("PASTA");
        command
            .add_option(
                "--config-uf", configFiles_,
                "Resposta TConfigUf de uma UF (kestrel config-uf); cada guia do lote dessa UF é conferida "
                "com as exigências dela. Pode ser repetida, uma por UF")
            ->type_name("CONFIG.xml")
            ->allow_extra_args(false);  // one file per --config-uf: what follows is the message
        command.add_flag("--config-uf-guardada", keptConfig_,
                         "Confere as guias com as configurações guardadas por kestrel config-uf --guardar "
                         "(funciona sem rede)");
        command
            .add_option("--ambiente", ambiente_,
                        "Ambiente das configurações guardadas: 1 produção, 2 homologação "
                        "(padrão 2)")
            ->type_name("1|2");
        command.footer(helpFooter(
            {.examples = {"kestrel validar lote.xml", "kestrel validar lote.xml --config-uf-guardada"},
             .exitCodes = {0, 2, 5, 10, 11},
             .ownWords = {{0,
                           "tudo certo: a mensagem passou no esquema (e nas regras da UF, quando pedidas)"},
                          {10, "algum problema (esquema ou regras da UF); a lista mostra cada um"}},
             .notes = "Esquemas instalados: $KESTREL_ESQUEMAS ou "
                      "${XDG_DATA_HOME:-~/.local/share}/kestrel/esquemas."}));
    }

    int run(const CommandEnvironment& environment) override {
        if (files_.empty()) {
            throw UsageError("validar: informe o arquivo da mensagem (por exemplo kestrel validar lote.xml)");
        }
        auto schemas = validation::SchemaSource::installed();
        if (!schemaFolder_.empty()) {
            if (!std::filesystem::is_directory(schemaFolder_)) {
                throw UsageError("--esquemas: " + schemaFolder_ + " não é uma pasta");
            }
            schemas.folder = schemaFolder_;
        }
        const auto rules = stateRules(environment);
        // With several files the code tells the gravest outcome: a problem found, then a
        // missing schema, then an unreadable file.
        const auto gravity = [](int code) {
            return code == kInvalidMessage ? 3 : code == kSchemasMissing ? 2 : code == kFileError ? 1 : 0;
        };
        int worst = kSuccess;
        for (const auto& file : files_) {
            std::string bytes;
            try {
                bytes = readInputFile(file, kLargestMessageFile);
            } catch (const std::runtime_error& error) {
                environment.err << "kestrel: " << error.what() << "\n";
                worst = gravity(kFileError) > gravity(worst) ? kFileError : worst;
                continue;
            }
            int code = checkMessage(file, bytes, schemas, environment.out, environment.err);
            if (rules) {
                const int rulesCode = checkRules(file, bytes, *rules, environment);
                code = gravity(rulesCode) > gravity(code) ? rulesCode : code;
            }
            worst = gravity(code) > gravity(worst) ? code : worst;
        }
        return worst;
    }

private:
    using RulesByUf = std::map<std::string, validation::StateRules>;

    std::optional<RulesByUf> stateRules(const CommandEnvironment& environment) const {
        if (configFiles_.empty() && !keptConfig_) {
            return std::nullopt;
        }
        const int ambiente = keptConfig_ ? parseInteger("--ambiente", ambiente_, 1, 2) : 2;
        return loadStateRules(configFiles_, keptConfig_, ambiente, environment.err);
    }

    static int checkRules(const std::string& file, const std::string& bytes, const RulesByUf& rules,
                          const CommandEnvironment& environment) {
        std::vector<validation::Guide> guides;
        try {
            // When the file is not a readable batch, the success returned below has gravity 0 and
            // so leaves the code from checkMessage as it was.
            guides = validation::readBatchGuides(bytes);
        } catch (const validation::RulesInputError& error) {
            environment.out << file << ": regras da UF não conferidas: " << error.what() << "\n";
            return kSuccess;  // not a batch: the schema check already said what it is
        }
        int problems = 0;
        // Findings with checked false are printed as "aviso" and not counted. Two checked findings
        // and one unchecked give three lines, a total of 2 and kInvalidMessage.
        for (const auto& finding : validation::checkStateRules(guides, rules)) {
            environment.out << file << ": " << (finding.checked ? "" : "aviso: ")
                            << validation::describeRuleFinding(finding) << "\n";
            problems += finding.checked ? 1 : 0;
        }
        // Warnings alone still reach this branch, so a file can show "aviso" lines and end with
        // success.
        if (problems == 0) {
            environment.out << file << ": regras da UF atendidas (" << guides.size()
                            << (guides.size() == 1 ? " guia)" : " guias)") << "\n";
            return kSuccess;
        }
        environment.out << file << ": " << problems << (problems == 1 ? " exigência" : " exigências")
                        << " da UF não atendida" << (problems == 1 ? "" : "s") << "\n";
        return kInvalidMessage;
    }

    std::vector<std::string> files_;
    std::string schemaFolder_;
    std::vector<std::string> configFiles_;
    bool keptConfig_ = false;
    // Kept as text because parseInteger does the conversion and receives the bounds 1 and 2; the
    // default selects homologation.
    std::string ambiente_ = "2";
};

}  // namespace

std::unique_ptr<Command> makeValidarCommand() {
    return std::make_unique<ValidarCommand>();
}

}  // namespace kestrel::cli
