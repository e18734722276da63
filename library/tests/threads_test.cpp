// Eight host threads calling all twenty exports at once: every call gets the answer to its own
// message, every index call presents the row it was given, and the text a thread was handed
// stays as it was until that thread calls again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "calling_host.h"

namespace kestrel::test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

class ThreadsTest : public CallingHost {
protected:
    ThreadsTest() : CallingHost(kThreads) {}

    std::string payload(const ServiceForms& forms, const std::string& content) const {
        return kDeclaration + ("<" + forms.marker) + " xmlns:ns1=\"http://www.gnre.pe.gov.br\">" + content +
               "</" + forms.marker + ">";
    }
};

// The subject an answer says the server saw (answeredContent), empty when it says none.
std::string presentedIn(const std::string& answer) {
    const std::size_t by = answer.find(" por ");
    const std::size_t end = answer.rfind("</");
    return by == std::string::npos || end == std::string::npos || end < by
               ? std::string()
               : answer.substr(by + 5, end - by - 5);
}

// What one thread saw go wrong; empty when every call was right.
struct ThreadReport {
    std::vector<std::string> faults;
    void expectEqual(const std::string& what, const std::string& seen, const std::string& expected) {
        if (seen != expected && faults.size() < 5) {
            faults.push_back(what + ": got '" + seen + "', expected '" + expected + "'");
        }
    }
};

TEST_F(ThreadsTest, EveryThreadGetsItsOwnAnswersAndPresentsItsOwnRow) {
    const std::vector<ServiceForms> services = allServiceForms();
    for (const ServiceForms& forms : services) {
        ASSERT_TRUE(forms.text && forms.textIdx && forms.file && forms.fileIdx) << forms.service;
    }
    // The plain forms use the row an index call left: any thread's, all of them valid rows.
    ASSERT_THAT(services[2].textIdx(messageWithToken("antes").c_str(), 35, 2, "1.00", 0, 0, 0),
                ::testing::HasSubstr("antes por "));
    std::set<std::string> subjects;
    for (std::size_t row = 0; row < kThreads; ++row) {
        subjects.insert(subjectOfRow(row));
    }

    std::vector<ThreadReport> reports(kThreads);
    auto host = [&](int thread) {
        ThreadReport& report = reports[static_cast<std::size_t>(thread)];
        const std::string own = subjectOfRow(static_cast<std::size_t>(thread));
        const std::string input = folder.file("entrada-" + std::to_string(thread) + ".xml");
        const std::string output = folder.file("saida-" + std::to_string(thread) + ".xml");
        const char* handed = nullptr;  // the last text this thread was given, and what it said then
        std::string handedText;
        auto checkHandedText = [&] {
            if (handed != nullptr) {
                report.expectEqual("texto guardado", handed, handedText);
            }
        };
        for (int round = 0; round < kRounds; ++round) {
            for (const ServiceForms& forms : services) {
                const std::string token =
                    forms.service + "-" + std::to_string(thread) + "-" + std::to_string(round);
                const std::string message = messageWithToken(token);

                checkHandedText();
                const char* plain = forms.text(message.c_str(), 35, 2, "1.00", 0, 0);
                const std::string plainText = plain;
                const std::string plainSubject = presentedIn(plainText);
                report.expectEqual(forms.service + " texto", plainText,
                                   payload(forms, answeredContent(token, plainSubject)));
                if (subjects.count(plainSubject) == 0 && report.faults.size() < 5) {
                    report.faults.push_back("certificado desconhecido: " + plainText);
                }

                checkHandedText();
                handed = forms.textIdx(message.c_str(), 35, 2, "1.00", 0, 0, thread);
                handedText = handed;
                report.expectEqual(forms.service + " texto idx", handedText,
                                   payload(forms, answeredContent(token, own)));

                // The file forms: the outcome of this thread's message, presented with its row.
                checkHandedText();
                handed = nullptr;
                kestrel::pki::writeFile(input, message);
                const int code = forms.fileIdx(input.c_str(), output.c_str(), 35, 2, "1.00", 0, 0, thread);
                report.expectEqual(forms.service + " código idx", std::to_string(code), "0");
                report.expectEqual(forms.service + " arquivo idx", testing::readFile(output),
                                   kByteOrderMark + payload(forms, answeredContent(token, own)) + "\r\n");
                const int plainCode = forms.file(input.c_str(), output.c_str(), 35, 2, "1.00", 0, 0);
                report.expectEqual(forms.service + " código", std::to_string(plainCode), "0");
                const std::string written = testing::readFile(output);
                report.expectEqual(
                    forms.service + " arquivo", written,
                    kByteOrderMark + payload(forms, answeredContent(token, presentedIn(written))) + "\r\n");
                if (subjects.count(presentedIn(written)) == 0 && report.faults.size() < 5) {
                    report.faults.push_back("certificado desconhecido: " + written);
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back(host, thread);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int thread = 0; thread < kThreads; ++thread) {
        EXPECT_THAT(reports[static_cast<std::size_t>(thread)].faults, ::testing::IsEmpty())
            << "thread " << thread;
    }
    // Every call reached the server, each index call with its own row's certificate.
    EXPECT_EQ(server.requests().size(), 1u + kThreads * kRounds * services.size() * 4);
}

}  // namespace
}  // namespace kestrel::test
