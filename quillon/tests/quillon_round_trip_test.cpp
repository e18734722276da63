// Round trips through the real quillon window. Every configuration query the shared samples
// hold, and the cases they lack, is opened, saved as opened, composed again with "1.Novo" and
// saved, and must come back as the same message (elements, attributes and texts, whatever the
// indentation), valid against the 2.13 schemas where the original was. Every configuration opened
// on the response tab stays the message it was and lists each of its receitas.
#include <kestrel/testing/shared_material.h>

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "gui/quillon_window.h"
#include "round_trip_support.h"

namespace kestrel::quillon {

using namespace kestrel::editor::testing;

namespace {

const ActionLogTexts kLog(QStringLiteral("Mensagem de Consulta configurações da UF no Portal GNRE"));

// Queries the samples lack: the courier flag N and tiposGnre of layout 2.09, prefixed; a query
// for the whole state.
const NamedMessages kConstructedQueries{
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
    void checkConfigRoundTrip(const QString& original) {
        QVERIFY2(!original.isEmpty(), "no TConfigUf in the file");
        const QByteArray bytes = ReadFile(original);
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, original, "ButtonAbrirRetorno"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(Named<QTableView>(*window_, "GridReceitasUf")->model()->rowCount(),
                 ElementsNamed(bytes, "receita"));
        CheckHeldAnswer(bytes, window_->currentResponse()->document().toBytes());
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
        AddSharedSampleRows("TConsultaConfigUf");
    }
    void sharedQueriesComeBackTheSame() {
        QFETCH(QString, name);
        CheckRequestRoundTrip(*window_, *dialogs_, dir_,
                              MessageFile(SharedFile("samples/" + name), "TConsultaConfigUf", files_), kLog);
    }

    void constructedQueriesComeBackTheSame_data() { AddMessageRows(kConstructedQueries); }
    void constructedQueriesComeBackTheSame() {
        QFETCH(QByteArray, bytes);
        CheckRequestRoundTrip(*window_, *dialogs_, dir_, WriteFile(files_, "consulta.xml", bytes), kLog);
    }

    void sharedConfigurationsStayWhatTheyWere_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        AddSharedSampleRows("TConfigUf");
    }
    void sharedConfigurationsStayWhatTheyWere() {
        QFETCH(QString, name);
        checkConfigRoundTrip(MessageFile(SharedFile("samples/" + name), "TConfigUf", files_));
    }

    void anAnswerOfManual217StaysWhatItWas() {
        checkConfigRoundTrip(WriteFile(files_, "config217.xml", kAnswer217));
        QCOMPARE(Named<QTableView>(*window_, "GridLimitesUf")->model()->rowCount(), 2);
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
