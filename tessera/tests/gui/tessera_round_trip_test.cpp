// Round trips through the real tessera window. Every result query the shared samples hold, and
// the cases they lack, is opened, saved as opened, composed again with "1.Novo" and saved, and
// must come back as the same message (elements, attributes and texts, whatever the indentation),
// valid against the 2.13 schemas where the original was. Every result opened on the response tab
// stays the message it was, whichever of its guides is chosen, and lists each of its guides.
#include <kestrel/testing/shared_material.h>
#include <kestrel/validation/xsd_validation.h>

#include <functional>

#include <libxml/parser.h>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "editor_gui_test_support.h"
#include "gui/tessera_window.h"
#include "message_samples.h"
#include "three_guides_result.h"
#include "xml_equivalence.h"

namespace kestrel::tessera {

using namespace kestrel::editor::testing;

namespace {

const ActionLogTexts kLog(QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida"));

// Whether `bytes` are valid against the 2.13 schemas; false without the shared folder.
bool ValidUnder213(const QByteArray& bytes) {
    if (!kestrel::testing::haveSharedGnreFolder()) {
        return false;
    }
    validation::SchemaSource schemas;
    schemas.folder = SharedFile("xsd/v2.13-2025").toStdString();
    return validation::validateMessage(std::string_view(bytes.constData(), bytes.size()), schemas).valid();
}

// How many guia elements the result holds.
int GuiaElements(const QByteArray& bytes) {
    xmlDocPtr document =
        xmlReadMemory(bytes.constData(), int(bytes.size()), "result.xml", nullptr, XML_PARSE_NONET);
    int count = 0;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_ELEMENT_NODE) {
                count += xmlStrEqual(node->name, BAD_CAST "guia") ? 1 : 0;
                walk(node->children);
            }
        }
    };
    walk(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
    return count;
}

// Queries the samples lack: the 14-digit receipt the portal issues since layout 2.11 and the demo
// gets, and every option under a prefix.
const QList<QPair<const char*, QByteArray>> kConstructedQueries{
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
    // Abrir, 2.Salvar; then 1.Novo, 2.Salvar: the same message each time, as valid as it was.
    void checkQueryRoundTrip(const QString& original) {
        QVERIFY2(!original.isEmpty(), "no TConsLote_GNRE in the file");
        const QByteArray bytes = ReadFile(original);
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, original, "ButtonAbrir"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        const QString opened = SaveThroughDialog(*window_, *dialogs_, dir_.filePath("aberta.xml"));
        QCOMPARE(XmlDifference(bytes, ReadFile(opened)), QString());

        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString composed = SaveThroughDialog(*window_, *dialogs_, dir_.filePath("composta.xml"));
        QCOMPARE(XmlDifference(bytes, ReadFile(composed)), QString());
        const bool valid = ValidUnder213(bytes);
        if (valid) {
            QVERIFY(ValidUnder213(ReadFile(composed)));
            // A valid query's values need no cleaning: nothing to report.
            QCOMPARE(LogTexts(*window_).mid(2, 1), QStringList{kLog.composed});
            QCOMPARE(LogTexts(*window_).size(), 4);
        }
    }

    // Abrir on the result tab: every guide listed; choosing each one changes nothing of the message.
    void checkResultRoundTrip(const QString& original) {
        QVERIFY2(!original.isEmpty(), "no TResultLote_GNRE in the file");
        const QByteArray bytes = ReadFile(original);
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, original, "ButtonAbrirRetorno"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        auto* guides = Named<QTableView>(*window_, "GridGuiasResultado");
        QCOMPARE(guides->model()->rowCount(), GuiaElements(bytes));
        for (int row = 0; row < guides->model()->rowCount(); ++row) {
            guides->setCurrentIndex(guides->model()->index(row, 0));
        }
        const QByteArray held = window_->currentResponse()->document().toBytes();
        QCOMPARE(XmlDifference(bytes, held), QString());
        if (ValidUnder213(bytes)) {
            QVERIFY(ValidUnder213(held));
        }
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
        QTest::addColumn<QString>("name");
        const QStringList samples = SharedSamples("TConsLote_GNRE");
        QVERIFY2(!samples.isEmpty(), "the shared samples hold no result query");
        for (const QString& name : samples) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void sharedQueriesComeBackTheSame() {
        QFETCH(QString, name);
        checkQueryRoundTrip(MessageFile(SharedFile("samples/" + name), "TConsLote_GNRE", files_));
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
        QTest::addColumn<QString>("name");
        const QStringList samples = SharedSamples("TResultLote_GNRE");
        QVERIFY2(!samples.isEmpty(), "the shared samples hold no result");
        for (const QString& name : samples) {
            QTest::newRow(qPrintable(name)) << name;
        }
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
