// Measure timing beyond the plain voices: grace events, new rests and notes
// at a musical position, aligning a measure to another, and the clean-up of
// chords left without notes; the vertical-event atoms they rely on.
#include "Ids/StringIds.h"
#include "Score/Note.h"
#include "Score/Operations/OpVerticalEvent.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/TimeSignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kMeasureTimingQuarter = 43008;
constexpr int kMeasureTimingEighth = 21504;

class MeasureTimingTest : public ::testing::Test {
protected:
    MeasureTimingTest()
        : m_meter(m_grid.NewId())
    {
        m_meter.Set(4, 4, false);
        m_grid.System(0)->SetTimeSignature(&m_meter);
    }
    ~MeasureTimingTest() override { m_grid.System(0)->SetTimeSignature(nullptr); }

    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* Measure(int nStaff = 0) { return m_grid.Measure(nStaff, 0); }
    // A chord of one note in voice 0 of a new event (inside an open step).
    CVerticalEventChunk* Chord(CMeasure* pMeasure, int x, int nCode)
    {
        CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(pMeasure, x);
        T()->InsertNote(T()->InsertStem(pEvent, 0, nCode), 0x88004);
        return pEvent;
    }
    static std::vector<int> Times(const CMeasure* pMeasure)
    {
        std::vector<int> times;
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
                times.push_back(static_cast<const CVerticalEventChunk*>(pChunk)->GetEventTime());
        }
        return times;
    }
    // Four quarters at x 4000, 12000, 20000, 28000, with a grace event of
    // one eighth before the event of the given index.
    CVerticalEventChunk* QuartersWithGrace(int nBefore, BYTE nKind)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pGrace = nullptr;
        for (int i = 0; i < 4; ++i) {
            if (i == nBefore) {
                pGrace = Chord(Measure(), 4000 + i * 8000 - 1000, 5);
                pGrace->SetGraceKindUndoable(T(), nKind);
            }
            Chord(Measure(), 4000 + i * 8000, 4);
        }
        T()->End();
        Measure()->RebuildColumn();
        return pGrace;
    }

    ScoreGrid m_grid{2, 1};
    CTimeSignatureChunk m_meter;
};

} // namespace

TEST_F(MeasureTimingTest, GraceEventsTakeTheirTimeBeforeOrFromTheMainEvent)
{
    // An acciaccatura (an eighth lasts 6/15 of its length as a grace note)
    // before a later main event takes its time from the note before.
    const int acciaccatura = kMeasureTimingEighth * 6 / 15;
    QuartersWithGrace(2, GRACE_ACCIACCATURA);
    EXPECT_EQ(Times(Measure()), (std::vector<int>{0, kMeasureTimingQuarter, 2 * kMeasureTimingQuarter - acciaccatura, 2 * kMeasureTimingQuarter, 3 * kMeasureTimingQuarter}));
    EXPECT_FALSE(Measure()->HasRhythmError());
}

