#include "wait_status.h"

#include <unistd.h>

namespace kestrel::cli {
namespace {

using namespace std::chrono_literals;

// Carriage return and "erase to the end of the line": the line is redrawn in place.
constexpr std::string_view kRedraw = "\r\033[K";

}  // namespace

std::string waitStatusText(std::string_view what, std::chrono::seconds elapsed) {
    return "kestrel: " + std::string(what) + "... " + std::to_string(elapsed.count()) + " s";
}

WaitStatus::WaitStatus(std::string what, std::ostream& terminal, int descriptor)
    : what_(std::move(what)), terminal_(terminal) {
    if (::isatty(descriptor) == 1) {
        painter_ = std::thread([this] { draw(); });
    }
}

WaitStatus::~WaitStatus() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_one();
    if (painter_.joinable()) {
        painter_.join();
    }
    if (drawn_) {
        terminal_ << kRedraw;
        terminal_.flush();
    }
}

void WaitStatus::draw() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    // The first line after one second: quick calls show nothing.
    for (auto next = start + 1s; !ended_.wait_until(lock, next, [this] { return done_; }); next += 1s) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        terminal_ << kRedraw << waitStatusText(what_, elapsed);
        terminal_.flush();
        drawn_ = true;
    }
}

}  // namespace kestrel::cli
