// The karaoke window as a singer sees it: the lyrics of a score's model in
// a line under a bouncing ball, the syllable being sung in its own colour
// as the play position moves, the sung ones fading out. The ball's beat and
// the page turning stay sound whatever the settings or the window's width.
// Screenshots are kept among the test artefacts.
#include "../ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/PlayHints.h"
#include "Score/Measure.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiKaraokeView.h"
#include "UI/MidiViews/MidiNewView.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace qv {
namespace {

using qv::testing::FindDocumentView;
using qv::testing::KeepWindowShot;
using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

KaraokeSyllable Syllable(int nStart, int nDuration, int nLeft, int nRight)
{
    KaraokeSyllable syllable;
    syllable.strText = "la";
    syllable.nStart = nStart;
    syllable.nDuration = nDuration;
    syllable.nLeft = nLeft;
    syllable.nRight = nRight;
    return syllable;
}

TEST(KaraokeSettings, StoredValuesGiveADivisorAndAHeightOfAtLeastOne)
{
    const struct {
        int nStored, nDivisor, nHeight;
    } cases[] = {{0, 1, 20}, {1, 2, 30}, {2, 4, 40}, {4, 4, 60}, {3, 3, 50}, {8, 8, 8}, {-5, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(KaraokeBallDivisor(c.nStored), c.nDivisor) << c.nStored;
        EXPECT_EQ(KaraokeTextSize(c.nStored), c.nHeight) << c.nStored;
    }
}

// The ball is up at each beat of its frequency and down on the band at
// every second one; a divisor beyond the division (a setting of 1000 at
// 480 ticks a quarter) once divided by zero.
TEST(KaraokeBall, BouncesOnceABeatAndSurvivesADivisorBeyondTheDivision)
{
    constexpr int kThird = 232;
    EXPECT_EQ(KaraokeBallY(0, 480, 1, kThird), 200);
    EXPECT_EQ(KaraokeBallY(480, 480, 1, kThird), 0);
    EXPECT_EQ(KaraokeBallY(960, 480, 1, kThird), 200);
    EXPECT_EQ(KaraokeBallY(240, 480, 2, kThird), 0);
    EXPECT_EQ(KaraokeBallY(120, 480, 4, kThird), 0);
    for (int nDivisor : {0, 1000, -4}) {
        const int y = KaraokeBallY(7, 480, nDivisor, kThird);
        EXPECT_GE(y, 0) << nDivisor;
        EXPECT_LE(y, 200) << nDivisor;
    }
    EXPECT_GE(KaraokeBallY(7, 0, 1, kThird), 0);
}

// The page turns by (right - a tenth) so that the ball stays between a
// tenth of the width and the right edge less a tenth; a client of no width
// has no page to turn and once looped for good.
TEST(KaraokeBall, PagesKeepTheBallInItsBandAndANarrowClientKeepsTheOffset)
{
    EXPECT_EQ(KaraokePageOffset(500, 0, 1000, 1000), 0);
    EXPECT_EQ(KaraokePageOffset(950, 0, 1000, 1000), 900);
    EXPECT_EQ(KaraokePageOffset(2750, 0, 1000, 1000), 2700);
    EXPECT_EQ(KaraokePageOffset(950, 900, 1000, 1000), 900);
    // Back before the page: it turns back, never beyond a tenth left of 0.
    EXPECT_EQ(KaraokePageOffset(120, 900, 1000, 1000), 0);
    EXPECT_EQ(KaraokePageOffset(-1, 0, 1000, 1000), -100);
    EXPECT_EQ(KaraokePageOffset(5000, 42, 0, 0), 42);
    EXPECT_EQ(KaraokePageOffset(-5000, 42, 0, 0), 42);
    EXPECT_EQ(KaraokePageOffset(5000, 0, 9, 9), 4995);
}

TEST(KaraokeBall, SungSyllablesFadeBetweenTheBackgroundAndTheLyricColour)
{
    constexpr COLORREF kWhite = 0xFFFFFF;
    constexpr COLORREF kLyric = 0x800040;
    EXPECT_EQ(KaraokeFadeColor(0, 200, kWhite, kLyric), kWhite);
    EXPECT_EQ(KaraokeFadeColor(-30, 200, kWhite, kLyric), kWhite);
    EXPECT_EQ(KaraokeFadeColor(200, 200, kWhite, kLyric), kLyric);
    EXPECT_EQ(KaraokeFadeColor(900, 200, kWhite, kLyric), kLyric);
    // Half-way per channel, truncated toward zero: red 0xFF + (0x40 - 0xFF) / 2.
    EXPECT_EQ(KaraokeFadeColor(100, 200, kWhite, kLyric), COLORREF(0xC080A0));
    // A ball left of 0 (ball scrolling) gives one of the two, never a colour between.
    EXPECT_EQ(KaraokeFadeColor(10, -5, kWhite, kLyric), kLyric);
}

// The ball's x moves along the syllables from the last one found; before
// the first it runs up to it, after the last one's end none is current.
TEST(KaraokeLineTest, TheBallRunsAlongTheSyllablesAndMovesTheCurrentOne)
{
    KaraokeLine line;
    line.pTrack = nullptr;
    line.syllables = {Syllable(100, 100, 0, 40), Syllable(200, 200, 40, 100), Syllable(400, 100, 100, 130)};
    EXPECT_EQ(line.XAtTime(50), -50);
    EXPECT_EQ(line.nCurrent, -1);
    EXPECT_EQ(line.XAtTime(150), 20);
    EXPECT_EQ(line.nCurrent, 0);
    EXPECT_EQ(line.XAtTime(300), 70);
    EXPECT_EQ(line.nCurrent, 1);
    EXPECT_EQ(line.XAtTime(450), 115);
    EXPECT_EQ(line.nCurrent, 2);
    EXPECT_EQ(line.XAtTime(500), 130);
    EXPECT_EQ(line.nCurrent, 3);
    // Back to the start, as a rewind does.
    EXPECT_EQ(line.XAtTime(100), 0);
    EXPECT_EQ(line.nCurrent, 0);
    KaraokeLine empty;
    EXPECT_EQ(empty.XAtTime(100), 0);
}

// Syllables sung at the same tick stand one above the other; the wider
// one pushes what follows in every line.
TEST(KaraokeLineTest, AlignedLinesPutTheSameTickAtTheSameX)
{
    std::vector<KaraokeLine> lines(2);
    lines[0].syllables = {Syllable(0, 100, 0, 80), Syllable(100, 100, 80, 120), Syllable(200, 100, 120, 150)};
    lines[1].syllables = {Syllable(0, 100, 0, 20), Syllable(100, 100, 20, 90), Syllable(200, 100, 90, 110)};
    AlignKaraokeLines(&lines);
    EXPECT_EQ(lines[0].syllables[1].nLeft, 80);
    EXPECT_EQ(lines[1].syllables[1].nLeft, 80);
    EXPECT_EQ(lines[0].syllables[2].nLeft, 150);
    EXPECT_EQ(lines[1].syllables[2].nLeft, 150);
    // Each keeps at least its own width.
    for (const KaraokeLine& line : lines) {
        EXPECT_GE(line.syllables[1].nRight - line.syllables[1].nLeft, 40);
        EXPECT_LE(line.syllables[1].nRight, line.syllables[2].nLeft);
    }
}

class MidiKaraokeViewTest : public ::testing::Test {
protected:
    CMidiKaraokeView* Open(const std::string& path)
    {
        m_pDocument = m_scene.Open(path);
        if (m_pDocument == nullptr || m_pDocument->GetMidi() == nullptr)
            return nullptr;
        m_pDocument->OpenChosenMidiView(CMidiNewView::kKaraoke, nullptr);
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        return FindDocumentView<CMidiKaraokeView>(m_pDocument);
    }

    void Play(int nTick)
    {
        CMidi* pMidi = m_pDocument->GetMidi();
        CPlayTimeHint hint(pMidi, {nTick}, nTick, true, false, true);
        m_pDocument->UpdateAllViews(nullptr, CPlayTimeHint::kKind, &hint);
        ProcessPendingEvents();
    }

    // A song for one voice in 4/4, whose first measure goes on with the
    // given notes (and measures), opened from a file.
    CMidiKaraokeView* OpenSong(const std::string& strMeasures)
    {
        const std::string xml =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
                        "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
                        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
                        "<time><beats>4</beats><beat-type>4</beat-type></time>"
                        "<clef><sign>G</sign><line>2</line></clef></attributes>")
            + strMeasures + "</measure></part></score-partwise>";
        if (!m_dir.isValid())
            return nullptr;
        const QString path = m_dir.filePath("song.xml");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(xml.c_str());
        file.close();
        return Open(path.toStdString());
    }

    ScoreWindowScene m_scene{1400, 900};
    CQuavermill4Doc* m_pDocument = nullptr;
    QTemporaryDir m_dir;
};

// The lyric events of the track, in order, as the karaoke line should
// show them: a word's last syllable followed by a blank.
std::vector<std::string> LyricTexts(const CMidiTrack* pTrack)
{
    std::vector<std::string> texts;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (const auto* pLyric = dynamic_cast<const CMidiLyricText*>(pEvent))
                texts.emplace_back(pLyric->GetText().GetString());
        }
    }
    return texts;
}

