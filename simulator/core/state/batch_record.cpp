/*
 * Writes a stored batch as a small XML record and reads it back, so that a batch can outlive the
 * process. The two functions mirror each other: an attribute or element changed in one must change
 * in the other, or existing records stop loading.
 */
#include "state/batch_record.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "xml/service.h"
#include "xml/xml_document.h"
#include "xml/xml_writer.h"

namespace gnre_sim {
namespace {

constexpr std::string_view kRecordRoot = "loteSimulado";

}  // namespace

std::string formatBatchRecord(const StoredBatch& batch) {
    XmlElement record{std::string(kRecordRoot)};
    record.addAttribute("recibo", batch.receipt);
    record.addAttribute("ambiente", batch.ambiente);
    // Fractions of a second are dropped, so a batch read back may have a slightly earlier time
    // than the one saved: 10.7 s becomes 10 s.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(batch.receivedAt.time_since_epoch());
    record.addAttribute("recebidoEm", std::to_string(seconds.count()));
    record.children.push_back(batch.lote);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + writeGnreElement(record, kPlainStyle) + "\n";
}

std::optional<StoredBatch> parseBatchRecord(std::string_view text) {
    const auto parsed = parseUntrustedXml(text);
    if (!parsed.doc) {
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(parsed.doc.get());
    if (!isElement(root, kGnreNamespace, kRecordRoot)) {
        return std::nullopt;
    }
    const auto record = toXmlElement(root);
    const auto* lote = record.child("TLote_GNRE");
    const auto receivedText = record.attribute("recebidoEm");
    long long seconds = 0;
    const auto [end, error] =
        std::from_chars(receivedText.data(), receivedText.data() + receivedText.size(), seconds);
    // from_chars reports an error for empty text but stops quietly at the first character that is
    // no digit. Comparing end with the end of the text refuses "12x", where it stops after 2
    // characters.
    if (lote == nullptr || !isReceiptNumber(record.attribute("recibo")) || error != std::errc() ||
        end != receivedText.data() + receivedText.size()) {
        return std::nullopt;
    }
    return StoredBatch{record.attribute("recibo"), record.attribute("ambiente"),
                       Clock::time_point(std::chrono::seconds(seconds)), *lote};
}

}  // namespace gnre_sim
