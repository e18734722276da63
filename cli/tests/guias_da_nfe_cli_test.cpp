// kestrel guias-da-nfe run as a process on the public NF-e samples and on built invoices, with
// the states' configurations as gnre-sim answers them and the public GNRE 2.13 schemas.
#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/temporary_folder.h>

#include "answers/uf_config_answer.h"
#include "nfe_builder.h"
#include "process_runner.h"
#include "xml/soap_envelope.h"

#include <regex>

namespace {

namespace fs = std::filesystem;
using kestrel::testing::ProcessOptions;
using kestrel::testing::ProcessResult;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using kestrel::testing::TemporaryFolderTest;

// Runs the built kestrel program as a child process on sample invoices and on ones made by
// NfeBuilder, then checks the exit code, the console text and the batch it writes. The fixture
// installs the GNRE schemas into a temporary folder before each test and points its runs at that
// folder through the environment, so the runs of one test share what was installed. Tests put
// state configurations and invoices in the same folder, run guias-da-nfe and read lote.xml back;
// some then hand that batch to validar for a second check.
const fs::path kKestrel = KESTREL_PROGRAM;

std::string nfeSample(const std::string& name) {
    return (kestrel::testing::sharedNfeFolder() / "samples" / name).string();
}

class GuiasDaNfe : public TemporaryFolderTest {
protected:
    // The skips come first because the install reads the shared GNRE folder. A failed ASSERT here
    // also keeps the test body from running, so no test goes on without its schemas.
    void SetUp() override {
        KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
        KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
        ASSERT_EQ(kestrel({"esquemas", "instalar",
                           (kestrel::testing::sharedGnreFolder() / "xsd" / "v2.13-2025").string()})
                      .exitCode,
                  0);
    }
    // Both folders lie inside the test's own folder: an install never touches the user's packages,
    // and a later run in the same test finds what an earlier one installed.
    ProcessResult kestrel(std::vector<std::string> arguments) const {
        ProcessOptions options;
        options.environment["KESTREL_ESQUEMAS"] = (folder().path() / "esquemas").string();
        options.environment["XDG_CACHE_HOME"] = (folder().path() / "cache").string();
        return runProcess(kKestrel, arguments, options);
    }
    // The state's TConfigUf answer from gnre-sim, as a file.
    std::string config(const char* uf) const {
        // The file name depends on the state alone, so a second call for BA yields the same path
        // again. That is why the tests can call this inline in each argument list.
        const auto answer =
            gnre_sim::answerEnvelope(gnre_sim::Service::ConfigUF,
                                     gnre_sim::configAnswer({"2", uf, ""}, gnre_sim::builtInStateRules()));
        return folder().write(std::string("config-") + uf + ".xml", answer).string();
    }
    // One path serves all the runs of a test, so a check that the batch does not exist means
    // something only before the first run that succeeds.
    std::string batch() const { return folder().file("lote.xml"); }
};

TEST_F(GuiasDaNfe, TheBahiaSampleMakesAValidBatchOnceItsFictitiousCpfIsCorrected) {
    // The sample's CPF fails its check digits: 024564222 weighted 10 down to 2 sums to 159, which
    // leaves 5 modulo 11, so the first check digit would be 6 and not 8.
    const auto refused =
        kestrel({"guias-da-nfe", nfeSample("NFe.xml"), "--config-uf", config("BA"), "--saida", batch()});
    EXPECT_EQ(refused.exitCode, 10) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("CPF do destinatário 02456422287 tem dígitos verificadores errados"),
              std::string::npos)
        << refused.out;
    // A refusal must come before any output: a batch left here could be taken for a good one.
    EXPECT_FALSE(fs::exists(batch()));

