// kestrel enviar: sends a batch exactly once and, with --aguardar, waits for its result.
//
//   kestrel enviar lote.xml --uf 29 --ambiente 2 [--certificado N] [--aguardar]
//
// Every batch has a record (journal_store.h) keyed by the batch's identity (batch_identity.h:
// its XML content, so a re-saved file is the same batch) and the environment, written before
// the call and again after it. A second run on the same batch never sends it again: it reports
// what the record says, or resumes waiting for a received batch's result. When the call fails
// after the request may have reached the portal, the situation is "desconhecida" and the batch
// is only sent again with --reenviar.
// The receipt and the result are saved beside the batch: lote-recibo.xml, lote-resultado.xml.
// The record is written before those files, so a full disk beside the batch, or a run killed
// in between, never loses what the portal answered. A record left at "enviando" (a run killed
// during the call) is settled by a receipt saved beside the batch after that record.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "batch_identity.h"
#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "failure_before_sending.h"
#include "gnre_answers.h"
#include "input_file.h"
#include "journal_store.h"
#include "output_file.h"
#include "portuguese_cli.h"
#include "service_command.h"
#include "soap_fault.h"
#include "uf_code.h"
#include "wait_status.h"

namespace kestrel::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A receipt is a few hundred bytes; a larger file beside the batch is no receipt of ours.
constexpr off_t kLargestAnswerFile = 1024 * 1024;

class EnviarCommand final : public Command {
public:
    std::string name() const override { return "enviar"; }
    std::string description() const override {
        return "Envia um lote (TLote_GNRE) uma única vez: registra o envio, nunca reenvia o mesmo lote e, "
               "com "
               "--aguardar, espera o resultado e o grava ao lado do lote";
    }

    void declare(CLI::App& command) override {
        command.add_option("LOTE", batch_, "Arquivo do lote TLote_GNRE (obrigatório)")->type_name("LOTE.xml");
        command
            .add_option("--uf", uf_, "UF enviada em cUF: a sigla (BA) ou o código IBGE (29) (obrigatório)")
            ->type_name("UF");
        command.add_option("--ambiente", ambiente_, "1 produção, 2 homologação (padrão 2)")->type_name("1|2");
        repeatable_.push_back(
            command.add_option("--certificado", certificate_, "Linha do certificado do cliente a usar")
                ->type_name("INDICE"));
        repeatable_.push_back(
            command.add_option("--versao-dados", versaoDados_, "Texto de versaoDados (padrão 2.00)")
                ->type_name("VERSAO"));
        repeatable_.push_back(command.add_flag(
            "--aguardar", wait_,
            "Consulta o GnreResultadoLote até o lote ser processado, respeitando o tempoEstimadoProc "
            "do recibo, e grava o resultado ao lado do lote"));
        command.add_flag(
            "--reenviar", resend_,
            "Envia de novo um lote recusado ou em situação desconhecida (confira antes no Portal GNRE)");
        repeatable_.push_back(
            command
                .add_option("--tentativas", tries_, "Número máximo de consultas com --aguardar (padrão 30)")
                ->type_name("N"));
        repeatable_.push_back(
            command
                .add_option("--intervalo", interval_, "Segundos entre consultas com --aguardar (padrão 5)")
                ->type_name("SEGUNDOS"));
        repeatable_.push_back(command
                                  .add_option("--tempo-maximo", limit_,
                                              "Segundos no máximo esperando com --aguardar (padrão 600)")
                                  ->type_name("SEGUNDOS"));
        command.footer(helpFooter(
            {.examples = {"kestrel enviar lote.xml --uf 29 --certificado 0",
                          "kestrel enviar lote.xml --uf 29 --certificado 0 --aguardar"},
             .exitCodes = {0, 2, 3, 4, 5, 6, 7, 8, 12, 13},
             .ownWords = {{0, "lote recebido pelo portal (com --aguardar: processado, resultado gravado)"},
                          {3, "parâmetro recusado pela biblioteca; o lote não foi enviado"},
                          {4,
                           "falha na transmissão; se o lote não saiu desta máquina, o mesmo comando o envia"},
                          {7, "o serviço respondeu sem o recibo (falha SOAP ou outra página)"},
                          {8, "o portal recusou o lote"}},
             .notes = "Registro dos envios: $KESTREL_ENVIOS ou "
                      "${XDG_STATE_HOME:-~/.local/state}/kestrel/envios."}));
    }

