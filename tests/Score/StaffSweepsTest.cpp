// Staff sweeps and the selection's run managers: velocities, tuplets found
// by rhythm, lyrics divided again, chunk lists of one kind in score order,
// and the hide and value atoms the sweeps and commands rely on.
#include "Ids/StringIds.h"
#include "Score/Arpeggio.h"
#include "Score/Barline.h"
#include "Score/Crescendo.h"
#include "Score/LongPedal.h"
#include "Score/LyricHyphenation.h"
#include "Score/Note.h"
#include "Score/Operations/ChunkListManager.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/Tuplet.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// GoogleTest builds a fresh fixture for each test, so every test starts with its own score and its
// own undo history. The tests share one rhythm: fill the score through the helpers, run a staff or
// part operation inside one transaction, check the objects, then often undo that single
// transaction and check again. The string id given to Begin is the same throughout, whatever the
// transaction does, so it says nothing about the operation under test.
class StaffSweepsTest : public ::testing::Test {
protected:
    // Two staves of two measures each. Measure(n, i) takes the staff first and the measure second,
    // while System(i) takes the measure column.
    StaffSweepsTest()
        : m_grid(2, 2)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    // The staff is reached through its first measure, so this works for any staff number the grid
    // has.
    CStaff* Staff(int n) { return m_grid.Measure(n, 0)->GetStaff(); }
    // Puts a stem with one note at position x. The helper opens and closes its own transaction, so
    // call it before a test opens its own; a later Undo then takes back the operation under test
    // and leaves the chord in place. Code 4 is a quarter and 5 an eighth.
    CStemChunk* Chord(CMeasure* pMeasure, int x, int nCode, DWORD nWord = 0x88004)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(pMeasure, x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 0, nCode);
        // A refused stem gets no note, yet the transaction is still closed below and the caller
        // receives null.
        if (pStem != nullptr)
            T()->InsertNote(pStem, nWord);
        T()->End();
        return pStem;
    }
    // The counterpart of Chord for rests, with the same duration codes and likewise a transaction
    // of its own.
    CRestChunk* Rest(CMeasure* pMeasure, int x, int nCode)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(pMeasure, x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CRestChunk* pRest = T()->InsertRest(pEvent, 0, nCode);
        T()->End();
        return pRest;
    }

    ScoreGrid m_grid;
};

// Turns "Hal|lo" into "Ha|llo" and keeps everything else.
class ShiftingHyphenation : public ILyricHyphenation {
public:
    CString Hyphenate(const CString& strLine) const override
    {
        // Replace works in place and returns a count, so the constant argument is copied first and
        // the copy is returned.
        CString text = strLine;
        text.Replace("Hal|lo", "Ha|llo");
        return text;
    }
};

} // namespace

TEST_F(StaffSweepsTest, VelocityPassesAnswerWhetherAnythingChanged)
{
    // Both chords stand on the lower staff, but the passes are started from the system manager of
    // the first measure column.
    CStemChunk* pSoft = Chord(m_grid.Measure(1, 0), 2000, 4);
    CStemChunk* pLoud = Chord(m_grid.Measure(1, 0), 12000, 4);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSoft->GetNotes().front()->SetVelocityUndoable(T(), 40);
    pLoud->GetNotes().front()->SetVelocityUndoable(T(), 100);
    T()->End();
    CSystemManager* pManager = m_grid.System(0)->GetSystemManager();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pManager->CompressVelocitiesUndoable(T(), 0.5));
    // A factor of 1.0 leaves each velocity at its present distance from the middle, so the pass
    // has nothing to change and must answer false.
    EXPECT_FALSE(pManager->CompressVelocitiesUndoable(T(), 1.0));
    T()->End();
    // The middle of 40 and 100 is 70: half of the way there, rounded.
    EXPECT_EQ(pSoft->GetNotes().front()->GetVelocity(), 55);
    EXPECT_EQ(pLoud->GetNotes().front()->GetVelocity(), 86);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pManager->ResetVelocitiesUndoable(T()));
    // The first reset has already brought the notes to the default, so the second finds no
    // difference. The answer tells about changes made, not about notes visited.
    EXPECT_FALSE(pManager->ResetVelocitiesUndoable(T()));
    T()->End();
    EXPECT_EQ(pSoft->GetNotes().front()->GetVelocity(), 85);
    // Undo takes back only the last transaction, the reset. The compression was closed in an
    // earlier one, so its result has to reappear rather than the original 100.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pLoud->GetNotes().front()->GetVelocity(), 86);
}

