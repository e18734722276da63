/*
 * Checks the text of the waiting line and that nothing is drawn when output is not a terminal.
 */
#include "wait_status.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

namespace kestrel::cli {
namespace {

using namespace std::chrono_literals;

TEST(WaitStatus, TheLineSaysWhatIsAwaitedAndForHowLong) {
    EXPECT_EQ(waitStatusText("aguardando a resposta do portal", 7s),
              "kestrel: aguardando a resposta do portal... 7 s");
}

TEST(WaitStatus, NothingIsDrawnWhereThereIsNoTerminal) {
    std::ostringstream shown;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    {
        // A pipe end is a valid descriptor but no terminal. The inner scope destroys the object
        // before the pipe is closed and the text is checked.
        const WaitStatus waiting("aguardando", shown, pipeEnds[1]);
        std::this_thread::sleep_for(1200ms);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_EQ(shown.str(), "");
}

}  // namespace
}  // namespace kestrel::cli
