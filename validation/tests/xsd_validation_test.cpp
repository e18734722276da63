/*
 * Runs validateMessage over shared sample messages and an example batch, and compares the
 * findings' line, element, path and Portuguese text with what a reader should see. Many cases edit
 * a good document by text replacement, so that a difference in the report comes from that edit.
 * The SchemaFiles tests write small schemas to a temporary folder and check which includes
 * checkSchemaLoads refuses. The InstalledSchemas tests use a schema store in a temporary folder
 * and check which package validateMessage picks, or what it says when there is none.
 */
#include "kestrel/validation/xsd_validation.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <kestrel/gnre_xml/external_loads.h>

#include <future>
#include <regex>
#include <thread>

#include "kestrel/validation/schema_store.h"
#include "shared_files.h"

namespace kestrel::validation {
namespace {

namespace fs = std::filesystem;
using kestrel::testing::readFile;
using kestrel::testing::TemporaryFolderTest;
using testing::sharedGnreFolder;
using testing::sharedSample;

// Gives each test a temporary folder for the small schemas it writes, so these tests need no
// shared files.
class SchemaFiles : public TemporaryFolderTest {};

// With a folder given, validateMessage takes the schema from it and never looks at the store, so
// the second path is not used.
SchemaSource rootSchemaSet() {
    return SchemaSource{sharedGnreFolder() / "xsd", "/nonexistent"};
}

// Tests depend on this file's exact text, indentation and line numbers (44 and 55 below, for
// instance), so an edit to it can break them.
std::string exampleBatch() {
    return readFile(fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml");
}

// Replaces the first occurrence only. Text that is not found records a failure and comes back
// unchanged, so a changed sample file shows up here and not as a puzzling result further on.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(XsdValidation, TheSixMessageKindsValidate) {
    KESTREL_REQUIRE_SHARED_FILES();
    // Each pair gives the message name the report must carry, kind and version together, and then
    // the document. TRetLote_GNRE comes twice, bare and inside an envelope.
    const std::pair<std::string, std::string> cases[] = {
        {"TLote_GNRE 2.00", exampleBatch()},
        {"TRetLote_GNRE 1.00",
         readFile(sharedSample("derived_resp_TRetLote_GNRE_100_2019_real_payload_ns1_prefix.xml"))},
        {"TConsLote_GNRE 1.00",
         readFile(sharedSample("constructed_req_TConsLote_GNRE_incluirPDFGuias_S_v205.xml"))},
        {"TResultLote_GNRE 2.00",
         readFile(sharedSample(
             "constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml"))},
        {"TConsultaConfigUf 1.00",
         readFile(sharedSample("constructed_req_TConsultaConfigUf_receita_courier.xml"))},
        {"TConfigUf 1.00", readFile(sharedSample("constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml"))},
        // A whole answer: the message inside the SOAP envelope is the one checked.
        {"TRetLote_GNRE 1.00",
         readFile(sharedSample(
             "real_resp_soap12_GnreLoteRecepcao_TRetLote_GNRE_100_guiaErro_2013_helderklemp.xml"))},
    };
    for (const auto& [message, bytes] : cases) {
        const auto report = validateMessage(bytes, rootSchemaSet());
        // ASSERT, because the next line dereferences the optional, which is empty for a message
        // that is not recognised.
        ASSERT_TRUE(report.schema.has_value()) << message;
        EXPECT_EQ(report.schema->message, message);
        EXPECT_TRUE(report.valid()) << message << ": "
                                    << (report.findings.empty() ? "" : describeFinding(report.findings[0]));
    }
}

TEST(XsdValidation, EachSchemaProblemNamesLineElementAndPathInPortuguese) {
    KESTREL_REQUIRE_SHARED_FILES();
    // Both edits stay within their line and add no line break, so the line numbers expected below
    // are those of the example file itself.
    auto batch =
        replaced(exampleBatch(), "<ufFavorecida>RJ</ufFavorecida>", "<ufFavorecida>R1</ufFavorecida>");
    batch = replaced(batch, "<receita>100102</receita>", "<receita>12</receita>");

    const auto report = validateMessage(batch, rootSchemaSet());

    EXPECT_FALSE(report.valid());
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].line, 44);
    EXPECT_EQ(report.findings[0].element, "ufFavorecida");
    // TDadosGNRE carries a position because the batch holds more than one; guias and ufFavorecida
    // have no sibling of the same name and so get none.
    EXPECT_EQ(report.findings[0].path, "guias/TDadosGNRE[2]/ufFavorecida");
    EXPECT_NE(report.findings[0].message.find("o valor 'R1'"), std::string::npos)
        << report.findings[0].message;
    EXPECT_EQ(report.findings[1].line, 55);
    EXPECT_EQ(report.findings[1].path, "guias/TDadosGNRE[2]/itensGNRE/item/receita");
}