TEST_F(MidiKaraokeViewTest, TheLyricsFollowThePlayPositionUnderTheBall)
{
    CMidiKaraokeView* pView = Open(SuiteFile("61a-Lyrics.xml"));
    ASSERT_NE(pView, nullptr);
    CWnd* pFrame = pView->GetParentFrame();
    // The window spans the document area, a third of its height.
    const QWidget* pArea = pFrame->GetSafeHwnd()->parentWidget();
    ASSERT_NE(pArea, nullptr);
    EXPECT_EQ(pFrame->GetSafeHwnd()->width(), pArea->width());
    EXPECT_NEAR(pFrame->GetSafeHwnd()->height(), pArea->height() / 3, 2);
    EXPECT_EQ(pView->GetFontSize(), 40);

    CMidiPart* pPart = m_pDocument->GetMidi()->GetPart(0);
    ASSERT_NE(pPart, nullptr);
    CMidiTrack* pSung = nullptr;
    for (int t = 0; t < pPart->GetTrackCount() && pSung == nullptr; ++t) {
        if (!LyricTexts(pPart->GetTrack(t)).empty())
            pSung = pPart->GetTrack(t);
    }
    ASSERT_NE(pSung, nullptr);
    const std::vector<std::string> expected = LyricTexts(pSung);
    ASSERT_EQ(expected.size(), 7u);
    const KaraokeLine* pLine = nullptr;
    for (const KaraokeLine& line : pView->GetLines()) {
        if (line.pTrack == pSung)
            pLine = &line;
    }
    ASSERT_NE(pLine, nullptr);
    std::vector<std::string> shown;
    for (const KaraokeSyllable& syllable : pLine->syllables)
        shown.emplace_back(syllable.strText.GetString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Tra", "la", "li ", "Ja! ", "Tra", "ra! ", "Bah! "}));
    EXPECT_EQ(expected.front(), "Tra");
    EXPECT_EQ(expected[2], "li ");
    for (size_t i = 1; i < pLine->syllables.size(); ++i)
        EXPECT_EQ(pLine->syllables[i].nLeft, pLine->syllables[i - 1].nRight) << i;

    QWidget* pWindow = pFrame->GetSafeHwnd();
    KeepWindowShot(pWindow, "karaoke-before-playback");
    // Before playback nothing is being sung.
    EXPECT_EQ(pView->GetPosition(), -1);

    const KaraokeSyllable& third = pLine->syllables[2];
    Play(third.nStart + 1);
    EXPECT_EQ(pView->GetPosition(), third.nStart + 1);
    pWindow->grab();
    const KaraokeLine* pAfter = nullptr;
    for (const KaraokeLine& line : pView->GetLines()) {
        if (line.pTrack == pSung)
            pAfter = &line;
    }
    ASSERT_NE(pAfter, nullptr);
    EXPECT_EQ(pAfter->nCurrent, 2);
    KeepWindowShot(pWindow, "karaoke-singing-li");

    // A hint of another model, or a negative tick, leaves the position.
    Play(-5);
    EXPECT_EQ(pView->GetPosition(), third.nStart + 1);

    // The ball travels and the lines turn by pages, in the window as it is
    // and in one of no width, where a page is no step at all.
    pView->OnScrolling(ID_KARAOKE_SCROLL_BALL);
    pView->OnBallFrequency(ID_KARAOKE_BALL_SIXTEENTH);
    EXPECT_TRUE(pView->IsBallScrolling());
    EXPECT_EQ(pView->GetBallDivisor(), 4);
    KeepWindowShot(pWindow, "karaoke-ball-scrolling");
    pView->GetSafeHwnd()->setFixedWidth(0);
    pWindow->grab();
    pView->GetSafeHwnd()->setFixedWidth(1);
    pWindow->grab();
}

// A song of two bars whose first is repeated: the first pass sings the
// first verse, the repeat the second (its second note has no second verse
// and keeps the first), the last bar its one verse. The bars follow each
// other in the line as they are performed, each pass at its own time.
TEST_F(MidiKaraokeViewTest, ARepeatedBarSingsTheNextVerseOnItsSecondPass)
{
    const auto Note = [](const char* pLyrics) {
        return std::string("<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration>"
                           "<type>half</type>")
               + pLyrics + "</note>";
    };
    CMidiKaraokeView* pView =
        OpenSong(Note("<lyric number=\"1\"><syllabic>single</syllabic><text>one</text></lyric>"
                      "<lyric number=\"2\"><syllabic>single</syllabic><text>two</text></lyric>")
                 + Note("<lyric number=\"1\"><syllabic>single</syllabic><text>sing</text></lyric>")
                 + "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/>"
                   "</barline></measure><measure number=\"2\">"
                 + Note("<lyric number=\"1\"><syllabic>single</syllabic><text>end</text></lyric>") + Note(""));
    ASSERT_NE(pView, nullptr);
    const int nBar = 4 * m_pDocument->GetMidi()->GetDivision();
    const KaraokeLine* pLine = nullptr;
    for (const KaraokeLine& line : pView->GetLines()) {
        const bool bSung = std::any_of(line.syllables.begin(), line.syllables.end(),
                                       [](const KaraokeSyllable& s) { return s.strText == "one "; });
        if (line.pTrack != nullptr && bSung)
            pLine = &line;
    }
    ASSERT_NE(pLine, nullptr);
    std::vector<std::pair<std::string, int>> shown;
    for (const KaraokeSyllable& syllable : pLine->syllables)
        shown.emplace_back(syllable.strText.GetString(), syllable.nStart);
    const std::vector<std::pair<std::string, int>> expected = {
        {"one ", 0}, {"sing ", nBar / 2}, {"two ", nBar}, {"sing ", nBar + nBar / 2}, {"end ", 2 * nBar}};
    EXPECT_EQ(shown, expected);
    for (size_t i = 1; i < pLine->syllables.size(); ++i)
        EXPECT_EQ(pLine->syllables[i].nLeft, pLine->syllables[i - 1].nRight) << i;

    // The repeat's performed time puts the second verse under the ball.
    Play(nBar + 1);
    const KaraokeLine* pAfter = nullptr;
    for (const KaraokeLine& line : pView->GetLines())
        if (line.pTrack == pLine->pTrack)
            pAfter = &line;
    ASSERT_NE(pAfter, nullptr);
    EXPECT_EQ(pAfter->nCurrent, 2);
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "karaoke-second-verse");
}

