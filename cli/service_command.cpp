/*
 * Runs one call to a GNRE service through the kestrel library and turns its outcome into output
 * and an exit code. CLI11 fills RawOptions, convert() checks them into CallOptions, and run()
 * optionally validates the message before choosing the text form or the file form. In the text
 * form kestrel reads the input and writes the output; in the file form the library does both,
 * through a temporary path. Both forms then share the same steps: keep the answer, print the
 * summary or the fault, and save the payment file. File trouble travels as FileFailure up to
 * run().
 */
#include "service_command.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include <kestrel/validation/config_uf_cache.h>

#include "answer_summary.h"
#include "command_help.h"
#include "exit_codes.h"
#include "failure_before_sending.h"
#include "input_file.h"
#include "message_check.h"
#include "output_file.h"
#include "payment_file.h"
#include "portuguese_cli.h"
#include "soap_fault.h"
#include "uf_code.h"
#include "wait_status.h"

namespace kestrel::cli {
namespace {

// A failure with a file, reported as one line with exit code 5.
class FileFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options as typed. Numbers stay text so that convert() can refuse them in Portuguese, and the
// initial values are the documented defaults. CLI11 holds references to these fields from
// declare() until parsing ends, so the object must stay in place meanwhile.
struct RawOptions {
    std::string input;
    std::string uf;
    std::string ambiente = "2";
    std::string versaoDados;
    std::string output;
    std::string form = "texto";
    std::string certificateIndex;
    bool complete = false;
    bool ignoreInvalidCertificate = false;
    bool xml = false;
    bool validate = false;
    bool keep = false;
};

// The checked options, as the calls need them. The two unsigned char members hold 0 or 1 for the
// library's flag parameters, and an empty optional means the option was not given.
struct CallOptions {
    std::string input;  // "-" is standard input
    int uf = 0;
    int ambiente = 2;
    std::string versaoDados;
    std::optional<std::filesystem::path> output;
    bool fileForm = false;
    std::optional<int> certificateIndex;
    unsigned char complete = 0;
    unsigned char ignoreInvalidCertificate = 0;
    bool xml = false;  // the raw text instead of the summary
    bool validate = false;
    bool keep = false;
};

// The library's texts end with CR LF in the file forms; the terminal gets one line.
std::string oneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    // The replaced CR LF at the end would leave two spaces: "erro\r\n" becomes "erro".
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

std::string readInput(const std::string& input) {
    if (input == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    // Tested first so that a wrong path gets its own message instead of a general reading error.
    if (!std::filesystem::exists(input)) {
        throw FileFailure("arquivo de entrada não encontrado: " + input);
    }
    try {
        // The size limit also bounds what is held in memory; a refusal is rethrown as FileFailure
        // so that run() gives the file exit code.
        return readInputFile(input, kLargestMessageFile);
    } catch (const std::runtime_error& error) {
        throw FileFailure(error.what());
    }
}

// Binary mode keeps the library's bytes as written. A file that cannot be opened gives empty text
// instead of an error.
std::string readOutcome(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// One service as a subcommand, with the differences between services held in the spec. declare()
// must come before run(), because run() reads the fields that parsing filled.
class ServiceCommand : public Command {
public:
    explicit ServiceCommand(ServiceCommandSpec spec) : spec_(std::move(spec)) {}

    std::string name() const override { return spec_.name; }
    std::string description() const override { return spec_.description; }

    // The input and --uf are called mandatory only in their help texts. convert() enforces it, so
    // the refusal is worded here and not by CLI11.
    void declare(CLI::App& command) override {
        command
            .add_option("entrada", raw_.input,
                        "Arquivo com a mensagem " + spec_.message +
                            " (\"-\" lê da entrada padrão, só na forma texto) (obrigatório)")
            ->type_name("ENTRADA");
        command
            .add_option("--uf", raw_.uf,
                        "UF enviada em cUF: a sigla (BA) ou o código IBGE (29) (obrigatório)")
            ->type_name("UF");
        command.add_option("--ambiente", raw_.ambiente, "1 produção, 2 homologação (padrão 2)")
            ->type_name("1|2");
        command
            .add_option("--versao-dados", raw_.versaoDados,
                        "Texto de versaoDados no cabeçalho (padrão " + spec_.defaultVersion + ")")
            ->type_name("VERSAO");
        command
            .add_option(
                "--saida", raw_.output,
                std::string(
                    "Grava o resultado neste arquivo em vez de mostrá-lo; o arquivo só é trocado quando "
                    "a chamada termina") +
                    (spec_.savesPaymentFile ? "; o arquivoPagamento da resposta vai ao lado (resultado.xml: "
                                              "resultado-arquivoPagamento.txt)"
                                            : ""))
            ->type_name("ARQUIVO");
        command
            .add_option("--forma", raw_.form,
                        "texto (padrão): o kestrel lê a entrada e recebe o texto do resultado; arquivo: a "
                        "biblioteca lê a entrada e grava a --saida (UTF-8 com BOM, ou o texto de erro)")
            ->type_name("texto|arquivo");
        command.add_flag("--completo", raw_.complete,
                         "Devolve a resposta inteira do serviço (bRetornoCompleto)");
        command.add_flag("--ignorar-certificado-invalido", raw_.ignoreInvalidCertificate,
                         "Aceita certificado do servidor com data ou nome inválidos (bIgnoraCertInvalido)");
        command.add_flag("--xml", raw_.xml,
                         "Mostra o XML devolvido pela biblioteca em vez do resumo (sem --saida)");
        command
            .add_option("--certificado", raw_.certificateIndex,
                        "Linha do certificado do cliente a usar (formas idx); -1 volta à escolha usual")
            ->type_name("INDICE");
        // Services without this flag leave raw_.keep false, which makes keepAnswer return at once.
        if (spec_.keepsAnswers) {
            command.add_flag(
                "--guardar", raw_.keep,
                "Guarda a resposta (TConfigUf) em ${XDG_CACHE_HOME:-~/.cache}/kestrel/config-uf, para "
                "kestrel validar --config-uf-guardada conferir lotes sem rede");
        }
        command.add_flag(
            "--validar", raw_.validate,
            "Valida a mensagem pelo esquema XSD instalado antes de enviar; com problemas, nada é "
            "enviado (código 10; sem esquemas instalados, código 11)");
        command.footer(
            helpFooter({.examples = spec_.examples,
                        .exitCodes = {0, 2, 3, 4, 5, 6, 7, 8, 10, 11},
                        .ownWords = {{10,
                                      "com --validar: a mensagem não passou na validação; nada foi "
                                      "enviado"},
                                     {11, "com --validar: esquemas XSD não instalados"}}}));
    }

    int run(const CommandEnvironment& environment) override {
        // Converted outside the try block: a UsageError is left to the caller, while the handler
        // below deals only with FileFailure.
        const auto options = convert();
        try {
            // The check comes before the library is asked for, so an invalid message ends the run
            // without any call.
            if (options.validate) {
                // Read once: standard input cannot be read again by the text form.
                message_ = readInput(options.input);
                const auto label = options.input == "-" ? std::string("entrada padrão") : options.input;
                std::ostringstream findings;
                const int code = checkMessage(label, *message_, validation::SchemaSource::installed(),
                                              findings, environment.err, spec_.message);
                if (code != kSuccess) {
                    // The findings are collected in a buffer and shown only when the check does
                    // not succeed.
                    environment.err << findings.str();
                    if (code == kInvalidMessage) {
                        environment.err
                            << "kestrel: nada foi enviado; corrija os problemas acima (ou envie sem "
                               "--validar)\n";
                    } else {
                        environment.err << "kestrel: nada foi enviado\n";
                    }
                    return code;
                }
            }
            // The spec holds a pointer to member that picks this service's group of functions from
            // the library.
            const auto& exports = environment.library().*(spec_.exports);
            // A null text function is taken to mean that the library lacks this service, and the
            // run stops before any call through the group.
            if (exports.text == nullptr) {
                throw LibraryError("a biblioteca " + environment.library().path() +
                                   " não tem as funções de " + spec_.name + " (biblioteca antiga?)");
            }
            return options.fileForm ? runFileForm(exports, options, environment)
                                    : runTextForm(exports, options, environment);
        } catch (const FileFailure& failure) {
            environment.err << "kestrel: " << failure.what() << "\n";
            return kFileError;
        }
    }

private:
    // Checks everything that can be judged from the arguments alone, so a wrong combination is
    // refused before a file is read or the service is called.
    CallOptions convert() const {
        CallOptions options;
        if (raw_.input.empty()) {
            throw UsageError("informe o arquivo da mensagem " + spec_.message +
                             " (ou - para a entrada padrão)");
        }
        if (raw_.uf.empty()) {
            throw UsageError("--uf é obrigatório (sigla ou código IBGE da UF, por exemplo BA ou 29)");
        }
        options.input = raw_.input;
        options.uf = parseUf(raw_.uf);
        options.ambiente = parseInteger("--ambiente", raw_.ambiente, 1, 2);
        // An empty text counts as not given and takes the service's default version.
        options.versaoDados = raw_.versaoDados.empty() ? spec_.defaultVersion : raw_.versaoDados;
        if (!raw_.output.empty()) {
            options.output = raw_.output;
        }
        if (raw_.form != "texto" && raw_.form != "arquivo") {
            throw UsageError("--forma: use texto ou arquivo");
        }
        options.fileForm = raw_.form == "arquivo";
        // In this form the library writes its result to a path, so there must be a file to receive
        // it.
        if (options.fileForm && !options.output) {
            throw UsageError("--forma arquivo precisa de --saida");
        }
        if (options.fileForm && options.input == "-") {
            throw UsageError("--forma arquivo lê um arquivo; a entrada padrão só serve na forma texto");
        }
        if (!raw_.certificateIndex.empty()) {
            // The whole 32-bit range is accepted, since negative values have a meaning too: -1
            // goes back to the usual choice.
            options.certificateIndex =
                parseInteger("--certificado", raw_.certificateIndex, INT32_MIN, INT32_MAX);
        }
        options.xml = raw_.xml;
        options.complete = raw_.complete ? 1 : 0;
        options.ignoreInvalidCertificate = raw_.ignoreInvalidCertificate ? 1 : 0;
        options.validate = raw_.validate;
        options.keep = raw_.keep;
        return options;
    }

    // Sends the message as a string and gets the result text back. Failures return before anything
    // is written, so an existing --saida file keeps its content; an answer goes to the file or the
    // screen first, and the other steps follow.
    int runTextForm(const ServiceExports& exports, const CallOptions& options,
                    const CommandEnvironment& environment) const {
        const auto message =
            message_ ? *message_ : readInput(options.input);  // the library reads up to the first NUL
        const WaitStatus waiting("aguardando a resposta do serviço (" + spec_.answer + ")", environment.err,
                                 STDERR_FILENO);
        // The indexed function is used only when --certificado was given. An explicit -1 also goes
        // this way, because the optional then holds a value.
        const char* result =
            options.certificateIndex
                ? exports.textIndex(message.c_str(), options.uf, options.ambiente,
                                    options.versaoDados.c_str(), options.complete,
                                    options.ignoreInvalidCertificate, *options.certificateIndex)
                : exports.text(message.c_str(), options.uf, options.ambiente, options.versaoDados.c_str(),
                               options.complete, options.ignoreInvalidCertificate);
        // Copied into a string of our own, with null read as empty text. Empty text counts as an
        // answer without the service's message.
        const std::string text = result ? result : "";
        const int code = exitCodeOfResult(text, spec_.answer);
        // An answer without the expected message is not stopped here: the service did reply, and
        // its text is still delivered below.
        if (code != kSuccess && code != kNoServiceMessage) {
            environment.err << "kestrel: " << oneLine(text) << "\n";
            if (text.find(kNoClientCertificateReason) != std::string::npos) {
                environment.err << "kestrel: " << noCertificateHint(options.certificateIndex) << "\n";
            }
            return code;
        }
        // Saved before the summary is printed, because the summary says that the answer was saved.
        // A failed write therefore ends the run without that claim.
        if (options.output) {
            try {
                replaceFile(*options.output, text);
            } catch (const std::runtime_error& error) {
                throw FileFailure(error.what());
            }
        }
        // At most one of the two is set, since each belongs to a different code. Both stay empty
        // when the text cannot be summarised or holds no readable fault.
        const auto summary = code == kSuccess ? summarizeAnswer(text) : std::nullopt;
        const auto fault = code == kNoServiceMessage ? readSoapFault(text) : std::nullopt;
        // Without --saida the raw text is shown when --xml asks for it, or when there is neither a
        // summary nor a fault to show in its place. This way no answer is lost silently.
        if (!options.output && (options.xml || (!summary && !fault))) {
            environment.out << text;
            // The extra line end is only for a person at a terminal; a pipe or a redirected file
            // gets the text unchanged.
            if (::isatty(STDOUT_FILENO) && !text.ends_with('\n')) {
                environment.out << "\n";
            }
            environment.out.flush();
        }
        keepAnswer(code, text, options, environment);
        // The exit code is held while the payment file is saved, so that its lines come after the
        // summary. If that saving fails, the exception replaces this code with the file error.
        const int exitCode = finish(code, summary, fault, options, environment);
        savePaymentFile(code, text, options, environment);
        return exitCode;
    }

    // The summary (unless --xml) and the exit code of an answer that reached kestrel.
    int finish(int code, const std::optional<AnswerSummary>& summary, const std::optional<SoapFault>& fault,
               const CallOptions& options, const CommandEnvironment& environment) const {
        // --xml suppresses the summary even with --saida, and then the line naming the saved file
        // is not printed either.
        if (summary && !options.xml) {
            for (const auto& line : summary->lines) {
                environment.out << line << "\n";
            }
            if (options.output) {
                environment.out << "resposta gravada em " << options.output->string() << "\n";
            }
            environment.out.flush();
        }
        // A refusal by the service decides the exit code whether or not the summary was printed,
        // so scripts using --xml see it too.
        if (summary && summary->refused) {
            return kServiceRefusal;
        }
        return reportMissingAnswer(code, fault, options, environment);
    }

    // --guardar: a usable answer is kept for offline checks; one that is not is said so,
    // without changing the outcome of the call.
    void keepAnswer(int code, const std::string& text, const CallOptions& options,
                    const CommandEnvironment& environment) const {
        // Only a text that holds the service's message is worth keeping; a fault or another page
        // is passed over without a word.
        if (!options.keep || code != kSuccess) {
            return;
        }
        try {
            const auto file = validation::keepConfigAnswer(text, options.ambiente);
            environment.err << "kestrel: configuração guardada em " << file.string() << "\n";
        } catch (const std::runtime_error& error) {
            // Reported but not rethrown: the call itself succeeded, and its exit code must say so.
            environment.err << "kestrel: " << error.what() << "\n";
        }
    }

    // resultado --saida: the payment file of the answer goes beside the answer's file, said
    // after the summary.
    void savePaymentFile(int code, const std::string& text, const CallOptions& options,
                         const CommandEnvironment& environment) const {
        // Needs --saida because the payment file takes its folder and name from the answer's file.
        if (!spec_.savesPaymentFile || !options.output || code != kSuccess) {
            return;
        }
        try {
            // Each payment file goes through replaceFile, so it gets the same
            // complete-or-unchanged treatment as the answer itself.
            const auto saved = savePaymentFilesBeside(
                text, *options.output,
                [](const std::filesystem::path& file, std::string_view bytes) { replaceFile(file, bytes); });
            for (const auto& file : saved.written) {
                environment.out << "arquivo de pagamento gravado em " << file.string() << "\n";
            }
            for (const auto& problem : saved.problems) {
                environment.err << "kestrel: " << problem << "\n";
            }
        } catch (const std::runtime_error& error) {
            // Here a failure does change the outcome: the run ends with the file error although
            // the answer is already saved.
            throw FileFailure(error.what());
        }
    }

    // Explains an answer that lacks the expected message and returns the code as it came. With
    // kSuccess neither branch applies and nothing is printed.
    int reportMissingAnswer(int code, const std::optional<SoapFault>& fault, const CallOptions& options,
                            const CommandEnvironment& environment) const {
        if (code == kNoServiceMessage && fault) {
            for (const auto& line : describeSoapFault(*fault)) {
                environment.err << "kestrel: " << line << "\n";
            }
            // The ending tells where the whole answer is: in the --saida file, on the screen above
            // with --xml, or otherwise only by running again with --xml.
            environment.err << "kestrel: o serviço respondeu com essa falha em vez de " << spec_.answer
                            << (options.output
                                    ? "; a resposta inteira foi gravada em " + options.output->string()
                                : options.xml ? "; a resposta inteira está acima"
                                              : "; para ver a resposta inteira, rode de novo com --xml")
                            << "\n";
        } else if (code == kNoServiceMessage) {
            environment.err << "kestrel: o serviço respondeu sem a mensagem " << spec_.answer
                            << " (falha SOAP ou outra página); a resposta foi entregue inteira\n";
        }
        return code;
    }

    // The library reads the input and writes the result itself. It is given the temporary path,
    // never the user's own, so the target changes only through commit(); each path that throws
    // before that leaves it as it was.
    int runFileForm(const ServiceExports& exports, const CallOptions& options,
                    const CommandEnvironment& environment) const {
        try {
            requireRegularFile(options.input);  // the library reads it: a FIFO would hold the call
        } catch (const std::runtime_error& error) {
            throw FileFailure(error.what());
        }
        PendingFile pending(*options.output);
        // Kept in a named string because the pointer passed to the library must stay valid during
        // the call.
        const auto temporary = pending.path().string();
        std::optional<WaitStatus> waiting(std::in_place,
                                          "aguardando a resposta do serviço (" + spec_.answer + ")",
                                          environment.err, STDERR_FILENO);
        const int code =
            options.certificateIndex
                ? exports.fileIndex(options.input.c_str(), temporary.c_str(), options.uf, options.ambiente,
                                    options.versaoDados.c_str(), options.complete,
                                    options.ignoreInvalidCertificate, *options.certificateIndex)
                : exports.file(options.input.c_str(), temporary.c_str(), options.uf, options.ambiente,
                               options.versaoDados.c_str(), options.complete,
                               options.ignoreInvalidCertificate);
        // Destroyed here rather than at the end of the function, so the waiting notice is over
        // before the outcome is printed. That is why it is held in an optional.
        waiting.reset();
        switch (code) {
            case 0: {
                // Must be read before the commit: the move takes the file away from the temporary
                // path.
                const auto text = readOutcome(pending.path());
                const int exitCode = exitCodeOfResult(text, spec_.answer);
                // The file is put in place whatever the exit code says, so an answer without the
                // expected message can still be examined there.
                commit(pending);
                // The file form writes a byte-order mark first.
                const auto answer = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
                keepAnswer(exitCode, answer, options, environment);
                const int finalCode =
                    finish(exitCode, exitCode == kSuccess ? summarizeAnswer(text) : std::nullopt,
                           exitCode == kNoServiceMessage ? readSoapFault(answer) : std::nullopt, options,
                           environment);
                savePaymentFile(exitCode, answer, options, environment);
                return finalCode;
            }
            case -1:
                // Thrown before any commit, so the destructor of pending clears whatever was left
                // at the temporary path.
                throw FileFailure("arquivo de entrada não encontrado: " + options.input);
            // The call failed and the library left its error text in the output file. That text is
            // delivered to --saida as well as shown on one line.
            case -2: {
                const auto text = readOutcome(pending.path());
                commit(pending);
                environment.err << "kestrel: " << oneLine(text) << "\n";
                const int exitCode = exitCodeOfResult(text, spec_.answer);
                // The return code already says that the call failed, so only a parameter refusal
                // keeps its own exit code; any other text counts as a transport failure, even one
                // without a leading minus.
                return exitCode == kParameterRefused ? exitCode : kTransportFailure;
            }
            // Other codes bring no text to show. Nothing is committed, which is what lets the
            // message say that the output stayed as it was.
            default:
                throw FileFailure("a biblioteca não conseguiu ler " + options.input +
                                  " ou gravar a saída (código " + std::to_string(code) + "); " +
                                  options.output->string() + " ficou como estava");
        }
    }

    // Translates the exception type so that run() reports a failed move as a file error.
    static void commit(PendingFile& pending) {
        try {
            pending.commit();
        } catch (const std::runtime_error& error) {
            throw FileFailure(error.what());
        }
    }

    ServiceCommandSpec spec_;
    RawOptions raw_;
    std::optional<std::string> message_;  // read ahead for --validar
};

}  // namespace

// Sorts a result text by how it begins. The space after the code matters: "-3 " is a refused
// parameter, while "-30 " falls to the next test and is a transport failure.
int exitCodeOfResult(std::string_view resultText, std::string_view answerRoot) {
    if (resultText.starts_with("-3 ") || resultText.starts_with("-4 ")) {
        return kParameterRefused;
    }
    if (resultText.starts_with('-')) {
        return kTransportFailure;
    }
    // Text that is no error counts as success only if it holds the opening of the expected
    // element, with the ns1 prefix. For the root TX the search is for "<ns1:TX"; a SOAP fault or
    // an HTML page lacks it. The search covers the whole text, so a byte-order mark or an envelope
    // in front does no harm.
    const auto element = "<ns1:" + std::string(answerRoot);
    return resultText.find(element) == std::string_view::npos ? kNoServiceMessage : kSuccess;
}

// The class stays private to this code, and callers handle it only as a Command that they own.
std::unique_ptr<Command> makeServiceCommand(ServiceCommandSpec spec) {
    return std::make_unique<ServiceCommand>(std::move(spec));
}

}  // namespace kestrel::cli
