#pragma once

// The GNRE messages of the shared samples folder, for round-trip tests of the editors: which
// samples hold a message, and that message as the transmission library hands it over (a SOAP
// envelope's GNRE element cut out into a file of its own).

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "editor_test_files.h"

namespace kestrel::editor::testing {

namespace message_samples_detail {

inline xmlNodePtr FindGnreElement(xmlNodePtr node, const QByteArray& name) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
            xmlStrEqual(node->ns->href, BAD_CAST "http://www.gnre.pe.gov.br") &&
            xmlStrEqual(node->name, BAD_CAST name.constData())) {
            return node;
        }
        if (xmlNodePtr inside = FindGnreElement(node->children, name)) {
            return inside;
        }
    }
    return nullptr;
}

}  // namespace message_samples_detail

// The `root` message of `path`: the file itself when that is its root, else the element cut out
// of its SOAP envelope into a file of `dir`. Empty when the file holds no such message.
inline QString MessageFile(const QString& path, const QByteArray& root, const QTemporaryDir& dir) {
    xmlDocPtr document = xmlReadFile(path.toLocal8Bit().constData(), nullptr, XML_PARSE_NONET);
    if (document == nullptr) {
        return QString();
    }
    QString message;
    if (xmlNodePtr element = message_samples_detail::FindGnreElement(xmlDocGetRootElement(document), root)) {
        if (element == xmlDocGetRootElement(document)) {
            message = path;
        } else {
            xmlDocPtr payload = xmlNewDoc(BAD_CAST "1.0");
            xmlDocSetRootElement(payload, xmlDocCopyNode(element, payload, 1));
            xmlReconciliateNs(payload, xmlDocGetRootElement(payload));
            message = dir.filePath(QFileInfo(path).completeBaseName() + "-payload.xml");
            xmlSaveFileEnc(message.toLocal8Bit().constData(), payload, "UTF-8");
            xmlFreeDoc(payload);
        }
    }
    xmlFreeDoc(document);
    return message;
}

// The names of the shared samples that hold a `root` message (as root or inside an envelope).
inline QStringList SharedSamples(const QByteArray& root) {
    QStringList samples;
    const QDir folder(SharedFile("samples"));
    for (const QString& name : folder.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
        const QByteArray bytes = ReadFile(folder.filePath(name));
        if (bytes.contains(":" + root + " ") || bytes.contains(":" + root + ">") ||
            bytes.contains("<" + root + " ") || bytes.contains("<" + root + ">")) {
            samples.append(name);
        }
    }
    return samples;
}

}  // namespace kestrel::editor::testing
