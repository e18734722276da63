/*
 * Creates, parses and saves libxml2 trees. Every parse ends in FromParse, which turns a refusal
 * into an exception or hands the tree to a new document. A deferred parse also keeps the source
 * bytes and the place of each content left out; from these readContent fills an element, and
 * dropContent empties it when its last reader goes. save() writes what toBytes() gives, which is
 * the serialised tree or, for a deferred document, the source bytes.
 */
#include "xml/xml_document.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <libxml/xmlerror.h>

#include <kestrel/file_replacement.h>
#include <kestrel/gnre_xml/untrusted_xml.h>

#include "xml/gnre_namespace.h"
#include "xml/xml_error.h"
#include "xml/xml_file_load.h"

namespace kestrel::xml {

namespace {

const xmlChar* ToXml(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

// Serialiser errors go to the exception message, never to standard error.
void CollectError(void* sink, const xmlError* error) {
    auto* message = static_cast<std::string*>(sink);
    // Only the first error is kept; later ones do not overwrite it.
    if (message->empty() && error != nullptr && error->message != nullptr) {
        *message = error->message;
        while (!message->empty() && message->back() == '\n') {
            message->pop_back();
        }
    }
}

// The parser's first words, without the line break it ends them with.
std::string firstMessage(const gnre_xml::ParsedXml& parsed) {
    std::string message = parsed.firstReport ? parsed.firstReport->message.value_or("") : "";
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    return message;
}

}  // namespace

std::shared_ptr<XmlDocument> XmlDocument::CreateGnre(const QString& rootName) {
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, ToXml(rootName.toUtf8()), nullptr);
    xmlDocSetRootElement(doc, root);
    // The null prefix makes this the default namespace. Declaring it on the root does not yet put
    // the root in it, so xmlSetNs has to follow.
    xmlNsPtr ns = xmlNewNs(root, BAD_CAST kGnreNamespace, nullptr);
    xmlSetNs(root, ns);
    return std::shared_ptr<XmlDocument>(new XmlDocument(doc));
}

// The bytes a deferred document was read from, and where each deferred content lies in them.
struct XmlDocument::Deferred {
    // `begin` and `end` are byte offsets into `source`, `end` exclusive; `readers` counts the
    // ContentInTree objects now holding the content.
    struct Content {
        std::size_t begin = 0;
        std::size_t end = 0;
        int readers = 0;
    };
    QByteArray source;
    // Keyed by node address, so an entry is good only while its element stays in the tree.
    std::unordered_map<const xmlNode*, Content> contents;
};

XmlDocument::XmlDocument(xmlDocPtr doc) : doc_(doc) {}

std::shared_ptr<XmlDocument> XmlDocument::Parse(const QByteArray& bytes, const QString& sourceName,
                                                gnre_xml::XmlBlanks blanks) {
    return FromParse(gnre_xml::parseUntrustedXml(
                         std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                         "mensagem", {}, blanks),
                     sourceName);
}

std::shared_ptr<XmlDocument> XmlDocument::ParseDeferred(const QByteArray& bytes, const QString& sourceName,
                                                        const gnre_xml::DeferredElements& deferred) {
    gnre_xml::ParsedXml parsed = gnre_xml::parseUntrustedXml(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), "mensagem", {},
        gnre_xml::XmlBlanks::Kept, &deferred);
    // Taken out before `parsed` is moved into FromParse, which keeps only the tree.
    std::vector<gnre_xml::DeferredContent> contents = std::move(parsed.deferred);
    std::shared_ptr<XmlDocument> document = FromParse(std::move(parsed), sourceName);
    // When nothing was left out, deferred_ stays null and the document behaves as one from Parse,
    // serialised from its tree.
    if (!contents.empty()) {
        document->deferred_ = std::make_unique<Deferred>();
        document->deferred_->source = bytes;
        for (const gnre_xml::DeferredContent& content : contents) {
            document->deferred_->contents.emplace(content.element,
                                                  Deferred::Content{content.begin, content.end, 0});
        }
    }
    return document;
}

