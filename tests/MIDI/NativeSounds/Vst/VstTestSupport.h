// What the VST tests share: the test plug-ins built beside them, the lines
// the host logs, and which instrument a host started afresh plays.
#pragma once

#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::vsttest {

inline std::string TestPluginPath(const char* pszName)
{
    return QV_TEST_PLUGIN_DIR + "/QvTest" + pszName + "Vst.so";
}

inline std::vector<std::string>& LogLines()
{
    static std::vector<std::string> s_lines;
    return s_lines;
}

// A log handler that keeps every line for the test to read.
inline bool CaptureLog(int, const char*, int, const std::string& text)
{
    LogLines().push_back(text);
    return false;
}

// What the user hears after choosing: the host loads the stored list's top
// entry, and only that one.
inline void ExpectTheHostPlays(const char* pszName)
{
    CVstHost host;
    ASSERT_TRUE(host.Init());
    ASSERT_EQ(host.GetModuleCount(), 1);
    CString strName;
    host.GetModule(0)->GetEffect().GetEffectName(strName);
    EXPECT_STREQ(strName.GetString(), pszName);
    EXPECT_TRUE(host.Shutdown());
}

} // namespace qv::vsttest
