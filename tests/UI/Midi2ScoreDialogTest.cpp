// "MIDI To ROZ": the dialog's choices and how it keeps its two grids
// together, and the whole command on a file that abc2midi wrote from ABC:
// the new score shows the measures, clefs, key, ties, the triplet and the
// lyrics the ABC wrote. Pictures of the dialog and of the converted score
// are kept among the artefacts.
#include "../MissingPrerequisite.h"
#include "MIDI/Midi.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Tie.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "ScoreWindowKit.h"
#include "UI/Midi2ScoreDialog.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::ScoreWindowScene;
using qv::testing::WhenDialogShows;

template <typename T>
T* Midi2ScoreChild(QWidget* pWindow, const char* pszName)
{
    T* pChild = pWindow->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// The dialog shown without running it, over a model of the file format.
class Midi2ScoreDialogTest : public ::testing::Test {
protected:
    QWidget* Open(int nFormat)
    {
        m_midi.SetFileFormat(nFormat);
        EXPECT_TRUE(m_dialog.Create(CMidi2ScoreDialog::IDD));
        QWidget* pWindow = m_dialog.GetSafeHwnd();
        pWindow->show();
        QCoreApplication::processEvents();
        return pWindow;
    }
    QComboBox* Combo(const char* pszName) { return Midi2ScoreChild<QComboBox>(m_dialog.GetSafeHwnd(), pszName); }
    QAbstractButton* Button(const char* pszName)
    {
        return Midi2ScoreChild<QAbstractButton>(m_dialog.GetSafeHwnd(), pszName);
    }

    CMidi m_midi;
    CMidi2ScoreDialog m_dialog{&m_midi};
};

TEST_F(Midi2ScoreDialogTest, OpensOnTheSameDefaultsEveryTime)
{
    QWidget* pWindow = Open(1);
    EXPECT_EQ(pWindow->windowTitle(), QString("MIDI To ROZ"));
    EXPECT_EQ(Combo("comboBox1")->currentText(), QString("1/16"));
    EXPECT_EQ(Combo("comboBox2")->currentText(), QString("1/16"));
    EXPECT_TRUE(Button("radioButton4")->isChecked());
    EXPECT_TRUE(Button("radioButton8")->isChecked());
    // Note-on / note-off: no rounding of lengths to choose, the second grid
    // is the note-off grid.
    EXPECT_FALSE(Button("radioButton6")->isEnabled());
    EXPECT_FALSE(Button("radioButton8")->isEnabled());
    EXPECT_EQ(Midi2ScoreChild<QLabel>(pWindow, "label1")->text(), QString("NoteOff"));
    EXPECT_EQ(Combo("comboBox5")->currentText(), QString("1"));
    EXPECT_EQ(Combo("comboBox3")->currentText(), QString("3"));
    EXPECT_EQ(Combo("comboBox4")->currentText(), QString("Auto"));
    EXPECT_FALSE(Button("checkBox2")->isVisible());
    // A format-1 model has its tracks already.
    EXPECT_FALSE(Button("checkBox3")->isChecked());
    EXPECT_FALSE(Button("checkBox3")->isEnabled());
    KeepWindowShot(pWindow, "Midi2ScoreDialog");

    // At 120 ticks a quarter the defaults are 30 and 30 ticks.
    m_dialog.UpdateData(TRUE);
    EXPECT_EQ(m_dialog.GetNoteOnGridTicks(), 30);
    EXPECT_EQ(m_dialog.GetSecondGridTicks(), 30);
    // The command line's conversion takes the same first choices.
    const MidiToScoreChoices shown = m_dialog.GetChoices();
    const MidiToScoreChoices first = MidiToScoreChoices::DefaultsFor(&m_midi);
    const auto fields = [](const MidiToScoreChoices& c) {
        return std::make_tuple(c.nNoteOnGrid, c.nSecondGrid, c.nQuantizeMode, c.nDurationMode, c.bInterpretTuplets,
                               c.bByChannel, c.nMaxVoice, c.nMeasuresPerSystem);
    };
    EXPECT_EQ(fields(shown), fields(first));
    const int expected[] = {3, 480, 240, 120, 60, 40, 30, 20, 15, 10};
    for (int i = 0; i < CMidi2ScoreDialog::kGridCount; ++i)
        EXPECT_EQ(CMidi2ScoreDialog::GridIndexToTicks(i, 120), expected[i]) << i;
    EXPECT_EQ(CMidi2ScoreDialog::GridIndexToTicks(-1, 120), 3);
}

TEST_F(Midi2ScoreDialogTest, AFormatZeroModelIsSplitByChannelUnlessCleared)
{
    Open(0);
    EXPECT_TRUE(Button("checkBox3")->isChecked());
    EXPECT_TRUE(Button("checkBox3")->isEnabled());
}

TEST_F(Midi2ScoreDialogTest, TheTwoGridsSettleTogether)
{
    Open(1);
    struct Case {
        const char* noteOn;
        const char* second;
        bool secondFirst;
        const char* settledOn;
        const char* settledSecond;
    };
    const Case cases[] = {
        // A triplet start pairs with a triplet or a coarser straight grid.
        {"1/2", "1/2", false, "1/2", "1/2"},
        {"1/32 Triplet", nullptr, false, "1/32", "1/4"},
        {"1/8", "1/8", false, "1/8", "1/8"},
        {"1/8 Triplet", nullptr, false, "1/8 Triplet", "1/8 Triplet"},
        {"1/16", nullptr, false, "1/16", "1/8"},
        // A finer second grid raises the note-on grid to it.
        {"1/8", "1/8", false, "1/8", "1/8"},
        {nullptr, "1/32", true, "1/32", "1/32"},
        {nullptr, "1/16 Triplet", true, "1/32 Triplet", "1/16 Triplet"},
        {"1/16", nullptr, false, "1/16", "1/16"},
    };
    for (const Case& c : cases) {
        if (c.noteOn != nullptr)
            Combo("comboBox1")->setCurrentText(c.noteOn);
        if (c.second != nullptr)
            Combo("comboBox2")->setCurrentText(c.second);
        EXPECT_EQ(Combo("comboBox1")->currentText(), QString(c.settledOn)) << c.noteOn << " " << c.second;
        EXPECT_EQ(Combo("comboBox2")->currentText(), QString(c.settledSecond)) << c.noteOn << " " << c.second;
    }
    // "1/128" as the note-on grid means no quantisation.
    Combo("comboBox1")->setCurrentText("1/128");
    EXPECT_TRUE(Button("checkBox1")->isChecked());
    EXPECT_EQ(Combo("comboBox2")->currentText(), QString("1/128"));
    for (const char* pszName : {"comboBox1", "comboBox2"})
        EXPECT_FALSE(Combo(pszName)->isEnabled()) << pszName;
    EXPECT_FALSE(Button("radioButton4")->isEnabled());
    Button("checkBox1")->click();
    EXPECT_EQ(Combo("comboBox1")->currentText(), QString("1/16"));
    EXPECT_EQ(Combo("comboBox2")->currentText(), QString("1/16"));
    EXPECT_TRUE(Button("radioButton4")->isEnabled());
    EXPECT_FALSE(Button("radioButton6")->isEnabled());
    // Note-on / duration offers the rounding of lengths.
    Button("radioButton5")->click();
    EXPECT_TRUE(Button("radioButton6")->isEnabled());
    EXPECT_EQ(Midi2ScoreChild<QLabel>(m_dialog.GetSafeHwnd(), "label1")->text(), QString("NoteDuration"));
    Button("radioButton7")->click();
    m_dialog.UpdateData(TRUE);
    EXPECT_EQ(m_dialog.m_nQuantizeMode, 1);
    EXPECT_EQ(m_dialog.m_nDurationMode, 1);
}

// ---------------------------------------------------------------- command

const char kConversionAbc[] = R"(X:1
T:Conversion
M:3/4
L:1/8
Q:1/4=100
K:G
V:1
G2 A2 B2- | B2 (3cde g2 | d6 |]
w: one two three four five six sev-en
V:2 clef=bass
G,,6 | D,6 | G,,6 |]
)";