TEST_F(MeasureTimingTest, GraceBeforeTheFirstEventPushesTheMainEventLater)
{
    struct Case {
        BYTE kind;
        int length;
    };
    for (const Case& c : {Case{GRACE_ACCIACCATURA, kMeasureTimingEighth * 6 / 15}, Case{GRACE_APPOGGIATURA, kMeasureTimingEighth / 3}}) {
        ScoreGrid grid(1, 1);
        CTimeSignatureChunk meter(grid.NewId());
        meter.Set(4, 4, false);
        grid.System(0)->SetTimeSignature(&meter);
        CMeasure* pMeasure = grid.Measure(0, 0);
        CTransaction* pTransaction = grid.Transaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pGrace = pTransaction->InsertVerticalEvent(pMeasure, 2000);
        pTransaction->InsertNote(pTransaction->InsertStem(pGrace, 0, 5), 0x88004);
        pGrace->SetGraceKindUndoable(pTransaction, c.kind);
        std::vector<CVerticalEventChunk*> mains;
        for (int i = 0; i < 4; ++i) {
            mains.push_back(pTransaction->InsertVerticalEvent(pMeasure, 4000 + i * 8000));
            pTransaction->InsertNote(pTransaction->InsertStem(mains.back(), 0, 4), 0x88004);
        }
        pTransaction->End();
        pMeasure->RebuildColumn();
        EXPECT_EQ(pGrace->GetEventTime(), 0);
        EXPECT_EQ(mains[0]->GetEventTime(), c.length);
        EXPECT_EQ(mains[0]->GetTimeShift(), c.length);
        // The main note sounds for what is left of it, and the voice still
        // fills the measure.
        EXPECT_EQ(mains[0]->GetVoiceChunk(0)->GetTicks(false), kMeasureTimingQuarter - c.length);
        EXPECT_EQ(mains[1]->GetEventTime(), kMeasureTimingQuarter);
        EXPECT_FALSE(pMeasure->HasRhythmError()) << int(c.kind);
        // Without the grace pass the grace event keeps its time.
        pGrace->SetEventTime(777);
        pMeasure->RebuildVerticalEvents(1);
        EXPECT_EQ(pGrace->GetEventTime(), 777);
        grid.System(0)->SetTimeSignature(nullptr);
    }
}

TEST_F(MeasureTimingTest, DurationMasksGiveCodeAndDots)
{
    struct Case {
        int mask;
        int code;
        int dots;
    };
    const Case cases[] = {{512, 2, 0},  {1024, 1, 0}, {128, 4, 0}, {0xC0, 4, 1},  {0xE0, 4, 2},  {0xD0, 4, 1},
                          {4, 9, 0},    {7, 9, 2},    {0, 4, 0},   {3, 4, 0},     {0x7FF, 1, 10}};
    for (const Case& c : cases) {
        int code = 0;
        int dots = 0;
        CMeasure::DecodeDurationMask(c.mask, &code, &dots);
        EXPECT_EQ(code, c.code) << c.mask;
        EXPECT_EQ(dots, c.dots) << c.mask;
    }
}

TEST_F(MeasureTimingTest, RestsAreInsertedAtAMusicalPosition)
{
    // An empty measure: a whole rest in a new event at the middle.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pWhole = Measure()->InsertWholeRest(T());
    T()->End();
    ASSERT_NE(pWhole, nullptr);
    EXPECT_EQ(pWhole->GetDurationCode(), 2);
    EXPECT_EQ(pWhole->GetVoice(), 0);
    ASSERT_EQ(Measure()->CountEvents(), 1);
    EXPECT_EQ(pWhole->GetVerticalEvent()->GetPosition(), 16384);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Measure()->CountEvents(), 0);

    // Quarters at 0 and a quarter: a dotted eighth rest joins the second
    // event in voice 1; the same slot again, or a bad slot, gives nothing.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Chord(Measure(), 1000, 4);
    CVerticalEventChunk* pSecond = Chord(Measure(), 9000, 4);
    CRestChunk* pRest = Measure()->InsertRestAt(T(), 0.25, 0x60, 1);
    EXPECT_EQ(Measure()->InsertRestAt(T(), 0.25, 0x40, 1), nullptr);
    EXPECT_EQ(Measure()->InsertRestAt(T(), 0.25, 0x40, 4), nullptr);
    EXPECT_EQ(Measure()->InsertRestAt(T(), 0.25, 0x40, -1), nullptr);
    T()->End();
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pRest->GetVerticalEvent(), pSecond);
    EXPECT_EQ(pRest->GetDurationCode(), 5);
    EXPECT_EQ(pRest->GetDots(), 1);
    EXPECT_EQ(Measure()->CountEvents(), 2);
}

