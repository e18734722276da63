// Round trips through the real window: every batch the project and the shared GNRE folder hold
// is opened, composed again with "1.Novo" and saved with "2.Salvar", and must come back as the
// same message (elements, attributes and texts, whatever the indentation), valid against the
// 2.13 schemas where the original was. Every receipt opened on the response tab must show each of
// its values in a row.
#include <kestrel/testing/shared_material.h>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "editor_gui_test_support.h"
#include "gui/marimba_window.h"
#include "message_samples.h"
#include "round_trip_support.h"
#include "schema_errors.h"
#include "xml_equivalence.h"

namespace kestrel::marimba {

using namespace kestrel::editor::testing;

namespace {

const QString kBatchSchema = QStringLiteral("xsd/v2.13-2025/lote_gnre_v2.00.xsd");
const QString kReceiptSchema = QStringLiteral("xsd/v2.13-2025/lote_gnre_recibo_v1.00.xsd");

QString ProjectFile(const QString& relative) {
    return QStringLiteral(KESTREL_SOURCE_DIR "/") + relative;
}

// A batch of at least `count` guides: the guides of `batch` over and over.
QByteArray RepeatedGuides(const QByteArray& batch, int count) {
    const qsizetype first = batch.indexOf("<TDadosGNRE");
    const qsizetype end = batch.lastIndexOf("</TDadosGNRE>") + qsizetype(sizeof("</TDadosGNRE>") - 1);
    const QByteArray guides = batch.mid(first, end - first);
    const int perCopy = int(guides.count("<TDadosGNRE"));
    QByteArray all;
    for (int made = 0; made < count; made += perCopy) {
        all += guides;
    }
    return batch.left(first) + all + batch.mid(end);
}

// The texts of a message's elements without child elements, by local name.
QList<QPair<QString, QString>> LeafTexts(const QString& path) {
    QList<QPair<QString, QString>> leaves;
    xmlDocPtr document = xmlReadFile(path.toLocal8Bit().constData(), nullptr, XML_PARSE_NONET);
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (; node != nullptr; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            bool leaf = true;
            for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
                leaf = leaf && child->type != XML_ELEMENT_NODE;
            }
            if (leaf) {
                xmlChar* text = xmlNodeGetContent(node);
                leaves.append({QString::fromUtf8(reinterpret_cast<const char*>(node->name)),
                               QString::fromUtf8(reinterpret_cast<const char*>(text))});
                xmlFree(text);
            } else {
                walk(node->children);
            }
        }
    };
    walk(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
    return leaves;
}

}  // namespace

class BatchRoundTripTest : public QObject {
    Q_OBJECT
private:
    void roundTripRows(const QStringList& paths) {
        QTest::addColumn<QString>("path");
        for (const QString& path : paths) {
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
        }
    }

    // Abrir, 1.Novo, 2.Salvar: the same message comes back, as valid as it was.
    void checkBatchRoundTrip(const QString& original) {
        QVERIFY2(!original.isEmpty(), "no TLote_GNRE in the file");
        dialogs_->answerOpen(original);
        QVERIFY(Click(*window_, "ButtonAbrir"));
        const QStringList opened = LogTexts(*window_);
        QVERIFY2(opened.size() == 2 && opened[0] == kLog.loaded, qPrintable(opened.join('\n')));
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QStringList composed = LogTexts(*window_).mid(2);
        // Nothing but the composed and the guides lines: no value was kept that does not fit.
        QCOMPARE(composed, QStringList({kLog.composed, opened[1]}));
        const QString saved = dir_.filePath("salvo.xml");
        dialogs_->answerSave(saved);
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QCOMPARE(LogTexts(*window_).last(), kLog.saved(saved));
        QCOMPARE(XmlDifference(ReadFile(original), ReadFile(saved)), QString());
        if (haveSharedGnreFolder() && SchemaErrors(original, kBatchSchema).isEmpty()) {
            QCOMPARE(SchemaErrors(saved, kBatchSchema), QString());
        }
    }

