/*
 * Splits main's arguments into the program name, switches and plain arguments, and keeps one
 * parsed copy for the whole process. Init builds that copy, and readers such as InitLogging reach
 * it through ForCurrentProcess, which returns null until Init has run. Nothing here takes a lock,
 * so call Init before other threads start reading.
 */
#include "Base/CommandLine.h"

#include <memory>

namespace qv::base {

namespace {
std::unique_ptr<CommandLine>& CurrentProcessLine()
{
    static std::unique_ptr<CommandLine> line;
    return line;
}
} // namespace

CommandLine::CommandLine(int argc, const char* const* argv)
{
    if (argc <= 0 || !argv)
        return;
    m_program = argv[0] ? argv[0] : "";
    bool switchesEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (switchesEnded) {
            m_args.push_back(arg);
            continue;
        }
        // Tested before the prefixes, which would otherwise store "--" as a switch with an empty
        // name.
        if (arg == "--") {
            switchesEnded = true;
            continue;
        }
        // Both "--name" and "-name" are switches; a lone "-" is an argument.
        std::size_t prefix = 0;
        if (arg.rfind("--", 0) == 0)
            prefix = 2;
        else if (arg.size() > 1 && arg[0] == '-')
            prefix = 1;
        if (prefix == 0) {
            m_args.push_back(arg);
            continue;
        }
        const std::string body = arg.substr(prefix);
        // Only the first '=' splits: "--a=b=c" gives switch "a" the value "b=c". A repeated switch
        // keeps its last value.
        const std::size_t eq = body.find('=');
        if (eq == std::string::npos)
            m_switches[body] = std::string();
        else
            m_switches[body.substr(0, eq)] = body.substr(eq + 1);
    }
}

void CommandLine::Init(int argc, const char* const* argv)
{
    auto& line = CurrentProcessLine();
    if (!line)
        line = std::make_unique<CommandLine>(argc, argv);
}

bool CommandLine::IsInitialized()
{
    return CurrentProcessLine() != nullptr;
}

CommandLine* CommandLine::ForCurrentProcess()
{
    return CurrentProcessLine().get();
}

void CommandLine::ResetForTesting()
{
    // Pointers obtained from ForCurrentProcess dangle after this.
    CurrentProcessLine().reset();
}

bool CommandLine::HasSwitch(const std::string& name) const
{
    return m_switches.count(name) != 0;
}

std::string CommandLine::GetSwitchValue(const std::string& name) const
{
    const auto it = m_switches.find(name);
    return it == m_switches.end() ? std::string() : it->second;
}

} // namespace qv::base
