/*
 * Checks the shape, filtering and destinations of log lines. The fixture installs a handler that
 * collects finished lines in a shared vector, emptied before each of its tests; the two plain
 * tests go through InitLogging instead and look at the file or at the result.
 */
#include "Base/Logging.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string>& Captured()
{
    static std::vector<std::string> lines;
    return lines;
}

bool Capture(int, const char*, int, const std::string& text)
{
    Captured().push_back(text);
    return true;
}

struct LoggingFixture : ::testing::Test {
    void SetUp() override
    {
        Captured().clear();
        qv::logging::SetLogMessageHandler(&Capture);
    }
    // Handler and levels are process-wide, so they are put back here; otherwise a raised minimum
    // level would silence lines of later tests.
    void TearDown() override
    {
        qv::logging::SetLogMessageHandler(nullptr);
        qv::logging::SetVlogLevel(0);
        qv::logging::SetMinLogLevel(qv::logging::LOG_INFO);
    }
};

// Counts its calls, which shows whether a streamed operand was evaluated.
int CountingArgument(int* counter)
{
    return ++*counter;
}

} // namespace

TEST_F(LoggingFixture, LineHasProcessThreadTimeTicksSeverityAndPlace)
{
    LOG(WARNING) << "score " << 42;
    ASSERT_EQ(Captured().size(), 1u);
    // Ids, times and the source line vary, so the pattern fixes only their digits; the closing
    // line break comes from the logger.
    const std::regex shape(R"(^\[\d+:\d+:\d{4}/\d{6}\.\d{3}:\d+:WARNING:LoggingTest\.cpp\(\d+\)\] score 42\n$)");
    EXPECT_TRUE(std::regex_match(Captured()[0], shape)) << Captured()[0];
}

TEST_F(LoggingFixture, DisabledLinesDoNotEvaluateTheirOperands)
{
    int evaluated = 0;
    qv::logging::SetMinLogLevel(qv::logging::LOG_ERROR);
    LOG(INFO) << CountingArgument(&evaluated);
    VLOG(1) << CountingArgument(&evaluated);
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(Captured().empty());

    // At verbose level 1 only VLOG(1) runs its operand: the counter goes from 0 to 1 and one line
    // arrives.
    qv::logging::SetVlogLevel(1);
    VLOG(1) << CountingArgument(&evaluated);
    VLOG(2) << CountingArgument(&evaluated);
    EXPECT_EQ(evaluated, 1);
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_NE(Captured()[0].find(":VERBOSE1:"), std::string::npos);
}

TEST(Logging, FileDestinationStartsFreshEachRun)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Quavermill.log").toStdString();
    {
        std::ofstream old(path);
        old << "left from an earlier run\n";
    }
    qv::logging::LoggingSettings settings;
    settings.destinations = qv::logging::LOG_TO_FILE;
    settings.logFile = path;
    ASSERT_TRUE(qv::logging::InitLogging(settings));
    LOG(ERROR) << "fresh";
    // Default settings replace the file destination before the file is read back.
    qv::logging::InitLogging({});

    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str().find("left from"), std::string::npos);
    EXPECT_NE(all.str().find(":ERROR:LoggingTest.cpp("), std::string::npos);
    EXPECT_NE(all.str().find("] fresh\n"), std::string::npos);
}

TEST(Logging, UnwritableLogFileIsReportedAndLoggingGoesOn)
{
    qv::logging::LoggingSettings settings;
    settings.destinations = qv::logging::LOG_TO_FILE | qv::logging::LOG_TO_SYSTEM_DEBUG_LOG;
    settings.logFile = "/nonexistent-folder/for/sure/x.log";
    EXPECT_FALSE(qv::logging::InitLogging(settings));
    LOG(INFO) << "still works";
    qv::logging::InitLogging({});
}
