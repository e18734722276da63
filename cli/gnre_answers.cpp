/*
 * Pulls a few values out of the service's XML answers and builds the query that asks for a batch's
 * result. Both readers parse the bytes, look for their message's element starting from the root
 * and copy its texts into a plain struct, so nothing returned depends on the parsed document. They
 * return nothing when there is no document or that element is not found.
 */
#include "gnre_answers.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

#include "kestrel/gnre_xml/gnre_elements.h"
#include "kestrel/gnre_xml/untrusted_xml.h"

namespace kestrel::cli {
namespace {

using gnre_xml::content;

// Answers keep their elements within a few levels of the SOAP envelope.
const xmlNode* find(const xmlNode* node, std::string_view name) {
    return gnre_xml::find(node, name, 6);
}

gnre_xml::XmlDocPtr parse(std::string_view bytes) {
    return gnre_xml::parseUntrustedXml(bytes).doc;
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
    // The code and description are looked up inside the situation element, not from the root, so a
    // like-named element elsewhere is not taken.
    answer.code = content(find(situation, "codigo"));
    answer.description = content(find(situation, "descricao"));
    const xmlNode* receipt = find(root, "recibo");
    answer.number = content(find(receipt, "numero"));
    const auto estimated = content(find(receipt, "tempoEstimadoProc"));
    // Only one to nine digits are converted: 999999999 fits even a 32-bit long, so stol cannot
    // throw. Empty, signed or longer text, such as 1234567890, leaves the estimate at 0.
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
    return ResultAnswer{content(find(situation, "codigo")), content(find(situation, "descricao"))};
}

std::string resultQueryMessage(int ambiente, const std::string& receipt) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsLote_GNRE "
           "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>" +
           std::to_string(ambiente) + "</ambiente><numeroRecibo>" + receipt +
           "</numeroRecibo></TConsLote_GNRE>\n";
}

}  // namespace kestrel::cli
