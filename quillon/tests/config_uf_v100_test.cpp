/*
 * Exercises the typed classes over a configuration document: opening, refusing other files, lists,
 * integers, and building a document by hand. The reading tests mostly write their bytes to a
 * temporary file and go through OpenConfigDocument, so parsing and the check of the root are part
 * of them. One distinction runs through the tests: absent text reads as empty and an absent list
 * counts zero, while an integer without a usable value and an item outside the count throw
 * XmlError.
 */
#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>

#include "qstring_printer.h"

#include <optional>

#include "config/config_uf_v100.h"
#include "config_fixture.h"
#include "test_files.h"
#include "xml/xml_error.h"

namespace kestrel::quillon::config_uf_v100 {
namespace {

using kestrel::quillon::testing::AsLibraryWrites;
using kestrel::quillon::testing::kCompleteConfig;
using kestrel::quillon::testing::SharedFile;
using kestrel::quillon::testing::TempFiles;
using kestrel::xml::XmlError;
using kestrel::xml::XmlNode;

class ConfigUfV100Test : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with unusable
    // temporary files.
    void SetUp() override { ASSERT_TRUE(files_.isValid()); }

    TXMLTConfigUf open(const QByteArray& bytes) { return OpenConfigDocument(files_.write(bytes)); }
    // A configuration whose receita holds `content`.
    TXMLTConfigUf openReceita(const QByteArray& attributes, const QByteArray& content) {
        // `attributes` follows the element name directly, so it must be empty or begin with a
        // blank. `content` falls under the default namespace of the root, so its elements need no
        // prefix.
        return open(
            "<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><receitas><receita" +
            attributes + ">" + content + "</receita></receitas></TConfigUf>");
    }

