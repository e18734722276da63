#include "xml/xml_file_load.h"

#include <QFile>

#include "xml/xml_display.h"

namespace kestrel::xml {

FileTooLarge::FileTooLarge(qint64 size)
    : XmlError("the file has " + std::to_string(size) + " bytes, more than the " +
               std::to_string(kLargestOpenedFile) + " an editor opens"),
      size_(size) {}

const std::shared_ptr<XmlDocument>& LoadedXmlFile::documentOrThrow() const {
    if (failure) {
        std::rethrow_exception(failure);
    }
    return document;
}

QString LoadedXmlFile::rootName() const {
    const xmlNodePtr root = document == nullptr ? nullptr : document->rootElement();
    return root == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(root->name));
}

namespace {

QByteArray ReadBounded(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw XmlError(path.toStdString() + ": cannot be read: " + file.errorString().toStdString());
    }
    if (file.size() > kLargestOpenedFile) {
        throw FileTooLarge(file.size());
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw XmlError(path.toStdString() + ": cannot be read: " + file.errorString().toStdString());
    }
    if (bytes.size() > kLargestOpenedFile) {  // grown since its size was taken
        throw FileTooLarge(bytes.size());
    }
    return bytes;
}

}  // namespace

LoadedXmlFile LoadXmlFile(const QString& path) {
    LoadedXmlFile loaded{path, nullptr, QString(), nullptr};
    try {
        const QByteArray bytes = ReadBounded(path);
        loaded.document = XmlDocument::Parse(bytes, path);
        loaded.readableText = ReadableXml(bytes);
    } catch (...) {
        loaded.document.reset();
        loaded.failure = std::current_exception();
    }
    return loaded;
}

}  // namespace kestrel::xml
