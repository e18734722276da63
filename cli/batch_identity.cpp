#include "batch_identity.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <optional>

#include "journal_store.h"

#include <kestrel/gnre_xml/untrusted_xml.h>
#include <kestrel/gnre_xml/xml_error_capture.h>

namespace kestrel::cli {
namespace {

// Not gnre_xml::parseUntrustedXml, on purpose (docs/ARCHITECTURE.md, "XML"): every send journal
// holds identities made with these options, so they must not change. Blank-only text between
// elements is dropped, a document type declaration is read past (not refused), libxml2's default
// limits apply. As safe: no network, no DTD loaded, no entity substituted (a reference stays one,
// and the canonical form refuses it, so such a file is identified by its bytes), nothing printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

std::optional<std::string> canonicalForm(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const gnre_xml::XmlErrorCapture quiet;  // a wrong encoding declaration is no business of stderr
    const gnre_xml::XmlDocPtr doc(
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "lote.xml", nullptr, kParseOptions));
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        return std::nullopt;
    }
    xmlChar* canonical = nullptr;
    const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_0, nullptr, 0, &canonical);
    if (size < 0 || canonical == nullptr) {
        xmlFree(canonical);
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(canonical), static_cast<std::size_t>(size));
    xmlFree(canonical);
    return text;
}

}  // namespace

std::string batchIdentity(std::string_view bytes) {
    const auto canonical = canonicalForm(bytes);
    return sha256Hex(canonical ? *canonical : std::string(bytes));
}

std::string byteIdentity(std::string_view bytes) {
    return sha256Hex(std::string(bytes));
}

}  // namespace kestrel::cli