TEST_F(MeasureTimingTest, AMeasureIsAlignedToTheTimesOfAnother)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (int i = 0; i < 4; ++i)
        Chord(Measure(0), 1000 + i * 8000, 4);
    // The staff below: a half and two quarters placed anyhow.
    Chord(Measure(1), 3000, 3);
    Chord(Measure(1), 3500, 4);
    Chord(Measure(1), 30000, 4);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Measure(1)->AlignToMeasure(T(), Measure(0));
    T()->End();
    std::vector<int> places;
    for (const CMeasureChunk* pChunk : Measure(1)->GetChunks())
        places.push_back(pChunk->GetPosition());
    EXPECT_EQ(places, (std::vector<int>{1000, 17000, 25000}));
    // One step takes the whole alignment back.
    ASSERT_TRUE(m_grid.History().Undo());
    places.clear();
    for (const CMeasureChunk* pChunk : Measure(1)->GetChunks())
        places.push_back(pChunk->GetPosition());
    EXPECT_EQ(places, (std::vector<int>{3000, 3500, 30000}));
}

TEST_F(MeasureTimingTest, CleanUpRemovesChordsWithoutNotesAndEmptiedEvents)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pKept = Chord(Measure(), 1000, 4);
    // An event whose only chord has lost its notes, and one that holds a
    // rest beside such a chord.
    CVerticalEventChunk* pEmptied = T()->InsertVerticalEvent(Measure(), 9000);
    CStemChunk* pBare = T()->InsertStem(pEmptied, 0, 4);
    CVerticalEventChunk* pMixed = T()->InsertVerticalEvent(Measure(), 17000);
    T()->InsertRest(pMixed, 0, 4);
    CStemChunk* pBare2 = T()->InsertStem(pMixed, 1, 4);
    T()->End();
    ASSERT_NE(pBare, nullptr);
    ASSERT_NE(pBare2, nullptr);
    EXPECT_FALSE(pBare->IsValid());
    const DWORD emptiedId = pEmptied->GetId();
    const DWORD bareId = pBare->GetId();
    const DWORD mixedId = pMixed->GetId();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Measure()->DeleteInvalidChunksUndoable(T());
    T()->End();
    EXPECT_EQ(Measure()->FindChunkById(emptiedId), nullptr);
    ASSERT_EQ(Measure()->CountEvents(), 2);
    EXPECT_EQ(pKept->CountVoiceChunks(), 1);
    EXPECT_EQ(pMixed->CountVoiceChunks(), 1);
    EXPECT_EQ(pMixed->GetVoiceChunk(1), nullptr);

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CVerticalEventChunk*>(Measure()->FindChunkById(emptiedId));
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pBack->GetVoiceChunk(0), nullptr);
    EXPECT_EQ(pBack->GetVoiceChunk(0)->GetId(), bareId);
    EXPECT_EQ(static_cast<CVerticalEventChunk*>(Measure()->FindChunkById(mixedId))->CountVoiceChunks(), 2);
}

TEST_F(MeasureTimingTest, DeletedEventComesBackWithItsGraceKindAndLyrics)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = Chord(Measure(), 5000, 5);
    pEvent->SetGraceKindUndoable(T(), GRACE_ACCIACCATURA);
    T()->End();
    for (int line = 0; line < 3; ++line)
        pEvent->SetLyricUndoable(T(), line, LyricSyllable(CString(line == 1 ? "" : "la"), '-', line));
    // The empty middle line is kept between two sung ones.
    EXPECT_EQ(pEvent->GetLyrics().size(), 3u);
    EXPECT_EQ(pEvent->CountLyricLines(), 2);
    EXPECT_EQ(Measure()->GetLyricLineCount(), 3);
    const DWORD id = pEvent->GetId();

    EXPECT_TRUE(pEvent->DeleteUndoable(T()));
    EXPECT_EQ(Measure()->FindChunkById(id), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CVerticalEventChunk*>(Measure()->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetGraceKind(), GRACE_ACCIACCATURA);
    ASSERT_EQ(pBack->GetLyrics().size(), 3u);
    EXPECT_EQ(pBack->GetLyricLine(2).Text, CString("la"));
    EXPECT_TRUE(pBack->GetLyricLine(1).IsEmpty);
    ASSERT_NE(pBack->GetVoiceChunk(0), nullptr);
    EXPECT_NE(pBack->GetVoiceChunk(0)->GetFirstNote(), nullptr);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Measure()->FindChunkById(id), nullptr);
}