    int run(const CommandEnvironment& environment) override {
        if (batch_.empty()) {
            throw UsageError(
                "enviar: informe o arquivo do lote (por exemplo kestrel enviar lote.xml --uf 29)");
        }
        if (uf_.empty()) {
            throw UsageError("--uf é obrigatório (a sigla da UF ou o código IBGE, por exemplo BA ou 29)");
        }
        const int uf = parseUf(uf_);
        const int ambiente = parseInteger("--ambiente", ambiente_, 1, 2);
        const auto certificate =
            certificate_.empty() ? std::nullopt
                                 : std::optional(parseInteger("--certificado", certificate_, -1, INT32_MAX));
        const int tries = parseInteger("--tentativas", tries_, 1, 1000);
        repeated_ = givenOptions();
        const double interval = seconds("--intervalo", interval_);
        const double limit = seconds("--tempo-maximo", limit_);

        std::string bytes;
        try {
            bytes = readBatch();
        } catch (const std::runtime_error& error) {
            environment.err << "kestrel: " << error.what() << "\n";
            return kFileError;
        }
        try {
            const JournalStore store;
            const auto hash = batchIdentity(bytes);
            const JournalStore::Lock lock(store, hash, ambiente);
            auto found = findRecord(store, hash, bytes, ambiente);
            Call call{environment, store, certificate, tries, interval, limit};
            if (found && found->state == SendState::Sending) {
                settleFromSavedReceipt(call, *found);
            }
            switch (nextStep(found, resend_)) {
                case NextStep::Send: {
                    JournalEntry entry{hash, fs::absolute(batch_).string(), uf, ambiente};
                    return send(call, entry, bytes);
                }
                case NextStep::Wait:
                    environment.out << "kestrel: este lote já foi enviado e recebido (recibo "
                                    << found->receipt << "); nada foi reenviado\n";
                    return wait_ ? awaitResult(call, *found) : reportReceived(call, *found);
                case NextStep::ReportOnly:
                    environment.out << "kestrel: este lote já foi enviado em " << found->updated
                                    << "; nada foi reenviado\n";
                    return report(call, *found);
            }
        } catch (const LibraryError&) {
            throw;
        } catch (const UsageError&) {
            throw;
        } catch (const std::runtime_error& error) {
            environment.err << "kestrel: " << error.what() << "\n";
            return kFileError;
        }
        return kInternalError;
    }

private:
    // Bundles what send() and awaitResult() need from one run. It holds references, one of them to
    // the store local to run(), so it must not be kept beyond that call.
    struct Call {
        const CommandEnvironment& environment;
        const JournalStore& store;
        std::optional<int> certificate;
        int tries;
        double interval;
        double limit;
    };

    // The options of this run besides the batch, --uf, --ambiente and --reenviar, as words of
    // the command line, for the commands the advice suggests.
    std::vector<std::string> givenOptions() const {
        std::vector<std::string> words;
        for (const CLI::Option* option : repeatable_) {
            if (option->count() == 0) {
                continue;
            }
            words.push_back(option->get_name());
            if (option->get_type_size_max() > 0) {  // a flag has no value of its own
                words.insert(words.end(), option->results().begin(), option->results().end());
            }
        }
        return words;
    }

