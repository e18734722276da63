/*
 * Tests the two size limits of a batch at two levels. The first test hands element trees built
 * here straight to batchLimitRefusal and compares both the code and the Portuguese detail. The
 * second posts an oversized message through GnreService and checks that the refusal reaches the
 * client as code 153, with no receipt and nothing added to the store.
 */
#include "answers/batch_limits.h"

#include <gtest/gtest.h>

#include "gnre_service.h"
#include "test_support.h"

namespace gnre_sim {
namespace {

// Gives one item to each guide except the last, which gets itemsInLastGuide: batchOf(3, 101)
// builds guides with 1, 1 and 101 items.
XmlElement batchOf(std::size_t guides, std::size_t itemsInLastGuide = 1) {
    XmlElement lote{"TLote_GNRE"};
    auto& guias = lote.add("guias");
    for (std::size_t i = 0; i < guides; ++i) {
        auto& items = guias.add("TDadosGNRE").add("itensGNRE");
        for (std::size_t j = 0; j < (i + 1 == guides ? itemsInLastGuide : 1); ++j) {
            items.add("item");
        }
    }
    return lote;
}

TEST(BatchLimits, TooManyGuidesAre153AndTooManyItemsInAGuide155) {
    struct Case {
        std::size_t guides;
        std::size_t itemsInLastGuide;
        const char* codigo;  // "" when within the limits
        const char* detail;
    };
    // The first case sits exactly on both limits, so a limit that refused its own value would fail
    // here. The other two go one past a limit.
    const Case cases[] = {
        {kGuidesPerBatch, kItemsPerGuide, "", ""},
        {kGuidesPerBatch + 1, 1, "153", "201 guias; o limite é 200"},
        {3, kItemsPerGuide + 1, "155", "guia 3 com 101 itens; o limite é 100"},
    };
    for (const auto& c : cases) {
        const auto refusal = batchLimitRefusal(batchOf(c.guides, c.itemsInLastGuide));
        EXPECT_EQ(refusal ? std::string(refusal->status->codigo) : "", c.codigo) << c.guides;
        EXPECT_EQ(refusal ? refusal->detail : "", c.detail) << c.guides;
    }
}

TEST(BatchLimits, AnOversizedBatchGetsNoReceipt) {
    std::string lote = "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>";
    // Runs up to and including the limit, so the batch has one guide too many.
    for (std::size_t i = 0; i <= kGuidesPerBatch; ++i) {
        lote += "<TDadosGNRE versao=\"2.00\"><ufFavorecida>BA</ufFavorecida></TDadosGNRE>";
    }
    lote += "</guias></TLote_GNRE>";
    auto store = std::make_shared<BatchStore>();
    const GnreService service(store, {});

    const auto answer = service.post("/gnreWS/services/GnreLoteRecepcao", "application/soap+xml",
                                     testing::libraryEnvelope(Service::LoteRecepcao, lote));

    const auto payload = testing::payloadOf(answer.body);
    EXPECT_EQ(testing::textOf(payload.payload, "codigo"), "153");
    EXPECT_EQ(testing::countOf(payload.payload, "recibo"), 0);
    EXPECT_EQ(store->size(), 0u);
}

}  // namespace
}  // namespace gnre_sim