TEST_F(StaffSweepsTest, TupletsGoWhereTheRhythmMatches)
{
    CMeasure* pMeasure = m_grid.Measure(0, 0);
    // Six eighths at 1000, 5000 and so on up to 21000, then a quarter and an eighth rest. The
    // pattern of three eighths fits exactly twice before the quarter breaks the run.
    std::vector<CStemChunk*> eighths;
    for (int i = 0; i < 6; ++i)
        eighths.push_back(Chord(pMeasure, 1000 + 4000 * i, 5));
    CStemChunk* pQuarter = Chord(pMeasure, 26000, 4);
    Rest(pMeasure, 30000, 5);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Staff(0)->CreateTupletsByPatternUndoable(T(), "E0E0E0", 3, 2, 0, "3", 3);
    T()->End();
    ASSERT_EQ(Staff(0)->GetLongChunks().size(), 2u);
    for (int i = 0; i < 6; ++i) {
        // The size is asserted, not just expected, because front() on an empty container in the
        // next line would be undefined.
        ASSERT_EQ(eighths[size_t(i)]->GetTuplets().size(), 1u) << i;
        // The integer division picks the first chord of each group: 0, 1 and 2 give 0, while 3, 4
        // and 5 give 3. Each chord must therefore share one tuplet object with the head of its
        // group.
        EXPECT_EQ(eighths[size_t(i)]->GetTuplets().front(), eighths[size_t(i / 3 * 3)]->GetTuplets().front());
    }
    EXPECT_TRUE(pQuarter->GetTuplets().empty());
    // A run that starts in a tuplet of the voice gets no second one.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Staff(0)->CreateTupletsByPatternUndoable(T(), "E0E0E0", 3, 2, 0, "3", 3);
    // The last eighth followed by the quarter has the rhythm asked for here, yet the number of
    // tuplets must stay at two.
    Staff(0)->CreateTupletsByPatternUndoable(T(), "E0D0", 3, 2, 0, "3", 2); // mode 2 needs a beam
    T()->End();
    EXPECT_EQ(Staff(0)->GetLongChunks().size(), 2u);
    // A rest counts with its own letter.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // In the pattern a capital letter stands for a chord and a small one for a rest: D is the
    // quarter at 26000 and e the eighth rest at 30000.
    Staff(0)->CreateTupletsByPatternUndoable(T(), "D0e0", 3, 2, 0, "3", 9);
    T()->End();
    EXPECT_EQ(pQuarter->GetTuplets().size(), 1u);
    // Hiding a run of equal tuplets hides them all.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The call is given only the first tuplet. That the tuplet of the sixth eighth is hidden as
    // well shows that the pass goes on to the neighbour with the same 3 to 2 ratio.
    Staff(0)->HideTupletRunUndoable(T(), 3, 2, eighths[0]->GetTuplets().front(), true);
    T()->End();
    EXPECT_TRUE(eighths[0]->GetTuplets().front()->IsHidden());
    EXPECT_TRUE(eighths[5]->GetTuplets().front()->IsHidden());
}

TEST_F(StaffSweepsTest, LyricsAreDividedAgainAcrossTheStaff)
{
    // The word is split over the barline, with its first syllable in one measure and the second in
    // the next, so dividing it again works only if the staff is read as a whole.
    CStemChunk* a = Chord(m_grid.Measure(0, 0), 3000, 4);
    CStemChunk* b = Chord(m_grid.Measure(0, 1), 3000, 4); // next measure
    CStemChunk* c = Chord(m_grid.Measure(0, 1), 9000, 4);
    CStemChunk* d = Chord(m_grid.Measure(0, 1), 15000, 4);
    const std::pair<CStemChunk*, LyricSyllable> lyrics[] = {
        {a, LyricSyllable("Hal", '-', 0)}, {b, LyricSyllable("lo", ' ', 0)}, {c, LyricSyllable("_", ' ', 0)},
        {d, LyricSyllable("W~elt", ' ', 0)}};
    for (const auto& [pChord, syllable] : lyrics)
        pChord->GetVerticalEvent()->SetLyricLine(syllable, 0);
    // Without a lexicon the syllables stay as they are, but the tilde inside a syllable is
    // removed: "W~elt" becomes "Welt". The lone underscore is kept.
    Staff(0)->HyphenateLyrics(nullptr, nullptr);
    EXPECT_EQ(a->GetVerticalEvent()->GetLyricLine(0).Text, CString("Hal"));
    EXPECT_EQ(c->GetVerticalEvent()->GetLyricLine(0).Text, CString("_"));
    EXPECT_EQ(d->GetVerticalEvent()->GetLyricLine(0).Text, CString("Welt"));
    ShiftingHyphenation lexicon;
    // The lexicon is handed the word with its syllables joined by a bar, "Hal|lo", and answers
    // "Ha|llo". The pieces go back to the same two chords in order, so the l moves across the
    // barline.
    Staff(0)->HyphenateLyrics(&lexicon, nullptr);
    EXPECT_EQ(a->GetVerticalEvent()->GetLyricLine(0).Text, CString("Ha"));
    EXPECT_EQ(b->GetVerticalEvent()->GetLyricLine(0).Text, CString("llo"));
    // Only the text moves between the chords; the second syllable still ends the word with a
    // blank.
    EXPECT_EQ(b->GetVerticalEvent()->GetLyricLine(0).Separator, ' ');
    // The stand-in of the word lists divides nothing.
    CNoHyphenation none;
    Staff(0)->HyphenateLyrics(&none, nullptr);
    EXPECT_EQ(a->GetVerticalEvent()->GetLyricLine(0).Text, CString("Ha"));
}

