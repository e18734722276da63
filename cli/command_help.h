// The footer of a command's --help: its own examples, then only the exit codes that command can
// give, each in the words of that command where the usual words would mislead.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrel::cli {

struct CommandHelp {
    std::vector<std::string> examples;    // whole command lines
    std::vector<int> exitCodes;           // shown in increasing order; 1 (internal failure) is always there
    std::map<int, std::string> ownWords;  // a code's meaning for this command
    std::string notes;                    // lines before the examples, if any
};

// The usual meaning of an exit code, one line.
std::string exitCodeMeaning(int code);

std::string helpFooter(const CommandHelp& help);

}  // namespace kestrel::cli