TEST_F(MeasureTimingTest, LyricLinesGrowAndTrim)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = Chord(Measure(), 5000, 4);
    T()->End();
    // An empty syllable beyond the lines changes nothing; a line the
    // record cannot hold is refused.
    EXPECT_TRUE(pEvent->SetLyricLine(LyricSyllable(), 5));
    EXPECT_TRUE(pEvent->GetLyrics().empty());
    EXPECT_FALSE(pEvent->SetLyricLine(LyricSyllable(CString("x"), ' ', 0), 255));
    EXPECT_FALSE(pEvent->SetLyricLine(LyricSyllable(CString("x"), ' ', 0), -1));
    EXPECT_TRUE(pEvent->SetLyricLine(LyricSyllable(CString("x"), ' ', 3), 3));
    EXPECT_EQ(pEvent->GetLyrics().size(), 4u);
    EXPECT_EQ(Measure()->GetLyricLineCount(), 4);
    EXPECT_FALSE(Measure()->IsLyricLineEmpty(3));
    EXPECT_TRUE(Measure()->IsLyricLineEmpty(1));
    // Emptying the last line trims every empty line at the end.
    EXPECT_TRUE(pEvent->SetLyricLine(LyricSyllable(), 3));
    EXPECT_TRUE(pEvent->GetLyrics().empty());
    EXPECT_EQ(Measure()->GetLyricLineCount(), 0);
}

TEST_F(MeasureTimingTest, VoicesAreReorderedAndTheInverseRestoresThem)
{
    EXPECT_EQ(COpVeReorderVoices::Invert({2, 0, 1, 3}), (COpVeReorderVoices::Permutation{1, 2, 0, 3}));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(Measure(), 5000);
    CStemChunk* pFirst = T()->InsertStem(pEvent, 0, 4);
    T()->InsertNote(pFirst, 0x88004);
    CRestChunk* pRest = T()->InsertRest(pEvent, 2, 4);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(T()->Execute(new COpVeReorderVoices(pEvent, {1, 0, 3, 2})));
    // A slot named twice is refused and changes nothing.
    EXPECT_FALSE(T()->Execute(new COpVeReorderVoices(pEvent, {0, 0, 1, 2})));
    T()->End();
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pFirst);
    EXPECT_EQ(pEvent->GetVoiceChunk(3), pRest);
    EXPECT_EQ(pFirst->GetVoice(), 1);
    EXPECT_EQ(pRest->GetVoice(), 3);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pEvent->GetVoiceChunk(0)->GetId(), pFirst->GetId());
    EXPECT_EQ(pEvent->GetVoiceChunk(2)->GetId(), pRest->GetId());
    EXPECT_EQ(pEvent->GetVoiceChunk(0)->GetVoice(), 0);
}

namespace {

// A recognised note: its head stood at left..right on the scanned page.
CNoteChunk* RecognisedNote(CTransaction* pTransaction, CStemChunk* pChord, DWORD nWord, int nLeft, int nRight)
{
    CNoteChunk* pNote = pTransaction->InsertNote(pChord, nWord);
    CSubRecord rect;
    rect.Init();
    rect.left = nLeft;
    rect.right = nRight;
    rect.top = 100;
    rect.bottom = 110;
    rect.marker = 0;
    pNote->SetRecogRect(rect);
    return pNote;
}

} // namespace

