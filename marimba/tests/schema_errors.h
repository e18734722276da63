#pragma once

// Validates a file against one of the shared GNRE schema sets, for the batch tests.

#include <QString>

#include <libxml/xmlschemas.h>

#include "editor_test_files.h"

namespace kestrel::marimba {

using editor::testing::SharedFile;

// Empty text when `path` validates against the shared schema `schemaFile` (the batch schema of
// manual 2.05 unless another is named), else the first error.
inline QString SchemaErrors(const QString& path, const QString& schemaFile = "xsd/lote_gnre_v2.00.xsd") {
    const QByteArray schemaPath = SharedFile(schemaFile).toLocal8Bit();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.constData());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (schema == nullptr) {
        return "schema does not load: " + QString(schemaPath);
    }
    QString errors;
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(
        validator,
        [](void* sink, xmlErrorPtr error) {
            auto* text = static_cast<QString*>(sink);
            if (text->isEmpty()) {
                *text = QString::fromUtf8(error->message).trimmed();
            }
        },
        &errors);
    const int result = xmlSchemaValidateFile(validator, path.toLocal8Bit().constData(), 0);
    xmlSchemaFreeValidCtxt(validator);
    xmlSchemaFree(schema);
    return result == 0 ? QString() : (errors.isEmpty() ? QStringLiteral("invalid") : errors);
}

}  // namespace kestrel::marimba