// A bar marked as repeating the bar before it sings that bar's words at
// its own time (its own notes have none); a bar with no bar written out
// before it sings nothing at all.
TEST_F(MidiKaraokeViewTest, ABarThatRepeatsTheBarBeforeSingsItsWords)
{
    const auto Note = [](const char* pText) {
        std::string strNote = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><type>half</type>";
        if (*pText != 0)
            strNote += std::string("<lyric number=\"1\"><syllabic>single</syllabic><text>") + pText + "</text></lyric>";
        return strNote + "</note>";
    };
    CMidiKaraokeView* pView = OpenSong(Note("one") + Note("sing") + "</measure><measure number=\"2\">" + Note("")
                                       + Note("") + "</measure><measure number=\"3\">" + Note("end") + Note(""));
    ASSERT_NE(pView, nullptr);
    const int nBar = 4 * m_pDocument->GetMidi()->GetDivision();
    CMidiTrack* pSung = nullptr;
    for (const KaraokeLine& line : pView->GetLines()) {
        for (const KaraokeSyllable& syllable : line.syllables)
            if (syllable.strText == "one ")
                pSung = line.pTrack;
    }
    ASSERT_NE(pSung, nullptr);
    CMidiMeasure* pFirst = pSung->GetFirstMeasure();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pFirst->GetNext(), nullptr);
    ASSERT_NE(pFirst->GetNext()->GetScoreMeasure(), nullptr);
    const auto Sung = [&] {
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        std::vector<std::pair<std::string, int>> shown;
        for (const KaraokeLine& line : pView->GetLines())
            if (line.pTrack == pSung)
                for (const KaraokeSyllable& syllable : line.syllables)
                    shown.emplace_back(syllable.strText.GetString(), syllable.nStart);
        return shown;
    };
    pFirst->GetNext()->GetScoreMeasure()->SetRepeatFlag(true);
    const std::vector<std::pair<std::string, int>> repeated = {
        {"one ", 0}, {"sing ", nBar / 2}, {"one ", nBar}, {"sing ", nBar + nBar / 2}, {"end ", 2 * nBar}};
    EXPECT_EQ(Sung(), repeated);
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "karaoke-repeated-bar");

    pFirst->GetScoreMeasure()->SetRepeatFlag(true);
    const std::vector<std::pair<std::string, int>> nothingBefore = {{"end ", 2 * nBar}};
    EXPECT_EQ(Sung(), nothingBefore);
}

} // namespace
} // namespace qv
