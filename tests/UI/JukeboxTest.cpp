// The jukebox over files of the MIDI suite: the first file plays while the
// next one loads, a file that does not open is skipped with a line in the
// log, the next file starts after the pause between files (timer 23, two
// seconds), and a list without one good file ends at once. Playback runs on
// the driven timer, so the test waits for nothing.
#include "DrivenPlaybackFixture.h"

#include "Base/Logging.h"
#include "Shell/Jukebox.h"
#include "MIDI/Midi.h"
#include "Shell/Quavermill4Doc.h"
#include "ScoreWindowKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

std::string JukeboxMidiFile(const char* pszName)
{
    return std::string(QV_SHARED_DATA_DIR) + "/midi-suite/" + pszName;
}

std::vector<std::string>& JukeboxLog()
{
    static std::vector<std::string> s_lines;
    return s_lines;
}

bool JukeboxCaptureLog(int, const char*, int, const std::string& text)
{
    JukeboxLog().push_back(text);
    return true;
}

class NoticeCounter : public CJukeboxListener {
public:
    void OnJukeboxNotice(int nCode) override { notices.push_back(nCode); }
    std::vector<int> notices;
};

class JukeboxTest : public qv::testing::DrivenPlaybackFixture {
protected:
    void SetUp() override
    {
        DrivenPlaybackFixture::SetUp();
        JukeboxLog().clear();
        logging::SetLogMessageHandler(&JukeboxCaptureLog);
    }
    void TearDown() override
    {
        logging::SetLogMessageHandler(nullptr);
        DrivenPlaybackFixture::TearDown();
    }
};

TEST_F(JukeboxTest, TwoFilesPlayWithAPauseBetweenAndAFileThatDoesNotOpenIsSkipped)
{
    CJukebox jukebox;
    const std::string strBad = JukeboxMidiFile("test-not-a-midi-file.mid");
    jukebox.m_playList = {JukeboxMidiFile("test-2-tracks-type-1.mid"), strBad, JukeboxMidiFile("test-vlq-2-byte.mid")};
    ASSERT_EQ(jukebox.m_nPauseSeconds, 2);
    EXPECT_EQ(jukebox.GetTitle(0), CString("test-2-tracks-type-1.mid"));

    jukebox.Play();
    CQuavermill4Doc* pFirst = jukebox.GetCurrentDocument();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(jukebox.GetCurrentIndex(), 0);
    EXPECT_TRUE(pFirst->GetMidi()->IsPlaying());
    // While the first plays, the next good file is loaded: the bad one is
    // passed over and says so.
    ASSERT_NE(jukebox.GetNextDocument(), nullptr);
    bool bLogged = false;
    for (const std::string& strLine : JukeboxLog())
        bLogged = bLogged || strLine.find(strBad) != std::string::npos;
    EXPECT_TRUE(bLogged);

    DriveTo(600000);
    ASSERT_FALSE(GetMidiPlayback()->IsPlaying());
    QCoreApplication::processEvents();
    // The first file ended: the pause between files runs.
    EXPECT_EQ(jukebox.GetCurrentDocument(), nullptr);
    EXPECT_TRUE(jukebox.IsPauseRunning());

    jukebox.OnTimer(CJukebox::kPauseTimer);
    CQuavermill4Doc* pSecond = jukebox.GetCurrentDocument();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(jukebox.GetCurrentIndex(), 2);
    EXPECT_TRUE(pSecond->GetMidi()->IsPlaying());
    jukebox.Stop();
    EXPECT_EQ(jukebox.GetCurrentDocument(), nullptr);
    EXPECT_FALSE(GetMidiPlayback()->IsPlaying());
}

// Pause pressed while the jukebox waits between two files: the wait ends
// and the next file plays at once (before, the wait's timer was dropped and
// nothing ever started the next file).
TEST_F(JukeboxTest, PauseBetweenFilesStartsTheNextFileAtOnce)
{
    CJukebox jukebox;
    jukebox.m_playList = {JukeboxMidiFile("test-2-tracks-type-1.mid"), JukeboxMidiFile("test-vlq-2-byte.mid")};
    jukebox.Play();
    ASSERT_NE(jukebox.GetCurrentDocument(), nullptr);
    DriveTo(600000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(jukebox.IsPauseRunning());
    ASSERT_EQ(jukebox.GetCurrentDocument(), nullptr);

    EXPECT_FALSE(jukebox.PostTogglePause());
    QCoreApplication::processEvents();
    EXPECT_FALSE(jukebox.IsPauseRunning());
    ASSERT_NE(jukebox.GetCurrentDocument(), nullptr);
    EXPECT_EQ(jukebox.GetCurrentIndex(), 1);
    EXPECT_TRUE(GetMidiPlayback()->IsPlaying());
    jukebox.Stop();
}

// A score of the program's own plays from the list as a MIDI file does:
// through the model built from its staves.
TEST_F(JukeboxTest, AScoreFilePlaysThroughItsModelAndTheMidiFileAfterIt)
{
    CJukebox jukebox;
    jukebox.m_playList = {qv::testing::RozFixture("score-notation"), JukeboxMidiFile("test-vlq-2-byte.mid")};
    EXPECT_EQ(jukebox.GetTitle(0), CString("score-notation.roz"));
    jukebox.Play();
    CQuavermill4Doc* pScore = jukebox.GetCurrentDocument();
    ASSERT_NE(pScore, nullptr);
    ASSERT_NE(pScore->GetScore(), nullptr);
    EXPECT_TRUE(pScore->GetMidi()->IsPlaying());
    EXPECT_TRUE(GetMidiPlayback()->IsPlaying());
    DriveTo(600000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(jukebox.IsPauseRunning());
    jukebox.OnTimer(CJukebox::kPauseTimer);
    CQuavermill4Doc* pMidiFile = jukebox.GetCurrentDocument();
    ASSERT_NE(pMidiFile, nullptr);
    EXPECT_EQ(jukebox.GetCurrentIndex(), 1);
    EXPECT_TRUE(pMidiFile->GetMidi()->IsPlaying());
    jukebox.Stop();
}

TEST_F(JukeboxTest, AListWithoutAFileThatOpensEndsAtOnce)
{
    CJukebox jukebox;
    NoticeCounter listener;
    jukebox.m_playList = {JukeboxMidiFile("test-not-a-midi-file.mid"), "/no/such/file.mid"};
    jukebox.AddListener(&listener);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(jukebox.GetCurrentDocument(), nullptr);
    EXPECT_FALSE(GetMidiPlayback()->IsPlaying());
    EXPECT_EQ(listener.notices, (std::vector<int>{CJukeboxListener::kNoticeLoading, CJukeboxListener::kNoticeLoaded,
                                                  CJukeboxListener::kNoticeState}));
    int nSkipped = 0;
    for (const std::string& strLine : JukeboxLog())
        nSkipped += strLine.find("Jukebox: skipped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(nSkipped, 2);
    EXPECT_EQ(jukebox.GetTitle(1), CString("file.mid"));
    jukebox.RemoveListener(&listener);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace qv
