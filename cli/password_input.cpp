#include "password_input.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

#include <openssl/crypto.h>
#include <termios.h>
#include <unistd.h>

#include "portuguese_cli.h"
#include "system/bounded_file.h"

namespace kestrel::cli {

namespace {

// getline drops only the "\n", so a line ending in "\r\n" still carries the "\r" that is removed
// here.
std::string withoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

// The terminal's settings while echo is off, so that an interrupt can give the echo back.
termios savedTerminal{};
volatile std::sig_atomic_t echoIsOff = 0;

void restoreEchoAndDie(int signal) {
    if (echoIsOff != 0) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    }
    // With the default action back, raising the signal again ends the process by that signal,
    // which its parent can then see.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo goes off before the prompt shows, so nothing typed after the prompt can appear.
std::string readFromTerminal(const std::string& prompt) {
    // Must come before the handlers are installed, since they restore from savedTerminal.
    if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
        throw std::runtime_error("não foi possível ler a senha do terminal");
    }
    termios silent = savedTerminal;
    silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // The Enter key still shows as a line break, so later output does not continue on the prompt's
    // line.
    silent.c_lflag |= ECHONL;
    auto previousInterrupt = std::signal(SIGINT, restoreEchoAndDie);
    auto previousTerminate = std::signal(SIGTERM, restoreEchoAndDie);
    // Set before the echo is turned off: an interrupt between the two steps merely restores
    // settings that have not changed.
    echoIsOff = 1;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::cerr << prompt << std::flush;
    std::string line;
    std::getline(std::cin, line);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    echoIsOff = 0;
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
    return withoutLineEnd(std::move(line));
}

// A password file is a line: a FIFO, a device (/dev/zero has no line end) or a large file is
// refused before anything of it is kept.
std::string readFirstLineOfFile(const std::string& file) {
    std::optional<std::string> text;
    try {
        text = system::readBoundedFile(file, system::kSettingsFileLimit);
    } catch (const system::BoundedFileError& refused) {
        throw std::runtime_error(std::string("arquivo de senha: ") + refused.what());
    }
    if (!text) {
        throw std::runtime_error("não foi possível abrir o arquivo de senha '" + file + "'");
    }
    std::string line = text->substr(0, text->find('\n'));
    OPENSSL_cleanse(text->data(), text->size());
    return withoutLineEnd(std::move(line));
}

}  // namespace

std::string readPassword(const PasswordSource& source, const std::string& prompt) {
    if (!source.file.empty()) {
        return readFirstLineOfFile(source.file);
    }
    if (source.standardInput) {
        std::string line;
        std::getline(std::cin, line);
        return withoutLineEnd(std::move(line));
    }
    if (::isatty(STDIN_FILENO) == 0) {
        throw UsageError(
            "a entrada não é um terminal: informe a senha com --senha-arquivo ARQUIVO ou --senha-stdin");
    }
    return readFromTerminal(prompt);
}

std::string readSecretFromStandardInput(const std::string& prompt) {
    if (::isatty(STDIN_FILENO) != 0) {
        return readFromTerminal(prompt);
    }
    std::string line;
    line.reserve(256);  // a PIN never outgrows it, so no copy is left behind by a reallocation
    std::getline(std::cin, line);
    return withoutLineEnd(std::move(line));
}

void forgetPassword(std::string& password) {
    // Must precede clear, which sets the size to 0 and would leave nothing to overwrite.
    // OPENSSL_cleanse is used because a plain memset may be optimized away.
    OPENSSL_cleanse(password.data(), password.size());
    password.clear();
}

}  // namespace kestrel::cli