// Recognition places the voices of one time point a little apart; events
// whose heads overlap or nearly touch on the page become one event.
TEST_F(MeasureTimingTest, OffsetVoicesOfOneTimePointAreJoined)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Heads 10 pixels wide: the setting's default (1/8 of a head) allows
    // a gap of one pixel.
    CVerticalEventChunk* pAnchor = T()->InsertVerticalEvent(Measure(), 4000);
    CStemChunk* pUpper = T()->InsertStem(pAnchor, 0, 4);
    RecognisedNote(T(), pUpper, 0x88008, 105, 115);
    CVerticalEventChunk* pTouching = T()->InsertVerticalEvent(Measure(), 4300);
    CStemChunk* pLower = T()->InsertStem(pTouching, 0, 4);
    RecognisedNote(T(), pLower, 0x88000, 100, 110);
    LyricSyllable word;
    word.Text = "la";
    word.IsEmpty = false;
    pTouching->SetLyricUndoable(T(), 1, word);
    // Two pixels right of the anchor's heads: apart.
    CVerticalEventChunk* pApart = T()->InsertVerticalEvent(Measure(), 4600);
    RecognisedNote(T(), T()->InsertStem(pApart, 0, 4), 0x88004, 117, 127);
    // Without a recognised rectangle nothing ever merges.
    CVerticalEventChunk* pDrawn = T()->InsertVerticalEvent(Measure(), 4700);
    T()->InsertNote(T()->InsertStem(pDrawn, 1, 4), 0x88004);
    T()->End();
    const DWORD touchingId = pTouching->GetId();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Measure()->JoinOffsetVoices(T());
    T()->End();
    EXPECT_EQ(Measure()->CountEvents(), 3);
    EXPECT_EQ(Measure()->FindChunkById(touchingId), nullptr);
    // The anchor orders its voices by their left edges on the page.
    EXPECT_EQ(pAnchor->GetVoiceChunk(0), pLower);
    EXPECT_EQ(pAnchor->GetVoiceChunk(1), pUpper);
    EXPECT_EQ(pLower->GetPermanentVoice(), 1);
    // Its syllable joined the anchor, and the empty first line closed up.
    EXPECT_EQ(pAnchor->GetLyricLine(0).Text, "la");
    EXPECT_EQ(pApart->CountVoiceChunks(), 1);
    EXPECT_EQ(pDrawn->CountVoiceChunks(), 1);
    EXPECT_EQ(Times(Measure()), (std::vector<int>{0, kMeasureTimingQuarter, 2 * kMeasureTimingQuarter}));

    // One undo gives the recognised events back as they were.
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CVerticalEventChunk*>(Measure()->FindChunkById(touchingId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetVoiceChunk(0)->GetId(), pLower->GetId());
    EXPECT_EQ(pBack->GetLyricLine(1).Text, "la");
    EXPECT_EQ(pAnchor->CountVoiceChunks(), 1);
}

