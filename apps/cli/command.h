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
    NoData = 3,
    // archive: a file of the day's folder did not match the manifest that listed it (changed,
    // truncated, deleted or never listed): kept aside under a dated name and generated again; with
    // --verify, a file or a manifest that does not check
    ArchiveChanged = 4,
    // archive: a register archived earlier would have been removed or replaced by one of fewer pages:
    // the archived file kept aside under a dated name
    ArchiveKeptAside = 5,
    // archive --verify: the chain of manifests across days is broken
    ArchiveChainBroken = 6,
    // archive: another run holds the archive folder
    ArchiveBusy = 7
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