std::shared_ptr<XmlDocument> XmlDocument::FromParse(gnre_xml::ParsedXml parsed, const QString& sourceName) {
    using gnre_xml::XmlRefusal;
    const std::string source = sourceName.toStdString();
    switch (parsed.refusal) {
        case XmlRefusal::None:
            break;
        case XmlRefusal::OutOfMemory:
            throw XmlError("out of memory creating the XML parser");
        case XmlRefusal::Doctype:
            throw DoctypeRefused(source + ": a DOCTYPE is not accepted in a GNRE message");
        case XmlRefusal::TooLarge:
            throw XmlError(source + ": too large for a GNRE message");
        case XmlRefusal::NotWellFormed:
            throw XmlError(source + ": not well-formed XML: " + firstMessage(parsed));
        case XmlRefusal::NoRootElement:
            throw XmlError(source + ": no root element");
    }
    // release() gives up the parser's ownership; from here the document's destructor frees the
    // tree.
    return std::shared_ptr<XmlDocument>(new XmlDocument(parsed.doc.release()));
}

std::shared_ptr<XmlDocument> XmlDocument::Load(const QString& path) {
    return Parse(ReadUserFile(path), path);
}

XmlDocument::~XmlDocument() {
    xmlFreeDoc(doc_);
}

bool XmlDocument::readContent(xmlNodePtr element) {
    if (!deferred_) {
        return false;
    }
    const auto found = deferred_->contents.find(element);
    if (found == deferred_->contents.end()) {
        return false;
    }
    Deferred::Content& content = found->second;
    // Only the first reader parses. With two nested readers the count goes to 2, and the content
    // stays until both are gone.
    if (content.readers == 0) {
        const std::string_view text(deferred_->source.constData() + content.begin,
                                    content.end - content.begin);
        // A failure throws before the count is raised, and the ContentInTree under construction
        // never runs its destructor, so no dropContent follows.
        if (!gnre_xml::parseUntrustedContent(element, text)) {
            throw XmlError("the content of " + std::string(reinterpret_cast<const char*>(element->name)) +
                           " at byte " + std::to_string(content.begin) + " cannot be read");
        }
    }
    ++content.readers;
    return true;
}

void XmlDocument::dropContent(xmlNodePtr element) {
    // Call only after readContent returned true for this element; at() throws for one that is not
    // deferred.
    Deferred::Content& content = deferred_->contents.at(element);
    if (--content.readers == 0) {
        xmlFreeNodeList(element->children);
        // xmlFreeNodeList leaves the parent's pointers as they were. Both must be cleared, or the
        // next walk, the next read or xmlFreeDoc would reach freed nodes.
        element->children = nullptr;
        element->last = nullptr;
    }
}

xmlNodePtr XmlDocument::rootElement() const {
    return xmlDocGetRootElement(doc_);
}

QString XmlDocument::encoding() const {
    return doc_->encoding == nullptr ? QString()
                                     : QString::fromUtf8(reinterpret_cast<const char*>(doc_->encoding));
}

void XmlDocument::setEncoding(const QString& encoding) {
    if (doc_->encoding != nullptr) {
        // The document owns this string and xmlFreeDoc frees it with libxml2's allocator, hence
        // xmlFree here and the xmlStrdup copy below.
        xmlFree(const_cast<xmlChar*>(doc_->encoding));
        doc_->encoding = nullptr;
    }
    if (!encoding.isEmpty()) {
        doc_->encoding = xmlStrdup(ToXml(encoding.toUtf8()));
    }
}

QByteArray XmlDocument::toBytes() const {
    // The deferred elements are empty in the tree, so serialising it would lose their content.
    if (deferred_) {
        return deferred_->source;
    }
    xmlChar* buffer = nullptr;
    int size = 0;
    const char* encodingName =
        doc_->encoding == nullptr ? nullptr : reinterpret_cast<const char*>(doc_->encoding);
    std::string message;
    // The handler points at a local string, so it must be taken off again before this function
    // returns or throws.
    xmlSetStructuredErrorFunc(&message, reinterpret_cast<xmlStructuredErrorFunc>(CollectError));
    xmlDocDumpFormatMemoryEnc(doc_, &buffer, &size, encodingName, 0);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (buffer == nullptr) {
        throw XmlError("the document cannot be written in encoding " + encoding().toStdString() + ": " +
                       message);
    }
    QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return bytes;
}

QByteArray XmlDocument::save(const QString& path) const {
    // Serialising comes first: when it throws, the file at the path has not been touched.
    QByteArray bytes = toBytes();
    // A link at the path is saved through, to the file it names, as the editors always did.
    const QFileInfo info(path);
    // Replacing the path itself would put a plain file where the link was. A link whose target
    // does not exist has no canonical path, so then the path is used as given.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    try {
        files::replaceFile(std::filesystem::path(QFile::encodeName(target).toStdString()),
                           std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::system_error& failure) {
        throw XmlError(path.toStdString() + ": cannot be written: " + failure.code().message());
    }
    return bytes;
}

}  // namespace kestrel::xml
