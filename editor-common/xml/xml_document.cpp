#include "xml/xml_document.h"

#include <QFile>
#include <QSaveFile>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include "xml/gnre_namespace.h"
#include "xml/xml_error.h"

namespace kestrel::xml {

namespace {

const xmlChar* ToXml(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

// libxml2 (2.9) has no per-parse resource loader: while any of our parses runs,
// on whichever thread, the process-wide external entity loader is one that
// refuses. The first parse under way installs it, the last one to end puts
// back the loader that was there before.
xmlParserInputPtr RefuseExternalEntity(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*ctxt*/) {
    return nullptr;
}

class ExternalEntitiesRefused {
public:
    ExternalEntitiesRefused() {
        const std::lock_guard lock(mutex_);
        if (parsesUnderWay_++ == 0) {
            previous_ = xmlGetExternalEntityLoader();
            xmlSetExternalEntityLoader(RefuseExternalEntity);
        }
    }
    ~ExternalEntitiesRefused() {
        const std::lock_guard lock(mutex_);
        if (--parsesUnderWay_ == 0) {
            xmlSetExternalEntityLoader(previous_);
        }
    }
    ExternalEntitiesRefused(const ExternalEntitiesRefused&) = delete;
    ExternalEntitiesRefused& operator=(const ExternalEntitiesRefused&) = delete;

private:
    static inline std::mutex mutex_;
    static inline int parsesUnderWay_ = 0;
    static inline xmlExternalEntityLoader previous_ = nullptr;
};

// Parser errors go to the exception message, never to standard error.
void CollectError(void* sink, const xmlError* error) {
    auto* message = static_cast<std::string*>(sink);
    if (message->empty() && error != nullptr && error->message != nullptr) {
        *message = error->message;
        while (!message->empty() && message->back() == '\n') {
            message->pop_back();
        }
    }
}

constexpr int kSafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING;

// Called by the parser at "<!DOCTYPE": nothing after it is read.
void StopAtDoctype(void* context, const xmlChar* /*name*/, const xmlChar* /*publicId*/, const xmlChar* /*systemId*/) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(ctxt->_private) = true;
    xmlStopParser(ctxt);
}

}  // namespace

std::shared_ptr<XmlDocument> XmlDocument::CreateGnre(const QString& rootName) {
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, ToXml(rootName.toUtf8()), nullptr);
    xmlDocSetRootElement(doc, root);
    xmlNsPtr ns = xmlNewNs(root, BAD_CAST kGnreNamespace, nullptr);
    xmlSetNs(root, ns);
    return std::shared_ptr<XmlDocument>(new XmlDocument(doc));
}

std::shared_ptr<XmlDocument> XmlDocument::Parse(const QByteArray& bytes, const QString& sourceName) {
    std::string message;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) {
        throw XmlError("out of memory creating the XML parser");
    }
    bool doctype = false;
    ctxt->_private = &doctype;
    ctxt->sax->internalSubset = StopAtDoctype;
    xmlSetStructuredErrorFunc(&message, reinterpret_cast<xmlStructuredErrorFunc>(CollectError));
    xmlDocPtr doc = nullptr;
    {
        ExternalEntitiesRefused guard;
        doc = xmlCtxtReadMemory(ctxt, bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                kSafeParseOptions);
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    const bool wellFormed = ctxt->wellFormed != 0;
    xmlFreeParserCtxt(ctxt);
    if (doctype) {
        xmlFreeDoc(doc);
        throw DoctypeRefused(sourceName.toStdString() + ": a DOCTYPE is not accepted in a GNRE message");
    }
    if (doc == nullptr || !wellFormed) {
        xmlFreeDoc(doc);
        throw XmlError(sourceName.toStdString() + ": not well-formed XML: " + message);
    }
    if (xmlDocGetRootElement(doc) == nullptr) {
        xmlFreeDoc(doc);
        throw XmlError(sourceName.toStdString() + ": no root element");
    }
    return std::shared_ptr<XmlDocument>(new XmlDocument(doc));
}

std::shared_ptr<XmlDocument> XmlDocument::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw XmlError(path.toStdString() + ": cannot be read: " + file.errorString().toStdString());
    }
    return Parse(file.readAll(), path);
}

XmlDocument::~XmlDocument() {
    xmlFreeDoc(doc_);
}

xmlNodePtr XmlDocument::rootElement() const {
    return xmlDocGetRootElement(doc_);
}

QString XmlDocument::encoding() const {
    return doc_->encoding == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(doc_->encoding));
}

void XmlDocument::setEncoding(const QString& encoding) {
    if (doc_->encoding != nullptr) {
        xmlFree(const_cast<xmlChar*>(doc_->encoding));
        doc_->encoding = nullptr;
    }
    if (!encoding.isEmpty()) {
        doc_->encoding = xmlStrdup(ToXml(encoding.toUtf8()));
    }
}

QByteArray XmlDocument::toBytes() const {
    xmlChar* buffer = nullptr;
    int size = 0;
    const char* encodingName = doc_->encoding == nullptr ? nullptr : reinterpret_cast<const char*>(doc_->encoding);
    std::string message;
    xmlSetStructuredErrorFunc(&message, reinterpret_cast<xmlStructuredErrorFunc>(CollectError));
    xmlDocDumpFormatMemoryEnc(doc_, &buffer, &size, encodingName, 0);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (buffer == nullptr) {
        throw XmlError("the document cannot be written in encoding " + encoding().toStdString() + ": " + message);
    }
    QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return bytes;
}

QByteArray XmlDocument::save(const QString& path) const {
    QByteArray bytes = toBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw XmlError(path.toStdString() + ": cannot be written: " + file.errorString().toStdString());
    }
    return bytes;
}

}  // namespace kestrel::xml