TEST(XsdValidation, AnAlphanumericCnpjPassesTheCurrentLayoutAndItsCheckDigitsAreChecked) {
    KESTREL_REQUIRE_SHARED_FILES();
    const SchemaSource layout213{sharedGnreFolder() / "xsd" / "v2.13-2025", "/nonexistent"};
    // The anchor runs on to the company name, so the edit lands on the CNPJ that stands right
    // before it and not simply on the first one with that number. Line breaks and indentation have
    // to match the file exactly.
    const std::string emitter =
        "<CNPJ>11222333000181</CNPJ>\n        </identificacao>\n        <razaoSocial>Comércio";

    // The check digits 35 are right: a letter counts as its ASCII code less 48, so A is 17, and
    // the weighted sums are 459 and 424. They leave 8 and 6 modulo 11, and 11 less each gives 3
    // and 5.
    const auto alphanumeric = validateMessage(
        replaced(exampleBatch(), emitter,
                 "<CNPJ>12ABC34501DE35</CNPJ>\n        </identificacao>\n        <razaoSocial>Comércio"),
        layout213);
    EXPECT_TRUE(alphanumeric.valid())
        << (alphanumeric.findings.empty() ? "" : describeFinding(alphanumeric.findings[0]));

    // The schema takes any fourteen characters; only the check digits tell a mistyped number.
    const auto mistyped = validateMessage(
        replaced(exampleBatch(), emitter,
                 "<CNPJ>12ABC34501DE36</CNPJ>\n        </identificacao>\n        <razaoSocial>Comércio"),
        layout213);
    ASSERT_EQ(mistyped.findings.size(), 1u);
    // The whole sentence is compared, since it has to give the place, the digits found and the
    // digits computed.
    EXPECT_EQ(
        describeFinding(mistyped.findings[0]),
        "linha 9, elemento CNPJ (guias/TDadosGNRE[1]/contribuinteEmitente/identificacao/CNPJ): guia 1: o "
        "CNPJ do emitente 12ABC34501DE36 tem dígitos verificadores errados: terminam em 36, o cálculo dá "
        "35; confira o número no cadastro");

    // A key with letters breaks the schema's pattern; the second finding says what to do instead.
    const auto key = validateMessage(replaced(exampleBatch(), "35260611222333000181550010000045131000045133",
                                              "35260712ABC34501DE35550010000045131000045138"),
                                     layout213);
    ASSERT_EQ(key.findings.size(), 2u);
    // The schema's findings are collected before those of the later checks are appended, so the
    // pattern error stands first.
    EXPECT_EQ(key.findings[0].element, "documentoOrigem");
    EXPECT_NE(key.findings[1].message.find("informe o documento com o tipo 10"), std::string::npos);
}

// Manual 2.17's enderecoObr, before its schemas are public: a state's answer that carries it,
// wherever it stands, passes the 2.13 schema; its own form is still checked.
TEST(XsdValidation, AConfigurationWithTheAddressRequirementOfManual217PassesTheCurrentSchema) {
    KESTREL_REQUIRE_SHARED_FILES();
    const SchemaSource layout213{sharedGnreFolder() / "xsd" / "v2.13-2025", "/nonexistent"};
    const auto answer = readFile(
        sharedSample("constructed_resp_TConfigUf_450_RJ_receitas_aceitaPgPix_qtdMaximas_v213only.xml"));
    const std::string address = "<enderecoObr><emitCpf>S</emitCpf><emitCnpj>N</emitCnpj></enderecoObr>";
    // The untouched answer must pass first; otherwise a failure below could come from the sample
    // and not from the added element.
    ASSERT_TRUE(validateMessage(answer, layout213).valid());
    // Puts the element last in the message and then ahead of versoesXml, by replacing a tag with
    // the address followed by that tag. The first string also labels a failure.
    for (const auto& [where, text] :
         {std::pair<std::string, std::string>{"</TConfigUf>", address + "</TConfigUf>"},
          {"  <versoesXml>", address + "<versoesXml>"}}) {
        const auto report = validateMessage(replaced(answer, where, text), layout213);
        EXPECT_TRUE(report.valid()) << where << ": "
                                    << (report.findings.empty() ? "" : describeFinding(report.findings[0]));
    }
    // A missing flag is reported on enderecoObr, as it has no node of its own to point at; a wrong
    // value or an extra child is reported on that child.
    const struct {
        std::string address;
        std::string element;
    } malformed[] = {
        {"<enderecoObr><emitCpf>X</emitCpf><emitCnpj>N</emitCnpj></enderecoObr>", "emitCpf"},
        {"<enderecoObr><emitCnpj>N</emitCnpj></enderecoObr>", "enderecoObr"},
        {"<enderecoObr><emitCpf>S</emitCpf><emitCnpj>N</emitCnpj><emitIe>S</emitIe></enderecoObr>", "emitIe"},
        {"<enderecoObr><emitCpf>S</emitCpf></enderecoObr>", "enderecoObr"},
    };
    for (const auto& c : malformed) {
        const auto report =
            validateMessage(replaced(answer, "</TConfigUf>", c.address + "</TConfigUf>"), layout213);
        // One fault must give one finding: a missing emitCpf must not also make the emitCnpj after
        // it count as misplaced.
        ASSERT_EQ(report.findings.size(), 1u) << c.address;
        EXPECT_EQ(report.findings[0].element, c.element) << describeFinding(report.findings[0]);
    }
    // A batch is no configuration: there the element stays unknown to the schema.
    const auto batch =
        validateMessage(replaced(exampleBatch(), "</TLote_GNRE>", address + "</TLote_GNRE>"), layout213);
    // setAsideUnpublishedElements returns early for a kind that does not start with TConfigUf, so
    // the schema meets the element and refuses it.
    EXPECT_FALSE(batch.valid());
}

