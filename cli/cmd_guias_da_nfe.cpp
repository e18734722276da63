// kestrel guias-da-nfe: the GNRE guides an NF-e makes due, written as a TLote_GNRE 2.00 that is
// checked against the schemas and the states' rules before it is written.
//
//   kestrel guias-da-nfe nfe.xml --config-uf-guardada --saida lote.xml
//   kestrel guias-da-nfe a.xml b.xml --config-uf ba.xml --fcp separado --escolha RJ:produto=33 --saida
//   lote.xml
//   kestrel guias-da-nfe a.xml b.xml c.xml --config-uf-guardada --agrupar uf --saida lote.xml
//
// The decision log (where each field came from) goes to the terminal and, with --relatorio, to a
// file. An NF-e given again (its access key seen before) makes no more guides; the log names the
// files. Nothing is written when a choice is missing (14), no guide is due (15) or a batch fails its
// checks (10). Several batches (a state's guiasPorLote, 200 guides, 600 KB) go to LOTE.xml,
// LOTE-2.xml, ...
#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>

#include <kestrel/nfe_import/batch_xml.h>
#include <kestrel/nfe_import/decision_report.h>
#include <kestrel/nfe_import/guide_import.h>
#include <kestrel/nfe_import/invoice_schema.h>
#include <kestrel/validation/schema_store.h>
#include <kestrel/validation/state_rules_input.h>

#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"
#include "message_check.h"
#include "output_file.h"
#include "portuguese_cli.h"
#include "state_rules_files.h"

namespace kestrel::cli {
namespace {

// The date is that of the local time zone, not UTC, so near midnight it follows the machine's
// clock setting. localtime_r fills the caller's struct instead of a shared static one.
std::string today() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // A date such as 2024-03-05 takes ten characters, and the eleventh holds the terminating null.
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// LOTE.xml, LOTE-2.xml, ...
std::filesystem::path batchPath(const std::filesystem::path& first, std::size_t index) {
    // The first batch keeps the name the user typed, so a single batch never gets a number.
    if (index == 0) {
        return first;
    }
    // The number counts batches from one: for guias/lote.xml, index 1 gives the stem "lote", then
    // "-2", then ".xml", so the second batch is guias/lote-2.xml.
    auto name = first.stem().string() + "-" + std::to_string(index + 1) + first.extension().string();
    return first.parent_path() / name;
}

// Turns a list of NF-e files into batches in a fixed order: options, state rules, invoices,
// guides, checks, files. parseChoices turns the option texts into ImportChoices, importGuides
// decides the guides from them, and writeBatches checks and saves the result. Each stage can end
// the run with its own exit code, and output files for the batches come only after the last check.
// The NF-e schema check on the way is advice and stops nothing.
class GuiasDaNfeCommand final : public Command {
public:
    std::string name() const override { return "guias-da-nfe"; }
    std::string description() const override {
        return "Monta as guias GNRE devidas por NF-e (DIFAL, ICMS-ST e FCP) num lote TLote_GNRE 2.00 "
               "validado, com o registro de onde veio cada campo";
    }

