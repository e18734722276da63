// A kestrel subcommand. Each lives in its own file, cli/cmd_<name>.cpp, and is listed
// once in commands.cpp.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "library_loader.h"

namespace kestrel::cli {

// What a command may use when it runs.
struct CommandEnvironment {
    std::function<Kestrel32&()> library;  // loads the library on first use; throws LibraryError
    std::ostream& out;
    std::ostream& err;
};

class Command {
public:
    virtual ~Command() = default;
    virtual std::string name() const = 0;
    virtual std::string description() const = 0;
    // Declares the command's options on its CLI11 subcommand.
    virtual void declare(CLI::App& subcommand) = 0;
    // Runs after parsing; returns the exit code. May throw UsageError (exit 2) and
    // LibraryError (exit 6); any other exception is an internal error.
    virtual int run(const CommandEnvironment& environment) = 0;
};

// Every subcommand, in help order.
std::vector<std::unique_ptr<Command>> allCommands();

}  // namespace kestrel::cli
