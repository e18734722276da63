// Where the password of a PKCS#12 file comes from. Never from the command line, where other users
// see it in the process list and the shell keeps it in its history:
//   --senha-arquivo F   the first line of F (scripts keep it in an owner-only file);
//   --senha-stdin       the first line of standard input (a pipe from a secret store);
//   otherwise           asked on the terminal, without echo.
#pragma once

#include <string>

namespace kestrel::cli {

struct PasswordSource {
    std::string file;            // --senha-arquivo; empty when not given
    bool standardInput = false;  // --senha-stdin
};

// Throws UsageError when there is no way to read it (no option and no terminal), and
// std::runtime_error when the file or the terminal cannot be read.
std::string readPassword(const PasswordSource& source, const std::string& prompt);

// A secret from standard input (a token's PIN for --pin-stdin): on a terminal it is asked after
// prompt, without echo; otherwise it is the first line. Empty when there is none.
std::string readSecretFromStandardInput(const std::string& prompt);

// Overwrites a password in memory before it goes away.
void forgetPassword(std::string& password);

}  // namespace kestrel::cli
