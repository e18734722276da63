/*
 * Starts child programs with fork and exec and bounds how long the caller waits for them.
 * runProcess feeds the child's input from a writer thread while the calling thread collects both
 * output streams, then passes the same deadline to waitWithDeadline. BackgroundProcess returns
 * once the child is forked and leaves its output in a file; stop() later ends it through the same
 * wait. In both, argument strings are built before fork, and the pointer arrays made by pointersTo
 * borrow from them.
 */
#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kestrel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Options are applied over the inherited environment, removals first, so a name both unset and set
// ends up set.
std::vector<std::string> mergedEnvironment(const ProcessOptions& options) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Splits at the first equals sign: "A=b=c" gives name A and value "b=c". An entry without
        // one becomes a name with an empty value.
        const auto equals = text.find('=');
        merged[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& name : options.unsetEnvironment) {
        merged.erase(name);
    }
    for (const auto& [name, value] : options.environment) {
        merged[name] = value;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : merged) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers lead into the strings' own buffers, so texts must outlive the result and stay
// unchanged. The closing nullptr is how exec finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Waits for the child, killing it once the deadline passes; returns its exit code or -1.
int waitWithDeadline(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    while (true) {
        // WNOHANG makes waitpid return 0 while the child runs, which leads to the deadline check
        // and a 10 ms sleep. A child ended by a signal has no exit code and gives -1.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        // Checked after waitpid, so a child that has already exited keeps its own code even past
        // the deadline. The blocking waitpid after SIGKILL reaps the child, leaving no zombie.
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Does one read of at most 4096 bytes; the caller's loop comes back for more. End of file or an
// error clears open, while an interrupted read leaves it set.
void drain(int descriptor, std::string& into, bool& open) {
    char buffer[4096];
    const auto count = ::read(descriptor, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
        open = false;
    }
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    int in[2], out[2], err[2];
    // O_CLOEXEC drops the child's spare pipe ends at exec, while the dup2 copies on 0, 1 and 2
    // survive. Otherwise the child would hold the write end of its own input and never see it end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto environment = mergedEnvironment(options);
    auto argvPointers = pointersTo(argv);
    auto environmentPointers = pointersTo(environment);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // A failed chdir and a failed exec both give 127. _exit skips the exit handlers and stdio
        // buffers copied from the parent.
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ProcessResult result;
    const auto deadline = Clock::now() + options.timeLimit;
    // Writing needs its own thread: a child that fills its output pipe before reading its input
    // would otherwise block both sides. Closing in[1] signals end of input, at once when the input
    // is empty.
    std::thread writer([&] {
        std::size_t written = 0;
        while (written < options.input.size()) {
            const auto count = ::write(in[1], options.input.data() + written, options.input.size() - written);
            if (count <= 0) {
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        ::close(in[1]);
    });
    bool outOpen = true, errOpen = true;
    while ((outOpen || errOpen) && Clock::now() < deadline) {
        pollfd descriptors[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        // A quiet child makes poll return 0 after 100 ms, so the deadline is looked at again.
        if (::poll(descriptors, 2, 100) <= 0) {
            continue;
        }
        // A closed stream may report POLLHUP without POLLIN; the read then returns 0 and clears
        // the flag that keeps the loop going.
        if (outOpen && (descriptors[0].revents & (POLLIN | POLLHUP))) {
            drain(out[0], result.out, outOpen);
        }
        if (errOpen && (descriptors[1].revents & (POLLIN | POLLHUP))) {
            drain(err[0], result.err, errOpen);
        }
    }
    result.exitCode = waitWithDeadline(pid, deadline);
    writer.join();
    ::close(out[0]);
    ::close(err[0]);
    return result;
}

BackgroundProcess::BackgroundProcess(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     const std::filesystem::path& outputFile) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto argvPointers = pointersTo(argv);
    // Opened before fork so that a failure can throw here. Both streams share this one
    // descriptor's file offset, so they append after each other instead of overwriting.
    const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
        throw std::runtime_error("cannot create " + outputFile.string());
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::execv(argvPointers[0], argvPointers.data());
        ::_exit(127);
    }
    ::close(output);
}

BackgroundProcess::~BackgroundProcess() {
    stop();
}

// Also returns -1 for a child that SIGTERM itself ends, and when nothing is left to stop.
// Resetting pid_ makes a second call, such as the destructor's, harmless: the number may be reused
// once reaped, and kill with -1 would signal every process it can reach.
int BackgroundProcess::stop(std::chrono::seconds timeLimit) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    const int code = waitWithDeadline(pid_, Clock::now() + timeLimit);
    pid_ = -1;
    return code;
}

}  // namespace kestrel::testing
