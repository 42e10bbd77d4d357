// Process command line: switches ("--name" or "--name=value") and plain arguments.
//
// A small stand-in for the command-line object of a general-purpose base
// library: it is initialised once from main's arguments and then read from
// anywhere in the program.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qv::base {

class CommandLine {
public:
    CommandLine() = default;
    CommandLine(int argc, const char* const* argv);

    // The process-wide command line; Init may be called once, later calls are ignored.
    static void Init(int argc, const char* const* argv);
    static bool IsInitialized();
    static CommandLine* ForCurrentProcess();
    static void ResetForTesting();

    const std::string& GetProgram() const { return m_program; }
    bool HasSwitch(const std::string& name) const;
    // The switch's value; empty for a switch given without one or not given at all.
    std::string GetSwitchValue(const std::string& name) const;
    // The arguments that are not switches, in order (after "--" everything is an argument).
    const std::vector<std::string>& GetArgs() const { return m_args; }

private:
    std::string m_program;
    std::map<std::string, std::string> m_switches;
    std::vector<std::string> m_args;
};

} // namespace qv::base
