// The terminal summary of the services' answers, and the UF letters, reached directly.
#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/temporary_folder.h>

#include "answer_summary.h"
#include "portuguese_cli.h"
#include "uf_code.h"

namespace kestrel::cli {
namespace {

// Ends each line with a newline, so the expected texts below must end with one too, and a missing
// or extra line makes the comparison fail.
std::string joined(const AnswerSummary& summary) {
    std::string text;
    for (const auto& line : summary.lines) {
        text += line + "\n";
    }
    return text;
}

// Binds the same namespace twice, as the default and as ns1, so prefixed and unprefixed elements
// both belong to it. The leading space matters because payload appends this straight after the
// root's name.
constexpr const char* kNs = R"( xmlns="http://www.gnre.pe.gov.br" xmlns:ns1="http://www.gnre.pe.gov.br")";

// Wraps content in a prefixed root: payload("TConfigUf", "x") gives the XML declaration, then
// ns1:TConfigUf with both namespace declarations around x. Content goes in unescaped and
// unchecked, so callers must write their own character references, and an unbalanced element makes
// the whole text malformed.
std::string payload(const std::string& root, const std::string& content) {
    return R"(<?xml version="1.0" encoding="utf-8"?><ns1:)" + root + kNs + ">" + content + "</ns1:" + root +
           ">";
}

// Compares the whole summary, so the order and indentation of the lines count as well as their
// words. The refused flag is expected to follow the status of the batch or query, not of single
// guides: 403 stays false although its second guide was refused, while 102, 602 and 453 are true.
TEST(AnswerSummary, ReadsEachAnswerAndTellsARefusal) {
    // The name is printed when a check fails, lines is the expected output of joined, and refused
    // is the expected flag.
    struct Case {
        const char* name;
        std::string text;
        std::string lines;
        bool refused;
    };
    // Several cases leave optional parts out on purpose. The second guide has no valorGNRE, so its
    // line goes from the UF straight to the situation; receita 100102 has no descricao, so no
    // colon follows its code; status 453 likewise stands alone. Code 401 adds a line telling the
    // user to ask again, placed before the receipt. The last two cases show that an enclosing SOAP
    // envelope or a leading byte-order mark must not hide the answer.
    const Case cases[] = {
        {"batch received",
         payload(
             "TRetLote_GNRE",
             "<ns1:ambiente>2</ns1:ambiente><ns1:situacaoRecepcao><ns1:codigo>100</ns1:codigo>"
             "<ns1:descricao>Lote recebido com sucesso</ns1:descricao></ns1:situacaoRecepcao><ns1:recibo>"
             "<ns1:numero>2600000001</ns1:numero><ns1:dataHoraRecibo>2026-12-16 10:00:00</ns1:dataHoraRecibo>"
             "<ns1:tempoEstimadoProc>2000</ns1:tempoEstimadoProc></ns1:recibo>"),
         "situação 100: Lote recebido com sucesso\n"
         "recibo 2600000001 (recebido em 2026-12-16 10:00:00, processamento estimado: 2000 ms)\n",
         false},
        {"batch refused, accents as character references",
         payload("TRetLote_GNRE",
                 "<ns1:situacaoRecepcao><ns1:codigo>102</ns1:codigo><ns1:descricao>CNPJ n&#xE3;o habilitado"
                 "</ns1:descricao></ns1:situacaoRecepcao>"),
         "situação 102: CNPJ não habilitado\n", true},
        {"result with a processed and a refused guide",
         payload(
             "TResultLote_GNRE",
             "<ns1:numeroRecibo>2600000001</ns1:numeroRecibo><ns1:situacaoProcess><ns1:codigo>403</"
             "ns1:codigo>"
             "<ns1:descricao>Processado com pendência</ns1:descricao></ns1:situacaoProcess><ns1:resultado>"
             "<ns1:guia><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>BA</ns1:ufFavorecida>"
             "<ns1:valorGNRE>150.00</ns1:valorGNRE><ns1:linhaDigitavel>8562</ns1:linhaDigitavel></ns1:guia>"
             "<ns1:guia><ns1:situacaoGuia>2</ns1:situacaoGuia><ns1:ufFavorecida>PR</ns1:ufFavorecida>"
             "<ns1:motivosRejeicao><ns1:motivo><ns1:codigo>700</ns1:codigo><ns1:descricao>Guia invalidada"
             "</ns1:descricao></ns1:motivo></ns1:motivosRejeicao></ns1:guia></ns1:resultado>"),
         "situação 403: Processado com pendência\n"
         "recibo 2600000001\n"
         "guia 1: UF BA, valor 150.00, situação 0 (processada)\n"
         "    linha digitável 8562\n"
         "guia 2: UF PR, situação 2 (recusada pela UF)\n"
         "    motivo 700: Guia invalidada\n",
         false},
        {"result still in processing",
         payload("TResultLote_GNRE",
                 "<ns1:numeroRecibo>7</ns1:numeroRecibo><ns1:situacaoProcess><ns1:codigo>401</ns1:codigo>"
                 "<ns1:descricao>Em processamento</ns1:descricao></ns1:situacaoProcess>"),
         "situação 401: Em processamento\no lote ainda não foi processado: consulte de novo mais "
         "tarde\nrecibo 7\n",
         false},
        {"unknown receipt",
         payload("TResultLote_GNRE",
                 "<ns1:situacaoProcess><ns1:codigo>602</ns1:codigo><ns1:descricao>Recibo inexistente"
                 "</ns1:descricao></ns1:situacaoProcess>"),
         "situação 602: Recibo inexistente\n", true},
        {"configuration with receitas",
         payload("TConfigUf",
                 "<ns1:uf>BA</ns1:uf><ns1:situacaoConsulta><ns1:codigo>450</ns1:codigo><ns1:descricao>Ok"
                 "</ns1:descricao></ns1:situacaoConsulta><ns1:receitas><ns1:receita codigo=\"100099\" "
                 "descricao=\"ICMS ST\"/><ns1:receita codigo=\"100102\"/></ns1:receitas>"),
         "situação 450: Ok\nUF BA\nreceita 100099: ICMS ST\nreceita 100102\n", false},
        {"configuration refused",
         payload("TConfigUf", "<ns1:situacaoConsulta><ns1:codigo>453</ns1:codigo></ns1:situacaoConsulta>"),
         "situação 453\n", true},
        {"the whole response (bRetornoCompleto), unprefixed payload",
         R"(<soapenv:Envelope xmlns:soapenv="http://www.w3.org/2003/05/soap-envelope"><soapenv:Body>)"
         R"(<TConfigUf xmlns="http://www.gnre.pe.gov.br"><situacaoConsulta><codigo>450</codigo></situacaoConsulta>)"
         R"(</TConfigUf></soapenv:Body></soapenv:Envelope>)",
         "situação 450\n", false},
        {"a file form result with its byte-order mark",
         "\xEF\xBB\xBF" +
             payload("TRetLote_GNRE",
                     "<ns1:situacaoRecepcao><ns1:codigo>100</ns1:codigo></ns1:situacaoRecepcao>"),
         "situação 100\n", false},
    };
    for (const Case& c : cases) {
        const auto summary = summarizeAnswer(c.text);
        // Stops the test here, since the lines below dereference the optional; the EXPECT checks
        // let the remaining cases run.
        ASSERT_TRUE(summary.has_value()) << c.name;
        EXPECT_EQ(joined(*summary), c.lines) << c.name;
        EXPECT_EQ(summary->refused, c.refused) << c.name;
    }
}

// Each text must give no summary at all, rather than an empty one: empty input, an error text of
// the library, an HTML page, an envelope holding only a Fault, and malformed XML. The bare
// TConfigUf shows that the element's name is not enough, because the same content is accepted
// above once it carries the GNRE namespace. In the last text payload closes the root while
// situacaoRecepcao is still open.
TEST(AnswerSummary, NothingToSummarizeWithoutAServiceAnswer) {
    for (const std::string& text : {
             std::string(""),
             std::string("-1 ERRO: Exception disparada durante transmissão. Mensagem: recusado"),
             std::string("<html><body>404</body></html>"),
             std::string("<TConfigUf><situacaoConsulta><codigo>450</codigo></situacaoConsulta></TConfigUf>"),
             std::string(R"(<soapenv:Envelope xmlns:soapenv="http://www.w3.org/2003/05/soap-envelope">)"
                         R"(<soapenv:Body><soapenv:Fault/></soapenv:Body></soapenv:Envelope>)"),
             payload("TRetLote_GNRE", "<ns1:situacaoRecepcao>"),  // cut short
         }) {
        EXPECT_FALSE(summarizeAnswer(text).has_value()) << text;
    }
}

TEST(AnswerSummary, TheThreeGuidesOfThePublishedResultSample) {
    // Must come before readFile, which needs the shared folder.
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto summary = summarizeAnswer(kestrel::testing::readFile(
        kestrel::testing::sharedGnreFolder() / "samples" /
        "constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml"));
    ASSERT_TRUE(summary.has_value());
    // Guides 2 and 3 were refused, yet the answer as a whole does not count as a refusal.
    EXPECT_FALSE(summary->refused);
    const auto text = joined(*summary);
    // Looks for fragments anywhere in the text, so neither their order nor which guide a reason
    // belongs to is checked here.
    for (const char* part :
         {"guia 1: UF MG, valor 1234.56, situação 0 (processada)",
          "linha digitável 858800000128345609021315012021061515202100010000", "guia 2: UF PE",
          "situação 1 (recusada pelo Portal)", "motivo 213:", "motivo 224:", "guia 3: UF PR",
          "situação 2 (recusada pela UF)", "motivo 700:"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

TEST(AnswerSummary, ThePixPayloadAndThePortalsNewsOfThe213Sample) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto summary = summarizeAnswer(kestrel::testing::readFile(
        kestrel::testing::sharedGnreFolder() / "samples" /
        "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml"));
    ASSERT_TRUE(summary.has_value());
    const auto text = joined(*summary);
    // The four leading spaces check that the PIX text is indented, and only its beginning is
    // compared. The news item is one string of two lines, so its title and body must follow each
    // other directly. Its & is expected as a plain character, although XML text has to write it
    // escaped.
    for (const char* part :
         {"    PIX copia e cola 00020101021226700014br.gov.bcb.pix2548qr.example.invalid/cobv/",
          "notícia do portal (2025-06-18 10:00:00): Manutenção programada do Portal\n"
          "    O Portal & os web services ficarão indisponíveis das 22h às 23h59 (horário de Brasília)."}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

TEST(UfCode, LettersAndNumbers) {
    EXPECT_EQ(ibgeCodeOfLetters("BA"), 29);
    EXPECT_EQ(ibgeCodeOfLetters("sp"), 35);
    EXPECT_EQ(ibgeCodeOfLetters("Df"), 53);
    // Too short, too long, unknown, and two digits: none of these is a state's letters, so the
    // lookup gives nothing instead of throwing.
    for (const char* unknown : {"", "B", "BAH", "XX", "29"}) {
        EXPECT_EQ(ibgeCodeOfLetters(unknown), std::nullopt) << unknown;
    }
    EXPECT_EQ(lettersOfIbgeCode(11), "RO");
    EXPECT_EQ(lettersOfIbgeCode(53), "DF");
    // The numbers have gaps: 18 lies between valid codes but belongs to no state.
    EXPECT_EQ(lettersOfIbgeCode(18), std::nullopt);
    // Every code maps back to its letters.
    for (int code = 0; code < 60; ++code) {
        // Codes without letters are passed over, so the loop can run straight through the gaps.
        if (const auto letters = lettersOfIbgeCode(code)) {
            EXPECT_EQ(ibgeCodeOfLetters(*letters), code);
        }
    }

    // parseUf takes letters in either case or a number, and does not check that the number belongs
    // to a state: 99 and -1 come back as they are.
    EXPECT_EQ(parseUf("BA"), 29);
    EXPECT_EQ(parseUf("ba"), 29);
    EXPECT_EQ(parseUf("29"), 29);
    EXPECT_EQ(parseUf("99"), 99);  // the library's -4 text tells an unknown number
    EXPECT_EQ(parseUf("-1"), -1);
    // Unlike the lookups above, parseUf reports bad input by throwing UsageError. "2x" shows that
    // the whole text has to be a number, not just its beginning, and "Bahia" that a state's full
    // name is not accepted.
    for (const char* refused : {"XX", "B", "", "2x", "Bahia"}) {
        EXPECT_THROW(parseUf(refused), UsageError) << refused;
    }
}

}  // namespace
}  // namespace kestrel::cli
