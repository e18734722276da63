// The kestrel program, run as a process against a scripted stand-in of the library,
// so that every outcome of the exports can be reached.
#include <gtest/gtest.h>
#include <kestrel/testing/full_disk.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/temporary_folder.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "process_runner.h"

namespace {

using kestrel::testing::ProcessOptions;
using kestrel::testing::ProcessResult;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using kestrel::testing::TemporaryFolderTest;

const std::filesystem::path kKestrel = KESTREL_PROGRAM;
const std::filesystem::path kSimulator = GNRE_SIM_PROGRAM;
const std::string kFake = FAKE_KESTREL32;

// Counts line breaks, so a result of 1 also means the message ends its line; text without a final
// newline counts as 0.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class KestrelCli : public TemporaryFolderTest {
protected:
    // The library option goes in front of the command, where options of the whole program belong.
    // The log path and the 30 second limit replace whatever the caller set; the caller's other
    // options are kept.
    ProcessResult kestrel(std::vector<std::string> arguments, ProcessOptions options = {}) {
        arguments.insert(arguments.begin(), {"--biblioteca", kFake});
        options.environment["FAKE_KESTREL32_LOG"] = log();
        options.timeLimit = std::chrono::seconds(30);
        return runProcess(kKestrel, arguments, options);
    }
    std::string log() const { return folder().file("chamadas.log"); }
    // A log that was never created reads as empty, so comparing with "" covers both a library that
    // was not loaded and one that was not called. The log grows over the runs of a test.
    std::string calls() const { return std::filesystem::exists(log()) ? readFile(log()) : std::string(); }
    // Names starting with a dot in the test folder are taken for temporary files of an unfinished
    // write. Only the top level is searched, so tests that write elsewhere need a listing of their
    // own.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder().path())) {
            if (entry.path().filename().string().starts_with(".")) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
};

