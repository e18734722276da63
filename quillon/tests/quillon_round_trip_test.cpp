// Round trips through the real quillon window. Every configuration query the shared samples
// hold, and the cases they lack, is opened, saved as opened, composed again with "1.Novo" and
// saved, and must come back as the same message (elements, attributes and texts, whatever the
// indentation), valid against the 2.13 schemas where the original was. Every configuration opened
// on the response tab stays the message it was and lists each of its receitas.
#include <kestrel/testing/shared_material.h>
#include <kestrel/validation/xsd_validation.h>

#include <functional>

#include <libxml/parser.h>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "editor_gui_test_support.h"
#include "gui/quillon_window.h"
#include "message_samples.h"
#include "xml_equivalence.h"

namespace kestrel::quillon {

using namespace kestrel::editor::testing;

namespace {

const ActionLogTexts kLog(QStringLiteral("Mensagem de Consulta configurações da UF no Portal GNRE"));

bool ValidUnder213(const QByteArray& bytes) {
    if (!kestrel::testing::haveSharedGnreFolder()) {
        return false;
    }
    validation::SchemaSource schemas;
    schemas.folder = SharedFile("xsd/v2.13-2025").toStdString();
    return validation::validateMessage(std::string_view(bytes.constData(), bytes.size()), schemas).valid();
}

// How many receita elements the answer holds.
int ReceitaElements(const QByteArray& bytes) {
    xmlDocPtr document =
        xmlReadMemory(bytes.constData(), int(bytes.size()), "config.xml", nullptr, XML_PARSE_NONET);
    int count = 0;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_ELEMENT_NODE) {
                count += xmlStrEqual(node->name, BAD_CAST "receita") ? 1 : 0;
                walk(node->children);
            }
        }
    };
    walk(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
    return count;
}

// Queries the samples lack: the courier flag N and tiposGnre of layout 2.09, prefixed; a query
// for the whole state.
const QList<QPair<const char*, QByteArray>> kConstructedQueries{
    {"courier N and tiposGnre, prefixed",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<g:TConsultaConfigUf "
     "xmlns:g=\"http://www.gnre.pe.gov.br\">\n"
     "  <g:ambiente>1</g:ambiente>\n  <g:uf>SP</g:uf>\n  <g:receita courier=\"N\">100099</g:receita>\n"
     "  <g:tiposGnre>S</g:tiposGnre>\n</g:TConsultaConfigUf>\n"},
    {"the whole state",
     "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>PE</uf>"
     "</TConsultaConfigUf>"},
};

// An answer of manual 2.17, whose enderecoObr the 2.13 schemas do not know.
const QByteArray kAnswer217 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConfigUf "
    "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente>"
    "<uf>BA</uf><situacaoConsulta><codigo>450</codigo><descricao>ok</descricao></situacaoConsulta><receitas>"
    "<receita codigo=\"100099\" descricao=\"ICMS ST\"><exigeDetalhamentoReceita>N</exigeDetalhamentoReceita>"
    "<exigeProduto>N</exigeProduto><exigePeriodoReferencia campo=\"referencia\">N</exigePeriodoReferencia>"
    "<valorExigido>P</valorExigido><exigeDocumentoOrigem campo=\"documentoOrigem\">N</exigeDocumentoOrigem>"
    "<exigeContribuinteDestinatario>N</exigeContribuinteDestinatario>"
    "<exigeCamposAdicionais "
    "campo=\"camposExtras\">N</exigeCamposAdicionais><aceitaPgPix>S</aceitaPgPix></receita>"
    "</receitas><enderecoObr><emitCpf>S</emitCpf><emitCnpj>N</emitCnpj></enderecoObr></TConfigUf>\n";

}  // namespace

class QuillonRoundTripTest : public QObject {
    Q_OBJECT
private:
    void checkQueryRoundTrip(const QString& original) {
        QVERIFY2(!original.isEmpty(), "no TConsultaConfigUf in the file");
        const QByteArray bytes = ReadFile(original);
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, original, "ButtonAbrir"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        const QString opened = SaveThroughDialog(*window_, *dialogs_, dir_.filePath("aberta.xml"));
        QCOMPARE(XmlDifference(bytes, ReadFile(opened)), QString());

        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString composed = SaveThroughDialog(*window_, *dialogs_, dir_.filePath("composta.xml"));
        QCOMPARE(XmlDifference(bytes, ReadFile(composed)), QString());
        if (ValidUnder213(bytes)) {
            QVERIFY(ValidUnder213(ReadFile(composed)));
            QCOMPARE(LogTexts(*window_).mid(2, 1), QStringList{kLog.composed});
            QCOMPARE(LogTexts(*window_).size(), 4);  // nothing to report of valid values
        }
    }

    void checkConfigRoundTrip(const QString& original) {
        QVERIFY2(!original.isEmpty(), "no TConfigUf in the file");
        const QByteArray bytes = ReadFile(original);
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, original, "ButtonAbrirRetorno"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(Named<QTableWidget>(*window_, "GridReceitasUf")->rowCount(), ReceitaElements(bytes));
        const QByteArray held = window_->currentResponse()->document().toBytes();
        QCOMPARE(XmlDifference(bytes, held), QString());
        if (ValidUnder213(bytes)) {
            QVERIFY(ValidUnder213(held));
        }
    }

private slots:
    void init() {
        PinBrazilianLocale();
        QVERIFY(dir_.isValid());
        window_ = std::make_unique<QuillonWindow>();
        dialogs_ = ScriptDialogs(*window_);
    }
    void cleanup() { window_.reset(); }

    void sharedQueriesComeBackTheSame_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QTest::addColumn<QString>("name");
        const QStringList samples = SharedSamples("TConsultaConfigUf");
        QVERIFY2(!samples.isEmpty(), "the shared samples hold no configuration query");
        for (const QString& name : samples) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void sharedQueriesComeBackTheSame() {
        QFETCH(QString, name);
        checkQueryRoundTrip(MessageFile(SharedFile("samples/" + name), "TConsultaConfigUf", files_));
    }

    void constructedQueriesComeBackTheSame_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const auto& [name, bytes] : kConstructedQueries) {
            QTest::newRow(name) << bytes;
        }
    }
    void constructedQueriesComeBackTheSame() {
        QFETCH(QByteArray, bytes);
        checkQueryRoundTrip(WriteFile(files_, "consulta.xml", bytes));
    }

    void sharedConfigurationsStayWhatTheyWere_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QTest::addColumn<QString>("name");
        const QStringList samples = SharedSamples("TConfigUf");
        QVERIFY2(!samples.isEmpty(), "the shared samples hold no configuration");
        for (const QString& name : samples) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void sharedConfigurationsStayWhatTheyWere() {
        QFETCH(QString, name);
        checkConfigRoundTrip(MessageFile(SharedFile("samples/" + name), "TConfigUf", files_));
    }

    void anAnswerOfManual217StaysWhatItWas() {
        checkConfigRoundTrip(WriteFile(files_, "config217.xml", kAnswer217));
        QCOMPARE(Named<QTableWidget>(*window_, "GridLimitesUf")->rowCount(), 2);
    }

private:
    QTemporaryDir dir_;
    QTemporaryDir files_;
    std::unique_ptr<QuillonWindow> window_;
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::quillon

QTEST_MAIN(kestrel::quillon::QuillonRoundTripTest)
#include "quillon_round_trip_test.moc"
