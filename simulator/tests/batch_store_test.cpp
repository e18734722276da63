/*
 * Tests how BatchStore numbers batches, finds them by receipt and works with an archive, and how a
 * single batch is written to text and read back. MemoryArchive keeps the saved batches in a
 * vector; because a test holds a shared pointer to it, the test can fill it beforehand, give it to
 * a second store or make its saving fail. The BatchRecord tests need no store and call
 * formatBatchRecord and parseBatchRecord directly.
 */
#include "state/batch_store.h"

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "state/batch_record.h"

namespace gnre_sim {
namespace {

// tm_year counts from 1900 and tm_mon from 0, so this is 15 June; tm_isdst = -1 lets mktime work
// out daylight saving. A midday in mid-year lies in the same year in local time and in UTC, so the
// year in a receipt does not depend on the machine's time zone.
Clock::time_point localNoonOf(int year) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = 5;
    date.tm_mday = 15;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&date));
}

// The text goes into razaoSocial, where the tests read it back to tell one batch from another.
XmlElement loteNamed(const std::string& text) {
    XmlElement lote{"TLote_GNRE"};
    lote.addAttribute("versao", "2.00");
    lote.add("guias").add("TDadosGNRE").add("razaoSocial", text);
    return lote;
}

class MemoryArchive : public BatchArchive {
public:
    void save(const StoredBatch& batch) override {
        // Throws before the batch is added, so a failed save leaves saved as it was.
        if (failSaving) {
            throw std::runtime_error("disco cheio");
        }
        saved.push_back(batch);
    }
    std::vector<StoredBatch> loadAll() override { return saved; }

    std::vector<StoredBatch> saved;
    bool failSaving = false;
};

// A receipt is two digits of the year and twelve of the sequence. The last add goes back to 2025
// after one in 2026 and must get 3, so one counter reset at a change of year would not do.
TEST(BatchStore, ReceiptsAreTheYearFollowedByASequencePerYear) {
    BatchStore store;

    EXPECT_EQ(store.add("2", localNoonOf(2025), loteNamed("a")), "25000000000001");
    EXPECT_EQ(store.add("2", localNoonOf(2025), loteNamed("b")), "25000000000002");
    EXPECT_EQ(store.add("2", localNoonOf(2026), loteNamed("c")), "26000000000001");
    EXPECT_EQ(store.add("2", localNoonOf(2025), loteNamed("d")), "25000000000003");
    EXPECT_EQ(
        store.find("25000000000002")->lote.child("guias")->child("TDadosGNRE")->childText("razaoSocial"),
        "b");
    EXPECT_FALSE(store.find("25000000000009").has_value());
}

TEST(BatchStore, TenDigitReceiptsOfAnOlderFolderAreFoundAndDoNotDisturbTheSequence) {
    auto archive = std::make_shared<MemoryArchive>();
    // Ten digits, with 9 as its sequence. If it counted, the next batch of 2026 would get 10
    // instead of 1.
    archive->saved.push_back({"2600000009", "2", localNoonOf(2026), loteNamed("antigo")});
    BatchStore store(archive);

    EXPECT_EQ(store.find("2600000009")->lote.child("guias")->child("TDadosGNRE")->childText("razaoSocial"),
              "antigo");
    EXPECT_EQ(store.add("2", localNoonOf(2026), loteNamed("novo")), "26000000000001");
    EXPECT_TRUE(isReceiptNumber("2600000009"));
    EXPECT_TRUE(isReceiptNumber("26000000000001"));
    // Twelve digits lie between the two accepted lengths, ten and fourteen. The next one has
    // fourteen characters, but the last is a letter.
    EXPECT_FALSE(isReceiptNumber("260000000001"));
    EXPECT_FALSE(isReceiptNumber("2600000000000A"));
}

TEST(BatchStore, ARestartKeepsTheBatchesAndContinuesTheSequence) {
    auto archive = std::make_shared<MemoryArchive>();
    {
        // The inner block destroys the first store before the second is built, so what the second
        // knows can come only from the archive.
        BatchStore first(archive);
        first.add("1", localNoonOf(2026), loteNamed("antes"));
        first.add("1", localNoonOf(2026), loteNamed("antes 2"));
    }
    BatchStore restarted(archive);

    EXPECT_EQ(restarted.size(), 2u);
    EXPECT_EQ(restarted.find("26000000000001")->ambiente, "1");
    EXPECT_EQ(restarted.add("1", localNoonOf(2026), loteNamed("depois")), "26000000000003");
}

TEST(BatchStore, ABatchTheArchiveCannotSaveIsNotKept) {
    auto archive = std::make_shared<MemoryArchive>();
    archive->failSaving = true;
    BatchStore store(archive);

    // The exception must leave neither the batch nor its number behind: the count stays 0 and the
    // next successful add still gets sequence 1.
    EXPECT_THROW(store.add("2", localNoonOf(2026), loteNamed("x")), std::runtime_error);
    EXPECT_EQ(store.size(), 0u);
    archive->failSaving = false;
    EXPECT_EQ(store.add("2", localNoonOf(2026), loteNamed("x")),
              "26000000000001");  // the number was not used up
}

TEST(BatchRecord, RoundTripsEveryField) {
    // The name has a non-ASCII letter and an ampersand, which XML requires to be escaped. The time
    // is in whole seconds, so the comparison of receivedAt does not test fractions.
    const StoredBatch batch{"2600000042", "1", Clock::from_time_t(1'780'000'123),
                            loteNamed("Distribuidora São Jorge & Filhos")};

    const auto read = parseBatchRecord(formatBatchRecord(batch));

    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->receipt, batch.receipt);
    EXPECT_EQ(read->ambiente, batch.ambiente);
    EXPECT_EQ(read->receivedAt, batch.receivedAt);
    EXPECT_EQ(read->lote.attribute("versao"), "2.00");
    EXPECT_EQ(read->lote.child("guias")->child("TDadosGNRE")->childText("razaoSocial"),
              "Distribuidora São Jorge & Filhos");
}

TEST(BatchRecord, RefusesWhatIsNotAWholeRecord) {
    const std::string gnre = "xmlns=\"http://www.gnre.pe.gov.br\"";
    // Declares no namespace of its own and takes that of the element around it.
    const std::string lote = "<TLote_GNRE versao=\"2.00\"><guias/></TLote_GNRE>";
    // From the third text on, a different part is spoiled each time: namespace, root name,
    // receipt, time, and the batch itself.
    const std::string broken[] = {
        "",
        "não é XML",
        "<loteSimulado recibo=\"2600000001\" ambiente=\"2\" recebidoEm=\"1\">" + lote +
            "</loteSimulado>",  // no ns
        "<outro " + gnre + " recibo=\"2600000001\" ambiente=\"2\" recebidoEm=\"1\">" + lote + "</outro>",
        "<loteSimulado " + gnre + " recibo=\"26-1\" ambiente=\"2\" recebidoEm=\"1\">" + lote +
            "</loteSimulado>",
        "<loteSimulado " + gnre + " recibo=\"2600000001\" ambiente=\"2\" recebidoEm=\"ontem\">" + lote +
            "</loteSimulado>",
        "<loteSimulado " + gnre + " recibo=\"2600000001\" ambiente=\"2\" recebidoEm=\"1\"/>",  // no batch
    };
    for (const auto& text : broken) {
        EXPECT_FALSE(parseBatchRecord(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace gnre_sim
