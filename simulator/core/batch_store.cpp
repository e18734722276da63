/*
 * Keeps received batches in memory by receipt number and, when there is an archive, on permanent
 * storage too. The constructor reloads what the archive holds, and numbering goes on from there.
 * The mutex guards the map in add, find and size.
 */
#include "batch_store.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <stdexcept>

namespace gnre_sim {
namespace {

constexpr long kLastSequence = 99'999'999;

int localYearTwoDigits(Clock::time_point when) {
    const std::time_t seconds = Clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return (local.tm_year + 1900) % 100;
}

}  // namespace

std::string receiptNumber(int yearTwoDigits, long sequence) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d%08ld", yearTwoDigits % 100, sequence);
    return buffer;
}

BatchStore::BatchStore(std::shared_ptr<BatchArchive> archive) : archive_(std::move(archive)) {
    if (!archive_) {
        return;
    }
    for (auto& batch : archive_->loadAll()) {
        auto receipt = batch.receipt;
        // The key is copied out beforehand because the batch itself is moved away in the same
        // call.
        batches_.emplace(std::move(receipt), std::move(batch));
    }
}

// Reads the map without locking; add calls it with the mutex already held, so that no other thread
// can take the same number.
std::string BatchStore::nextReceipt(Clock::time_point receivedAt) const {
    const int year = localYearTwoDigits(receivedAt);
    // Receipts are ten digits, so text order is number order within a year's prefix.
    const auto afterYear = batches_.upper_bound(receiptNumber(year, kLastSequence));
    long sequence = 1;
    if (afterYear != batches_.begin()) {
        const auto& last = std::prev(afterYear)->first;
        // The entry before may belong to an earlier year. With year 25, a last receipt of
        // 2500000007 gives 2500000008, while 2400000031 gives 2500000001.
        if (last.starts_with(receiptNumber(year, 0).substr(0, 2))) {
            sequence = std::stol(last.substr(2)) + 1;
        }
    }
    if (sequence > kLastSequence) {
        throw std::runtime_error("números de recibo esgotados para o ano");
    }
    return receiptNumber(year, sequence);
}

std::string BatchStore::add(const std::string& ambiente, Clock::time_point receivedAt, XmlElement lote) {
    std::lock_guard lock(mutex_);
    StoredBatch batch{nextReceipt(receivedAt), ambiente, receivedAt, std::move(lote)};
    if (archive_) {
        // Saved before it enters the map: if save throws, the batch stays unknown and its number
        // is still free.
        archive_->save(batch);
    }
    auto receipt = batch.receipt;
    batches_.emplace(receipt, std::move(batch));
    return receipt;
}

std::optional<StoredBatch> BatchStore::find(const std::string& receipt) const {
    std::lock_guard lock(mutex_);
    const auto found = batches_.find(receipt);
    if (found == batches_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::size_t BatchStore::size() const {
    std::lock_guard lock(mutex_);
    return batches_.size();
}

}  // namespace gnre_sim
