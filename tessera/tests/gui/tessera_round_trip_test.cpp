// Round trips through the real tessera window. Every result query the shared samples hold, and
// the cases they lack, is opened, saved as opened, composed again with "1.Novo" and saved, and
// must come back as the same message (elements, attributes and texts, whatever the indentation),
// valid against the 2.13 schemas where the original was. Every result opened on the response tab
// stays the message it was, whichever of its guides is chosen, and lists each of its guides.
#include <kestrel/testing/shared_material.h>

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "gui/tessera_window.h"
#include "round_trip_support.h"
#include "three_guides_result.h"

namespace kestrel::tessera {

using namespace kestrel::editor::testing;

namespace {

const ActionLogTexts kLog(QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida"));

// Queries the samples lack: the 14-digit receipt the portal issues since layout 2.11 and the demo
// gets, and every option under a prefix.
const NamedMessages kConstructedQueries{
    {"a 14-digit receipt",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">"
     "<ambiente>2</ambiente><numeroRecibo>26000000000001</numeroRecibo></TConsLote_GNRE>\n"},
    {"every option, prefixed",
     "<?xml version=\"1.0\"?>\n<c:TConsLote_GNRE xmlns:c=\"http://www.gnre.pe.gov.br\">\n"
     "  <c:ambiente>1</c:ambiente>\n  <c:numeroRecibo>26000000000002</c:numeroRecibo>\n"
     "  <c:incluirPDFGuias>S</c:incluirPDFGuias>\n  "
     "<c:incluirArquivoPagamento>N</c:incluirArquivoPagamento>\n"
     "  <c:incluirNoticias>S</c:incluirNoticias>\n</c:TConsLote_GNRE>\n"},
};

}  // namespace

class TesseraRoundTripTest : public QObject {
    Q_OBJECT
private:
    // Abrir on the result tab: every guide listed; choosing each one changes nothing of the message.
    void checkResultRoundTrip(const QString& original) {
        QVERIFY2(!original.isEmpty(), "no TResultLote_GNRE in the file");
        const QByteArray bytes = ReadFile(original);
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, original, "ButtonAbrirRetorno"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        auto* guides = Named<QTableView>(*window_, "GridGuiasResultado");
        QCOMPARE(guides->model()->rowCount(), ElementsNamed(bytes, "guia"));
        for (int row = 0; row < guides->model()->rowCount(); ++row) {
            guides->setCurrentIndex(guides->model()->index(row, 0));
        }
        CheckHeldAnswer(bytes, window_->currentResponse()->document().toBytes());
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
    }

private slots:
    void init() {
        PinBrazilianLocale();
        QVERIFY(dir_.isValid());
        window_ = std::make_unique<TesseraWindow>();
        dialogs_ = ScriptDialogs(*window_);
    }
    void cleanup() { window_.reset(); }

    void sharedQueriesComeBackTheSame_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        AddSharedSampleRows("TConsLote_GNRE");
    }
    void sharedQueriesComeBackTheSame() {
        QFETCH(QString, name);
        CheckRequestRoundTrip(*window_, *dialogs_, dir_,
                              MessageFile(SharedFile("samples/" + name), "TConsLote_GNRE", files_), kLog);
    }

    void constructedQueriesComeBackTheSame_data() { AddMessageRows(kConstructedQueries); }
    void constructedQueriesComeBackTheSame() {
        QFETCH(QByteArray, bytes);
        CheckRequestRoundTrip(*window_, *dialogs_, dir_, WriteFile(files_, "consulta.xml", bytes), kLog);
    }

    void aFourteenDigitReceiptIsValidAndKept() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        Grid(*window_, "ValueListEditor76")->setValue("numeroRecibo", "26000000000001");
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QByteArray saved = ReadFile(SaveThroughDialog(*window_, *dialogs_, dir_.filePath("demo.xml")));
        QVERIFY2(saved.contains("<numeroRecibo>26000000000001</numeroRecibo>"), saved.constData());
        QVERIFY(ValidUnder213(saved));
    }

    void sharedResultsStayWhatTheyWere_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        AddSharedSampleRows("TResultLote_GNRE");
    }
    void sharedResultsStayWhatTheyWere() {
        QFETCH(QString, name);
        checkResultRoundTrip(MessageFile(SharedFile("samples/" + name), "TResultLote_GNRE", files_));
    }

    void aProcessedBatchOfSeveralGuidesStaysWhatItWas() {
        const QString path = WriteFile(files_, "resultado402.xml", testing::kThreeGuidesResult);
        checkResultRoundTrip(path);
        if (kestrel::testing::haveSharedGnreFolder()) {
            QVERIFY(ValidUnder213(testing::kThreeGuidesResult));  // the fixture is a real 2.13 answer
        }
    }

private:
    QTemporaryDir dir_;
    QTemporaryDir files_;
    std::unique_ptr<TesseraWindow> window_;
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::tessera

QTEST_MAIN(kestrel::tessera::TesseraRoundTripTest)
#include "tessera_round_trip_test.moc"
