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

// A layout-2.00 guide that "1.Novo" writes back as it is, its emitter named `razaoSocial` (in the
// file's encoding), with the element names prefixed by `prefix` ("g:" or nothing).
QByteArray Guide(const QByteArray& prefix, const QByteArray& uf, const QByteArray& razaoSocial) {
    QByteArray guide =
        "<TDadosGNRE versao=\"2.00\"><ufFavorecida>" + uf +
        "</ufFavorecida><tipoGnre>0</tipoGnre><contribuinteEmitente><identificacao><CNPJ>11222333000181"
        "</CNPJ></identificacao><razaoSocial>" +
        razaoSocial + "</razaoSocial></contribuinteEmitente><valorGNRE>10.00</valorGNRE></TDadosGNRE>";
    return prefix.isEmpty() ? guide
                            : guide.replace("<", "<" + prefix).replace("<" + prefix + "/", "</" + prefix);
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

    // An opened batch keeps its bytes and reads each guide when it is needed: saved as opened it is
    // the file byte for byte, every guide shows as the file has it, and after "1.Novo" an edited
    // guide is saved with its change and the guides never shown as they are.
    void aBatchReadAGuideAtATimeLosesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lastRazaoSocial");
        const QByteArray root = "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">";
        QTest::newRow("byte-order mark, CR LF, indented")
            << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + root + "\r\n  <guias>\r\n    " +
                   Guide("", "BA", "Primeira") + "\r\n    " + Guide("", "RJ", "Segunda") + "\r\n    " +
                   Guide("", "SP", "S\xC3\xA3o Jo\xC3\xA3o") + "\r\n  </guias>\r\n</TLote_GNRE>\r\n"
            << QString("São João");
        QTest::newRow("ISO-8859-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + root +
                                           "<guias>" + Guide("", "BA", "A\xE7\xFAcar") +
                                           Guide("", "RJ", "Segunda") + Guide("", "SP", "S\xE3o Jo\xE3o") +
                                           "</guias></TLote_GNRE>"
                                    << QString("São João");
        QTest::newRow("the namespace's prefix declared on the root")
            << "<g:TLote_GNRE xmlns:g=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><g:guias>" +
                   Guide("g:", "BA", "Primeira") + Guide("g:", "RJ", "Segunda") +
                   Guide("g:", "SP", "Terceira") + "</g:guias></g:TLote_GNRE>"
            << QString("Terceira");
        QTest::newRow("comments and processing instructions between the guides")
            << root + "<guias><!-- lote de teste -->" + Guide("", "BA", "Primeira") + "<?marca 1?>" +
                   Guide("", "RJ", "Segunda") + "<!-- <TDadosGNRE> -->" + Guide("", "SP", "Terceira") +
                   "<?marca 2?></guias></TLote_GNRE>"
            << QString("Terceira");
    }
    void aBatchReadAGuideAtATimeLosesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lastRazaoSocial);
        const QString original = WriteFile(dir_, "lote.xml", bytes);
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, original, "ButtonAbrir"));
        // No warning: "1.Novo" would give every guide back as it is.
        QCOMPARE(LogTexts(*window_), QStringList({kLog.loaded, " - O lote tem 3 guias e 0 itens."}));
        QCOMPARE(ReadFile(SaveThroughDialog(*window_, *dialogs_, dir_.filePath("aberto.xml"))), bytes);

        QVERIFY(Click(*window_, "NavegadorGuiasSeguinte"));
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("UfFavorecida"), QString("RJ"));
        Grid(*window_, "ValueListEditor8")->setValue("RazaoSocial", "Segunda Editada");
        QVERIFY(Click(*window_, "NavegadorGuiasSeguinte"));
        QCOMPARE(Grid(*window_, "ValueListEditor8")->value("RazaoSocial"), lastRazaoSocial);
        QVERIFY(Click(*window_, "NavegadorGuiasAnterior"));
        QCOMPARE(Grid(*window_, "ValueListEditor8")->value("RazaoSocial"), QString("Segunda Editada"));

        // The third guide again, then compose from the first one: the guide never shown is read too.
        QVERIFY(Click(*window_, "NavegadorGuiasAnterior"));
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString composed = SaveThroughDialog(*window_, *dialogs_, dir_.filePath("composto.xml"));
        QByteArray expected = bytes;
        expected.replace(">Segunda<", ">Segunda Editada<");
        QCOMPARE(XmlDifference(expected, ReadFile(composed)), QString());
    }

    // A fault anywhere in the file, a guide's content included, fails the open as before: nothing of
    // the tab changes but the file "Validar" explains.
    void aFaultInAGuideFailsTheOpen() {
        const QString path =
            WriteFile(dir_, "defeito.xml",
                      "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>" +
                          Guide("", "BA", "Primeira") + Guide("", "RJ", "A & B") + "</guias></TLote_GNRE>");
        Grid(*window_, "ValueListEditor2")->setValue("UfFavorecida", "MG");
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, path, "ButtonAbrir"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loadFailed});
        QVERIFY(!window_->currentMessage().has_value());
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("UfFavorecida"), QString("MG"));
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