TEST_F(KestrelCli, HelpIsInPortuguese) {
    // Help is asked for without a library, so it must work where none is installed.
    const auto general = runProcess(kKestrel, {"--help"});
    const auto command = runProcess(kKestrel, {"lote", "--help"});

    EXPECT_EQ(general.exitCode, 0);
    for (const char* part : {"Uso:", "Comandos", "lote", "resultado", "config-uf", "Códigos de saída"}) {
        EXPECT_NE(general.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(command.exitCode, 0);
    for (const char* part :
         {"--uf", "--forma", "--certificado", "--completo", "--ignorar-certificado-invalido"}) {
        EXPECT_NE(command.out.find(part), std::string::npos) << part;
    }
}

// The exit codes a command's --help lists, read from its "Códigos de saída:" lines.
std::vector<int> listedExitCodes(const std::string& help) {
    // Skips the heading line, then reads on while lines are indented by two spaces. stoi passes
    // over the indent and stops at the first character that is no digit, so a line such as "  10
    // texto" gives 10. Without the heading the list is empty; an indented line that does not start
    // with a number would throw.
    std::vector<int> codes;
    const auto table = help.find("Códigos de saída:");
    std::istringstream lines(table == std::string::npos ? "" : help.substr(table));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.starts_with("  ")) {
        codes.push_back(std::stoi(line));
    }
    return codes;
}

TEST_F(KestrelCli, EachCommandsHelpHasItsOwnExamplesAndExitCodes) {
    struct Case {
        std::vector<std::string> command;
        std::vector<int> codes;
    };
    // The codes are compared as whole lists, so an extra code, a missing one or another order
    // fails. A command that gains an exit code needs its row changed along with its help.
    const Case cases[] = {
        {{"lote"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {{"resultado"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {{"config-uf"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {{"consulta-guias", "enviar"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {{"enviar"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13}},
        {{"validar"}, {0, 1, 2, 5, 10, 11}},
        {{"diagnosticar"}, {0, 1, 2, 9}},
        {{"guia-pdf"}, {0, 1, 2, 5, 10}},
        {{"esquemas"}, {0, 1, 2, 5}},
        {{"certificados"}, {0, 1, 2, 5}},
    };
    for (const auto& [command, codes] : cases) {
        auto arguments = command;
        arguments.push_back("--help");
        const auto help = runProcess(kKestrel, arguments);
        // For a command of two words only the first is used, so consulta-guias enviar is looked up
        // by "kestrel consulta-guias ".
        const auto name = command.front();
        EXPECT_EQ(help.exitCode, 0) << name;
        EXPECT_EQ(listedExitCodes(help.out), codes) << name << "\n" << help.out;
        // The line break and indent pick out a line that starts with the command itself, not a
        // mention of it inside a sentence.
        EXPECT_NE(help.out.find("\n  kestrel " + name + " "), std::string::npos) << help.out;
        // An example of lote in another command's help would mean that the examples are shared and
        // not the command's own.
        if (name != "lote") {
            EXPECT_EQ(help.out.find("kestrel lote "), std::string::npos) << name << "\n" << help.out;
        }
        EXPECT_EQ(help.out.find("TEXTO"), std::string::npos) << name << "\n" << help.out;
    }
    const auto diagnosis = runProcess(kKestrel, {"diagnosticar", "--help"});
    EXPECT_EQ(diagnosis.out.find("o serviço respondeu"), std::string::npos) << diagnosis.out;
    EXPECT_NE(runProcess(kKestrel, {"guia-pdf", "--help"}).out.find("(obrigatório)"), std::string::npos);
}

TEST_F(KestrelCli, TheProgramsHelpListsEverySettingTheLibraryReads) {
    const auto help = runProcess(kKestrel, {"--help"});
    // Checks that these names are present, not that there are no others: a new setting has to be
    // added here to be covered.
    for (const char* setting :
         {"KESTREL32_LIBRARY", "KESTREL32_HOST_HOMOLOGACAO", "KESTREL32_HOST_PRODUCAO",
          "KESTREL32_HOST_PORTAL", "KESTREL32_CA_FILE", "KESTREL32_CERT_STORE", "KESTREL32_APP_DIR",
          "KESTREL32_CODEPAGE", "KESTREL32_CONNECT_TIMEOUT", "KESTREL32_RECEIVE_TIMEOUT",
          "KESTREL32_TOTAL_TIMEOUT", "KESTREL32_MAX_RESPONSE_MB", "KESTREL32_UI", "KESTREL32_LOG",
          "KESTREL_ESQUEMAS", "KESTREL_ENVIOS"}) {
        EXPECT_NE(help.out.find(setting), std::string::npos) << setting;
    }
}

TEST_F(KestrelCli, RefusedParametersGiveOneLineAndExitCode2) {
    // The file exists, so each refusal below comes from the parameters and not from the input.
    const auto input = folder().write("lote.xml", "<TLote_GNRE/>").string();
    // In turn: no command, no file, no state, a state without a file, two unknown states, an
    // environment with trailing text, two out of range, a file form without --saida, an unknown
    // form, an unknown option, and standard input with the file form. That last pair cannot work
    // together because the file form hands the library a path.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"enviar"},
        {"lote", input},
        {"lote", "--uf", "29"},
        {"lote", input, "--uf", "XX"},
        {"lote", input, "--uf", "B"},
        {"lote", input, "--uf", "29", "--ambiente", "2x"},
        {"lote", input, "--uf", "29", "--ambiente", "3"},
        {"enviar", input, "--uf", "29", "--ambiente", "0"},
        {"lote", input, "--uf", "29", "--forma", "arquivo"},
        {"lote", input, "--uf", "29", "--forma", "email"},
        {"lote", input, "--uf", "29", "--opcao-que-nao-existe"},
        {"lote", "-", "--uf", "29", "--forma", "arquivo", "--saida", folder().file("r.xml")},
    };
    for (const auto& arguments : cases) {
        const auto result = kestrel(arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_TRUE(result.err.starts_with("kestrel: ")) << result.err;
        // One line means that the usage text is not printed after the error.
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
    }
    EXPECT_EQ(calls(), "");  // nothing reached the library
}

TEST_F(KestrelCli, AnUnknownCommandIsNamedAsSuch) {
    // Covers a wrong word at the very start and one after an option of the whole program. The
    // program is run directly because the fixture would put --biblioteca before both.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"cfg.xml", "consultar"},
                                                      {"--biblioteca", kFake, "consultar", "cfg.xml"}}) {
        const auto result = runProcess(kKestrel, arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        // With two arguments the command is the first word, so cfg.xml is the unknown one; with
        // four it follows --biblioteca and its value, at index 2, which is consultar.
        const auto word = arguments[arguments.size() == 2 ? 0 : 2];
        EXPECT_TRUE(result.err.starts_with("kestrel: comando desconhecido: '" + word + "'")) << result.err;
        EXPECT_NE(result.err.find("lote, resultado, config-uf"), std::string::npos) << result.err;
    }
}

TEST_F(KestrelCli, UfTakesTheStatesLettersOrItsIbgeCode) {
    const auto input = folder().write("msg.xml", "<Mensagem/>").string();
    for (const char* uf : {"BA", "ba", "29"}) {
        const auto result = kestrel({"config-uf", input, "--uf", uf});
        EXPECT_EQ(result.exitCode, 0) << uf << ": " << result.err;
    }
    // A number is the library's to judge (its -4 text), so it goes through as it is.
    kestrel({"config-uf", input, "--uf", "99"});
    // The log holds all four runs, so one comparison checks their number, their order and that BA,
    // ba and 29 all arrive as 29.
    EXPECT_EQ(calls(),
              "fncGNREConfigUF|<Mensagem/>|29|2|1.00|0|0\n"
              "fncGNREConfigUF|<Mensagem/>|29|2|1.00|0|0\n"
              "fncGNREConfigUF|<Mensagem/>|29|2|1.00|0|0\n"
              "fncGNREConfigUF|<Mensagem/>|99|2|1.00|0|0\n");
}

TEST_F(KestrelCli, VersionOfKestrelAndGnreSim) {
    // Both programs report the same build version, each under its own name, on a single line and
    // with nothing else.
    for (const auto& [program, name] : {std::pair{kKestrel, "kestrel"}, std::pair{kSimulator, "gnre-sim"}}) {
        const auto result = runProcess(program, {"--version"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, std::string(name) + " " + KESTREL_VERSION + "\n");
    }
}

TEST_F(KestrelCli, MissingLibraryGivesExitCode6) {
    const auto input = folder().write("lote.xml", "<TLote_GNRE/>").string();
    // The library can be named by option or by environment. Both runs bypass the fixture, whose
    // own --biblioteca would name a library that exists.
    ProcessOptions viaEnvironment;
    viaEnvironment.environment["KESTREL32_LIBRARY"] = folder().file("nenhuma.so");

    const auto chosen =
        runProcess(kKestrel, {"--biblioteca", folder().file("nenhuma.so"), "lote", input, "--uf", "29"});
    const auto fromEnvironment = runProcess(kKestrel, {"lote", input, "--uf", "29"}, viaEnvironment);

    for (const auto& result : {chosen, fromEnvironment}) {
        EXPECT_EQ(result.exitCode, 6);
        // The message has to name the file that was looked for, whichever way it was chosen.
        EXPECT_NE(result.err.find("nenhuma.so"), std::string::npos) << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
    }
}

TEST_F(KestrelCli, EachServiceCallsItsExportWithTheGivenParameters) {
    const auto input = folder().write("msg.xml", "<Mensagem/>").string();

    // The bare call fixes the defaults: environment 2, data version 2.00 and both flags at 0.
    const auto plain = kestrel({"lote", input, "--uf", "29"});
    const auto everything =
        kestrel({"resultado", input, "--uf", "35", "--ambiente", "1", "--versao-dados", "9.99", "--completo",
                 "--ignorar-certificado-invalido", "--certificado", "0"});
    // Negative values must be taken as the value of --certificado and not as another option.
    const auto config = kestrel({"config-uf", input, "--uf", "26", "--forma", "arquivo", "--saida",
                                 folder().file("cfg.xml"), "--certificado", "-1"});

    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TRetLote_GNRE><Mensagem/></ns1:TRetLote_GNRE>");
    EXPECT_EQ(everything.exitCode, 0) << everything.err;
    EXPECT_EQ(config.exitCode, 0) << config.err;
    // The fields are the export, the message, state, environment, data version, the --completo
    // flag, the --ignorar-certificado-invalido flag and, for the idx exports, the certificate.
    // Giving --certificado at all selects the idx export, even with 0 or -1. The file form selects
    // the Path export, which gets the input's path in place of its text.
    EXPECT_EQ(calls(),
              "fncGNRELoteRecepcao|<Mensagem/>|29|2|2.00|0|0\n"
              "fncGNREResultadoLoteidx|<Mensagem/>|35|1|9.99|1|1|0\n"
              "fncGNREConfigUFPathidx|" +
                  input + "|26|2|1.00|0|0|-1\n");
}

TEST_F(KestrelCli, ErrorTextsOfTheLibraryMapToExitCodesInBothForms) {
    struct Case {
        const char* marker;
        int exitCode;
        const char* textStart;
    };
    // The library's -1 text becomes exit code 4, while -3 and -4 both become 3.
    for (const auto& [marker, exitCode, textStart] :
         {Case{"FAKE:ERRO-1", 4, "-1 ERRO"}, Case{"FAKE:ERRO-3", 3, "-3 ERRO"},
          Case{"FAKE:ERRO-4", 3, "-4 ERRO"}}) {
        // The input file is rewritten for each marker. The file form's output is reused too, but
        // each expected text starts with its own number, so a file left by the previous case would
        // not pass.
        const auto input = folder().write("erro.xml", marker).string();
        const auto textOutput = folder().file("texto.xml");
        const auto fileOutput = folder().file("arquivo.xml");

        const auto text = kestrel({"lote", input, "--uf", "29", "--saida", textOutput});
        const auto file = kestrel({"lote", input, "--uf", "29", "--forma", "arquivo", "--saida", fileOutput});

        EXPECT_EQ(text.exitCode, exitCode) << marker;
        EXPECT_TRUE(text.err.starts_with(std::string("kestrel: ") + textStart)) << text.err;
        EXPECT_EQ(lineCount(text.err), 1) << text.err;
        EXPECT_FALSE(std::filesystem::exists(textOutput)) << marker;  // the text form writes only results
        EXPECT_EQ(file.exitCode, exitCode) << marker;
        EXPECT_TRUE(readFile(fileOutput).starts_with(textStart))
            << marker;  // the file form keeps the library's file
    }
    // The failed runs must also clear away whatever they wrote on the side.
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(KestrelCli, AnAnswerWithoutTheServiceMessageIsDeliveredWholeWithExitCode7) {
    const auto input = folder().write("falha.xml", "FAKE:FALHA-SOAP").string();
    const auto textOutput = folder().file("texto.xml");
    const auto fileOutput = folder().file("arquivo.xml");

    // Unlike an error text, an answer with the wrong content is still written by the text form, so
    // that the user can read the fault. The error names the element that was expected.
    const auto text = kestrel({"resultado", input, "--uf", "29", "--saida", textOutput});
    const auto file =
        kestrel({"resultado", input, "--uf", "29", "--forma", "arquivo", "--saida", fileOutput});

    for (const auto& result : {text, file}) {
        EXPECT_EQ(result.exitCode, 7) << result.err;
        EXPECT_NE(result.err.find("TResultLote_GNRE"), std::string::npos) << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
    }
    // The fault must be in both files, since the exit code alone does not say what the service
    // answered.
    EXPECT_NE(readFile(textOutput).find("<soapenv:Fault/>"), std::string::npos);
    EXPECT_NE(readFile(fileOutput).find("<soapenv:Fault/>"), std::string::npos);
}

// The stand-in library answers with the message it got, so a result sample sent as the
// query comes back as the service's answer.
TEST_F(KestrelCli, ResultadoSavesThePaymentFileBesideTheAnswerInBothForms) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    auto sample = readFile(
        kestrel::testing::sharedGnreFolder() / "samples" /
        "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml");
    const auto input =
        folder().write("consulta.xml", sample.substr(sample.find("<TResultLote_GNRE"))).string();
    const std::string expected = "ARQUIVO DE PAGAMENTO FICTICIO - formato real nao verificado\n";
    for (const char* form : {"texto", "arquivo"}) {
        const auto answer = folder().file(std::string("resultado-") + form + ".xml");
        const auto result = kestrel({"resultado", input, "--uf", "41", "--forma", form, "--saida", answer});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The payment file takes the answer's name without its extension plus a suffix:
        // resultado-texto.xml gives resultado-texto-arquivoPagamento.txt. Each form has its own
        // names, so one cannot pass on the other's file.
        const auto payment = folder().file(std::string("resultado-") + form + "-arquivoPagamento.txt");
        EXPECT_EQ(readFile(payment), expected) << form;
        EXPECT_NE(result.out.find("arquivo de pagamento gravado em " + payment), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("notícia do portal (2025-06-18 10:00:00): Manutenção programada do Portal"),
                  std::string::npos)
            << result.out;
    }
    // An answer named without a folder: the payment file is named the same way, no "./" added.
    const auto relative = kestrel({"resultado", input, "--uf", "41", "--saida", "resultado.xml"},
                                  {.workingFolder = folder().path()});
    ASSERT_EQ(relative.exitCode, 0) << relative.err;
    EXPECT_NE(relative.out.find("\narquivo de pagamento gravado em resultado-arquivoPagamento.txt\n"),
              std::string::npos)
        << relative.out;
    // The name was relative, so the file must land in the working folder given to the process.
    EXPECT_EQ(readFile(folder().file("resultado-arquivoPagamento.txt")), expected);
    // Without --saida nothing is written beside anything.
    const auto shown = kestrel({"resultado", input, "--uf", "41"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.find("arquivo de pagamento"), std::string::npos) << shown.out;
}

TEST_F(KestrelCli, FileProblemsExitWith5AndLeaveTheOutputAsItWas) {
    // The output already has content, so a run that empties or replaces it before failing is
    // noticed.
    const auto output = folder().write("saida.xml", "resultado anterior").string();
    const auto failing = folder().write("falha.xml", "FAKE:FALHA-ARQUIVO").string();
    const auto missing = folder().file("nao-existe.xml");

    // Two cases fail on a missing input, one in each form; the third has a good input and fails
    // when the library writes its file.
    const std::vector<std::vector<std::string>> cases = {
        {"lote", missing, "--uf", "29", "--saida", output},
        {"lote", missing, "--uf", "29", "--forma", "arquivo", "--saida", output},
        {"lote", failing, "--uf", "29", "--forma", "arquivo", "--saida", output},
    };
    for (const auto& arguments : cases) {
        const auto result = kestrel(arguments);
        EXPECT_EQ(result.exitCode, 5) << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_EQ(readFile(output), "resultado anterior");
    }
    // The folder sem-pasta does not exist and is not created for the user: this is a file problem
    // with code 5.
    const auto unwritable =
        kestrel({"lote", failing, "--uf", "29", "--saida", folder().file("sem-pasta/saida.xml")});
    EXPECT_EQ(unwritable.exitCode, 5) << unwritable.err;
    EXPECT_TRUE(leftovers().empty());
}

// Every writer of the CLI on a full disk: the earlier file is kept byte for byte, nothing is left
// beside it, and the reason is told on one line.
TEST_F(KestrelCli, AFullDiskKeepsTheEarlierOutputAndSaysWhy) {
    // The disk cannot be mounted everywhere, so the test is skipped with the reason where it is
    // not available.
    const kestrel::testing::FullDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    // The input stays off the full disk so that reading it works. Its 5000 letters come back in
    // the answer, so the result cannot fit in the room of the 18 byte file it would replace.
    const auto input =
        folder().write("msg.xml", "<Mensagem>" + std::string(5000, 'm') + "</Mensagem>").string();
    const std::string earlier = "resultado anterior";
    // The earlier file has to be written before the disk is filled, or there would be nothing to
    // keep.
    const auto output = disk.write("saida.xml", earlier).string();
    disk.fill();
    struct Case {
        std::vector<std::string> arguments;
        std::string told;
    };
    // In the text form the program writes the output and names the path; in the file form the
    // library does, and its code is passed on. A -3 told as a failed save ends with 5, while the
    // library's "-3 ERRO" text ends with 3.
    const Case cases[] = {
        {{"lote", input, "--uf", "29", "--saida", output}, "não foi possível gravar " + output},
        {{"resultado", input, "--uf", "29", "--saida", output}, "não foi possível gravar " + output},
        {{"lote", input, "--uf", "29", "--forma", "arquivo", "--saida", output},
         "gravar a saída (código -3)"},
        {{"config-uf", input, "--uf", "29", "--forma", "arquivo", "--certificado", "0", "--saida", output},
         "gravar a saída (código -3)"},
    };
    for (const auto& c : cases) {
        const auto result = kestrel(c.arguments);
        EXPECT_EQ(result.exitCode, 5) << c.arguments[0] << ": " << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
        EXPECT_EQ(readFile(output), earlier) << c.arguments[0];
        // leftovers() looks only at the test folder, so this disk is listed separately. The list
        // is sorted because directory order is not defined; a temporary file left behind would be
        // a third name beside the filler and the output.
        std::vector<std::string> onDisk;
        for (const auto& entry : std::filesystem::directory_iterator(disk.path())) {
            onDisk.push_back(entry.path().filename().string());
        }
        std::sort(onDisk.begin(), onDisk.end());
        EXPECT_EQ(onDisk, (std::vector<std::string>{"filler", "saida.xml"}));
    }
}

// kestrel enviar cannot even record that it is about to send: nothing is sent.
TEST_F(KestrelCli, EnviarSendsNothingWhenItsRecordCannotBeWritten) {
    const kestrel::testing::FullDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    // The folder is made while there is still room, so the failure falls on the record itself and
    // not on creating its folder.
    std::filesystem::create_directory(disk.path() / "envios");
    disk.fill();
    const auto batch = folder().write("lote.xml", "<TLote_GNRE/>").string();
    ProcessOptions options;
    options.environment["KESTREL_ENVIOS"] = (disk.path() / "envios").string();
    const auto result = kestrel({"enviar", batch, "--uf", "29"}, options);
    EXPECT_EQ(result.exitCode, 5) << result.out << result.err;
    EXPECT_NE(result.err.find("não foi possível gravar o registro"), std::string::npos) << result.err;
    // An empty log shows that the record is written before the library is called: a batch must not
    // go out without a trace of it.
    EXPECT_EQ(calls(), "");
}

// A FIFO would hold the command until some writer came, /dev/zero never ends: whatever the user
// names must be a regular file, and the command says so at once.
TEST_F(KestrelCli, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
    const auto fifo = folder().path() / "fila.xml";
    // Stops the test if the FIFO cannot be made, because the commands would then fail for a
    // missing file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link has an ordinary name, so the check has to look at what it points to and not at the
    // link.
    std::filesystem::create_symlink("/dev/zero", folder().path() / "zeros.xml");
    ProcessOptions journal;
    // Keeps the records of enviar inside the test folder and out of the user's own.
    journal.environment["KESTREL_ENVIOS"] = folder().file("envios");
    for (const std::string& special : {fifo.string(), std::string("/dev/zero"), folder().file("zeros.xml")}) {
        // The commands that read a file are each tried, in both forms for lote, so that none opens
        // its input without the check. One that did open the FIFO would wait for a writer until
        // the fixture's time limit.
        const std::vector<std::vector<std::string>> cases = {
            {"lote", special, "--uf", "29"},
            {"lote", special, "--uf", "29", "--forma", "arquivo", "--saida", folder().file("saida.xml")},
            {"enviar", special, "--uf", "29"},
            {"validar", special},
            {"guia-pdf", special, "--saida", folder().file("pdfs")},
            {"guias-da-nfe", special, "--saida", folder().file("lote.xml")},
        };
        for (const auto& arguments : cases) {
            const auto result = kestrel(arguments, journal);
            EXPECT_EQ(result.exitCode, 5) << arguments[0] << " " << special << ": " << result.err;
            EXPECT_NE(result.err.find(special + " não é um arquivo comum"), std::string::npos)
                << arguments[0] << ": " << result.err;
        }
    }
    // A state's configuration named with --config-uf is refused the same way, as a usage error.
    for (const std::string& special : {fifo.string(), folder().file("zeros.xml")}) {
        // The batch named here is an ordinary file, so the message can only be about the
        // configuration. The exit code is 2 and not 5 because the bad file is the value of an
        // option.
        const auto result = kestrel(
            {"validar", folder().write("lote.xml", "<TLote_GNRE/>").string(), "--config-uf", special});
        EXPECT_EQ(result.exitCode, 2) << special << ": " << result.err;
        EXPECT_NE(result.err.find(special + " não é um arquivo comum"), std::string::npos) << result.err;
    }
    // None of the runs above may have reached the library, the sending commands included.
    EXPECT_EQ(calls(), "");
}

TEST_F(KestrelCli, ResultsReplaceTheOutputFileWhole) {
    // The accented letters show whether the text keeps its UTF-8 bytes on the way through the
    // library and back, in both forms.
    const auto input = folder().write("msg.xml", "<Mensagem>ação</Mensagem>").string();
    const auto textOutput = folder().write("texto.xml", "antigo").string();
    const auto fileOutput = folder().write("arquivo.xml", "antigo").string();

    EXPECT_EQ(kestrel({"lote", input, "--uf", "29", "--saida", textOutput}).exitCode, 0);
    EXPECT_EQ(kestrel({"lote", input, "--uf", "29", "--forma", "arquivo", "--saida", fileOutput}).exitCode,
              0);

    // The whole content is compared, so a remainder of the old text would fail. The text form adds
    // neither a byte order mark nor a final line break.
    EXPECT_EQ(readFile(textOutput),
              "<?xml version=\"1.0\" "
              "encoding=\"utf-8\"?><ns1:TRetLote_GNRE><Mensagem>ação</Mensagem></ns1:TRetLote_GNRE>");
    // The file form leaves the library's file as it is, with the UTF-8 byte order mark EF BB BF in
    // front and a CR LF at the end.
    EXPECT_EQ(
        readFile(fileOutput),
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TRetLote_GNRE><Mensagem>ação</Mensagem>"
        "</ns1:TRetLote_GNRE>\r\n");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(KestrelCli, StandardInputFeedsTheTextForm) {
    ProcessOptions options;
    options.input = "<DaEntradaPadrao/>";

    // A dash in place of the file name makes the program read the message from standard input; the
    // text form allows this because it passes the library text and not a path.
    const auto result = kestrel({"config-uf", "-", "--uf", "29"}, options);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The message inside the answer is the one fed through the pipe, which shows that it was read
    // to its end and passed on unchanged.
    EXPECT_EQ(result.out,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TConfigUf><DaEntradaPadrao/></ns1:TConfigUf>");
}

}  // namespace