    static bool haveSharedGnreFolder() { return kestrel::testing::haveSharedGnreFolder(); }

private slots:
    void init() {
        PinBrazilianLocale();
        QVERIFY(dir_.isValid());
        window_ = std::make_unique<MarimbaWindow>();
        dialogs_ = ScriptDialogs(*window_);
    }
    void cleanup() { window_.reset(); }

    void projectBatchesComeBackTheSame_data() {
        const QByteArray three =
            ReadFile(ProjectFile("marimba/tests/data/lote_3guias_2itens_2camposextras.xml"));
        roundTripRows({ProjectFile("examples/lote-exemplo.xml"),
                       ProjectFile("marimba/tests/data/lote_3guias_2itens_2camposextras.xml"),
                       WriteFile(dir_, "lote_201_guias.xml", RepeatedGuides(three, 200))});
    }
    void projectBatchesComeBackTheSame() {
        QFETCH(QString, path);
        checkBatchRoundTrip(path);
    }

    // A batch of a megabyte or more is read on a worker; every guide still reaches the batch.
    void aBatchReadInTheBackgroundComesBackTheSame() {
        const QByteArray three =
            ReadFile(ProjectFile("marimba/tests/data/lote_3guias_2itens_2camposextras.xml"));
        QByteArray bytes = RepeatedGuides(three, 360);
        QVERIFY(bytes.size() >= MarimbaWindow::kBackgroundLoadSize);
        const int guides = int(bytes.count("<TDadosGNRE"));
        const QString original = WriteFile(dir_, "lote_grande.xml", bytes);
        dialogs_->answerOpen(original);
        QVERIFY(Click(*window_, "ButtonAbrir"));
        QVERIFY(window_->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isLoading(), 60000);
        QCOMPARE(
            LogTexts(*window_),
            QStringList({kLog.loaded,
                         QStringLiteral(" - O lote tem %1 guias e %2 itens.").arg(guides).arg(2 * guides)}));
        QCOMPARE(window_->batch().guide().count, guides);
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString saved = dir_.filePath("salvo.xml");
        dialogs_->answerSave(saved);
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QCOMPARE(XmlDifference(ReadFile(original), ReadFile(saved)), QString());
    }

    void sharedBatchSamplesComeBackTheSame_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        AddSharedSampleRows("TLote_GNRE");
    }
    void sharedBatchSamplesComeBackTheSame() {
        QFETCH(QString, name);
        checkBatchRoundTrip(MessageFile(SharedFile("samples/" + name), "TLote_GNRE", dir_));
    }

    // Every value of a receipt shows in its row (TempoEstimadoProc as the integer it holds).
    void sharedReceiptsShowEveryValue_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        AddSharedSampleRows("TRetLote_GNRE");
    }
    void sharedReceiptsShowEveryValue() {
        QFETCH(QString, name);
        const QString receipt = MessageFile(SharedFile("samples/" + name), "TRetLote_GNRE", dir_);
        QVERIFY(!receipt.isEmpty());
        dialogs_->answerOpen(receipt);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        const QList<QPair<QString, QString>> leaves = LeafTexts(receipt);
        QVERIFY(!leaves.isEmpty());
        for (const auto& [leaf, text] : leaves) {
            const QString key = leaf.left(1).toUpper() + leaf.mid(1);
            QString shown;
            for (const char* grid : {"ValueListEditor1", "ValueListEditor4", "ValueListEditor5"}) {
                if (Grid(*window_, grid)->keys().contains(key)) {
                    shown = Grid(*window_, grid)->value(key);
                }
            }
            const QString expected = key == "TempoEstimadoProc" ? QString::number(text.toInt()) : text;
            QVERIFY2(shown == expected, qPrintable(key + ": '" + shown + "' instead of '" + expected + "'"));
        }
        QCOMPARE(SchemaErrors(receipt, kReceiptSchema), QString());
    }

private:
    const ActionLogTexts kLog{
        QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida")};
    QTemporaryDir dir_;
    std::unique_ptr<MarimbaWindow> window_;
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::marimba

QTEST_MAIN(kestrel::marimba::BatchRoundTripTest)
#include "batch_round_trip_test.moc"
