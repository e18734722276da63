#pragma once

// What the editors' round-trip and window tests share beyond editor_gui_test_support.h: the data
// rows of their table-driven slots and the checks those slots run. The slots themselves stay in
// each test class (moc reads them there); a `_data` slot calls a row builder, the test slot a
// check. Checks report through QtTest and return at the first failure, as a slot does.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string_view>

#include <libxml/parser.h>

#include <kestrel/testing/shared_material.h>
#include <kestrel/validation/xsd_validation.h>

#include "editor_gui_test_support.h"
#include "message_samples.h"
#include "xml_equivalence.h"

namespace kestrel::editor::testing {

// Whether `bytes` are valid against the 2.13 schemas of the shared folder; false without it.
inline bool ValidUnder213(const QByteArray& bytes) {
    if (!kestrel::testing::haveSharedGnreFolder()) {
        return false;
    }
    validation::SchemaSource schemas;
    schemas.folder = SharedFile("xsd/v2.13-2025").toStdString();
    return validation::validateMessage(std::string_view(bytes.constData(), bytes.size()), schemas).valid();
}

// How many elements of local name `name` the message `bytes` holds, at any depth.
inline int ElementsNamed(const QByteArray& bytes, const char* name) {
    xmlDocPtr document =
        xmlReadMemory(bytes.constData(), int(bytes.size()), "message.xml", nullptr, XML_PARSE_NONET);
    int count = 0;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_ELEMENT_NODE) {
                count += xmlStrEqual(node->name, BAD_CAST name) ? 1 : 0;
                walk(node->children);
            }
        }
    };
    walk(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
    return count;
}

// Rows of one column "name" (QString): each shared sample that holds a `root` message. Fails the
// test when the samples hold none.
inline void AddSharedSampleRows(const QByteArray& root) {
    QTest::addColumn<QString>("name");
    const QStringList samples = SharedSamples(root);
    QVERIFY2(!samples.isEmpty(), qPrintable("the shared samples hold no " + root));
    for (const QString& name : samples) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

// Messages the samples lack, by the name of their row.
using NamedMessages = QList<QPair<const char*, QByteArray>>;

// Rows of one column "bytes" (QByteArray): one per message.
inline void AddMessageRows(const NamedMessages& messages) {
    QTest::addColumn<QByteArray>("bytes");
    for (const auto& [name, bytes] : messages) {
        QTest::newRow(name) << bytes;
    }
}

// A request's round trip through the window: "Abrir" and "2.Salvar", then "1.Novo" and
// "2.Salvar", each saved file the same message as `original` (files into `dir`); and when the
// original is valid under 2.13 the composed one is too, with nothing to report of its values.
inline void CheckRequestRoundTrip(const QWidget& window, ScriptedFileDialogs& dialogs,
                                  const QTemporaryDir& dir, const QString& original,
                                  const ActionLogTexts& log) {
    QVERIFY2(!original.isEmpty(), "no such message in the file");
    const QByteArray bytes = ReadFile(original);
    QVERIFY(OpenThroughDialog(window, dialogs, original, QStringLiteral("ButtonAbrir")));
    QCOMPARE(LogTexts(window), QStringList{log.loaded});
    const QString opened = SaveThroughDialog(window, dialogs, dir.filePath(QStringLiteral("aberta.xml")));
    QCOMPARE(XmlDifference(bytes, ReadFile(opened)), QString());

    QVERIFY(Click(window, QStringLiteral("ButtonNovo")));
    const QString composed = SaveThroughDialog(window, dialogs, dir.filePath(QStringLiteral("composta.xml")));
    QCOMPARE(XmlDifference(bytes, ReadFile(composed)), QString());
    if (ValidUnder213(bytes)) {
        QVERIFY(ValidUnder213(ReadFile(composed)));
        QCOMPARE(LogTexts(window).mid(2, 1), QStringList{log.composed});
        QCOMPARE(LogTexts(window).size(), 4);  // nothing to report of valid values
    }
}

// An answer held on the response tab (`held`, its tree written out) is the message of the file
// it came from, and as valid under 2.13 as that file.
inline void CheckHeldAnswer(const QByteArray& original, const QByteArray& held) {
    QCOMPARE(XmlDifference(original, held), QString());
    if (ValidUnder213(original)) {
        QVERIFY(ValidUnder213(held));
    }
}

// The log lines "1.Novo" adds for a row whose typed value the cleaning changed, emptied, or kept
// although the layout does not take it.
inline QString ChangedRowLog(const QString& key, const QString& typed, const QString& written) {
    return QString(" - Campo \"%1\": o valor digitado \"%2\" foi gravado como \"%3\".")
        .arg(key, typed, written);
}
inline QString EmptiedRowLog(const QString& key, const QString& typed) {
    return QString(
               " - Campo \"%1\": o valor digitado \"%2\" ficou vazio depois da limpeza e não foi gravado na "
               "mensagem.")
        .arg(key, typed);
}
inline QString UnfitRowLog(const QString& key, const QString& written, const QString& accepted) {
    return QString(
               " - Campo \"%1\": \"%2\" não é o que o leiaute aceita (%3); foi gravado assim mesmo: confira "
               "com \"Validar\" antes de enviar.")
        .arg(key, written, accepted);
}

}  // namespace kestrel::editor::testing