TEST_F(StaffSweepsTest, ChunkListManagersKeepOneKindOfOneStaffInScoreOrder)
{
    // Created first and placed first in the selection, but it stands in the second measure. Its
    // position 1000 is smaller than the 20000 of the other chord, so sorting by position alone
    // would give the wrong order.
    CStemChunk* pLate = Chord(m_grid.Measure(0, 1), 1000, 5, 0x88002);
    CStemChunk* pEarly = Chord(m_grid.Measure(0, 0), 20000, 5, 0x88008);
    CRestChunk* pRest = Rest(m_grid.Measure(0, 0), 25000, 5);
    CStemChunk* pOther = Chord(m_grid.Measure(1, 0), 1000, 5);
    // The list mixes kinds on purpose: three stems, one rest, two notes and one vertical event,
    // out of score order and on both staves.
    CScoreObjectList selection = {pLate, pRest, pLate->GetNotes().front(), pEarly, pOther,
                                  pEarly->GetVerticalEvent(), pEarly->GetNotes().front()};

    CStemListManager stems;
    EXPECT_EQ(stems.Collect(selection), 3);
    // Collect returns how many objects were added, and those already in the list are not taken
    // twice.
    EXPECT_EQ(stems.Collect(selection), 0);
    // The Keep methods drop whatever does not match and return how many remain; here the stem of
    // the lower staff goes.
    EXPECT_EQ(stems.KeepStaff(Staff(0)), 2);
    stems.Sort();
    EXPECT_EQ(CChunkListManager::GetFirst(stems), pEarly);
    EXPECT_EQ(CChunkListManager::GetLast(stems), pLate);
    EXPECT_EQ(stems.GetMinPitchPos(), int(pLate->GetBottomPitch()));
    EXPECT_EQ(stems.GetMaxPitchPos(), int(pEarly->GetTopPitch()));

    CDurationChunkListManager durations;
    // Stems and rests both count as durations: three stems and one rest.
    EXPECT_EQ(durations.Collect(selection), 4);
    EXPECT_EQ(durations.KeepStaff(Staff(0)), 3);
    durations.Sort();
    EXPECT_EQ(CChunkListManager::GetLast(durations), pLate);
    // Sorted, the order is the chord at 20000, the rest at 25000, then the chord of the next
    // measure.
    EXPECT_EQ(*std::next(durations.GetList().begin()), pRest);

    CNoteChunkListManager notes;
    EXPECT_EQ(notes.Collect(selection), 2);
    notes.Sort();
    EXPECT_EQ(CChunkListManager::GetFirst(notes), pEarly->GetNotes().front());
    // Narrowing to one event leaves a single note, so the lowest and highest pitch below are the
    // same word.
    EXPECT_EQ(notes.KeepVerticalEvent(pLate->GetVerticalEvent()), 1);
    int lowest = 0;
    int highest = 0;
    notes.GetPitchRange(&lowest, &highest);
    EXPECT_EQ(lowest, 0x88002);
    EXPECT_EQ(highest, 0x88002);
    EXPECT_EQ(notes.KeepStaff(Staff(1)), 0);

    CVeListManager events;
    EXPECT_EQ(events.Collect(selection), 1);
    EXPECT_EQ(events.KeepStaff(Staff(1)), 0);
    CStemListManager empty;
    // An empty list answers with the start values of a minimum and maximum search, so the minimum
    // is greater than the maximum. Callers must check for this before using the range.
    EXPECT_EQ(empty.GetMinPitchPos(), 0x7FFFFFFF);
    EXPECT_EQ(empty.GetMaxPitchPos(), 0);
    // The list was emptied by KeepStaff above. Both variables still hold 0x88002, so this also
    // shows that the call writes its outputs when there is nothing to measure.
    notes.GetPitchRange(&lowest, &highest);
    EXPECT_EQ(lowest, 0x7FFFFFFF);
    EXPECT_EQ(highest, 0);
}