// Two voices engraved on one staff: the upper one's stems up, the lower
// one's down and its rests below the middle line. Once an event holds both,
// each voice runs on in its own slot, so a lower voice's chord or rest
// standing alone starts when the lower voice's note before it ends.
TEST_F(MeasureTimingTest, PrintedVoicesOfAStaffKeepTheirOwnTimes)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    auto chord = [this](CVerticalEventChunk* pEvent, int nCode, bool bUp, int nLeft) {
        CStemChunk* pChord = T()->InsertStem(pEvent, 0, nCode);
        RecognisedNote(T(), pChord, bUp ? 0x88008 : 0x88000, nLeft, nLeft + 10);
        pChord->SetStemHeight(bUp ? 1792 : -1792);
        return pChord;
    };
    // Upper voice: half, half. Lower voice: quarter, eighth rest, eighth, half.
    CVerticalEventChunk* pFirst = T()->InsertVerticalEvent(Measure(), 4000);
    chord(pFirst, 3, true, 100);
    CVerticalEventChunk* pLowerFirst = T()->InsertVerticalEvent(Measure(), 4100);
    chord(pLowerFirst, 4, false, 100);
    CVerticalEventChunk* pRestEvent = T()->InsertVerticalEvent(Measure(), 12000);
    CRestChunk* pRest = T()->InsertRest(pRestEvent, 0, 5);
    pRest->SetBasePitch(0x88000);
    CSubRecord rect;
    rect.Init();
    rect.left = 130;
    rect.right = 138;
    rect.top = 100;
    rect.bottom = 110;
    rect.marker = 0;
    pRest->SetRecogRect(rect);
    CVerticalEventChunk* pEighth = T()->InsertVerticalEvent(Measure(), 16000);
    CStemChunk* pLowerEighth = chord(pEighth, 5, false, 150);
    CVerticalEventChunk* pLast = T()->InsertVerticalEvent(Measure(), 20000);
    chord(pLast, 3, true, 170);
    CVerticalEventChunk* pLowerLast = T()->InsertVerticalEvent(Measure(), 20100);
    chord(pLowerLast, 3, false, 170);
    T()->End();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Measure()->JoinOffsetVoices(T());
    T()->End();
    EXPECT_EQ(Measure()->CountEvents(), 4);
    EXPECT_EQ(pRestEvent->GetVoiceChunk(1), pRest);
    EXPECT_EQ(pEighth->GetVoiceChunk(1), pLowerEighth);
    EXPECT_EQ(Times(Measure()), (std::vector<int>{0, kMeasureTimingQuarter,
                                                  kMeasureTimingQuarter + kMeasureTimingEighth,
                                                  2 * kMeasureTimingQuarter}));

    // Stems all up are one voice, whatever their places: nothing moves.
    ScoreGrid grid{1, 1};
    CTimeSignatureChunk meter(grid.NewId());
    meter.Set(4, 4, false);
    grid.System(0)->SetTimeSignature(&meter);
    CTransaction* pT = grid.Transaction();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pOne = pT->InsertVerticalEvent(grid.Measure(0, 0), 4000);
    RecognisedNote(pT, pT->InsertStem(pOne, 0, 4), 0x88000, 100, 110);
    CVerticalEventChunk* pTwo = pT->InsertVerticalEvent(grid.Measure(0, 0), 12000);
    CStemChunk* pDown = pT->InsertStem(pTwo, 0, 4);
    RecognisedNote(pT, pDown, 0x8800A, 130, 140);
    pDown->SetStemHeight(-1792);
    pT->End();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    grid.Measure(0, 0)->JoinOffsetVoices(pT);
    pT->End();
    EXPECT_EQ(pTwo->GetVoiceChunk(0), pDown);
    EXPECT_EQ(Times(grid.Measure(0, 0)), (std::vector<int>{0, kMeasureTimingQuarter}));
    grid.System(0)->SetTimeSignature(nullptr);
}