    const auto report = folder().file("relatorio.txt");
    // The choice is written as state, colon, field, equals, value, and replaces the invoice's CPF
    // for BA's guide. 12345678909 passes: its first sum is 210, remainder 1, digit 0; the second
    // is 255, remainder 2, digit 9.
    const auto written =
        kestrel({"guias-da-nfe", nfeSample("NFe.xml"), "--config-uf", config("BA"), "--escolha",
                 "BA:contribuinteDestinatario.CPF=12345678909", "--saida", batch(), "--relatorio", report});
    ASSERT_EQ(written.exitCode, 0) << written.out << written.err;
    const std::string lote = readFile(batch());
    // The two valor lines must add up to the guide's total: 40.00 + 20.00 = 60.00. The CPF
    // expected is the chosen one, not the invoice's.
    for (const char* expected :
         {"<ufFavorecida>BA</ufFavorecida>", "<receita>100102</receita>",
          "<documentoOrigem tipo=\"24\">35151258716523000119550010000000011001800826</documentoOrigem>",
          "<valor tipo=\"11\">40.00</valor>", "<valor tipo=\"12\">20.00</valor>",
          "<valorGNRE>60.00</valorGNRE>", "<CPF>12345678909</CPF>"}) {
        EXPECT_NE(lote.find(expected), std::string::npos) << expected << "\n" << lote;
    }
    // The report has to tell what was not verified, which invoice field a value came from, and
    // which value the user supplied with --escolha.
    const std::string log = readFile(report);
    EXPECT_NE(log.find("a assinatura das NF-e não é conferida"), std::string::npos);
    EXPECT_NE(log.find("emit/CNPJ"), std::string::npos);
    EXPECT_NE(log.find("--escolha BA:contribuinteDestinatario.CPF"), std::string::npos);
    // The batch goes back through the program's own validator with the same state's configuration,
    // which catches a file that has the right fields but breaks the schema or the state's rules.
    const auto validated = kestrel({"validar", "--config-uf", config("BA"), batch()});
    EXPECT_EQ(validated.exitCode, 0) << validated.out;
}

TEST_F(GuiasDaNfe, NoGuideDueAndAChoiceNeededHaveTheirOwnExitCodes) {
    // No --config-uf is given: an invoice that owes nothing ends with 15 without it. The NF-e
    // schemas are named by folder because SetUp installs only the GNRE ones.
    const auto none =
        kestrel({"guias-da-nfe", nfeSample("nfe_layout4_com_prot.xml"), "--saida", batch(), "--esquemas-nfe",
                 (kestrel::testing::sharedNfeFolder() / "xsd" / "PL_009_V4").string()});
    EXPECT_EQ(none.exitCode, 15) << none.out << none.err;
    EXPECT_NE(none.out.find(
                  "NF-e 26: nenhuma guia devida — sem DIFAL: não é venda a consumidor final (indFinal 0)"),
              std::string::npos)
        << none.out;
    EXPECT_NE(none.out.find("NF-e válida pelo esquema"), std::string::npos) << none.out;

    const auto substitution =
        kestrel::nfe_import::testing::NfeBuilder::substitutionToRio({{"150.00", "", "", ""}});
    const auto nfe = folder().write("st.xml", substitution.xml()).string();
    // RJ's configuration leaves the product open, so the run stops with 14 and names the missing
    // field on the error stream instead of picking one.
    const auto choice = kestrel({"guias-da-nfe", nfe, "--config-uf", config("RJ"), "--saida", batch()});
    EXPECT_EQ(choice.exitCode, 14) << choice.out << choice.err;
    EXPECT_NE(choice.err.find("falta escolher produto para RJ"), std::string::npos) << choice.err;
    // Neither run so far may have written the batch, so its absence covers the exit with 15 as
    // well as this one.
    EXPECT_FALSE(fs::exists(batch()));

    // The same invoice passes once the product is given, and the due date must reach the guide
    // unchanged.
    const auto chosen = kestrel({"guias-da-nfe", nfe, "--config-uf", config("RJ"), "--escolha",
                                 "RJ:produto=33", "--vencimento", "2026-06-30", "--saida", batch()});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.out << chosen.err;
    EXPECT_NE(readFile(batch()).find("<dataVencimento>2026-06-30</dataVencimento>"), std::string::npos);

    // Each pair is a known option with a bad value; the last lacks the state prefix that
    // RJ:produto=33 has. The first list spells out its type because the loop cannot deduce one
    // from bare braces.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--fcp", "metade"},
                                                  {"--vencimento", "amanha"},
                                                  {"--escolha", "produto=33"}}) {
        auto arguments = std::vector<std::string>{"guias-da-nfe", nfe, "--saida", batch()};
        arguments.insert(arguments.end(), wrong.begin(), wrong.end());
        EXPECT_EQ(kestrel(arguments).exitCode, 2) << wrong[0];
    }
}

