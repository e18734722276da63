/*
 * Checks how a GNRE batch result document is opened and read through typed wrappers. The fixture
 * writes raw bytes to a temporary file and opens that file, so the tests go through parsing and
 * the root check as well as the getters. The tests then walk from the root through the result list
 * to a guide and its parts, comparing values with the XML given. Between them they settle what
 * counts as a child, how absent parts read, how edits reach the underlying document, and which
 * roots are refused.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include "result/lote_gnre_result_v200.h"
#include "xml/xml_error.h"

namespace kestrel::tessera {
namespace {

using kestrel::xml::XmlError;

// Declares the default namespace. Spliced into a root's start tag, it puts unprefixed descendants
// in the GNRE namespace too, unless they declare another one.
constexpr char kGnre[] = "xmlns=\"http://www.gnre.pe.gov.br\"";

class LoteGnreResultV200Test : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The counter is raised before use, giving result1.xml, result2.xml and so on, so a test can
    // open several documents without overwriting an earlier one. The local QFile flushes and
    // closes when it goes out of scope, so the bytes are on disk before the caller opens the path.
    QString write(const QByteArray& bytes) {
        const QString path = dir_.filePath(QString("result%1.xml").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A result root in the GNRE namespace holding `content`.
    TXMLTResultLote_GNRE open(const QByteArray& content) {
        return OpenResultDocument(
            write(QByteArray("<TResultLote_GNRE ") + kGnre + ">" + content + "</TResultLote_GNRE>"));
    }

private:
    QTemporaryDir dir_;
    int files_ = 0;
};

// Of the five child elements only the first and last count. The others differ in name, in letter
// case (Guia) or in namespace (urn:other), and a comment before a guide does not hide it.
TEST_F(LoteGnreResultV200Test, ResultadoCountsOnlyItsGuiaChildrenInDocumentOrder) {
    const TXMLTResultLote_GNRE result = open(
        "<resultado>"
        "<guia versao=\"2.00\"><situacaoGuia>0</situacaoGuia></guia>"
        "<observacao>not a guide</observacao>"
        "<Guia><situacaoGuia>9</situacaoGuia></Guia>"
        "<guia xmlns=\"urn:other\"><situacaoGuia>8</situacaoGuia></guia>"
        "<!-- comment --><guia><situacaoGuia>2</situacaoGuia></guia>"
        "</resultado>");
    const TXMLResultado resultado = result.resultado();
    ASSERT_EQ(resultado.count(), 2);
    // Values 0 and 2 prove that the index skips the foreign elements: a plain child index of 1
    // would have hit observacao.
    EXPECT_EQ(resultado.item(0).situacaoGuia(), "0");
    EXPECT_EQ(resultado.item(0).versao(), "2.00");
    EXPECT_EQ(resultado.item(1).situacaoGuia(), "2");
    EXPECT_EQ(resultado.item(1).versao(), "");
    // With two guides the valid indexes are 0 and 1, so both the count itself and a negative index
    // throw.
    EXPECT_THROW(resultado.item(2), XmlError);
    EXPECT_THROW(resultado.item(-1), XmlError);
}

TEST_F(LoteGnreResultV200Test, AbsentPartsReadAsEmptyAndReadingAddsNothing) {
    const TXMLTResultLote_GNRE result = open("<ambiente>1</ambiente><resultado><guia/></resultado>");
    // Snapshot taken before any getter runs. A getter that created a missing element on the way to
    // its value would change these bytes and fail the comparison further down.
    const QByteArray before = result.document().toBytes();

    EXPECT_EQ(result.numeroRecibo(), "");
    EXPECT_EQ(result.situacaoProcess().codigo(), "");
    EXPECT_EQ(result.situacaoProcess().descricao(), "");
    const TXMLGuia guia = result.resultado().item(0);
    // An absent list counts 0, yet asking for its first entry throws, unlike an absent single
    // element, which can be walked through and yields empty text.
    EXPECT_EQ(guia.motivosRejeicao().count(), 0);
    EXPECT_EQ(guia.informacoesComplementares().count(), 0);
    EXPECT_EQ(guia.c39_camposExtras().count(), 0);
    EXPECT_EQ(guia.itensGNRE().item().camposExtras().count(), 0);
    EXPECT_THROW(guia.motivosRejeicao().item(0), XmlError);
    EXPECT_THROW(guia.informacoesComplementares().item(0), XmlError);
    EXPECT_EQ(guia.c03_idContribuinteEmitente().CNPJ(), "");
    EXPECT_EQ(guia.itensGNRE().item().contribuinteDestinatario().identificacao().IE(), "");
    EXPECT_EQ(guia.linhaDigitavel(), "");

    EXPECT_EQ(result.document().toBytes(), before);
    // A missing resultado and an empty one are indistinguishable by count.
    EXPECT_EQ(open("<ambiente>1</ambiente>").resultado().count(), 0);
    EXPECT_EQ(open("<resultado/>").resultado().count(), 0);
}

TEST_F(LoteGnreResultV200Test, ReadsTheResultFieldsAndTheSharedGuideParts) {
    const TXMLTResultLote_GNRE result = open(
        "<ambiente>2</ambiente><numeroRecibo>2100257819</numeroRecibo>"
        "<situacaoProcess><codigo>403</codigo><descricao>Processado com "
        "pendência</descricao></situacaoProcess>"
        "<resultado><guia versao=\"2.00\">"
        "<situacaoGuia>1</situacaoGuia><c07_atualizacaoMonetaria>1.10</c07_atualizacaoMonetaria>"
        "<c03_idContribuinteEmitente><CPF>12345678909</CPF></c03_idContribuinteEmitente>"
        "<c39_camposExtras><campoExtra><codigo>085</codigo><tipo>T</tipo></campoExtra></c39_camposExtras>"
        "<itensGNRE><item><documentoOrigem tipo=\"10\">123456</documentoOrigem></item>"
        "<item><receita>second item, out of reach</receita></item></itensGNRE>"
        "<informacoesComplementares><informacao>primeira</informacao><informacao>segunda &amp; "
        "última</informacao>"
        "</informacoesComplementares>"
        "<codigoBarras>858800</codigoBarras>"
        "<motivosRejeicao><motivo><codigo>213</codigo><descricao>Exige detalhamento</descricao>"
        "<campo>item_detalhamentoReceita</campo></motivo><motivo><codigo>224</codigo></motivo></"
        "motivosRejeicao>"
        "</guia></resultado>");
    EXPECT_EQ(result.ambiente(), "2");
    EXPECT_EQ(result.numeroRecibo(), "2100257819");
    EXPECT_EQ(result.situacaoProcess().codigo(), "403");
    EXPECT_EQ(result.situacaoProcess().descricao(), "Processado com pendência");

    const TXMLGuia guia = result.resultado().item(0);
    EXPECT_EQ(guia.c07_atualizacaoMonetaria(), "1.10");
    EXPECT_EQ(guia.c03_idContribuinteEmitente().CPF(), "12345678909");
    // This codigo is read as a number, so the text 085 loses its leading zero and becomes 85. The
    // codigo of a motivo or of situacaoProcess stays text.
    EXPECT_EQ(guia.c39_camposExtras().item(0).codigo(), 85);
    EXPECT_EQ(guia.c39_camposExtras().item(0).tipo(), "T");
    EXPECT_EQ(guia.itensGNRE().item().documentoOrigem().tipo(), "10");
    EXPECT_EQ(guia.itensGNRE().item().documentoOrigem().text(), "123456");
    // item() takes no index and gives the first item. Only the second one has a receita, so the
    // empty answer shows that the lookup does not spill over into it.
    EXPECT_EQ(guia.itensGNRE().item().receita(), "");
    EXPECT_EQ(guia.codigoBarras(), "858800");

    const TXMLInformacoesComplementares informacoes = guia.informacoesComplementares();
    ASSERT_EQ(informacoes.count(), 2);
    EXPECT_EQ(informacoes.item(0), "primeira");
    // The file holds the ampersand as an entity; the getter returns it decoded.
    EXPECT_EQ(informacoes.item(1), "segunda & última");

    const TXMLMotivosRejeicao motivos = guia.motivosRejeicao();
    ASSERT_EQ(motivos.count(), 2);
    EXPECT_EQ(motivos.item(0).codigo(), "213");
    EXPECT_EQ(motivos.item(0).descricao(), "Exige detalhamento");
    EXPECT_EQ(motivos.item(0).campo(), "item_detalhamentoReceita");
    EXPECT_EQ(motivos.item(1).codigo(), "224");
    // The second motivo has no campo, and the one from its sibling must not show through.
    EXPECT_EQ(motivos.item(1).campo(), "");
}

TEST_F(LoteGnreResultV200Test, InformacoesComplementaresAddAndInsertTexts) {
    TXMLTResultLote_GNRE result = open("<resultado><guia/></resultado>");
    // The list is reached through temporaries, yet its edits must appear in result's document: the
    // wrapper works on the shared tree, not on a copy.
    TXMLInformacoesComplementares informacoes = result.resultado().item(0).informacoesComplementares();
    informacoes.add("b");
    // The list grows from b to a, b. Index 2 then equals the count and appends c, while index 4 is
    // beyond the three entries and throws.
    informacoes.insert(0, "a & <c>");
    informacoes.insert(2, "c");
    EXPECT_THROW(informacoes.insert(4, "x"), XmlError);
    // The closing tag right after c also shows that the refused insert left no element behind.
    // Markup characters are escaped in the bytes and come back unescaped from item(0).
    EXPECT_TRUE(result.document().toBytes().contains(
        "<guia><informacoesComplementares><informacao>a &amp; "
        "&lt;c&gt;</informacao><informacao>b</informacao>"
        "<informacao>c</informacao></informacoesComplementares></guia>"));
    EXPECT_EQ(informacoes.item(0), "a & <c>");
}

TEST_F(LoteGnreResultV200Test, OpensTheFileTheLibraryWrites) {
    // Byte-order mark, CR LF line ends, root prefixed ns1 with the namespace also as default.
    const TXMLTResultLote_GNRE result = OpenResultDocument(
        write("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<ns1:TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" "
              "xmlns:ns1=\"http://www.gnre.pe.gov.br\">\r\n"
              "<ns1:numeroRecibo>2100257819</ns1:numeroRecibo>\r\n"
              "<ns1:resultado><ns1:guia versao=\"2.00\"><ns1:situacaoGuia>0</ns1:situacaoGuia></ns1:guia>\r\n"
              "<guia><situacaoGuia>4</situacaoGuia></guia></ns1:resultado>\r\n"
              "</ns1:TResultLote_GNRE>\r\n"));
    EXPECT_EQ(result.numeroRecibo(), "2100257819");
    // One guide is prefixed and the other is not, but both names resolve to the same namespace, so
    // both count.
    ASSERT_EQ(result.resultado().count(), 2);
    EXPECT_EQ(result.resultado().item(1).situacaoGuia(), "4");
}

TEST_F(LoteGnreResultV200Test, RefusesFilesThatAreNoResultInTheGnreNamespace) {
    // Each row spoils one thing. In the prefix row the default namespace is right, but the root's
    // own prefix is bound to urn:x, and that decides its namespace.
    const struct {
        const char* defect;
        QByteArray bytes;
    } cases[] = {
        {"root without namespace", "<TResultLote_GNRE><ambiente>1</ambiente></TResultLote_GNRE>"},
        {"root in another namespace", "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br/webservice\"/>"},
        {"prefix bound elsewhere",
         "<ns1:TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"urn:x\"/>"},
        {"name in another case", QByteArray("<TResultlote_GNRE ") + kGnre + "/>"},
        {"result query",
         QByteArray("<TConsLote_GNRE ") + kGnre + "><numeroRecibo>1</numeroRecibo></TConsLote_GNRE>"},
        {"batch", QByteArray("<TLote_GNRE ") + kGnre + " versao=\"2.00\"><guias/></TLote_GNRE>"},
        {"not well-formed", QByteArray("<TResultLote_GNRE ") + kGnre + "><ambiente>1</TResultLote_GNRE>"},
        {"empty file", ""},
    };
    for (const auto& refused : cases) {
        // The streamed defect names the row that failed, since all rows share this statement.
        EXPECT_THROW(OpenResultDocument(write(refused.bytes)), XmlError) << refused.defect;
    }
    // The eight rows used result1.xml to result8.xml, so this writes result9.xml and opens
    // result9.xml.absent, which does not exist.
    EXPECT_THROW(OpenResultDocument(write("") + ".absent"), XmlError) << "missing file";
}

}  // namespace
}  // namespace kestrel::tessera
