#pragma once

#include <QStringList>
#include <functional>

namespace cli {

// Exit codes of orven-reports, the same in every command.
enum ExitCode
{
    Ok = 0,
    Failure = 1,
    BadArguments = 2,
    NoData = 3
};

// One subcommand: gets its own arguments (after the subcommand's name), returns an exit code. It
// answers --help itself, from its ArgumentParser.
struct Command
{
    const char *name;
    const char *summary; // one line for the list of commands
    std::function<int(const QStringList &)> run;
};

// Each cmd_*.cpp registers its subcommand with a static CommandRegistrar.
class CommandRegistrar
{
public:
    explicit CommandRegistrar(Command command);
};

const QList<Command> &commands();

} // namespace cli