    // Accepts fractions, so 2.5 later becomes 2500 ms. The upper bound of one day keeps the
    // conversion to milliseconds far from overflow.
    static double seconds(std::string_view option, const std::string& text) {
        try {
            std::size_t used = 0;
            const double value = std::stod(text, &used);
            // Comparing used with the length rejects trailing text: "5s" parses as 5 but uses one
            // of two characters. isfinite is needed because stod also accepts "inf" and "nan".
            if (used == text.size() && std::isfinite(value) && value >= 0 && value <= 86400) {
                return value;
            }
        } catch (const std::exception&) {
        }
        // Both failures end here: text that stod throws on, and a number that parsed but failed
        // the check above.
        throw UsageError(std::string(option) + ": '" + text +
                         "' não é um número de segundos entre 0 e 86400");
    }

    std::string readBatch() const {
        if (!fs::exists(batch_)) {
            throw std::runtime_error("arquivo do lote não encontrado: " + batch_);
        }
        return readInputFile(batch_, kLargestMessageFile);
    }

    // Records made when a batch was known by its bytes are still found under that name.
    static std::optional<JournalEntry> findRecord(const JournalStore& store, const std::string& hash,
                                                  const std::string& bytes, int ambiente) {
        auto found = store.find(hash, ambiente);
        if (const auto byBytes = byteIdentity(bytes); !found && byBytes != hash) {
            found = store.find(byBytes, ambiente);
        }
        return found;
    }

    // A run killed after the portal's answer was saved beside the batch, but before its record
    // said so, left "enviando". A receipt file written since that record is that answer; an
    // older one belongs to an earlier batch of the same name and is not taken.
    void settleFromSavedReceipt(const Call& call, JournalEntry& entry) const {
        const auto file = besideBatch("-recibo.xml");
        const auto text = savedSince(file, entry.updated);
        const auto receipt = text ? readReceiptAnswer(*text) : std::nullopt;
        if (!receipt || receipt->code.empty()) {
            return;
        }
        applyReceipt(entry, *receipt);
        entry.receiptFile = file;
        call.store.save(entry);
        call.environment.out << "kestrel: o envio anterior parou antes de registrar a resposta; o recibo "
                                "gravado em "
                             << file << " foi registrado\n";
    }

