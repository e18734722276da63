/*
 * Keeps the received batches in a map by receipt number and hands out the next number. The public
 * methods take the mutex, while addLocked and nextReceipt expect it to be held already. A new
 * batch goes to the archive first and into the map afterwards, so a failed save leaves the map
 * unchanged. Callers get copies, which stay valid whatever other threads add later.
 */
#include "state/batch_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <stdexcept>

namespace gnre_sim {
namespace {

int localYearTwoDigits(Clock::time_point when) {
    const std::time_t seconds = Clock::to_time_t(when);
    // localtime_r fills a local struct, whereas localtime would share one buffer between threads.
    std::tm local{};
    localtime_r(&seconds, &local);
    return (local.tm_year + 1900) % 100;
}

}  // namespace

bool isReceiptNumber(std::string_view text) {
    return (text.size() == 10 || text.size() == kReceiptDigits) &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string receiptNumber(int yearTwoDigits, long long sequence, std::size_t digits) {
    char buffer[24];
    // digits - 2 is the zero-padded width of the sequence: year 26, sequence 1 and 10 digits give
    // "26" and "00000001". The width is only a minimum, so nextReceipt must keep the sequence
    // within it.
    std::snprintf(buffer, sizeof buffer, "%02d%0*lld", yearTwoDigits % 100, static_cast<int>(digits - 2),
                  sequence);
    return buffer;
}

BatchStore::BatchStore(std::shared_ptr<BatchArchive> archive, std::size_t receiptDigits)
    : archive_(std::move(archive)), receiptDigits_(receiptDigits) {
    if (!archive_) {
        return;
    }
    for (auto& batch : archive_->loadAll()) {
        // The key is copied out first because the batch is moved from in the same call.
        auto receipt = batch.receipt;
        batches_.emplace(std::move(receipt), std::move(batch));
    }
}

std::string BatchStore::nextReceipt(Clock::time_point receivedAt) const {
    const int year = localYearTwoDigits(receivedAt);
    const auto yearText = receiptNumber(year, 0, receiptDigits_).substr(0, 2);
    // Receipts of another length (ten-digit ones of an older state folder) keep their
    // numbers; the sequence continues after the highest receipt of the year.
    long long last = 0;
    // All receipts are scanned, since the map may mix lengths and years. Gaps are not filled: with
    // 26000000000003 and 26000000000007 kept, the next is 26000000000008.
    for (const auto& [receipt, batch] : batches_) {
        if (receipt.size() == receiptDigits_ && receipt.starts_with(yearText)) {
            last = std::max(last, std::stoll(receipt.substr(2)));
        }
    }
    // The highest sequence that fits, a row of nines: 99999999 for 10-digit receipts.
    const auto lastSequence = std::stoll(std::string(receiptDigits_ - 2, '9'));
    if (last >= lastSequence) {
        throw std::runtime_error("números de recibo esgotados para o ano");
    }
    return receiptNumber(year, last + 1, receiptDigits_);
}

std::string BatchStore::add(const std::string& ambiente, Clock::time_point receivedAt, XmlElement lote) {
    std::lock_guard lock(mutex_);
    return addLocked(ambiente, receivedAt, std::move(lote));
}

std::string BatchStore::addLocked(const std::string& ambiente, Clock::time_point receivedAt,
                                  XmlElement lote) {
    StoredBatch batch{nextReceipt(receivedAt), ambiente, receivedAt, std::move(lote)};
    if (archive_) {
        archive_->save(batch);
    }
    auto receipt = batch.receipt;
    batches_.emplace(receipt, std::move(batch));
    return receipt;
}

BatchStore::Reception BatchStore::receive(const std::string& ambiente, Clock::time_point receivedAt,
                                          XmlElement lote) {
    std::lock_guard lock(mutex_);
    // The whole message is compared, within the same ambiente. Search and insertion happen under
    // one lock, so two threads sending the same batch cannot both add it.
    for (const auto& [receipt, batch] : batches_) {
        if (batch.ambiente == ambiente && batch.lote == lote) {
            return {batch, true};
        }
    }
    // add() would lock the mutex a second time, which std::mutex does not allow; hence addLocked.
    const auto receipt = addLocked(ambiente, receivedAt, std::move(lote));
    return {batches_.at(receipt), false};
}

std::optional<StoredBatch> BatchStore::find(const std::string& receipt) const {
    std::lock_guard lock(mutex_);
    const auto found = batches_.find(receipt);
    if (found == batches_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<StoredBatch> BatchStore::all() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredBatch> batches;
    batches.reserve(batches_.size());
    for (const auto& [receipt, batch] : batches_) {
        batches.push_back(batch);
    }
    return batches;
}

std::size_t BatchStore::size() const {
    std::lock_guard lock(mutex_);
    return batches_.size();
}

}  // namespace gnre_sim