// Two voices engraved on one staff, both in more than one event: each
// chord keeps its printed voice when the voices are sorted afterwards. A
// lower voice's eighth standing alone just after the upper voice's eighth,
// the lower voice's note before it just ended, was sorted into the upper
// voice, the only one still sounding there, and ran on after its notes.
// Where an event holds two chords stemmed alike (a third voice, or a head
// read twice) the sorting still decides.
TEST_F(MeasureTimingTest, PrintedVoicesHeldByTwoEventsStayWhenTheVoicesAreSorted)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    auto chord = [this](int nPosition, int nCode, bool bUp, int nLeft) {
        CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(Measure(), nPosition);
        CStemChunk* pChord = T()->InsertStem(pEvent, 0, nCode);
        RecognisedNote(T(), pChord, bUp ? 0x88008 : 0x88000, nLeft, nLeft + 10);
        pChord->SetStemHeight(bUp ? 1792 : -1792);
        return pChord;
    };
    // Upper voice: quarter, eighth, eighth. Lower voice: eighth, eighth,
    // eighth (the lone one at x 190), eighth.
    CStemChunk* pFirst = chord(4000, 4, true, 100);
    chord(4100, 5, false, 100);
    chord(8000, 5, false, 130);
    CStemChunk* pUpper = chord(12000, 5, true, 160);
    CStemChunk* pLone = chord(16000, 5, false, 190);
    chord(20000, 5, true, 220);
    chord(20100, 5, false, 220);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Measure()->JoinOffsetVoices(T());
    Measure()->NormalizeVoicesUndoable(T(), false, true);
    T()->End();
    EXPECT_EQ(Measure()->CountEvents(), 5);
    EXPECT_EQ(pFirst->GetVoice(), 0);
    EXPECT_EQ(pUpper->GetVoice(), 0);
    EXPECT_EQ(pLone->GetVoice(), 1);
    EXPECT_EQ(pLone->GetPermanentVoice(), 1);

    // One event holding two chords stemmed down: nothing is fixed.
    ScoreGrid grid{1, 1};
    CTransaction* pT = grid.Transaction();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CStemChunk* pDown[3] = {};
    for (int i = 0; i < 3; ++i) {
        CVerticalEventChunk* pEvent = pT->InsertVerticalEvent(grid.Measure(0, 0), 4000 + 8000 * i);
        CStemChunk* pUp = pT->InsertStem(pEvent, 0, 4);
        RecognisedNote(pT, pUp, 0x88008, 100 + 30 * i, 110 + 30 * i);
        pUp->SetStemHeight(1792);
        pDown[i] = pT->InsertStem(pEvent, 1, 4);
        RecognisedNote(pT, pDown[i], 0x88000, 100 + 30 * i, 110 + 30 * i);
        pDown[i]->SetStemHeight(-1792);
    }
    CStemChunk* pThird = pT->InsertStem(pDown[0]->GetVerticalEvent(), 2, 4);
    RecognisedNote(pT, pThird, 0x87FFC, 100, 110);
    pThird->SetStemHeight(-1792);
    pT->End();
    pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    grid.Measure(0, 0)->JoinOffsetVoices(pT);
    pT->End();
    for (const CStemChunk* pChord : pDown)
        EXPECT_EQ(pChord->GetPermanentVoice(), -1);
}

// Heads set side by side on the page, touching or over one another by
// less than half a head: two voices of one time point a step apart, which
// engravers set so, are one event; heads further apart stand so only one
// after the other (a lower voice's eighth under the upper voice's next
// note, a triplet's chord against the other voice's eighth), and joining
// them moved the earlier note to the later one's time. Heads over one
// another by half a head or more are one time point however far apart.
TEST_F(MeasureTimingTest, HeadsSideBySideJoinOnlyWithinAStep)
{
    struct Case {
        int left;
        DWORD pitch;
        int events;
    };
    // The first head spans x 100-110 at the staff's bottom line.
    for (const Case& c : {Case{110, 0x88001, 1}, Case{110, 0x88009, 2}, Case{107, 0x88001, 1},
                          Case{107, 0x88009, 2}, Case{104, 0x88009, 1}, Case{101, 0x88009, 1}}) {
        ScoreGrid grid{1, 1};
        CTransaction* pT = grid.Transaction();
        CMeasure* pMeasure = grid.Measure(0, 0);
        pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pFirst = pT->InsertVerticalEvent(pMeasure, 4000);
        RecognisedNote(pT, pT->InsertStem(pFirst, 0, 5), 0x88000, 100, 110);
        CVerticalEventChunk* pSecond = pT->InsertVerticalEvent(pMeasure, 4300);
        RecognisedNote(pT, pT->InsertStem(pSecond, 0, 5), c.pitch, c.left, c.left + 10);
        pT->End();
        pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pMeasure->JoinOffsetVoices(pT);
        pT->End();
        EXPECT_EQ(pMeasure->CountEvents(), c.events) << "second head at x " << c.left << ", pitch " << std::hex << c.pitch;
    }
}