TEST_F(StaffSweepsTest, HideAndValueAtomsUndoToTheFirstState)
{
    CMeasure* pMeasure = m_grid.Measure(0, 1);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMeasure->SetVisibleUndoable(T(), false);
    // Hiding twice within one transaction must not make the hidden state the one that undo
    // restores.
    pMeasure->SetVisibleUndoable(T(), false);
    T()->End();
    EXPECT_FALSE(pMeasure->IsVisible());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_TRUE(pMeasure->IsVisible());

    m_grid.System(0)->GetSystemManager()->RepairAfterLoad();
    CBarlineChunk* pBarline = m_grid.System(1)->GetRightBarline();
    ASSERT_NE(pBarline, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Parameter 1 of a barline is its hidden state, so IsHidden and GetParam(1) have to agree
    // after the change.
    pBarline->SetParamUndoable(T(), 1, 1);
    T()->End();
    EXPECT_TRUE(pBarline->IsHidden());
    EXPECT_EQ(pBarline->GetParam(1), 1);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_FALSE(pBarline->IsHidden());
}

TEST_F(StaffSweepsTest, ArpeggioSpreadsAreSetThroughoutThePart)
{
    CSystemManager* pManager = m_grid.System(0)->GetSystemManager();
    std::vector<CArpeggioChunk*> arpeggios;
    // The two arpeggios differ in both staff and measure, so a pass that stayed in the first
    // system or on one staff would miss the second.
    for (CMeasure* pMeasure : {m_grid.Measure(0, 0), m_grid.Measure(1, 1)}) {
        CVerticalEventChunk* pEvent = Chord(pMeasure, 4000, 4)->GetVerticalEvent();
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        arpeggios.push_back(T()->InsertArpeggio(pEvent, 0));
        T()->End();
        ASSERT_NE(arpeggios.back(), nullptr);
    }
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->SetArpeggioPropertyUndoable(T(), 50);
    T()->End();
    for (const CArpeggioChunk* pArpeggio : arpeggios)
        EXPECT_EQ(pArpeggio->GetPlaybackSpread(), 50);
    // One undo step covers every arpeggio the pass touched, and both return to the default
    // together.
    ASSERT_TRUE(m_grid.History().Undo());
    for (const CArpeggioChunk* pArpeggio : arpeggios)
        EXPECT_EQ(pArpeggio->GetPlaybackSpread(), CArpeggioChunk::kDefaultSpread);
}

TEST_F(StaffSweepsTest, PedalsFollowTheStaffGroupWhenItsBracketsAreRepaired)
{
    CSystemManager* pManager = m_grid.System(0)->GetSystemManager();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CPedalChunk* pMark = T()->InsertPedalMark(m_grid.Measure(0, 0), PEDAL_MARK_DOWN, 6000);
    CLongPedalChunkData* pPedal =
        T()->CreateLongPedal(LONG_PEDAL_LINE, m_grid.Measure(0, 0), 2000, m_grid.Measure(0, 1), 9000);
    T()->End();
    ASSERT_NE(pMark, nullptr);
    ASSERT_NE(pPedal, nullptr);
    // Two staves of their own: no copies yet.
    EXPECT_TRUE(pMark->GetVisitors().empty());
    // The number of chunks in the lower measure before joining is the base for the counts below,
    // whatever the measure holds already.
    const size_t alone = m_grid.Measure(1, 0)->GetChunks().size();

    // Joined into a piano staff, the lower staff gets a copy of the mark
    // and of each step, in the measure of its system.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The flags are set before the brackets are repaired, because the repair decides from them
    // which staves belong together. All three calls share one transaction, so a single undo takes
    // back both the flags and the copies.
    Staff(0)->SetFlagsUndoable(T(), CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_FIRST);
    Staff(1)->SetFlagsUndoable(T(), CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_LAST);
    pManager->GetOwner()->RepairBracketsUndoable(T());
    T()->End();
    ASSERT_EQ(pMark->GetVisitors().size(), 1u);
    EXPECT_EQ(pMark->GetVisitors().front()->GetMeasure(), m_grid.Measure(1, 0));
    for (const CLongPedalStepChunk* pStep : pPedal->GetSteps()) {
        ASSERT_EQ(pStep->GetVisitors().size(), 1u);
        EXPECT_EQ(pStep->GetVisitors().front()->GetMeasure()->GetStaff(), Staff(1));
    }
    // Two more chunks: the copy of the mark and that of the step at 2000. The line ends in the
    // second measure, so the copy of its end belongs there and is not counted here.
    EXPECT_EQ(m_grid.Measure(1, 0)->GetChunks().size(), alone + 2);

    // Apart again, by undo or by the pass, the copies go; redone, they return.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Staff(1)->GetFlags(), CStaff::kDefaultFlags);
    EXPECT_TRUE(pMark->GetVisitors().empty());
    EXPECT_TRUE(pPedal->GetSteps().front()->GetVisitors().empty());
    EXPECT_EQ(m_grid.Measure(1, 0)->GetChunks().size(), alone);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(pMark->GetVisitors().size(), 1u);
    // These setters take no transaction, so the flags change outside the history. The pass run
    // directly afterwards must remove the copies by itself.
    Staff(0)->SetFlags(CStaff::kDefaultFlags);
    Staff(1)->SetFlags(CStaff::kDefaultFlags);
    pManager->UpdatePedals();
    EXPECT_TRUE(pMark->GetVisitors().empty());
    EXPECT_EQ(m_grid.Measure(1, 0)->GetChunks().size(), alone);
}

TEST_F(StaffSweepsTest, TrimmingToContentBringsStrayMarkersToTheNotes)
{
    // One staff of three measures with notes in the middle one only; a
    // hairpin from the first measure into the last.
    ScoreGrid grid(1, 3);
    CTransaction* pTransaction = grid.Transaction();
    CStaff* pStaff = grid.Measure(0, 0)->GetStaff();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pFirst = pTransaction->InsertVerticalEvent(grid.Measure(0, 1), 6000);
    pTransaction->InsertNote(pTransaction->InsertStem(pFirst, 0, 4), 0x88004);
    CVerticalEventChunk* pLast = pTransaction->InsertVerticalEvent(grid.Measure(0, 1), 20000);
    pTransaction->InsertNote(pTransaction->InsertStem(pLast, 0, 4), 0x88004);
    CLongChunkData* pHairpin = pTransaction->CreateHairpinUndoable(grid.Measure(0, 0), 2000, grid.Measure(0, 2),
                                                                  9000, 1);
    pTransaction->End();
    ASSERT_NE(pHairpin, nullptr);

    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Null means that no marker is exempt. The notes stand at 6000 and 20000 of the middle
    // measure, and each end of the hairpin is brought to one unit outside them: 5999 before the
    // first and 20001 after the last.
    pStaff->TrimToContent(pTransaction, nullptr);
    pTransaction->End();
    const auto* pStart = static_cast<const CMeasureChunk*>(pHairpin->GetStart());
    const auto* pEnd = static_cast<const CMeasureChunk*>(pHairpin->GetEnd());
    EXPECT_EQ(pStart->GetMeasure(), grid.Measure(0, 1));
    EXPECT_EQ(pStart->GetPosition(), 5999);
    EXPECT_EQ(pEnd->GetMeasure(), grid.Measure(0, 1));
    EXPECT_EQ(pEnd->GetPosition(), 20001);

    // A marker in the keep list stays where it is.
    ASSERT_TRUE(grid.History().Undo());
    // Only the end marker is listed. The two ends are treated separately, so the start still moves
    // to the middle measure while the end stays in the last.
    CScoreObjectList keep{pHairpin->GetEnd()};
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStaff->TrimToContent(pTransaction, &keep);
    pTransaction->End();
    EXPECT_EQ(static_cast<const CMeasureChunk*>(pHairpin->GetEnd())->GetMeasure(), grid.Measure(0, 2));
    EXPECT_EQ(static_cast<const CMeasureChunk*>(pHairpin->GetStart())->GetMeasure(), grid.Measure(0, 1));
}
