// The batches received so far, by receipt number. Shared by the server's threads.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_element.h"

namespace gnre_sim {

using Clock = std::chrono::system_clock;

inline constexpr std::size_t kReceiptDigits = 14;

struct StoredBatch {
    std::string receipt;   // 14 digits (10 in state folders of older versions)
    std::string ambiente;  // "1" or "2"
    Clock::time_point receivedAt;
    XmlElement lote;  // the TLote_GNRE message as received
};

// Where batches outlive the process. The store calls it under its lock.
class BatchArchive {
public:
    virtual ~BatchArchive() = default;
    // Throws on failure; the batch is then not kept.
    virtual void save(const StoredBatch& batch) = 0;
    virtual std::vector<StoredBatch> loadAll() = 0;
};

class BatchStore {
public:
    // archive may be null: the batches then live in memory only. New receipts have
    // receiptDigits digits (14, or 10 as the guide-query batches' receipts have).
    explicit BatchStore(std::shared_ptr<BatchArchive> archive = nullptr,
                        std::size_t receiptDigits = kReceiptDigits);

    // Gives the batch the next receipt number of its year, keeps it (archive first) and
    // returns the number. Throws when the archive cannot save it.
    std::string add(const std::string& ambiente, Clock::time_point receivedAt, XmlElement lote);

    // As add(), but a batch equal to one already kept is not kept again: the answer
    // names the earlier batch, as the portal does for a batch sent twice.
    struct Reception {
        StoredBatch batch;  // the new batch, or the earlier equal one
        bool resent = false;
    };
    Reception receive(const std::string& ambiente, Clock::time_point receivedAt, XmlElement lote);

    std::optional<StoredBatch> find(const std::string& receipt) const;
    // Every batch kept, in receipt order.
    std::vector<StoredBatch> all() const;
    std::size_t size() const;

private:
    std::string nextReceipt(Clock::time_point receivedAt) const;
    std::string addLocked(const std::string& ambiente, Clock::time_point receivedAt, XmlElement lote);

    std::shared_ptr<BatchArchive> archive_;
    std::size_t receiptDigits_;
    mutable std::mutex mutex_;
    std::map<std::string, StoredBatch> batches_;
};

// Two digits of the year, then the sequence: "26000000000001" (14 digits), "2600000001" (10).
std::string receiptNumber(int yearTwoDigits, long long sequence, std::size_t digits = kReceiptDigits);

// A receipt number the service answers for: 14 digits, or 10 as older receipts have.
bool isReceiptNumber(std::string_view text);

}  // namespace gnre_sim
