#include "exchange/call_trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

using namespace kestrel;
using kestrel::testing::readFile;
using kestrel::testing::TemporaryFolderTest;

namespace {

// Answers with a fixed status and body, or fails after the status, as a real transport does.
class ScriptedTransport : public Transport {
public:
    ScriptedTransport(long status, std::string body, bool fail)
        : status_(status), body_(std::move(body)), fail_(fail) {}
    std::string post(const PostRequest& request) override {
        if (status_ != 0 && request.statusObserver) {
            request.statusObserver(status_);
        }
        if (fail_) {
            throw TransportError("Not Found (404) - '" + request.url + "'");
        }
        return body_;
    }

private:
    long status_;
    std::string body_;
    bool fail_;
};

PostRequest request() {
    PostRequest request;
    request.url = "https://127.0.0.1:8443/gnreWS/services/GnreConfigUF";
    request.soapAction = "http://www.gnre.pe.gov.br/webservice/GnreConfigUF/consultar";
    request.body = "<soap12:Envelope>corpo</soap12:Envelope>";
    request.proxy = ProxyConfig{"proxy.empresa.local:3128", "usuario-do-proxy", "senha-do-proxy"};
    return request;
}

class CallTrace : public TemporaryFolderTest {
protected:
    std::filesystem::path trace() const { return folder().path() / "trace.log"; }
};

TEST_F(CallTrace, RecordsTheExchangeButNoCredentialAndIsOwnerOnly) {
    long seenByCaller = 0;
    auto traced =
        tracedTransport(std::make_unique<ScriptedTransport>(500, "<soapenv:Fault/>", false), trace());
    auto sent = request();
    sent.statusObserver = [&](long status) { seenByCaller = status; };
    EXPECT_EQ(traced->post(sent), "<soapenv:Fault/>");
    EXPECT_EQ(seenByCaller, 500);  // the caller's own observer still runs

    const std::string record = readFile(trace());
    for (const char* part :
         {"=== kestrel32 ", "URL: https://127.0.0.1:8443/gnreWS/services/GnreConfigUF\n",
          "SOAPAction: \"http://www.gnre.pe.gov.br/webservice/GnreConfigUF/consultar\"\n",
          "proxy: proxy.empresa.local:3128\n",
          "envelope (40 bytes):\n<soap12:Envelope>corpo</soap12:Envelope>\n", "status HTTP: 500 (após ",
          "resposta (16 bytes):\n<soapenv:Fault/>\n", "tempo total: "}) {
        EXPECT_NE(record.find(part), std::string::npos) << part << "\n" << record;
    }
    EXPECT_EQ(record.find("usuario-do-proxy"), std::string::npos);
    EXPECT_EQ(record.find("senha-do-proxy"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(trace().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CallTrace, AFailureIsRecordedAndStillReachesTheCaller) {
    auto traced = tracedTransport(std::make_unique<ScriptedTransport>(404, "", true), trace());
    auto withoutProxy = request();
    withoutProxy.proxy.reset();
    EXPECT_THROW(traced->post(withoutProxy), TransportError);
    auto unreachable = tracedTransport(std::make_unique<ScriptedTransport>(0, "", true), trace());
    EXPECT_THROW(unreachable->post(withoutProxy), TransportError);

    const std::string records = readFile(trace());
    EXPECT_NE(records.find("proxy: (do sistema)\n"), std::string::npos) << records;
    EXPECT_NE(records.find("status HTTP: 404"), std::string::npos) << records;
    EXPECT_NE(records.find("status HTTP: nenhum\n"), std::string::npos) << records;
    EXPECT_NE(
        records.find("falha: Not Found (404) - 'https://127.0.0.1:8443/gnreWS/services/GnreConfigUF'\n"),
        std::string::npos)
        << records;
    EXPECT_EQ(records.find("resposta ("), std::string::npos) << records;
}

TEST_F(CallTrace, RecordsOfSeveralProcessesNeverInterleave) {
    constexpr int kProcesses = 4;
    constexpr int kRecords = 40;
    const std::string existing = "linha anterior\n";
    {
        std::FILE* file = std::fopen(trace().c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(existing.c_str(), file);
        std::fclose(file);
    }
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A record of 64 KiB: larger than a pipe's atomic write, so only the append and the lock keep it
            // whole.
            const std::string record = "<" + std::string(65536, static_cast<char>('a' + p)) + ">\n";
            for (int r = 0; r < kRecords; ++r) {
                appendTraceRecord(trace(), record);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string all = readFile(trace());
    ASSERT_TRUE(all.starts_with(existing));  // appended, never truncated
    std::size_t position = existing.size();
    int records = 0;
    while (position < all.size()) {
        ASSERT_EQ(all[position], '<') << "record " << records << " starts inside another";
        const char letter = all[position + 1];
        const std::size_t end = position + 1 + 65536;
        ASSERT_LE(end + 2, all.size());
        ASSERT_EQ(all.find_first_not_of(letter, position + 1), end) << "record " << records << " is mixed";
        ASSERT_EQ(all.substr(end, 2), ">\n");
        position = end + 2;
        ++records;
    }
    EXPECT_EQ(records, kProcesses * kRecords);
}

}  // namespace

// The trace named by a host may be anything; a call never waits for it, and a trace that others
// could read is told about once.
class TraceDestination : public TemporaryFolderTest {
protected:
    // What the library wrote to standard error while `action` ran.
    template <typename Action>
    std::string standardErrorOf(Action action) const {
        const std::filesystem::path captured = folder().path() / "stderr.txt";
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
        action();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        return readFile(captured);
    }

    void postTracedTo(const std::filesystem::path& file) const {
        tracedTransport(std::make_unique<ScriptedTransport>(200, "<r/>", false), file)->post(request());
    }
};

TEST_F(TraceDestination, AFifoOrADeviceTakesNoRecordAndNeverHoldsTheCall) {
    const std::filesystem::path fifo = folder().path() / "fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string told = standardErrorOf([&] {
        postTracedTo(fifo);  // no reader: opening for writing would wait for one
        postTracedTo(fifo);
    });
    EXPECT_EQ(told, "kestrel32: aviso: o registro KESTREL32_LOG '" + fifo.string() +
                        "' não é um arquivo comum e não foi gravado; indique um arquivo comum.\n")
        << "told once";

    // A FIFO that someone reads: it opens, and is still no regular file.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    postTracedTo(fifo);
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "a record went into the FIFO";
    ::close(reader);
}

TEST_F(TraceDestination, ACreatedTraceIsOwnerOnlyAndAnOpenOneIsToldAbout) {
    postTracedTo(folder().path() / "novo.log");
    EXPECT_EQ(std::filesystem::status(folder().path() / "novo.log").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const std::filesystem::path open = folder().write("aberto.log", "");
    std::filesystem::permissions(open, static_cast<std::filesystem::perms>(0644));
    const std::string told = standardErrorOf([&] {
        postTracedTo(open);
        postTracedTo(open);
    });
    EXPECT_EQ(told, "kestrel32: aviso: o registro KESTREL32_LOG '" + open.string() +
                        "' pode ser lido por outros usuários (permissões 0644) e guarda as mensagens "
                        "enviadas. Corrija com: chmod 600 '" +
                        open.string() + "'\n");
    EXPECT_NE(readFile(open).find("=== kestrel32 "), std::string::npos) << "the records still go in";
}
