#include "gnre_answers.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace kestrel::cli {
namespace {

constexpr std::string_view kGnreNamespace = "http://www.gnre.pe.gov.br";

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::string text(const xmlChar* value) {
    return value ? reinterpret_cast<const char*>(value) : "";
}

bool named(const xmlNode* node, std::string_view name) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && text(node->ns->href) == kGnreNamespace &&
           text(node->name) == name;
}

const xmlNode* find(const xmlNode* node, std::string_view name, int depth = 0) {
    if (!node || depth > 6) {
        return nullptr;
    }
    if (named(node, name)) {
        return node;
    }
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (const xmlNode* found = find(child, name, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

std::string contentOf(const xmlNode* node) {
    if (!node) {
        return {};
    }
    xmlChar* value = xmlNodeGetContent(node);
    std::string result = text(value);
    xmlFree(value);
    const auto begin = result.find_first_not_of(" \t\r\n");
    const auto end = result.find_last_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : result.substr(begin, end - begin + 1);
}

std::unique_ptr<xmlDoc, DocFree> parse(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    return std::unique_ptr<xmlDoc, DocFree>(
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

}  // namespace

std::optional<ReceiptAnswer> readReceiptAnswer(std::string_view bytes) {
    const auto doc = parse(bytes);
    const xmlNode* root = doc ? find(xmlDocGetRootElement(doc.get()), "TRetLote_GNRE") : nullptr;
    if (!root) {
        return std::nullopt;
    }
    ReceiptAnswer answer;
    const xmlNode* situation = find(root, "situacaoRecepcao");
    answer.code = contentOf(find(situation, "codigo"));
    answer.description = contentOf(find(situation, "descricao"));
    const xmlNode* receipt = find(root, "recibo");
    answer.number = contentOf(find(receipt, "numero"));
    const auto estimated = contentOf(find(receipt, "tempoEstimadoProc"));
    if (!estimated.empty() && estimated.size() < 10 &&
        estimated.find_first_not_of("0123456789") == std::string::npos) {
        answer.estimatedMilliseconds = std::stol(estimated);
    }
    return answer;
}

std::optional<ResultAnswer> readResultAnswer(std::string_view bytes) {
    const auto doc = parse(bytes);
    const xmlNode* root = doc ? find(xmlDocGetRootElement(doc.get()), "TResultLote_GNRE") : nullptr;
    if (!root) {
        return std::nullopt;
    }
    const xmlNode* situation = find(root, "situacaoProcess");
    return ResultAnswer{contentOf(find(situation, "codigo")), contentOf(find(situation, "descricao"))};
}

std::string resultQueryMessage(int ambiente, const std::string& receipt) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsLote_GNRE "
           "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>" +
           std::to_string(ambiente) + "</ambiente><numeroRecibo>" + receipt +
           "</numeroRecibo></TConsLote_GNRE>\n";
}

}  // namespace kestrel::cli
