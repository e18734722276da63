// A host that forks after a call (a pre-forking server does): the child must never use the
// connection it inherited, which is still the parent's, and both processes keep getting the
// answers to their own messages.
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "calling_host.h"

namespace kestrel::test {
namespace {

// The test server closes a connection after its fifth request: one call before the fork and
// four after keep the parent's connection open all along.
constexpr int kCallsEach = 4;

class ForkTest : public CallingHost {
protected:
    ForkTest() : CallingHost(1) {}

    // The answer texts of `calls` calls made with tokens "<who>-<n>".
    static std::vector<std::string> callAs(const std::string& who, int calls = kCallsEach) {
        const ServiceForms configUf = allServiceForms()[2];
        std::vector<std::string> answers;
        for (int call = 0; call < calls; ++call) {
            const std::string message = messageWithToken(who + "-" + std::to_string(call));
            answers.emplace_back(configUf.textIdx(message.c_str(), 35, 2, "1.00", 0, 0, 0));
        }
        return answers;
    }

    std::vector<std::string> expectedFor(const std::string& who, int calls = kCallsEach) const {
        std::vector<std::string> answers;
        for (int call = 0; call < calls; ++call) {
            answers.push_back(std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TConfigUf "
                                          "xmlns:ns1=\"http://www.gnre.pe.gov.br\">") +
                              answeredContent(who + "-" + std::to_string(call), subjectOfRow(0)) +
                              "</ns1:TConfigUf>");
        }
        return answers;
    }
};

TEST_F(ForkTest, TheChildOpensItsOwnConnectionAndBothGetTheirOwnAnswers) {
    ASSERT_EQ(callAs("antes", 1), expectedFor("antes", 1));  // leaves a kept connection behind
    const int parentConnection = server.requests().back().clientPort;
    const auto childAnswers = folder.path() / "filho.txt";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ofstream out(childAnswers, std::ios::binary);
        for (const std::string& answer : callAs("filho")) {
            out << answer << '\n';
        }
        out.close();
        ::_exit(out ? 0 : 1);
    }
    // The parent calls once the child is done, so the child had every chance to take the
    // connection they both hold.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> parentAnswers = callAs("pai");

    EXPECT_EQ(parentAnswers, expectedFor("pai"));
    std::vector<std::string> seenByChild;
    std::ifstream in(childAnswers, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        seenByChild.push_back(line);
    }
    EXPECT_EQ(seenByChild, expectedFor("filho"));
    for (const testing::RecordedRequest& request : server.requests()) {
        if (request.body.find("<token>filho-") != std::string::npos) {
            EXPECT_NE(request.clientPort, parentConnection) << "the child used the parent's connection";
        }
        if (request.body.find("<token>pai-") != std::string::npos) {
            EXPECT_EQ(request.clientPort, parentConnection) << "the parent lost its kept connection";
        }
    }
}

}  // namespace
}  // namespace kestrel::test