std::vector<CStemChunk*> ConvertedChords(const CMeasure* pMeasure)
{
    std::vector<CStemChunk*> chords;
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents())
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot)
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                chords.push_back(pStem);
    return chords;
}

// Opens the MIDI file and converts it with the dialog's choices (the
// note-on grid changed when one is given); the new score document.
CQuavermill4Doc* ConvertThroughTheCommand(ScoreWindowScene& scene, const QString& strMidi, const char* pszNoteOnGrid)
{
    CQuavermill4Doc* pMidiDocument = scene.Open(strMidi.toStdString());
    EXPECT_NE(pMidiDocument, nullptr);
    if (pMidiDocument == nullptr || pMidiDocument->GetMidi() == nullptr || pMidiDocument->GetScore() != nullptr)
        return nullptr;
    bool bAsked = false;
    WhenDialogShows("CMidi2ScoreDialog", [&bAsked, pszNoteOnGrid](QWidget* pDialog) {
        bAsked = true;
        if (pszNoteOnGrid != nullptr)
            pDialog->findChild<QComboBox*>("comboBox1")->setCurrentText(pszNoteOnGrid);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pMidiDocument->OnConvertMidiToRoz();
    for (int i = 0; i < 5; ++i)
        qv::testing::ProcessPendingEvents();
    EXPECT_TRUE(bAsked);
    CQuavermill4Doc* pScoreDocument = nullptr;
    for (POSITION pos = scene.m_pTemplate->GetFirstDocPosition(); pos != nullptr;) {
        auto* pDocument = static_cast<CQuavermill4Doc*>(scene.m_pTemplate->GetNextDoc(pos));
        if (pDocument != pMidiDocument && pDocument->GetScore() != nullptr && pDocument->GetScore()->GetPartCount() > 0
            && pDocument->GetPathName().IsEmpty())
            pScoreDocument = pDocument;
    }
    return pScoreDocument;
}

int CountTriplets(const CStaff* pStaff)
{
    int nTriplets = 0;
    for (CLongChunkData* pData : pStaff->GetLongChunks())
        if (auto* pTuplet = dynamic_cast<CTupletChunkData*>(pData)) {
            EXPECT_EQ(pTuplet->GetActualNotes(), 3);
            EXPECT_EQ(pTuplet->GetNormalNotes(), 2);
            EXPECT_EQ(pTuplet->GetMembers().size(), 3u);
            ++nTriplets;
        }
    return nTriplets;
}

// The tune's notes as the ABC wrote them: quarters, one 3:2 group of
// eighths whose notes keep their syllables, the final dotted half, and no
// bar holding more than its 3/4.
void ExpectTheTunesValues(CSystemManager* pManager)
{
    std::vector<std::pair<int, int>> values; // (duration code, dots)
    std::vector<int> pitches;
    std::vector<std::string> lyrics;
    for (int m = 0; m < 3; ++m)
        for (CStemChunk* pStem : ConvertedChords(pManager->GetStaff(0)->GetMeasure(m))) {
            values.emplace_back(pStem->GetDurationCode(), pStem->GetDots());
            pitches.push_back(pStem->GetNotes().front()->GetSoundingPitch(true));
            const LyricSyllable syllable = pStem->GetVerticalEvent()->GetLyricLine(0);
            if (m == 1 && !syllable.Text.IsEmpty())
                lyrics.emplace_back(syllable.Text.GetString());
        }
    EXPECT_EQ(lyrics, (std::vector<std::string>{"five", "six", "sev", "en"}));
    EXPECT_EQ(pitches, (std::vector<int>{67, 69, 71, 71, 72, 74, 76, 79, 74}));
    const std::pair<int, int> quarter{4, 0}, eighth{5, 0}, dottedHalf{3, 1};
    EXPECT_EQ(values, (std::vector<std::pair<int, int>>{quarter, quarter, quarter, quarter, eighth, eighth, eighth,
                                                         quarter, dottedHalf}));
    EXPECT_EQ(CountTriplets(pManager->GetStaff(0)), 1);
    const CTimeSignatureChunk* pTime = pManager->GetSystem(0)->GetTimeSignature();
    ASSERT_NE(pTime, nullptr);
    for (int m = 0; m < 3; ++m)
        EXPECT_LE(pManager->GetSystem(m)->GetContentDuration(), pTime->GetMeasureLength()) << m;
}

// The tune as abc2midi writes it (every note a tick after its beat and a
// tick short); an empty name when abc2midi is missing.
QString WriteAbcTuneAsMidi(const QTemporaryDir& folder)
{
    const QString strAbc = folder.filePath("conversion.abc");
    const QString strMidi = folder.filePath("conversion.mid");
    std::ofstream(strAbc.toStdString()) << kConversionAbc;
    QProcess abc2midi;
    abc2midi.start("abc2midi", {strAbc, "-o", strMidi});
    if (!abc2midi.waitForStarted())
        return {};
    EXPECT_TRUE(abc2midi.waitForFinished());
    EXPECT_TRUE(QFile::exists(strMidi)) << abc2midi.readAllStandardOutput().toStdString();
    return strMidi;
}

TEST(MidiToRozCommand, AnAbcTuneComesOutAsWritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strMidi = WriteAbcTuneAsMidi(folder);
    if (strMidi.isEmpty())
        QV_MISSING_PREREQUISITE("abc2midi (Debian package abcmidi) is not installed");

    ScoreWindowScene scene(1200, 900);
    CQuavermill4Doc* pScoreDocument = ConvertThroughTheCommand(scene, strMidi, nullptr);
    ASSERT_NE(pScoreDocument, nullptr);
    CSystemManager* pManager = pScoreDocument->GetScore()->GetPart(0)->GetSystemManager();
    // Three bars: the end of track a little after the last one adds none.
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    const CTimeSignatureChunk* pTime = pManager->GetSystem(0)->GetTimeSignature();
    ASSERT_NE(pTime, nullptr);
    for (int s = 0; s < 2; ++s) {
        const CMeasure* pFirst = pManager->GetStaff(s)->GetMeasure(0);
        ASSERT_NE(pFirst->GetKeySignature(), nullptr) << s;
        EXPECT_EQ(pFirst->GetKeySignature()->GetAccidentalCount(), 1) << s;
        EXPECT_EQ(pFirst->GetKeySignature()->GetAccidentalKind(), CKeySignatureChunk::KIND_SHARPS) << s;
        EXPECT_EQ(pFirst->GetClefAt(0)->GetType(), s == 0 ? CClefChunk::TYPE_TREBLE : CClefChunk::TYPE_BASS) << s;
    }
    // The B tied over the bar line.
    int nTies = 0;
    for (CLongChunkData* pData : pManager->GetStaff(0)->GetLongChunks())
        nTies += dynamic_cast<CTieChunkData*>(pData) != nullptr ? 1 : 0;
    EXPECT_EQ(nTies, 1);
    std::vector<int> pitches;
    std::vector<std::string> lyrics;
    for (int m = 0; m < 3; ++m)
        for (CStemChunk* pStem : ConvertedChords(pManager->GetStaff(0)->GetMeasure(m))) {
            pitches.push_back(pStem->GetNotes().front()->GetSoundingPitch(true));
            const LyricSyllable syllable = pStem->GetVerticalEvent()->GetLyricLine(0);
            if (!syllable.Text.IsEmpty())
                lyrics.emplace_back(syllable.Text.GetString());
        }
    EXPECT_EQ(pitches, (std::vector<int>{67, 69, 71, 71, 72, 74, 76, 79, 74}));
    // The karaoke text events are the lyrics, the hyphenated word in two.
    // abc2midi gives the tied B two syllables at one time; one is written.
    ASSERT_EQ(lyrics.size(), 7u);
    EXPECT_TRUE(lyrics[2] == "three" || lyrics[2] == "four") << lyrics[2];
    lyrics.erase(lyrics.begin() + 2);
    EXPECT_EQ(lyrics, (std::vector<std::string>{"one", "two", "five", "six", "sev", "en"}));
    // The 1/16 grid of the defaults cannot hold the triplet, but abc2midi
    // wrote it on its places: it stays a triplet of eighths, not a
    // sixteenth, an eighth and a sixteenth.
    ExpectTheTunesValues(pManager);
    // No other track of the karaoke file has lyrics (abc2midi names the
    // bass track in a text event).
    for (int m = 0; m < 3; ++m)
        for (CStemChunk* pStem : ConvertedChords(pManager->GetStaff(1)->GetMeasure(m)))
            EXPECT_TRUE(pStem->GetVerticalEvent()->GetLyricLine(0).Text.IsEmpty()) << m;

    CQuavermill4View* pView = ScoreWindowScene::PaneView(pScoreDocument, 1);
    ASSERT_NE(pView, nullptr);
    ScoreWindowScene::FrameOf(pView)->GetSafeHwnd()->showMaximized();
    for (int i = 0; i < 5; ++i)
        qv::testing::ProcessPendingEvents();
    KeepWindowShot(ScoreWindowScene::FrameOf(pView)->GetSafeHwnd(), "MidiToRozConvertedScore");
}

TEST(MidiToRozCommand, ATripletGridKeepsTheTripletAndThePlainValues)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strMidi = WriteAbcTuneAsMidi(folder);
    if (strMidi.isEmpty())
        QV_MISSING_PREREQUISITE("abc2midi (Debian package abcmidi) is not installed");

    // "1/8 Triplet" interprets tuplets; the notes a tick off their places
    // still go onto the grid, so the quarters stay quarters and the
    // triplet is one 3:2 group of eighths.
    ScoreWindowScene scene(1200, 900);
    CQuavermill4Doc* pScoreDocument = ConvertThroughTheCommand(scene, strMidi, "1/8 Triplet");
    ASSERT_NE(pScoreDocument, nullptr);
    CSystemManager* pManager = pScoreDocument->GetScore()->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    ExpectTheTunesValues(pManager);

    CQuavermill4View* pView = ScoreWindowScene::PaneView(pScoreDocument, 1);
    ASSERT_NE(pView, nullptr);
    ScoreWindowScene::FrameOf(pView)->GetSafeHwnd()->showMaximized();
    for (int i = 0; i < 5; ++i)
        qv::testing::ProcessPendingEvents();
    KeepWindowShot(ScoreWindowScene::FrameOf(pView)->GetSafeHwnd(), "MidiToRozConvertedOnATripletGrid");
}

} // namespace
} // namespace qv