TEST(XsdValidation, AnOlderLayoutsRefusalOfAnAlphanumericCnpjSaysWhichSchemasTakeIt) {
    KESTREL_REQUIRE_SHARED_FILES();
    const auto report = validateMessage(
        replaced(exampleBatch(), "<CNPJ>11222333000181</CNPJ>", "<CNPJ>12ABC34501DE35</CNPJ>"),
        rootSchemaSet());
    // Only the first finding is pinned down; how many follow is left open.
    ASSERT_FALSE(report.findings.empty());
    EXPECT_EQ(report.findings[0].element, "CNPJ");
    // The whole text is compared: the schema's refusal with its pattern first, then the hint about
    // newer schemas.
    EXPECT_EQ(report.findings[0].message,
              "o valor '12ABC34501DE35' não está no formato exigido: 14 dígitos, só números, sem pontos, "
              "barras nem traços (padrão [0-9]{14}): é um CNPJ "
              "alfanumérico, que os esquemas usados não preveem; valide com os esquemas do leiaute 2.13 ou "
              "mais novos (kestrel esquemas instalar PASTA, ou --esquemas PASTA)");
    // A mistyped numeric CNPJ keeps the schema's words alone.
    const auto mistyped = validateMessage(
        replaced(exampleBatch(), "<CNPJ>11222333000181</CNPJ>", "<CNPJ>1122233300018X</CNPJ>"),
        rootSchemaSet());
    // The X stands in the last place, where an alphanumeric CNPJ still has a check digit from 0 to
    // 9, so the number is not taken for one and gets no hint about newer schemas.
    ASSERT_FALSE(mistyped.findings.empty());
    EXPECT_EQ(mistyped.findings[0].message,
              "o valor '1122233300018X' não está no formato exigido: 14 dígitos, só números, sem pontos, "
              "barras nem traços (padrão [0-9]{14})");
}

TEST(XsdValidation, AMissingElementIsReportedOnItsParent) {
    KESTREL_REQUIRE_SHARED_FILES();
    // Takes out the whole line with its indentation and line break, so no blank line is left
    // behind.
    const auto batch = replaced(exampleBatch(), "      <tipoGnre>0</tipoGnre>\n", "");
    const auto report = validateMessage(batch, rootSchemaSet());
    ASSERT_FALSE(report.findings.empty());
    // libxml2 notices a gap in a sequence at the next element it meets, so the path is that of
    // contribuinteEmitente, while the missing tipoGnre appears in the message text.
    EXPECT_EQ(report.findings[0].path, "guias/TDadosGNRE[1]/contribuinteEmitente");
    EXPECT_NE(report.findings[0].message.find("tipoGnre"), std::string::npos) << report.findings[0].message;
}

