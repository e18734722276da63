// Objects kept between calls of a process and lent out by key: a call takes the one kept for its
// key (or none, and makes its own) and gives it back when done. A taken object belongs to that
// call alone, so two threads never share one; two calls with the same key at once simply use two.
// At most `capacity` objects stay kept; giving back beyond that drops the least recently used.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace kestrel {

template <typename T>
class IdlePool {
public:
    explicit IdlePool(std::size_t capacity) : capacity_(capacity) {}

    // The object kept for this key, now the caller's; null when none is kept.
    std::unique_ptr<T> take(const std::string& key) {
        std::lock_guard lock(mutex_);
        for (auto entry = kept_.begin(); entry != kept_.end(); ++entry) {
            if (entry->first == key) {
                std::unique_ptr<T> object = std::move(entry->second);
                kept_.erase(entry);
                return object;
            }
        }
        return nullptr;
    }

    // Keeps the object for later calls with this key; the newest comes first.
    void giveBack(std::string key, std::unique_ptr<T> object) {
        std::unique_ptr<T> dropped;  // destroyed outside the lock: closing may take a while
        std::lock_guard lock(mutex_);
        kept_.emplace_front(std::move(key), std::move(object));
        if (kept_.size() > capacity_) {
            dropped = std::move(kept_.back().second);
            kept_.pop_back();
        }
    }

    // Around fork(). The child gets a copy of every kept object, and of the lock: the pool is
    // held still while the process is copied, so no thread of the parent is half-way through
    // it. The child then forgets what it inherited without destroying it: those objects hold
    // the parent's resources (a connection's socket and TLS state), and even closing one would
    // write into the parent's connection. Their memory stays, once per fork.
    void holdForFork() { mutex_.lock(); }
    void resumeInParent() { mutex_.unlock(); }
    void forgetInChild() {
        for (auto& entry : kept_) {
            static_cast<void>(entry.second.release());
        }
        kept_.clear();
        mutex_.unlock();
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return kept_.size();
    }

private:
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::list<std::pair<std::string, std::unique_ptr<T>>> kept_;
};

}  // namespace kestrel