    // The file's bytes when it was last written at or after the record's time (UTC, whole seconds).
    static std::optional<std::string> savedSince(const std::string& file, const std::string& recordTime) {
        std::tm parts{};
        struct stat status {};
        if (!::strptime(recordTime.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts) ||
            ::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_mtime < ::timegm(&parts) || status.st_size > kLargestAnswerFile) {
            return std::nullopt;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        if (!in || !(content << in.rdbuf())) {
            return std::nullopt;
        }
        return content.str();
    }

    // Drops the last extension and keeps the directory: dados/lote.xml with "-recibo.xml" gives
    // dados/lote-recibo.xml. It uses the path given in this run, not the one stored in the record.
    std::string besideBatch(const std::string& suffix) const {
        const fs::path batch(batch_);
        return (batch.parent_path() / (batch.stem().string() + suffix)).string();
    }

    std::string callService(const Call& call, const ServiceExports& exports, const std::string& message,
                            int uf, int ambiente, const char* versao) const {
        const WaitStatus waiting("aguardando a resposta do portal", call.environment.err, STDERR_FILENO);
        const char* result = call.certificate ? exports.textIndex(message.c_str(), uf, ambiente, versao, 0, 0,
                                                                  *call.certificate)
                                              : exports.text(message.c_str(), uf, ambiente, versao, 0, 0);
        return result ? result : "";
    }

    int send(const Call& call, JournalEntry entry, const std::string& bytes) const {
        auto& out = call.environment.out;
        const auto& exports = call.environment.library().loteRecepcao;
        // On record before anything leaves this machine: a crash during the call leaves
        // "enviando", which a later run treats as unknown.
        entry.state = SendState::Sending;
        call.store.save(entry);
        out << "kestrel: enviando o lote " << batch_ << " (SHA-256 " << entry.hash.substr(0, 12) << "...)\n";
        out.flush();
        const auto text = callService(call, exports, bytes, entry.uf, entry.ambiente,
                                      versaoDados_.empty() ? "2.00" : versaoDados_.c_str());
        switch (outcomeOfSendText(text)) {
            case CallOutcome::NotSent:
                entry.state = SendState::NotSent;
                entry.description = text;
                call.store.save(entry);
                call.environment.err << "kestrel: " << oneLineOf(text) << "\n";
                if (text.find(kNoClientCertificateReason) != std::string::npos) {
                    call.environment.err << "kestrel: " << noCertificateHint(call.certificate) << "\n";
                }
                call.environment.err << "kestrel: o lote não foi enviado\n";
                return exitCodeOfResult(text, "TRetLote_GNRE");
            case CallOutcome::Unknown:
                entry.state = SendState::Unknown;
                entry.description = text;
                call.store.save(entry);
                call.environment.err << "kestrel: " << oneLineOf(text) << "\n";
                call.environment.err << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
                return kUnknownSituation;
            case CallOutcome::Answered:
                break;
        }
        const auto receipt = readReceiptAnswer(text);
        entry.receiptFile = besideBatch("-recibo.xml");
        if (!receipt) {  // a SOAP fault or another page: the portal did not take the batch
            entry.state = SendState::Refused;
            entry.code = "sem recibo";
            entry.description = "o serviço respondeu sem TRetLote_GNRE";
            saveAnswered(call, entry);
            if (!keepAnswerFile(call, entry.receiptFile, text)) {
                return kFileError;
            }
            if (const auto fault = readSoapFault(text)) {
                for (const auto& line : describeSoapFault(*fault)) {
                    call.environment.err << "kestrel: " << line << "\n";
                }
            }
            call.environment.err
                << "kestrel: o serviço respondeu sem o recibo (falha SOAP ou outra página); resposta "
                   "gravada em "
                << entry.receiptFile << "\n";
            return kNoServiceMessage;
        }
        applyReceipt(entry, *receipt);
        saveAnswered(call, entry);
        const bool kept = keepAnswerFile(call, entry.receiptFile, text);
        if (!kept) {
            entry.receiptFile.clear();
            call.store.save(entry);
        }
        if (entry.state == SendState::Refused) {
            if (kept) {
                out << "kestrel: recibo gravado em " << entry.receiptFile << "\n";
            }
            call.environment.err << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
            return kept ? kServiceRefusal : kFileError;
        }
        out << "kestrel: lote recebido pelo portal, recibo " << entry.receipt;
        if (!kept) {
            out << " (guardado no registro do envio)\n";
            return kFileError;
        }
        out << " (gravado em " << entry.receiptFile << ")\n";
        return wait_ ? awaitResult(call, entry) : reportReceived(call, entry);
    }

    // The record of what the portal answered. Should it fail too, the receipt number is told
    // before the failure, so the user still has it.
    static void saveAnswered(const Call& call, const JournalEntry& entry) {
        try {
            call.store.save(entry);
        } catch (const std::runtime_error&) {
            call.environment.err << "kestrel: o portal respondeu ao envio (" << stateName(entry.state)
                                 << (entry.receipt.empty() ? "" : ", recibo " + entry.receipt)
                                 << "), mas o registro do envio não pôde ser gravado\n";
            throw;
        }
    }

    // Writes an answer beside the batch after its record is safe. A failure (a full disk) is told
    // with what was kept; the caller ends with the file error code.
    static bool keepAnswerFile(const Call& call, const std::string& file, const std::string& text) {
        try {
            replaceFile(file, text);
            return true;
        } catch (const std::runtime_error& error) {
            call.environment.err << "kestrel: " << error.what()
                                 << "; a resposta do portal ficou registrada no registro do envio, "
                                    "e o lote não será reenviado\n";
            return false;
        }
    }

    // Keeps a diagnostic on one line of the terminal or log. Each CR and LF is replaced
    // separately, so a CRLF pair becomes two spaces.
    static std::string oneLineOf(const std::string& text) {
        std::string line;
        for (const char c : text) {
            line += (c == '\r' || c == '\n') ? ' ' : c;
        }
        return line;
    }

    int reportReceived(const Call& call, const JournalEntry& entry) const {
        call.environment.out << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
        return kSuccess;
    }

    int report(const Call& call, const JournalEntry& entry) const {
        switch (entry.state) {
            case SendState::Processed:
                call.environment.out << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
                return kSuccess;
            case SendState::Refused:
                call.environment.err << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
                return kServiceRefusal;
            default:
                call.environment.err << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
                return kUnknownSituation;
        }
    }

    int awaitResult(const Call& call, JournalEntry entry) const {
        auto& out = call.environment.out;
        const auto& exports = call.environment.library().resultadoLote;
        const auto query = resultQueryMessage(entry.ambiente, entry.receipt);
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(static_cast<long long>(call.limit * 1000));
        // The receipt tells how long processing should take; later queries follow --intervalo.
        auto pause = std::chrono::milliseconds(entry.estimatedMilliseconds);
        for (int attempt = 1; attempt <= call.tries; ++attempt) {
            const auto now = Clock::now();
            if (now + pause > deadline) {
                break;
            }
            if (pause.count() > 0) {
                out << "kestrel: aguardando " << (pause.count() + 999) / 1000 << " s pelo processamento...\n";
                out.flush();
                const WaitStatus waiting("aguardando o processamento do lote", call.environment.err,
                                         STDERR_FILENO);
                std::this_thread::sleep_for(pause);
            }
            pause = std::chrono::milliseconds(static_cast<long long>(call.interval * 1000));
            out << "kestrel: consultando o resultado (tentativa " << attempt << " de " << call.tries << ")\n";
            out.flush();
            const auto text = callService(call, exports, query, entry.uf, entry.ambiente, "2.00");
            const auto result = readResultAnswer(text);
            if (!result) {
                call.environment.err << "kestrel: a consulta do resultado falhou: " << oneLineOf(text) << "\n"
                                     << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
                return text.starts_with('-') ? exitCodeOfResult(text, "TResultLote_GNRE") : kNoServiceMessage;
            }
            if (result->code == "400" || result->code == "401") {
                out << "kestrel: situação " << result->code << " (" << result->description << ")\n";
                continue;
            }
            entry.code = result->code;
            entry.description = result->description;
            if (result->code == "402" || result->code == "403") {
                // The result file first: should it fail, the record stays "recebido" and a later
                // run with --aguardar asks the portal for the result again.
                entry.resultFile = besideBatch("-resultado.xml");
                replaceFile(entry.resultFile, text);
                entry.state = SendState::Processed;
                call.store.save(entry);
                out << "kestrel: lote processado: situação " << result->code << " (" << result->description
                    << "); resultado gravado em " << entry.resultFile << "\n";
                return kSuccess;
            }
            if (result->code == "404") {
                entry.state = SendState::Resend;
                call.store.save(entry);
                call.environment.err << "kestrel: " << nextStepAdvice(entry, repeated_) << "\n";
                return kServiceRefusal;
            }
            call.environment.err << "kestrel: o portal respondeu à consulta com a situação " << result->code
                                 << " (" << result->description << ")\n";
            return kServiceRefusal;
        }
        call.environment.err
            << "kestrel: o lote ainda está em processamento; para continuar esperando, rode o mesmo "
               "comando com --aguardar (o lote não será reenviado)\n";
        return kStillProcessing;
    }

    std::vector<const CLI::Option*> repeatable_;
    std::vector<std::string> repeated_;
    std::string batch_;
    std::string uf_;
    // Numeric options are kept as text until run() parses them, so format and range errors come
    // out as this command's own usage errors.
    std::string ambiente_ = "2";
    std::string certificate_;
    // Empty means "2.00" when sending. The result query does not use it and always passes "2.00".
    std::string versaoDados_;
    bool wait_ = false;
    bool resend_ = false;
    std::string tries_ = "30";
    std::string interval_ = "5";
    std::string limit_ = "600";
};

}  // namespace

// The class is local to this source, so this factory is how the rest of the program obtains the
// command.
std::unique_ptr<Command> makeEnviarCommand() {
    return std::make_unique<EnviarCommand>();
}

}  // namespace kestrel::cli
