#include "xml/xml_file_load.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include <kestrel/bounded_file_read.h>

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

NotARegularFile::NotARegularFile(const QString& path)
    : XmlError(path.toStdString() + ": not a regular file (a pipe, a device or a folder)") {}

QByteArray ReadUserFile(const QString& path) {
    try {
        const std::string bytes = files::readRegularFile(
            std::filesystem::path(QFile::encodeName(path).toStdString()), kLargestOpenedFile);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } catch (const files::FileRefused& refused) {
        if (refused.refusal() == files::ReadRefusal::TooLarge) {
            throw FileTooLarge(static_cast<qint64>(refused.size()));
        }
        throw NotARegularFile(path);
    } catch (const std::system_error& failure) {
        throw XmlError(path.toStdString() + ": cannot be read: " + failure.code().message());
    }
}

LoadedXmlFile LoadXmlFile(const QString& path, qsizetype shownCharacters) {
    LoadedXmlFile loaded{path, nullptr, {}, nullptr};
    try {
        const QByteArray bytes = ReadUserFile(path);
        loaded.readable = ReadableXmlStart(bytes, shownCharacters);
        loaded.document = XmlDocument::Parse(bytes, path);
    } catch (...) {
        loaded.readable = {};
        loaded.document.reset();
        loaded.failure = std::current_exception();
    }
    return loaded;
}

}  // namespace kestrel::xml
