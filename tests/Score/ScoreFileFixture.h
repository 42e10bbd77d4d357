// Whole score files opened and saved as the document does, with the
// messages a user would see collected instead of shown.
#pragma once

#include "Mac/MacMFC/App/AppState.h"
#include "Score/RozFixtures.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {

class ScoreFileFixture : public testing::Test {
protected:
    // The messages shown while a test runs.
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }

    void SetUp() override
    {
        Messages().clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            Messages().emplace_back(pszText);
            return 1;
        };
    }
    void TearDown() override { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }

    // Opens the fixture into the score as the document does.
    static bool Open(const std::string& name, CScore* pScore)
    {
        CRozReader reader(CString(FixturePath(name).c_str()), nullptr);
        reader.Load();
        return pScore->OpenRoz(nullptr, &reader);
    }

    static Bytes Saved(CScore* pScore)
    {
        CRozWriter writer;
        EXPECT_TRUE(pScore->Write(&writer, false));
        return WrittenBytes(writer);
    }

    // The bytes opened as a score and saved again.
    static Bytes Reloaded(const Bytes& bytes)
    {
        CRozWriter source;
        source.WriteBytes(bytes.data(), int(bytes.size()));
        CRozReader reader(source, nullptr);
        CScore score;
        EXPECT_TRUE(score.OpenRoz(nullptr, &reader));
        return Saved(&score);
    }
};

} // namespace qv::test