TEST_F(GuiasDaNfe, GroupedByStateTheTwoInvoicesToBahiaShareOneGuide) {
    std::vector<std::string> arguments{"guias-da-nfe"};
    // The municipality code has to fit the state, as its first two digits are the state's IBGE
    // code: 29 for BA, 33 for RJ.
    const struct {
        const char *numero, *uf, *mun;
    } sales[] = {{"4521", "BA", "2927408"}, {"4522", "BA", "2927408"}, {"4523", "RJ", "3304557"}};
    for (const auto& sale : sales) {
        // A fresh builder for each sale keeps one invoice's fields from carrying over into the
        // next.
        kestrel::nfe_import::testing::NfeBuilder nfe;
        nfe.numbered(sale.numero);
        nfe.destUf = sale.uf;
        nfe.destMun = sale.mun;
        // Each invoice brings 10.00, so BA's shared guide should come to 20.00 and RJ's stay at
        // 10.00.
        nfe.items = {{"0.00", "", "10.00", ""}};
        arguments.push_back(folder().write(std::string("nfe-") + sale.numero + ".xml", nfe.xml()).string());
    }
    // The grouping value must stay last, because the end of this test swaps it through
    // arguments.back().
    for (const std::string& extra :
         {std::string("--config-uf"), config("BA"), std::string("--config-uf"), config("RJ"),
          std::string("--saida"), batch(), std::string("--agrupar"), std::string("uf")}) {
        arguments.push_back(extra);
    }
    const auto written = kestrel(arguments);
    ASSERT_EQ(written.exitCode, 0) << written.out << written.err;
    const std::string lote = readFile(batch());
    // Equal first and last positions mean at most one match. Both are npos when there is none, so
    // the next check is needed to prove there is exactly one.
    EXPECT_EQ(lote.find("<tipoGnre>1</tipoGnre>"), lote.rfind("<tipoGnre>1</tipoGnre>")) << lote;
    EXPECT_NE(lote.find("<tipoGnre>1</tipoGnre>"), std::string::npos) << lote;
    EXPECT_NE(lote.find("<valorGNRE>20.00</valorGNRE>"), std::string::npos) << lote;
    // The pattern includes the line break and the indentation between the two elements, which ties
    // type 0 to RJ's guide; a change in how the batch is indented breaks it.
    EXPECT_NE(lote.find("<ufFavorecida>RJ</ufFavorecida>\n      <tipoGnre>0</tipoGnre>"), std::string::npos)
        << lote;
    EXPECT_NE(written.out.find("na guia agrupada de BA com as NF-e 4521, 4522"), std::string::npos)
        << written.out;
    // The log's totals are the guides' own: BA's grouped 20.00 and RJ's 10.00, each said once.
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto at = written.out.find(text); at != std::string::npos; at = written.out.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    // Three invoices make two guides, so the total is named twice; repeating it for each invoice
    // would give three.
    EXPECT_EQ(count("valorGNRE"), 2u) << written.out;
    EXPECT_EQ(count("parte da NF-e"), 2u) << written.out;
    // The leading newline anchors the match to the start of a line, and the repeated spaces let
    // the column widths change.
    EXPECT_TRUE(std::regex_search(written.out, std::regex("\n4521, 4522 +BA +DIFAL +valorGNRE +20\\.00 ")))
        << written.out;
    // The batch holds guides for two states, so the validator is given both configurations.
    EXPECT_EQ(
        kestrel({"validar", "--config-uf", config("BA"), "--config-uf", config("RJ"), batch()}).exitCode, 0);

    // Replaces the value of --agrupar and leaves the rest as it was, so the refusal can only be
    // about that word.
    arguments.back() = "estado";
    EXPECT_EQ(kestrel(arguments).exitCode, 2);
}

TEST_F(GuiasDaNfe, AnNfeGivenAgainMakesItsGuidesOnce) {
    kestrel::nfe_import::testing::NfeBuilder nfe;
    // The two amounts make one guide of 10.00 + 2.00 = 12.00; an invoice counted twice would show
    // up as a second guide or a larger total.
    nfe.items = {{"0.00", "", "10.00", "2.00"}};
    const auto bare = folder().write("A.xml", nfe.xml()).string();
    const auto copy = folder().write("B.xml", nfe.xml()).string();
    // Set only after the bare files are written: all three come from one builder and carry the
    // same key, but only this last one has the protocol around it.
    nfe.withProtocol = true;
    const auto proc = folder().write("proc.xml", nfe.xml()).string();
    const std::string repeated = "NF-e " + nfe.chave + " repetida (arquivo ";
    // The order of the files matters: the one given first makes the guides, and the message names
    // the later one as the repeat.
    const struct {
        const char* shape;
        std::vector<std::string> files;
        std::string line;
    } cases[] = {
        {"the same file twice",
         {bare, bare},
         repeated + bare + " dado mais de uma vez): nenhuma guia a mais"},
        {"a copy under another name",
         {bare, copy},
         repeated + copy + " é a mesma de " + bare + "): nenhuma guia a mais"},
        {"an nfeProc and its bare NFe",
         {proc, bare},
         repeated + bare + " é a mesma de " + proc + "): nenhuma guia a mais"},
    };
    for (const auto& c : cases) {
        auto arguments = std::vector<std::string>{"guias-da-nfe"};
        arguments.insert(arguments.end(), c.files.begin(), c.files.end());
        for (const std::string& extra :
             {std::string("--config-uf"), config("BA"), std::string("--saida"), batch(),
              std::string("--relatorio"), folder().file("relatorio.txt")}) {
            arguments.push_back(extra);
        }
        const auto run = kestrel(arguments);
        ASSERT_EQ(run.exitCode, 0) << c.shape << "\n" << run.out << run.err;
        const std::string lote = readFile(batch());
        // The tag is left open so that attributes may follow. Equal positions allow one guide at
        // most, and the amount checked next shows that it is there.
        EXPECT_EQ(lote.find("<TDadosGNRE"), lote.rfind("<TDadosGNRE")) << c.shape << "\n" << lote;
        EXPECT_NE(lote.find("<valorGNRE>12.00</valorGNRE>"), std::string::npos) << c.shape << "\n" << lote;
        // Newlines on both sides require the whole line to match, with nothing added before or
        // after.
        EXPECT_NE(run.out.find("\n" + c.line + "\n"), std::string::npos) << c.shape << "\n" << run.out;
        EXPECT_NE(readFile(folder().file("relatorio.txt")).find(c.line), std::string::npos) << c.shape;
        EXPECT_NE(run.out.find("1 guia gerada."), std::string::npos) << c.shape << "\n" << run.out;
    }
}

