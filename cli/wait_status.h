// A status line on the terminal while kestrel waits for more than a second: what it waits for
// and for how long ("kestrel: aguardando a resposta de GnreConfigUF... 4 s"), redrawn every
// second on standard error and erased when the wait ends. Nothing at all when standard error is
// not a terminal, so logs and pipes never see it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace kestrel::cli {

// The text of the line after `elapsed` of waiting for `what`. Pure.
std::string waitStatusText(std::string_view what, std::chrono::seconds elapsed);

class WaitStatus {
public:
    // Shows the line on `terminal` only when it is a terminal (isatty on `descriptor`).
    WaitStatus(std::string what, std::ostream& terminal, int descriptor);
    ~WaitStatus();
    WaitStatus(const WaitStatus&) = delete;
    WaitStatus& operator=(const WaitStatus&) = delete;

private:
    void draw();

    std::string what_;
    std::ostream& terminal_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool drawn_ = false;
    std::thread painter_;
};

}  // namespace kestrel::cli
