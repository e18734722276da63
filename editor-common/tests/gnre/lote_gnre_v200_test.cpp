/*
 * Checks the typed accessors of a batch document mainly through its serialized bytes, so that
 * element order, duplicates and stray empty elements count as well as the values read back. The
 * tests that compare bytes build a tree from NewBatchWithOneGuide(), write or read through chained
 * accessors, and match the result against the text Guide() wraps in the fixed declaration and
 * root. The accessors work on one shared tree: a handle taken before a write sees what later
 * writes add. The last two tests go through files in a temporary folder, one reading back what was
 * saved, the other expecting the open to throw.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include "gnre/lote_gnre_v200.h"
#include "xml/xml_error.h"

namespace kestrel::gnre {
namespace {

using kestrel::xml::XmlError;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kOpenRoot[] = "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">";

// A batch with root versao 2.00 and one empty guide, as compose starts it.
TXMLTLote_GNRE NewBatchWithOneGuide() {
    TXMLTLote_GNRE lote = NewBatchDocument();
    // kDeclaration names this encoding and kOpenRoot this version, so these two calls and the two
    // constants must change together.
    lote.document().setEncoding("UTF-8");
    lote.setVersao("2.00");
    lote.guias().add();
    return lote;
}

// `content` is the whole TDadosGNRE element, not only its fields. The final newline is part of
// what toBytes() gives and has to stay.
QByteArray Guide(const QByteArray& content) {
    return QByteArray(kDeclaration) + kOpenRoot + "<guias>" + content + "</guias></TLote_GNRE>\n";
}

TEST(LoteGnreV200Test, NewBatchWithOneGuideSerializesExactly) {
    const TXMLTLote_GNRE lote = NewBatchWithOneGuide();
    EXPECT_EQ(lote.document().toBytes(), Guide("<TDadosGNRE/>"));
}

TEST(LoteGnreV200Test, FirstWritesFixTheOrderAndRewritesChangeInPlace) {
    TXMLTLote_GNRE lote = NewBatchWithOneGuide();
    TXMLTDadosGNRE guia = lote.guias().item(0);
    guia.setVersao("2.00");
    guia.setUfFavorecida("BA");
    guia.setTipoGnre("0");
    // The second write comes after tipoGnre on purpose: SP must replace BA in the first position.
    // A writer that appended or removed and added again would put ufFavorecida last or twice.
    guia.setUfFavorecida("SP");
    EXPECT_EQ(lote.document().toBytes(),
              Guide("<TDadosGNRE "
                    "versao=\"2.00\"><ufFavorecida>SP</ufFavorecida><tipoGnre>0</tipoGnre></TDadosGNRE>"));
}

TEST(LoteGnreV200Test, ADeepWriteCreatesOnlyItsOwnChain) {
    TXMLTLote_GNRE lote = NewBatchWithOneGuide();
    TXMLTDadosGNRE guia = lote.guias().item(0);
    // Neither contribuinteEmitente nor identificacao exists yet; the write at the end of the chain
    // creates both on its way to CNPJ.
    guia.contribuinteEmitente().identificacao().setCNPJ("12345678000195");
    EXPECT_EQ(lote.document().toBytes(),
              Guide("<TDadosGNRE><contribuinteEmitente><identificacao><CNPJ>12345678000195</CNPJ>"
                    "</identificacao></contribuinteEmitente></TDadosGNRE>"));
}

TEST(LoteGnreV200Test, ReadsOfAbsentFieldsGiveEmptyTextsAndAddNothing) {
    const TXMLTLote_GNRE lote = NewBatchWithOneGuide();
    const TXMLTDadosGNRE guia = lote.guias().item(0);
    EXPECT_EQ(guia.valorGNRE(), "");
    EXPECT_EQ(guia.itensGNRE().item().contribuinteDestinatario().identificacao().IE(), "");
    EXPECT_EQ(guia.itensGNRE().item().documentoOrigem().tipo(), "");
    EXPECT_EQ(guia.itensGNRE().item().camposExtras().count(), 0);
    EXPECT_EQ(guia.c03_idContribuinteEmitente().CNPJ(), "");
    EXPECT_EQ(lote.guias().count(), 1);
    // The reads above walked through several absent parents; equal bytes prove that none of them
    // was created along the way.
    EXPECT_EQ(lote.document().toBytes(), Guide("<TDadosGNRE/>"));
}

TEST(LoteGnreV200Test, CollectionItemsByIndexAddAndInsert) {
    TXMLTLote_GNRE lote = NewBatchWithOneGuide();
    TXMLCamposExtras campos = lote.guias().item(0).itensGNRE().item().camposExtras();
    // An index into an absent collection throws instead of creating the item, and the bytes
    // compared next show that it leaves no camposExtras behind.
    EXPECT_THROW(campos.item(0), XmlError);
    EXPECT_EQ(lote.document().toBytes(), Guide("<TDadosGNRE/>"));

    campos.add().setCodigo(12);
    EXPECT_EQ(campos.item(0).codigo(), 12);
    EXPECT_THROW(campos.item(1), XmlError);
    EXPECT_THROW(campos.item(-1), XmlError);

    // Inserting at 0 moves the item with codigo 12 to index 1. With two items then present,
    // position 3 lies past the end and throws.
    campos.insert(0).setTipo("T");
    EXPECT_THROW(campos.insert(3), XmlError);
    EXPECT_EQ(campos.count(), 2);
    EXPECT_EQ(
        lote.document().toBytes(),
        Guide("<TDadosGNRE><itensGNRE><item><camposExtras><campoExtra><tipo>T</tipo></campoExtra>"
              "<campoExtra><codigo>12</codigo></campoExtra></camposExtras></item></itensGNRE></TDadosGNRE>"));
}

TEST(LoteGnreV200Test, ForEachItemVisitsTheItemsInOrderAndNothingElse) {
    TXMLTLote_GNRE lote = NewBatchWithOneGuide();
    TXMLCamposExtras campos = lote.guias().item(0).itensGNRE().item().camposExtras();
    int visits = 0;
    // An absent collection is visited zero times without an error, whereas item(0) on it throws.
    campos.forEachItem([&visits](const TXMLCampoExtra&) { ++visits; });
    EXPECT_EQ(visits, 0);

    for (int codigo = 1; codigo <= 3; ++codigo) {
        campos.add().setCodigo(codigo);
        // Other children between the items are skipped.
        xmlAddChild(campos.element(), xml::NewGnreElement(campos.element(), "outro"));
    }
    QList<int> codigos;
    campos.forEachItem([&codigos](const TXMLCampoExtra& campo) { codigos.append(campo.codigo()); });
    EXPECT_EQ(codigos, QList<int>({1, 2, 3}));
}

// A text accessor gives an empty string for an absent field; codigo() returns an integer and
// throws instead, for absent and empty text as for letters and decimals.
TEST(LoteGnreV200Test, CodigoMustHoldAnInteger) {
    TXMLTLote_GNRE lote = NewBatchWithOneGuide();
    TXMLCampoExtra campo = lote.guias().item(0).itensGNRE().item().camposExtras().add();
    EXPECT_THROW(campo.codigo(), XmlError);  // absent
    for (const char* text : {"", "A1", "1.5"}) {
        campo.setValor(text);
        // writeText puts raw text into codigo, which setCodigo, given integers elsewhere here,
        // would not let through.
        campo.writeText("codigo", text);
        EXPECT_THROW(campo.codigo(), XmlError) << "'" << text << "'";
    }
}

TEST(LoteGnreV200Test, LayoutOneGroupAndOwnTextsRoundTripThroughAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lote.xml");
    {
        // The inner block ends this document's life before the file is opened, so the values
        // checked below can only come from the disk.
        TXMLTLote_GNRE lote = NewBatchWithOneGuide();
        TXMLTDadosGNRE guia = lote.guias().add();
        guia.setVersao("1.00");
        guia.setC01_UfFavorecida("PE");
        guia.c03_idContribuinteEmitente().setCPF("12345678909");
        guia.c05_referencia().setMes("01");
        guia.c39_camposExtras().add().setCodigo(7);
        guia.setC42_identificadorGuia("9");
        TXMLItem item = lote.guias().item(0).itensGNRE().item();
        item.documentoOrigem().setTipo("10");
        // documentoOrigem and valor carry a text of their own beside tipo. The leading zeros show
        // that it is kept as text and not as a number.
        item.documentoOrigem().setText("000123");
        item.valor().setTipo("11");
        item.valor().setText("100.00");
        lote.document().save(path);
    }
    const TXMLTLote_GNRE lote = OpenBatchDocument(path);
    // An assertion and not an expectation, since item(1) below would throw if the second guide
    // were lost.
    ASSERT_EQ(lote.guias().count(), 2);
    const TXMLItem item = lote.guias().item(0).itensGNRE().item();
    EXPECT_EQ(item.documentoOrigem().tipo(), "10");
    EXPECT_EQ(item.documentoOrigem().text(), "000123");
    EXPECT_EQ(item.valor().text(), "100.00");
    const TXMLTDadosGNRE guia = lote.guias().item(1);
    EXPECT_EQ(guia.versao(), "1.00");
    EXPECT_EQ(guia.c01_UfFavorecida(), "PE");
    EXPECT_EQ(guia.c03_idContribuinteEmitente().CPF(), "12345678909");
    EXPECT_EQ(guia.c05_referencia().mes(), "01");
    EXPECT_EQ(guia.c39_camposExtras().item(0).codigo(), 7);
    EXPECT_EQ(guia.c42_identificadorGuia(), "9");
}

TEST(LoteGnreV200Test, OpenRefusesOtherMessages) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ret.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text is well formed and in the batch's namespace, so the open must look further than
    // whether the file parses.
    file.write("<TRetLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente></TRetLote_GNRE>");
    file.close();
    EXPECT_THROW(OpenBatchDocument(path), XmlError);
}

}  // namespace
}  // namespace kestrel::gnre