TEST_F(GuiasDaNfe, InstalledNfeSchemasCheckTheInvoicesAndAMissingFileIsNamed) {
    const auto nfeSchemas = kestrel::testing::sharedNfeFolder() / "xsd";
    // PL_010 v1.30 as published lacks a file its layout includes: installed, with that file named.
    const auto incomplete = kestrel({"esquemas", "instalar", (nfeSchemas / "PL_010_V1.30").string()});
    EXPECT_EQ(incomplete.exitCode, 0) << incomplete.err;
    EXPECT_NE(incomplete.err.find("aviso: pacote PL_010_V1.30: leiauteNFe_v4.00.xsd inclui "
                                  "DFeTiposBasicos_v1.00.xsd, que não está no pacote"),
              std::string::npos)
        << incomplete.err;
    const auto complete = kestrel({"esquemas", "instalar", (nfeSchemas / "PL_009_V4").string()});
    EXPECT_EQ(complete.exitCode, 0) << complete.err;
    // A complete package installs without a word on the error stream, so a warning there means
    // something is missing.
    EXPECT_EQ(complete.err, "");
    EXPECT_TRUE(fs::exists(folder().path() / "esquemas" / "nfe" / "PL_009_V4" / "procNFe_v4.00.xsd"));
    const auto listed = kestrel({"esquemas", "listar"});
    // One string spans both lines, so this checks the order of the packages as well as their file
    // counts.
    EXPECT_NE(listed.out.find("  PL_010_V1.30  5 arquivos .xsd\n  PL_009_V4  5 arquivos .xsd"),
              std::string::npos)
        << listed.out;

    // Without --esquemas-nfe: the newest package that loads, and a word about the one that does not.
    const auto none = kestrel({"guias-da-nfe", nfeSample("nfe_layout4_com_prot.xml"), "--saida", batch()});
    EXPECT_EQ(none.exitCode, 15) << none.out << none.err;
    EXPECT_NE(none.out.find("PL_010_V1.30: leiauteNFe_v4.00.xsd inclui DFeTiposBasicos_v1.00.xsd"),
              std::string::npos)
        << none.out;
    // The full path shows which package did the check and that it was the installed copy, not the
    // shared folder.
    EXPECT_NE(
        none.out.find("NF-e válida pelo esquema " +
                      (folder().path() / "esquemas" / "nfe" / "PL_009_V4" / "procNFe_v4.00.xsd").string()),
        std::string::npos)
        << none.out;
    EXPECT_EQ(none.err.find("warning"), std::string::npos) << none.err;  // nothing of libxml2's own
    // The 4.00 sample that misses PL_009 on details (a 12-digit CPF): a warning, never a stop; the
    // import goes on to say why no guide is due.
    const auto warned = kestrel({"guias-da-nfe", nfeSample("nfe_4.0.xml"), "--saida", batch()});
    EXPECT_EQ(warned.exitCode, 15) << warned.out << warned.err;
    // The line number is a position in the sample, so an edit to that file moves it.
    EXPECT_NE(warned.out.find("aviso: esquema da NF-e (procNFe_v4.00.xsd), linha 49, elemento CPF"),
              std::string::npos)
        << warned.out;
}

}  // namespace