    // Options with fixed words, such as --fcp or --agrupar, are bound as plain text without a
    // CLI11 validator. parseChoices checks them later, so their errors name the accepted words in
    // Portuguese.
    void declare(CLI::App& command) override {
        command
            .add_option("NFE", files_,
                        "Arquivos XML das NF-e (nfeProc ou NFe, leiaute 4.00); uma NF-e dada mais de uma "
                        "vez (mesma chave de acesso) gera as suas guias uma vez só")
            ->type_name("NFE.xml");
        command.add_option("--saida", output_, "Arquivo do lote a gravar")->type_name("LOTE.xml");
        // Without allow_extra_args(false) a vector option would go on taking the arguments that
        // follow: in "--config-uf ba.xml nfe.xml" the invoice would be read as a second
        // configuration.
        command.add_option("--config-uf", configFiles_, "Resposta TConfigUf de uma UF; pode ser repetida")
            ->type_name("CONFIG.xml")
            ->allow_extra_args(false);
        command.add_flag("--config-uf-guardada", keptConfig_,
                         "Usa as configurações guardadas por kestrel config-uf --guardar");
        command.add_option("--ambiente", ambiente_, "Ambiente: 1 produção, 2 homologação (padrão 2)")
            ->type_name("1|2");
        command
            .add_option("--vencimento", dueDate_,
                        "Vencimento e pagamento: emissao (padrão), hoje ou AAAA-MM-DD")
            ->type_name("emissao|hoje|AAAA-MM-DD");
        command
            .add_option("--fcp", fcp_,
                        "FCP no mesmo item (junto) ou em guia própria, receita 100129 (separado), "
                        "onde a UF deixa em aberto")
            ->type_name("junto|separado");
        command
            .add_option(
                "--agrupar", grouping_,
                "nfe (padrão): uma guia por NF-e e imposto; uf: uma guia por UF e imposto, com uma NF-e "
                "por item (tipoGnre 1), onde a configuração da UF aceita")
            ->type_name("nfe|uf");
        // Limited to one value per use for the same reason as --config-uf, so an NF-e may follow
        // an --escolha.
        command
            .add_option("--escolha", escolhas_,
                        "Valor de um campo que só o usuário sabe, por UF: RJ:produto=33, "
                        "BA:100099.detalhamentoReceita=000001, BA:documentoOrigem=10; com --agrupar uf, "
                        "BA:tipoGnre=1 agrupa onde a configuração da UF não diz, e BA:tipoGnre=0 não agrupa")
            ->type_name("UF:campo=valor")
            ->allow_extra_args(false);
        command.add_flag(
            "--mesmo-com-iest", withIest_,
            "Gera a guia por operação mesmo quando o emitente é inscrito na UF de destino (emit/IEST)");
        command.add_option("--relatorio", report_, "Grava também o registro das decisões neste arquivo")
            ->type_name("ARQUIVO");
        command
            .add_option("--esquemas-nfe", nfeSchemaFolder_,
                        "Pasta de um pacote de esquemas da NF-e (PL_009, PL_010...): cada NF-e é conferida "
                        "por ele, como aviso; sem esta opção, pelo primeiro pacote da NF-e instalado por "
                        "kestrel esquemas instalar que carrega")
            ->type_name("PASTA");
        command
            .add_option("--esquemas", schemaFolder_,
                        "Pasta com os .xsd da GNRE, em vez dos pacotes instalados")
            ->type_name("PASTA");
        command.footer(
            "Códigos de saída: 0 lote gravado; 14 falta uma escolha (diz qual, para qual UF); 15 nenhuma "
            "guia "
            "devida (diz por quê, por NF-e); 10 o lote não passou na validação; 11 esquema não instalado; 5 "
            "arquivo ilegível ou não gravado.\nA assinatura das NF-e não é conferida.");
    }