TEST(XsdValidation, DocumentsThatAreNotGnreMessagesGiveOneFindingEach) {
    KESTREL_REQUIRE_SHARED_FILES();
    // Each document is refused for a different reason: empty bytes, crossed tags, no namespace, an
    // unknown root, an unknown version. The third has a known root and version, so only its
    // namespace can be at fault.
    const std::pair<std::string, std::regex> cases[] = {
        {"", std::regex("arquivo vazio|não é um documento XML")},
        {"<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">\n<guias>\n</TLote_GNRE>",
         std::regex("linha 3: o fechamento </TLote_GNRE> não corresponde à abertura <guias> da linha 2")},
        {"<TLote_GNRE versao=\"2.00\"/>", std::regex(".*não está no namespace da GNRE.*")},
        {"<Pedido xmlns=\"http://www.gnre.pe.gov.br\"/>",
         std::regex(".*não é uma mensagem GNRE conhecida.*")},
        {"<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"9.99\"/>",
         std::regex(".*versão 9.99 desconhecida para TLote_GNRE")},
    };
    for (const auto& [bytes, expected] : cases) {
        const auto report = validateMessage(bytes, rootSchemaSet());
        EXPECT_FALSE(report.valid()) << bytes;
        // Crossed tags can bring more parser errors after the first; the collector drops those,
        // which is why a single finding is left.
        ASSERT_EQ(report.findings.size(), 1u) << bytes;
        const auto text = describeFinding(report.findings[0]);
        EXPECT_TRUE(std::regex_search(text, expected)) << bytes << " -> " << text;
    }
}