TEST_F(MeasureTimingTest, CloseEventsMergeOnlyWhileTheyFitAndOnFiveLineStaves)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pFull = T()->InsertVerticalEvent(Measure(), 4000);
    for (int slot = 0; slot < 4; ++slot)
        RecognisedNote(T(), T()->InsertStem(pFull, slot, 4), 0x88000 + DWORD(2 * slot), 100, 110);
    CVerticalEventChunk* pNext = T()->InsertVerticalEvent(Measure(), 4300);
    RecognisedNote(T(), T()->InsertStem(pNext, 0, 4), 0x88000, 100, 110);
    // Overlapping the second event (now the anchor) on a staff of six lines.
    CVerticalEventChunk* pThird = T()->InsertVerticalEvent(Measure(), 4600);
    RecognisedNote(T(), T()->InsertStem(pThird, 0, 4), 0x88004, 102, 112);
    T()->End();
    Measure()->SetParam(CMeasure::PARAM_LINE_COUNT, 6);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Measure()->MergeCloseEvents(5, T());
    T()->End();
    EXPECT_EQ(Measure()->CountEvents(), 3);

    Measure()->SetParam(CMeasure::PARAM_LINE_COUNT, 5);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Measure()->MergeCloseEvents(5, T());
    T()->End();
    // The full event takes nothing; the next one becomes the anchor.
    EXPECT_EQ(pFull->CountVoiceChunks(), 4);
    EXPECT_EQ(pNext->CountVoiceChunks(), 2);
    EXPECT_EQ(Measure()->CountEvents(), 2);
}

// An eighth rest engraved hard against the head before it (a gap of no
// pixel, inside the default tolerance) follows that note in its voice; a
// rest printed above the middle beside a chord is another voice's, sounding
// with it, and a rest on the middle laid over the chord's heads too.
TEST_F(MeasureTimingTest, ARestOnTheMiddleTouchingTheHeadBeforeItFollowsIt)
{
    struct Case {
        DWORD restPitch;
        int restLeft;
        int events;
    };
    for (const Case& c : {Case{0x88004, 110, 2}, Case{0x8800A, 110, 1}, Case{0x88004, 104, 1}}) {
        SCOPED_TRACE(c.restLeft);
        SCOPED_TRACE(c.restPitch);
        ScoreGrid grid{1, 1};
        CTimeSignatureChunk meter(grid.NewId());
        meter.Set(4, 4, false);
        grid.System(0)->SetTimeSignature(&meter);
        CTransaction* pT = grid.Transaction();
        CMeasure* pMeasure = grid.Measure(0, 0);
        pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CVerticalEventChunk* pNoteEvent = pT->InsertVerticalEvent(pMeasure, 4000);
        RecognisedNote(pT, pT->InsertStem(pNoteEvent, 0, 5), 0x88002, 100, 110);
        CVerticalEventChunk* pRestEvent = pT->InsertVerticalEvent(pMeasure, 4400);
        CRestChunk* pRest = pT->InsertRest(pRestEvent, 0, 5);
        pRest->SetBasePitch(c.restPitch);
        CSubRecord rect;
        rect.Init();
        rect.left = c.restLeft;
        rect.right = c.restLeft + 8;
        rect.top = 100;
        rect.bottom = 116;
        rect.marker = 0;
        pRest->SetRecogRect(rect);
        pT->End();
        pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pMeasure->JoinOffsetVoices(pT);
        pT->End();
        EXPECT_EQ(pMeasure->CountEvents(), c.events);
        if (c.events == 2)
            EXPECT_EQ(Times(pMeasure), (std::vector<int>{0, kMeasureTimingEighth}));
        grid.System(0)->SetTimeSignature(nullptr);
    }
}