    TempFiles files_;
};

TEST_F(ConfigUfV100Test, TheLibraryFormReadsLikeThePlainForm) {
    // Both forms must meet the same expectations: the byte-order mark, the line ends and the
    // prefix may not change any value read.
    for (const QByteArray& bytes : {kCompleteConfig, AsLibraryWrites(kCompleteConfig)}) {
        const TXMLTConfigUf config = open(bytes);
        EXPECT_EQ(config.ambiente(), "2");
        EXPECT_EQ(config.situacaoConsulta().descricao(),
                  "Consulta da configuração da UF realizada com sucesso.");
        EXPECT_EQ(config.receitas().count(), 2);
        const TXMLReceita receita = config.receitas().item(0);
        EXPECT_EQ(receita.descricao(), "ICMS Substituição Tributária por Operação");
        EXPECT_EQ(receita.exigeProduto().campo2_00(), "item_produto");
        EXPECT_EQ(receita.tiposDocumentosOrigem().campo(), "c28_tipoDocOrigem");
        EXPECT_EQ(receita.tiposDocumentosOrigem().item(1).descricao(), "Chave de acesso da NF-e");
        const TXMLCampoAdicional campo = receita.camposAdicionais().item(0);
        // This codigo carries a campo attribute as well as text, and the two are read separately.
        EXPECT_EQ(campo.codigo().campo(), "codigo");
        EXPECT_EQ(campo.codigo().text(), "85");
        EXPECT_EQ(campo.tamanho(), 44);
        EXPECT_EQ(campo.casasDecimais(), 3);
        EXPECT_EQ(campo.versoesXmlCampoAdicional().itemText(0), "1.00");
        EXPECT_EQ(config.versoesXml().count(), 2);
        EXPECT_EQ(config.versoesXml().itemText(1), "2.00");
    }
}

TEST_F(ConfigUfV100Test, RefusesFilesThatAreNoConfiguration) {
    // In turn: another root name, no namespace, another namespace, the root name in another letter
    // case, XML that is not well-formed, and an empty file. The missing file after the loop throws
    // the same type, so a caller can handle all of these in one place.
    const QByteArray refused[] = {
        "<TConsultaConfigUf "
        "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>BA</uf></TConsultaConfigUf>",
        "<TConfigUf><ambiente>2</ambiente></TConfigUf>",
        "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\"/>",
        "<TConfigUF xmlns=\"http://www.gnre.pe.gov.br\"/>",
        "<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</TConfigUf>",
        "",
    };
    for (const QByteArray& bytes : refused) {
        EXPECT_THROW(open(bytes), XmlError) << bytes.constData();
    }
    EXPECT_THROW(OpenConfigDocument(files_.path("ausente.xml")), XmlError);
}

TEST_F(ConfigUfV100Test, AbsentOrForeignPartsReadEmptyAndReadingAddsNothing) {
    const TXMLTConfigUf config =
        openReceita("",
                    "<exigeProduto campo=\"c26_produto\">S</exigeProduto>"
                    "<exigeConvenio xmlns=\"urn:outro\" campo=\"c15_convenio\">N</exigeConvenio>"
                    "<ExigeParcela campo=\"parcela\">N</ExigeParcela>");
    // Taken before the first read. The accessors give an object even for an element that is
    // absent, and the comparison at the end shows that asking for one does not create it in the
    // document.
    const QByteArray before = config.document().toBytes();
    const TXMLReceita receita = config.receitas().item(0);
    EXPECT_EQ(receita.codigo(), "");
    EXPECT_EQ(receita.descricao(), "");
    EXPECT_EQ(receita.courier(), "");
    EXPECT_EQ(receita.exigeProduto().campo(), "c26_produto");
    EXPECT_EQ(receita.exigeProduto().campo2_00(), "");
    EXPECT_EQ(receita.exigeConvenio().campo(), "");  // another namespace
    EXPECT_EQ(receita.exigeParcela().campo(), "");   // another letter case
    EXPECT_EQ(receita.exigeDataPagamento().campo(), "");
    // A missing list counts zero instead of throwing, so code that loops over the items needs no
    // check first.
    EXPECT_EQ(receita.produtos().count(), 0);
    EXPECT_EQ(receita.versoesXmlDocOrigem().count(), 0);
    EXPECT_EQ(config.uf(), "");
    EXPECT_EQ(config.situacaoConsulta().codigo(), "");
    EXPECT_EQ(config.document().toBytes(), before);
}

TEST_F(ConfigUfV100Test, IntegersReadOnlyFromDecimalText) {
    // No value stands for an expected throw. Leading zeros and a sign are accepted, and white
    // space around the number is dropped, CR LF included. 2147483647 is the largest 32-bit int, so
    // one more is refused instead of wrapping. A blank between digits, a decimal point, an empty
    // element and a missing one are refused as well.
    const struct {
        QByteArray element;
        std::optional<int> value;
    } cases[] = {
        {"<tamanho>5</tamanho>", 5},
        {"<tamanho>007</tamanho>", 7},
        {"<tamanho>-12</tamanho>", -12},
        {"<tamanho>\r\n 30 \r\n</tamanho>", 30},
        {"<tamanho>2147483647</tamanho>", 2147483647},
        {"<tamanho>2147483648</tamanho>", std::nullopt},
        {"<tamanho></tamanho>", std::nullopt},
        {"<tamanho>abc</tamanho>", std::nullopt},
        {"<tamanho>1.5</tamanho>", std::nullopt},
        {"<tamanho>1 000</tamanho>", std::nullopt},
        {"<titulo>sem tamanho</titulo>", std::nullopt},
    };
    for (const auto& c : cases) {
        // The configuration and the lists in this chain are temporaries that end with the
        // statement, so campo has to keep what it reads from alive for the checks below.
        const TXMLCampoAdicional campo = openReceita("", "<camposAdicionais><campoAdicional>" + c.element +
                                                             "</campoAdicional></camposAdicionais>")
                                             .receitas()
                                             .item(0)
                                             .camposAdicionais()
                                             .item(0);
        if (c.value) {
            EXPECT_EQ(campo.tamanho(), *c.value) << c.element.constData();
        } else {
            EXPECT_THROW(campo.tamanho(), XmlError) << c.element.constData();
        }
        EXPECT_THROW(campo.casasDecimais(), XmlError);  // absent in every case
    }
}

TEST_F(ConfigUfV100Test, ItemsAreTakenInDocumentOrderWithinTheirCount) {
    const TXMLTConfigUf config = open(
        "<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><receitas><receita codigo=\"100013\"/>"
        "<receita codigo=\"100021\"><tiposDocumentosOrigem campo=\"c28_tipoDocOrigem\"/></receita>"
        "<receita codigo=\"100030\"/></receitas></TConfigUf>");
    const TXMLReceitas receitas = config.receitas();
    ASSERT_EQ(receitas.count(), 3);
    EXPECT_EQ(receitas.item(0).codigo(), "100013");
    EXPECT_EQ(receitas.item(2).codigo(), "100030");
    // Valid indexes run from 0 to count - 1; with three items, 3 is the first one past the end and
    // throws instead of giving an empty receita.
    EXPECT_THROW(receitas.item(3), XmlError);
    EXPECT_THROW(receitas.item(-1), XmlError);

    // This list exists and has its own attribute but no items, so campo reads normally while count
    // is 0. versoesXml is absent altogether, and itemText throws there in the same way.
    const TXMLTiposDocumentosOrigem tipos = receitas.item(1).tiposDocumentosOrigem();
    EXPECT_EQ(tipos.campo(), "c28_tipoDocOrigem");
    EXPECT_EQ(tipos.count(), 0);
    EXPECT_THROW(tipos.item(0), XmlError);
    EXPECT_THROW(config.versoesXml().itemText(0), XmlError);
}

TEST_F(ConfigUfV100Test, VersionListsHoldTheirItemsAsText) {
    const TXMLTConfigUf read = open(
        "<TConfigUf "
        "xmlns=\"http://www.gnre.pe.gov.br\"><versoesXml><versao>1.00</versao><versao>2.00</versao>"
        "</versoesXml></TConfigUf>");
    EXPECT_EQ(read.versoesXml().itemText(0), "1.00");
    EXPECT_EQ(read.versoesXml().itemText(1), "2.00");
    EXPECT_THROW(read.versoesXml().itemText(2), XmlError);

    // The writers build the same shapes: text items, the list's own
    // attribute, integers in decimal.
    TXMLTConfigUf built(XmlNode::NewRoot("TConfigUf"));
    // Adding 2.00 and then inserting 1.00 at 0 gives the order 1.00, 2.00. Inserting at 3 into a
    // list of two throws, and the expected bytes show that it leaves nothing behind.
    built.versoesXml().add("2.00");
    built.versoesXml().insert(0, "1.00");
    EXPECT_THROW(built.versoesXml().insert(3, "3.00"), XmlError);
    TXMLReceita receita = built.receitas().add();
    // Each call asks for tiposDocumentosOrigem anew, yet the attribute and the item end up in one
    // element: the first write creates it and the next finds it.
    receita.tiposDocumentosOrigem().setCampo("c28_tipoDocOrigem");
    receita.tiposDocumentosOrigem().add().setCodigo("10");
    receita.camposAdicionais().add().setTamanho(7);
    // versoesXml stands before receitas because it was written first; the writers keep the order
    // of writing and do not sort. The declaration names no encoding, as none was set on this
    // document.
    EXPECT_EQ(built.document().toBytes(),
              "<?xml version=\"1.0\"?>\n<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><versoesXml>"
              "<versao>1.00</versao><versao>2.00</versao></versoesXml><receitas><receita>"
              "<tiposDocumentosOrigem campo=\"c28_tipoDocOrigem\"><tipoDocumentoOrigem><codigo>10</codigo>"
              "</tipoDocumentoOrigem></tiposDocumentosOrigem><camposAdicionais><campoAdicional>"
              "<tamanho>7</tamanho></campoAdicional></camposAdicionais></receita></receitas></TConfigUf>\n");
}

TEST_F(ConfigUfV100Test, TheRefusalSampleOpensWithoutReceitas) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const TXMLTConfigUf config =
        OpenConfigDocument(SharedFile("samples/constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml"));
    EXPECT_EQ(config.uf(), "SP");
    EXPECT_EQ(config.situacaoConsulta().codigo(), "453");
    EXPECT_EQ(config.situacaoConsulta().descricao(), "UF não cadastrada neste ambiente!");
    // The list is absent from this answer, so zero is how a caller learns that there is no receita
    // to read.
    EXPECT_EQ(config.receitas().count(), 0);
}

}  // namespace
}  // namespace kestrel::quillon::config_uf_v100