// A schema package is read from its own folder only: an include that points anywhere else (a
// system file, a schema beside the package, a link out of it) is refused unread, in one message
// and without a word on standard error.
TEST_F(SchemaFiles, AnIncludeOutsideThePackageFolderIsNeverRead) {
    const auto typeSchema = [](const char* name) {
        return std::string(
                   "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:t\">"
                   "<xs:simpleType name=\"") +
               name + "\"><xs:restriction base=\"xs:string\"/></xs:simpleType></xs:schema>";
    };
    // This file and dentro.xsd declare the same Tipo, so either would satisfy the main schema; a
    // refusal then comes from where the file lies and not from what it holds.
    folder().write("fora.xsd", typeSchema("Tipo"));
    std::filesystem::create_directory(folder().path() / "pacote");
    folder().write("pacote/dentro.xsd", typeSchema("Tipo"));
    // The link's name is inside the package but its target is outside, so it is refused only when
    // the link is followed before the folders are compared.
    std::filesystem::create_symlink(folder().path() / "fora.xsd", folder().path() / "pacote" / "atalho.xsd");
    // Each call writes to the same principal.xsd, so a schema has to be loaded before the next one
    // is asked for.
    const auto mainSchema = [&](const std::string& location) {
        return folder().write(
            "pacote/principal.xsd",
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:t\" "
            "xmlns=\"urn:t\"><xs:include schemaLocation=\"" +
                location + "\"/><xs:element name=\"a\" type=\"Tipo\"/></xs:schema>");
    };
    // The counterpart to the refusals: an include within the folder has to work, or refusing
    // everything would pass the test.
    EXPECT_NO_THROW(checkSchemaLoads(mainSchema("dentro.xsd")));

    for (const std::string& location : {std::string("/etc/passwd"), std::string("../fora.xsd"),
                                        "file://" + (folder().path() / "fora.xsd").string(),
                                        std::string("atalho.xsd"), std::string("http://127.0.0.1:1/x.xsd")}) {
        const auto schema = mainSchema(location);
        ::testing::internal::CaptureStderr();
        // Stays empty when nothing is thrown, and then the search for the refusal text fails the
        // test.
        std::string message;
        try {
            checkSchemaLoads(schema);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        // Reading the capture also ends it, which has to happen on each turn before the next
        // CaptureStderr. libxml2 writes to standard error by default when no handler is set.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << location;
        EXPECT_NE(message.find("fora da pasta do pacote de esquemas; esse arquivo não foi lido"),
                  std::string::npos)
            << location << ": " << message;
        // The root user's line in /etc/passwd begins this way, so finding it would mean that file
        // content was quoted in the message.
        EXPECT_EQ(message.find("root:"), std::string::npos) << message;
    }
}

// The limit is the loading thread's own: another thread that refuses every external load (an
// editor parsing a user's file) neither blocks the package's own includes nor lifts the limit.
TEST_F(SchemaFiles, AnotherThreadsChoiceOfExternalLoadsChangesNothingHere) {
    folder().write("fora.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
    std::filesystem::create_directory(folder().path() / "pacote");
    folder().write("pacote/dentro.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
    // Takes the file name as well, so both schemas can be written before the thread starts.
    const auto withInclude = [&](const std::string& name, const std::string& location) {
        return folder().write(
            "pacote/" + name,
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:include schemaLocation=\"" +
                location + "\"/></xs:schema>");
    };
    const auto inside = withInclude("a.xsd", "dentro.xsd");
    const auto outside = withInclude("b.xsd", "../fora.xsd");
    // One promise tells the main thread that the other one's limit is in force; the second keeps
    // that limit alive until both loads are done.
    std::promise<void> refusing, done;
    std::thread editor([&] {
        const gnre_xml::ExternalLoads none(gnre_xml::ExternalLoads::Nothing);
        refusing.set_value();
        done.get_future().wait();
    });
    // Without this wait the loads could run before the other thread had made its choice, and the
    // test would prove nothing.
    refusing.get_future().wait();
    // EXPECT and not ASSERT here: an early return would skip the join, and destroying a joinable
    // std::thread ends the program.
    EXPECT_NO_THROW(checkSchemaLoads(inside));
    EXPECT_THROW(checkSchemaLoads(outside), std::runtime_error);
    // Has to come before join: the thread waits for it, so the other order would never finish.
    done.set_value();
    editor.join();
}

TEST(XsdValidation, ADocumentWithAnExternalEntityIsCheckedWithoutReadingIt) {
    KESTREL_REQUIRE_SHARED_FILES();
    kestrel::testing::TemporaryFolder folder;
    // The marker word is in this file and not in the message, so finding it in a finding would
    // prove that the entity was read.
    const auto secret = folder.write("segredo.txt", "SEGREDO");
    const std::string bytes =
        "<!DOCTYPE TConsLote_GNRE [<!ENTITY x SYSTEM \"file://" + secret.string() +
        "\">]>\n<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>&x;</ambiente>"
        "<numeroRecibo>1234567890</numeroRecibo></TConsLote_GNRE>";
    const auto report = validateMessage(bytes, rootSchemaSet());
    // Runs before the exact count, so that a leak is reported even if the number of findings is
    // also wrong.
    for (const auto& finding : report.findings) {
        EXPECT_EQ(finding.message.find("SEGREDO"), std::string::npos) << finding.message;
    }
    EXPECT_FALSE(report.valid());
    // The declaration itself is refused, before anything it declares is read.
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_NE(report.findings[0].message.find("DOCTYPE"), std::string::npos) << report.findings[0].message;
}

class InstalledSchemas : public TemporaryFolderTest {
protected:
    // Only names the folder; packages get there when a test calls installSchemaPackage.
    fs::path store() const { return folder().path() / "esquemas"; }
};

TEST_F(InstalledSchemas, TheNewestPackageHoldingTheSchemaIsUsed) {
    KESTREL_REQUIRE_SHARED_FILES();
    installSchemaPackage(sharedGnreFolder() / "xsd" / "v2.01-2019", store(), std::nullopt, nullptr);
    installSchemaPackage(sharedGnreFolder() / "xsd" / "v2.13-2025", store(), std::nullopt, nullptr);
    // No folder is given, which sends validateMessage to the store.
    const SchemaSource source{std::nullopt, store()};

    const auto report = validateMessage(exampleBatch(), source);
    EXPECT_TRUE(report.valid());
    EXPECT_EQ(report.packageVersion, "2.13");
    // The path is the store, then the version, then the file name, so it shows which package was
    // taken.
    EXPECT_EQ(report.schemaFile, store() / "2.13" / "lote_gnre_v2.00.xsd");

    // The 2.13 receipt numbers have 14 digits: a ten-digit one is refused by that package.
    const auto result = validateMessage(
        readFile(sharedSample("constructed_resp_TResultLote_GNRE_401_em_processamento.xml")), source);
    ASSERT_FALSE(result.findings.empty());
    EXPECT_EQ(result.findings[0].element, "numeroRecibo");
}

TEST_F(InstalledSchemas, WithoutPackagesTheErrorSaysHowToInstallThem) {
    const SchemaSource source{std::nullopt, store()};
    // A try block and not EXPECT_THROW, because the error's text is checked too: it must give both
    // the command and the store folder in use.
    try {
        // The message kind is recognised before the store is searched, so the error is about the
        // missing packages and not about the document.
        validateMessage("<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"/>", source);
        FAIL() << "expected SchemaUnavailable";
    } catch (const SchemaUnavailable& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("kestrel esquemas instalar"), std::string::npos) << text;
        EXPECT_NE(text.find(store().string()), std::string::npos) << text;
    }
    // A document that is not a GNRE message needs no schema to be refused.
    EXPECT_FALSE(validateMessage("<x/>", source).valid());
}

}  // namespace
}  // namespace kestrel::validation
