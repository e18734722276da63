// What the editors do with a file a user opens: parse it, bind the root of each response and query
// kind, and fill the grids from it; and marimba's reading of a batch a guide at a time (its guides'
// content out of the tree, then each guide read, counted and checked against "1.Novo"). Failures are the
// XmlError the editors log; nothing else may go wrong (a crash, a leak, a hang).
#include <cstdint>
#include <map>

#include <QByteArray>
#include <QDate>
#include <QLocale>

#include "batch/batch_composition.h"
#include "batch/batch_draft.h"
#include "batch/batch_log.h"

#include "config/config_fill.h"
#include "config/config_uf_v100.h"
#include "query/query_fields.h"
#include "receipt/receipt_fields.h"
#include "result/result_fields.h"
#include "xml/xml_document.h"
#include "xml/xml_error.h"
#include "xml/xml_node.h"

namespace {

using namespace kestrel;

class DiscardedRows : public editor::KeyValueRows {
public:
    QString value(const QString&) const override { return QString(); }
    void setValue(const QString&, const QString&) override {}
    QStringList keys() const override { return {}; }
};

template <typename Fill>
void tryRoot(const std::shared_ptr<xml::XmlDocument>& document, const char* root, Fill fill) {
    try {
        fill(xml::XmlNode::BindRoot(document, QString::fromLatin1(root)));
    } catch (const xml::XmlError&) {
    }
}

}  // namespace

// An opened batch: its guides read one at a time, as marimba's request tab reads them.
void readBatchAGuideAtATime(const QByteArray& bytes) {
    std::shared_ptr<xml::XmlDocument> document;
    try {
        document = xml::XmlDocument::ParseDeferred(bytes, QStringLiteral("fuzz"), marimba::DeferredGuides());
    } catch (const xml::XmlError&) {
        return;
    }
    tryRoot(document, "TLote_GNRE", [](xml::XmlNode root) {
        const gnre::TXMLTLote_GNRE lote(root);
        std::vector<marimba::GuideDraft> guides = marimba::UnreadGuides(lote);
        marimba::DescribeBatchSize(lote);
        marimba::ComposeWouldChange(lote, guides, QLocale::c(), QDate(2026, 6, 1));
        for (marimba::GuideDraft& guide : guides) {
            marimba::Readied(guide);
        }
    });
    document->toBytes();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    readBatchAGuideAtATime(bytes);
    std::shared_ptr<xml::XmlDocument> document;
    try {
        document = xml::XmlDocument::Parse(bytes, QStringLiteral("fuzz"));
    } catch (const xml::XmlError&) {
        return 0;
    }
    DiscardedRows rows;
    tryRoot(document, "TConfigUf", [&](xml::XmlNode root) {
        quillon::FillConfigGrids([&](const QString&) -> editor::KeyValueRows& { return rows; },
                                 quillon::config_uf_v100::TXMLTConfigUf(root));
    });
    tryRoot(document, "TConsultaConfigUf", [&](xml::XmlNode root) {
        quillon::QueryGrids grids{rows, rows};
        quillon::FillQueryGrids(grids, quillon::consulta_config_uf_v100::TXMLTConsultaConfigUf(root));
    });
    tryRoot(document, "TRetLote_GNRE", [&](xml::XmlNode root) {
        marimba::ReceiptGrids grids{rows, rows, rows};
        marimba::FillReceiptGrids(grids, marimba::TXMLTRetLote_GNRE(root));
    });
    tryRoot(document, "TResultLote_GNRE", [&](xml::XmlNode root) {
        tessera::ResultGrids grids{rows, rows, rows, rows, rows, rows, rows, rows,
                                   rows, rows, rows, rows, rows, rows, rows};
        tessera::FillResultGrids(grids, tessera::TXMLTResultLote_GNRE(root));
    });
    document->toBytes();
    return 0;
}
