// Runs the project's programs from tests, as a user's shell would, with a bound on time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kestrel::testing {

struct ProcessResult {
    int exitCode = -1;  // -1 when killed for running too long
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::map<std::string, std::string> environment;  // added to (or replacing) the test's own
    std::vector<std::string> unsetEnvironment;
    std::string input;                    // standard input
    std::filesystem::path workingFolder;  // empty: the test's own
    std::chrono::seconds timeLimit{60};
};

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

// A program left running in the background (a server), stopped with SIGTERM on
// destruction; its standard output and error go to a file.
class BackgroundProcess {
public:
    BackgroundProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputFile);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Sends SIGTERM and waits (bounded) for the exit; returns the exit code, -1 if it had to be killed.
    int stop(std::chrono::seconds timeLimit = std::chrono::seconds(10));
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

}  // namespace kestrel::testing
