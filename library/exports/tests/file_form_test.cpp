#include "exports/file_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <csignal>
#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace kestrel;
using kestrel::testing::readFile;

namespace {

class FileForm : public kestrel::testing::TemporaryFolderTest {
protected:
    // Runs the file form with a text-form call that records its message and answers `result`.
    int run(const ServiceResult& result) {
        auto textForm = [&](std::string_view sMensagem) {
            received = std::string(sMensagem);
            return result;
        };
        return runFileForm(input.c_str(), output.c_str(), textForm, *AnsiCodePage::named("WINDOWS-1252"));
    }

    std::string input = folder().file("lote.xml");
    std::string output = folder().file("recibo.xml");
    std::string received;
};

}  // namespace

TEST_F(FileForm, MissingInputGivesMinusOneAndNoOutputFile) {
    folder().write("recibo.xml", "older answer");
    EXPECT_EQ(run({"never asked", ResultKind::Payload}), kInputFileMissing);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(received, "");
    EXPECT_EQ(runFileForm(nullptr, output.c_str(), nullptr, *AnsiCodePage::named("UTF-8")),
              kInputFileMissing);
}

TEST_F(FileForm, MessageIsTheFilesBytesInLineFormUpToTheFirstNul) {
    folder().write("lote.xml", std::string("\xEF\xBB\xBF<a>\n<b>S\xE3o</b>\r</a>\0trailing", 32));
    run({"<x/>", ResultKind::Payload});
    EXPECT_EQ(received, "\xEF\xBB\xBF<a>\r\n<b>S\xE3o</b>\r\n</a>\r\n");
}

TEST_F(FileForm, PayloadIsWrittenAsUtf8WithByteOrderMarkAndCrLf) {
    folder().write("lote.xml", "<a/>");
    ServiceResult payload{"<?xml version=\"1.0\" encoding=\"utf-8\"?><r>S\xE3o\nPaulo</r>",
                          ResultKind::Payload};
    EXPECT_EQ(run(payload), kFileFormOk);
    EXPECT_EQ(readFile(output),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><r>S\xC3\xA3o\r\nPaulo</r>\r\n");
}

TEST_F(FileForm, ErrorTextIsWrittenUnconvertedWithMinusTwo) {
    folder().write("lote.xml", "<a/>");
    std::string error = "-1 ERRO: Exception disparada durante transmiss\xE3o. Mensagem: falhou";
    EXPECT_EQ(run({error, ResultKind::Error}), kResultIsErrorText);
    EXPECT_EQ(readFile(output), error + "\r\n");
}

TEST_F(FileForm, WholeResponseIsNeverEncodedTwice) {
    folder().write("lote.xml", "<a/>");
    EXPECT_EQ(run({"<r>S\xC3\xA3o</r>", ResultKind::WholeResponse}), kFileFormOk);
    EXPECT_EQ(readFile(output), "\xEF\xBB\xBF<r>S\xC3\xA3o</r>\r\n");

    EXPECT_EQ(run({"\xEF\xBB\xBF<r/>", ResultKind::WholeResponse}), kFileFormOk);
    EXPECT_EQ(readFile(output), "\xEF\xBB\xBF<r/>\r\n");  // the service's own mark, not a second one
}

TEST_F(FileForm, EmptyResultIsNotAnErrorText) {
    folder().write("lote.xml", "<a/>");
    EXPECT_EQ(run({"", ResultKind::WholeResponse}), kFileFormOk);
    EXPECT_EQ(readFile(output), "\xEF\xBB\xBF");
}

TEST_F(FileForm, OutputNamedAsTheInputKeepsTheMessage) {
    folder().write("lote.xml", "<TLote_GNRE/>");
    output = input;
    EXPECT_EQ(run({"<r/>", ResultKind::Payload}), kFileFormOk);
    EXPECT_EQ(received, "<TLote_GNRE/>\r\n");
    EXPECT_EQ(readFile(output), "\xEF\xBB\xBF<r/>\r\n");
}

TEST_F(FileForm, ReadAndWriteFailuresGiveMinusThree) {
    folder().write("lote.xml", "<a/>");
    output = folder().file("no-such-folder/recibo.xml");
    EXPECT_EQ(run({"<x/>", ResultKind::Payload}), kFileReadOrWriteFailed);

    output = folder().file("recibo.xml");
    std::filesystem::create_directory(folder().path() / "pasta");
    input = folder().file("pasta");
    EXPECT_EQ(run({"<x/>", ResultKind::Payload}), kFileReadOrWriteFailed);
    EXPECT_EQ(runFileForm(input.c_str(), nullptr, nullptr, *AnsiCodePage::named("UTF-8")),
              kFileReadOrWriteFailed);
}

TEST_F(FileForm, AnOutputNameThatIsAFolderIsLeftAsItIs) {
    folder().write("lote.xml", "<a/>");
    std::filesystem::create_directory(folder().path() / "saida");
    output = folder().file("saida");
    EXPECT_EQ(run({"<x/>", ResultKind::Payload}), kFileReadOrWriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(output)) << "the empty folder was replaced";
    EXPECT_EQ(received, "") << "nothing was sent for an outcome that had nowhere to go";
}

#ifndef _WIN32
// Input names that lead to what is no message file come back as -3 at once, with nothing sent.
TEST_F(FileForm, AnInputThatIsNoRegularFileOrTooLargeGivesMinusThreeAtOnce) {
    const std::filesystem::path fifo = folder().path() / "fifo.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path huge = folder().write("enorme.xml", "<TLote_GNRE/>");
    std::filesystem::resize_file(huge, (20u << 20) + 1);  // one byte past the editors' limit, as a hole
    for (const std::string& name : {fifo.string(), std::string("/dev/zero"), huge.string()}) {
        SCOPED_TRACE(name);
        input = name;
        received = "never asked";
        EXPECT_EQ(run({"<x/>", ResultKind::Payload}), kFileReadOrWriteFailed);
        EXPECT_EQ(received, "never asked");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// The outcome holds taxpayers' data: it gets the mode the host's umask allows, like any file the
// host creates, never more.
TEST_F(FileForm, TheOutputFollowsTheUmask) {
    folder().write("lote.xml", "<a/>");
    for (mode_t mask : {022, 027, 077}) {
        const mode_t previous = ::umask(mask);
        const int code = run({"<x/>", ResultKind::Payload});
        ::umask(previous);
        ASSERT_EQ(code, kFileFormOk);
        EXPECT_EQ(std::filesystem::status(output).permissions(),
                  static_cast<std::filesystem::perms>(0666 & ~mask))
            << "umask " << std::oct << mask;
    }
}
#endif

#ifndef _WIN32  // fork and setrlimit: the Windows replace is checked by the host test
// A write that stops half way (here a file size limit of 200 bytes, as on a full disk) leaves no
// output at all: neither a cut outcome nor the hidden file it was written to.
TEST_F(FileForm, FailedWriteLeavesNoPartialOutput) {
    folder().write("lote.xml", "<a/>");
    folder().write("recibo.xml", "older answer");
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the host
        rlimit limit{200, 200};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = run({std::string(1000, 'x'), ResultKind::WholeResponse});
        ::_exit(code == kFileReadOrWriteFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file form did not answer -3";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder().path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("lote.xml"));
}
#endif
