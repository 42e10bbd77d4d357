/*
 * Checks how arguments are split into switches with or without values and plain arguments, and
 * that the process-wide line keeps its first initialisation until it is reset.
 */
#include "Base/CommandLine.h"

#include <gtest/gtest.h>

using qv::base::CommandLine;

TEST(CommandLine, SwitchesWithAndWithoutValuesAndPlainArguments)
{
    const char* argv[] = {"quavermill", "score.roz", "--log-file", "-v=2", "--vmodule=Score*=3", "--", "--not-a-switch"};
    const CommandLine line(7, argv);

    EXPECT_EQ(line.GetProgram(), "quavermill");
    EXPECT_TRUE(line.HasSwitch("log-file"));
    EXPECT_EQ(line.GetSwitchValue("log-file"), "");
    EXPECT_EQ(line.GetSwitchValue("v"), "2");
    EXPECT_EQ(line.GetSwitchValue("vmodule"), "Score*=3");
    EXPECT_FALSE(line.HasSwitch("missing"));
    // The bare "--" ends the switches and is itself dropped, so --not-a-switch stays a plain
    // argument.
    EXPECT_EQ(line.GetArgs(), (std::vector<std::string>{"score.roz", "--not-a-switch"}));
}

TEST(CommandLine, ProcessLineIsInitialisedOnce)
{
    CommandLine::ResetForTesting();
    EXPECT_EQ(CommandLine::ForCurrentProcess(), nullptr);
    const char* first[] = {"a", "--log-file=/tmp/x.log"};
    const char* second[] = {"b"};
    CommandLine::Init(2, first);
    // This second call changes nothing: the value from the first still stands below.
    CommandLine::Init(1, second);
    ASSERT_TRUE(CommandLine::IsInitialized());
    EXPECT_EQ(CommandLine::ForCurrentProcess()->GetSwitchValue("log-file"), "/tmp/x.log");
    CommandLine::ResetForTesting();
}