    int run(const CommandEnvironment& environment) override {
        if (files_.empty() || output_.empty()) {
            throw UsageError(
                "guias-da-nfe: informe as NF-e e o lote a gravar (kestrel guias-da-nfe nfe.xml "
                "--saida lote.xml)");
        }
        // Choices are parsed before a file is opened, so a mistyped option ends the run before any
        // output.
        const auto choices = parseChoices();
        const int ambiente = parseInteger("--ambiente", ambiente_, 1, 2);
        // The same rules serve importGuides, batchesXml and the final check in writeBatches, so
        // guides are checked against the configuration they were built from.
        const auto rules = loadStateRules(configFiles_, keptConfig_, ambiente, environment.err);
        std::vector<nfe_import::Invoice> invoices;
        // Every invoice must be read before guides are made. The first unreadable or invalid file
        // ends the run, so a batch is never built from part of the list.
        for (const auto& file : files_) {
            std::string bytes;
            try {
                bytes = readInputFile(file, kLargestMessageFile);
            } catch (const std::runtime_error& error) {
                environment.err << "kestrel: " << error.what() << "\n";
                return kFileError;
            }
            // Runs before readInvoice and returns nothing: whether the invoice can be used is
            // decided by readInvoice alone.
            warnOfSchema(file, bytes, environment);
            try {
                invoices.push_back(nfe_import::readInvoice(bytes));
                // readInvoice receives only the bytes, so the file name is added afterwards.
                invoices.back().fileName = file;
            } catch (const nfe_import::InvoiceError& error) {
                environment.err << "kestrel: " << file << ": " << error.what() << "\n";
                return kInvalidMessage;
            }
        }
        // All invoices go in one call because a repeated access key and grouping by UF both reach
        // across files.
        const auto result = nfe_import::importGuides(invoices, rules, choices);
        const std::string report = nfe_import::decisionReport(result);
        // The report comes out before the outcome is judged, so the user sees the decisions even
        // when the run ends without a batch.
        environment.out << report;
        if (!report_.empty()) {
            replaceFile(report_, report);
        }
        // Tested before the empty list of guides, so a run that has a missing choice and no guides
        // returns kChoiceNeeded, not kNoGuideDue.
        if (!result.needed.empty()) {
            for (const auto& need : result.needed) {
                environment.err << "kestrel: falta escolher " << need.field << " para " << need.uf
                                << " (NF-e " << need.nfe << ", receita " << need.receita << "): " << need.why
                                << "\n";
            }
            environment.err << "kestrel: nenhum lote gravado; informe com --escolha UF:campo=valor\n";
            return kChoiceNeeded;
        }
        if (result.guides.empty()) {
            environment.err << "kestrel: nenhuma guia devida; nenhum lote gravado\n";
            return kNoGuideDue;
        }
        return writeBatches(nfe_import::batchesXml(result.guides, rules), rules, environment);
    }

private:
    // An option that was not given leaves its field as ImportChoices sets it. A word outside the
    // accepted ones raises UsageError instead of falling back to the default.
    nfe_import::ImportChoices parseChoices() const {
        nfe_import::ImportChoices choices;
        choices.today = today();
        // Kept as text here; run parses the same text with the limits 1 and 2 before the choices
        // are used.
        choices.ambiente = ambiente_;
        choices.withIest = withIest_;
        // True even for "emissao", which changes nothing else here: it tells an explicit choice
        // from the default.
        choices.dueDateGiven = !dueDate_.empty();
        if (dueDate_ == "hoje") {
            choices.dueDate = nfe_import::DueDate::Today;
        } else if (std::regex_match(dueDate_, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) {
            // regex_match must cover the whole text, so 2024-03-05 arrives here while 2024-3-5
            // falls to the error below.
            choices.dueDate = nfe_import::DueDate::Fixed;
            choices.fixedDate = dueDate_;
        } else if (!dueDate_.empty() && dueDate_ != "emissao") {
            throw UsageError("--vencimento: use emissao, hoje ou uma data AAAA-MM-DD (não " + dueDate_ + ")");
        }
        if (fcp_ == "junto" || fcp_ == "separado") {
            choices.fcp =
                fcp_ == "junto" ? nfe_import::FcpPlacement::Together : nfe_import::FcpPlacement::Separate;
        } else if (!fcp_.empty()) {
            throw UsageError("--fcp: use junto ou separado (não " + fcp_ + ")");
        }
        if (grouping_ == "uf") {
            choices.grouping = nfe_import::Grouping::ByState;
        } else if (!grouping_.empty() && grouping_ != "nfe") {
            // Both "nfe" and an absent option keep the default grouping; only other words end
            // here.
            throw UsageError(
                "--agrupar: use nfe (uma guia por NF-e e imposto) ou uf (uma guia por UF e "
                "imposto), não " +
                grouping_);
        }
        // The field part cannot hold "=", so the first one after the colon ends it, and the value
        // may contain more of them or be empty. BA:100099.detalhamentoReceita=000001 gives "BA",
        // "100099.detalhamentoReceita" and "000001"; the dot lets a receita stand before the
        // field.
        const std::regex choice("([A-Z]{2}):([A-Za-z0-9.]+)=(.*)");
        for (const auto& text : escolhas_) {
            std::smatch parts;
            if (!std::regex_match(text, parts, choice)) {
                throw UsageError("--escolha: use UF:campo=valor, por exemplo RJ:produto=33 (não " + text +
                                 ")");
            }
            // A later --escolha for the same UF and field replaces the earlier one.
            choices.byUf[parts[1]][parts[2]] = parts[3];
        }
        return choices;
    }

    // The NF-e's own schema, as a warning: an invoice that misses it on details still has its guides.
    // The package named with --esquemas-nfe, else the first installed one that loads.
    void warnOfSchema(const std::string& file, const std::string& bytes,
                      const CommandEnvironment& environment) const {
        // A folder named by the user stands alone: if it fails, the installed packages are not
        // tried in its place. With no folder and no package installed the list stays empty and the
        // check is silently left out.
        std::vector<std::filesystem::path> packages;
        if (!nfeSchemaFolder_.empty()) {
            packages.push_back(nfeSchemaFolder_);
        } else {
            for (const auto& package : validation::installedNfePackages(validation::schemaStoreFolder())) {
                packages.push_back(package.folder);
            }
        }
        for (const auto& package : packages) {
            try {
                // A package that misses a file it includes says so, rather than failing in libxml2.
                if (const auto missing = validation::missingIncludes(package); !missing.empty()) {
                    environment.out << file << ": aviso: NF-e não conferida pelo pacote " << package.string()
                                    << ": " << missing.front() << "\n";
                    // Moves on to the next package, since this one gave no verdict on the invoice.
                    continue;
                }
                const auto check = nfe_import::checkInvoiceSchema(bytes, package);
                if (check.problems.empty()) {
                    environment.out << file << ": NF-e válida pelo esquema " << check.schemaFile.string()
                                    << "\n";
                }
                for (const auto& problem : check.problems) {
                    environment.out << file << ": aviso: esquema da NF-e ("
                                    << check.schemaFile.filename().string() << "), " << problem << "\n";
                }
                // The first package that completes the check has the last word, whether it found
                // problems or not; otherwise each further package would repeat the warnings.
                return;
            } catch (const std::runtime_error& error) {  // InvoiceError, SchemaStoreError
                // A package that fails to load, or a check that throws, costs one warning and the
                // loop tries the next package.
                environment.out << file << ": aviso: NF-e não conferida pelo pacote " << package.string()
                                << ": " << error.what() << "\n";
            }
        }
    }

    // Works in two passes, checking all batches before writing the first. If the second of three
    // fails its check, the first is not written either.
    int writeBatches(const std::vector<std::string>& batches, const nfe_import::RulesByUf& rules,
                     const CommandEnvironment& environment) const {
        auto schemas = validation::SchemaSource::installed();
        if (!schemaFolder_.empty()) {
            schemas.folder = schemaFolder_;
        }
        for (std::size_t i = 0; i < batches.size(); ++i) {
            // The name the batch will have once written, so findings point to a file the user can
            // recognise although it does not exist yet.
            const std::string label = batchPath(output_, i).string();
            const int code = checkMessage(label, batches[i], schemas, environment.out, environment.err);
            int problems = 0;
            for (const auto& finding :
                 validation::checkStateRules(validation::readBatchGuides(batches[i]), rules)) {
                environment.out << label << ": " << (finding.checked ? "" : "aviso: ")
                                << validation::describeRuleFinding(finding) << "\n";
                // Only findings marked as checked count against the batch. The others are printed
                // as "aviso", so two checked findings and one unchecked give 2 problems, and one
                // unchecked alone lets the batch pass.
                problems += finding.checked ? 1 : 0;
            }
            if (code != kSuccess || problems > 0) {
                environment.err << "kestrel: o lote não passou na validação; nada foi gravado\n";
                // A missing schema is reported as such only when nothing else is wrong:
                // kSchemasMissing with 0 rule problems stays kSchemasMissing, and with 1 it
                // becomes kInvalidMessage.
                return code == kSchemasMissing && problems == 0 ? kSchemasMissing : kInvalidMessage;
            }
        }
        for (std::size_t i = 0; i < batches.size(); ++i) {
            try {
                replaceFile(batchPath(output_, i), batches[i]);
            } catch (const std::runtime_error& error) {
                environment.err << "kestrel: " << error.what() << "\n";
                return kFileError;
            }
            // Reported after each file, so if a later write fails the output already names the
            // batches that were saved.
            environment.out << "lote gravado: " << batchPath(output_, i).string() << "\n";
        }
        return kSuccess;
    }

    std::vector<std::string> files_;
    std::string output_;
    std::vector<std::string> configFiles_;
    bool keptConfig_ = false;
    // Homologação unless the user asks for production. It is text because the import choices take
    // it in that form.
    std::string ambiente_ = "2";
    // For this and the next two options, empty means "not given", which parseChoices treats apart
    // from a wrong word.
    std::string dueDate_;
    std::string fcp_;
    std::string grouping_;
    std::vector<std::string> escolhas_;
    bool withIest_ = false;
    std::string report_;
    std::string schemaFolder_;
    std::string nfeSchemaFolder_;
};

}  // namespace

std::unique_ptr<Command> makeGuiasDaNfeCommand() {
    return std::make_unique<GuiasDaNfeCommand>();
}

}  // namespace kestrel::cli
