// Editing with palette tools in the score window: spanners made from a
// rubber-band selection, the Delete tool on the object under the mouse,
// the property dialog of a crescendo, and lyrics and fret digits typed
// through the view's key events. Every edit is one undo step, and undo
// gives the score back byte for byte.
#include "ScoreWindowKit.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/ApplicationProperty.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/Pagging/TextTools.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Barline.h"
#include "Score/Crescendo.h"
#include "Score/DurationChunk.h"
#include "Score/DynamicsSpanner.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Ottava.h"
#include "Score/Rest.h"
#include "Score/KeySignature.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/OpTimeSignature.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/SpannerTools.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Trill.h"
#include "Score/Text.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/ScoreViewOperations.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

// Serialises the whole score through a CRozWriter in memory and copies the buffer out, so the
// result outlives the writer. The tests take such a snapshot before an edit and compare it after
// Undo, which checks everything the writer puts out without naming single fields.
std::vector<BYTE> PickedEditRozBytes(CScore* pScore)
{
    CRozWriter writer;
    pScore->Write(&writer, false);
    return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

// The placed entries of the tag on the first staff of the part, in x order
// (for measure chunks only those of the measure column).
std::vector<ChunkGraphicEntry*> PickedEditEntries(CScore* pScore, DWORD nTag, int nColumn = -1)
{
    // The pool is scanned slot by slot; a slot with a null pool or chunk is not in use and is
    // passed over. The result holds pointers to pool slots, so callers fetch it again after an
    // undo or a repaint instead of keeping it.
    std::vector<ChunkGraphicEntry*> entries;
    CGraphicEntryPool& pool = pScore->GetRecordPools()->entries;
    // With the default column of -1 no filter applies: the entries of the tag come from the whole
    // score, whatever their measure or staff. Callers after one particular object then compare the
    // chunk itself, as shownPiece and entryOf do below.
    CMeasure* pMeasure = nColumn >= 0 ? pScore->GetPart(0)->GetSystemManager()->GetSystem(nColumn)->GetMeasure(0) : nullptr;
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        ChunkGraphicEntry& entry = pool[i];
        if (entry.pool == nullptr || entry.chunk == nullptr || entry.chunk->GetTag() != nTag)
            continue;
        if (pMeasure != nullptr) {
            auto* pChunk = dynamic_cast<CMeasureChunk*>(entry.chunk);
            auto* pDuration = dynamic_cast<CDurationChunk*>(entry.chunk);
            auto* pNote = dynamic_cast<CNoteChunk*>(entry.chunk);
            // The owning measure is reached in one of three ways: directly for measure chunks,
            // through the duration chunk for chords and rests, and through the stem for note
            // heads. A chunk of another kind, or a head without a stem, yields null and is dropped
            // when a column is asked for.
            const CMeasure* pOwn = pChunk != nullptr     ? pChunk->GetMeasure()
                                   : pDuration != nullptr ? pDuration->GetMeasure()
                                   : pNote != nullptr && pNote->GetStem() != nullptr ? pNote->GetStem()->GetMeasure()
                                                                                     : nullptr;
            if (pOwn != pMeasure)
                continue;
        }
        entries.push_back(&entry);
    }
    // Sorting by the left edge gives the musical order within one measure, which callers use when
    // they index the result or take its front and back. Over the whole score it mixes printed
    // lines, and entries with the same left edge come in no fixed order.
    std::sort(entries.begin(), entries.end(),
              [](const ChunkGraphicEntry* a, const ChunkGraphicEntry* b) { return a->left < b->left; });
    return entries;
}

// The spanners of the tag on the first staff.
std::vector<CLongChunkData*> PickedEditSpanners(CScore* pScore, DWORD nTag)
{
    // Reads the long chunks that the staff itself holds, not the placed entries, so the answer is
    // right straight after an edit, before a repaint. Staff 0 of the first part is the only one
    // searched.
    std::vector<CLongChunkData*> found;
    CStaff* pStaff = pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    for (CLongChunkData* pData : pStaff->GetLongChunks())
        if (pData->GetTag() == nTag)
            found.push_back(pData);
    return found;
}

// The lines live in a function-local static because the log handler is a plain function that gets
// no test object. They last from one test to the next, so a test clears them before it starts
// listening.
std::vector<std::string>& PickedEditLogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Keeps the message text alone and ignores the other three arguments. It is installed only around
// the call under test and taken off again with a null handler.
bool PickedEditCaptureLog(int, const char*, int, const std::string& text)
{
    PickedEditLogLines().push_back(text);
    return true;
}

// Fixture for editing one opened score. It adds two ways to make a rubber band: Band fills a
// selection by hand for direct calls of InsertRubberBandSpanner, while DragBandOver goes through
// the mouse handling of the view. Type does the same for the keyboard. Tests compare snapshots
// from PickedEditRozBytes and the count from Steps() to show that an edit is one step and that
// undo takes it back.
class ScorePickedEditingTest : public qv::testing::EditedScoreWindowTest {
protected:
    void SetUp() override
    {
        EditedScoreWindowTest::SetUp();
        // The default score for the tests. Those that need other music write their own file and
        // call Open again, and from then on must use the members afresh, since m_pScore then
        // stands for the new score.
        Open(SuiteFile("01a-Pitches-Pitches.xml"));
    }

    // A tablature chord with one note, fret 2, in an event of its own in
    // the measure column; the note, or null.
    CTabulatureNoteChunk* InsertTabNoteIn(int nColumn)
    {
        CTransaction* pTransaction = m_pDocument->GetTransaction();
        CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(nColumn)->GetMeasure(0);
        // Begin and End bracket the three insertions into a single undo step. When one insertion
        // returns null the following ones are skipped, but End still runs, so the transaction does
        // not stay open. The new note has no drawn entry yet: callers that want to click it call
        // RelayoutParts and Repaint first.
        pTransaction->Begin(IDS_UNDO_CHANGE_NOTE);
        CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(pMeasure, 100);
        CTabulatureStemChunk* pStem = pEvent != nullptr ? pTransaction->InsertTabStem(pEvent, 0, 4) : nullptr;
        CTabulatureNoteChunk* pNote = pStem != nullptr ? pTransaction->InsertTabNote(pStem, 2) : nullptr;
        pTransaction->End();
        return pNote;
    }

    // A rubber band over the entries, drawn down the page or up it.
    void Band(CScoreSelection* pSelection, CSelectionRect* pRect, const std::vector<ChunkGraphicEntry*>& entries,
              bool bUpward)
    {
        // Each entry goes in twice, as a drawn item and as its chunk. The list must not be empty,
        // because front() is made current at the end. The selection is handed a pointer to the
        // rectangle, so callers keep both as locals of the same scope.
        for (ChunkGraphicEntry* pEntry : entries) {
            pSelection->AddDrawnItem(pEntry);
            pSelection->AddObject(pEntry->chunk);
        }
        // Only the direction of this rectangle matters, as its place is not derived from the
        // entries. Client y grows downwards: 100 to 300 is a band drawn down the page, 300 to 100
        // one drawn up it. UpdateDirection comes after MoveTo because the direction follows from
        // both corners.
        pRect->Start(CPoint(10, bUpward ? 300 : 100), CPoint(0, 0));
        pRect->MoveTo(CPoint(400, bUpward ? 100 : 300), CPoint(0, 0));
        pRect->UpdateDirection();
        pSelection->SetRect(pRect);
        m_pContext->MakeItemCurrent(entries.front());
    }
    // A rubber band down the page from above the first entry to below the
    // last, close enough to leave the staves above and below out.
    void DragBandOver(const std::vector<ChunkGraphicEntry*>& entries)
    {
        // The seeds make the first entry replace both limits. Left and right come from the first
        // and last entry, so the list must be in x order. With entries at (100, 220) and (180,
        // 200) the drag runs from (92, 170) to (188, 250), that is, down the page.
        int nTop = INT_MAX;
        int nBottom = INT_MIN;
        for (ChunkGraphicEntry* pEntry : entries) {
            nTop = std::min(nTop, int(ClientAt(pEntry).y));
            nBottom = std::max(nBottom, int(ClientAt(pEntry).y));
        }
        DragOnScore(CPoint(ClientAt(entries.front()).x - 8, nTop - 30),
                    CPoint(ClientAt(entries.back()).x + 8, nBottom + 30));
    }
    // A key typed into the score window as the keyboard sends it.
    void Type(int nKey, const QString& strText = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event goes straight to the widget of the view, and pending events are then run so
        // that work queued by the key is done before the test looks. Keys without a character,
        // such as Escape or Up, pass no text. No release is sent.
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers, strText);
        QCoreApplication::sendEvent(m_pView->GetSafeHwnd(), &press);
        ProcessPendingEvents();
    }
};

// A hairpin or an ottava line of the rubber band stands beyond the notes on
// the side the band was drawn towards, never inside the staff's six-step
// margin; the band drawn up the page puts it below.
TEST_F(ScorePickedEditingTest, ASpannerOfTheRubberBandStandsBeyondTheNotesOnTheBandsSideAndUndoTakesItBack)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_GE(chords.size(), 4u);
    // Trimmed to four only after the check that there are at least four; resize on a shorter list
    // would append null pointers.
    chords.resize(4);
    // The extreme pitches of the four chords are the base for the expected heights: the lowest
    // head counts when the band is drawn up the page, the highest when it is drawn down.
    int nLowest = INT_MAX;
    int nHighest = 0;
    for (ChunkGraphicEntry* pEntry : chords) {
        const auto* pChord = static_cast<CDurationChunk*>(pEntry->chunk);
        nLowest = std::min(nLowest, int(pChord->GetBottomPitch()));
        nHighest = std::max(nHighest, int(pChord->GetTopPitch()));
    }
    // The two casts are valid only because each is used on spanners already filtered by the tag of
    // its case. Hairpins and ottava lines keep their kind in different classes, hence one reader
    // for each.
    const auto hairpinKind = [](CLongChunkData* pData) {
        return static_cast<CDynamicCommonChunkData*>(pData)->GetSubtype();
    };
    const auto ottavaKind = [](CLongChunkData* pData) { return static_cast<CAll8ChunkData*>(pData)->GetKind(); };
    const struct {
        int nTool;
        DWORD nTag;
        int nLabel;
        int nKind;
        std::function<int(CLongChunkData*)> kindOf;
        int nAbove; // distance from the highest head when drawn down the page
        int nBelow; // from the lowest when drawn up it
    } cases[] = {
        {ID_TOOL_HAIRPIN_OPENING, TAG_HAIRPIN, IDS_UNDO_INSERT_CRESCENDO, 1, hairpinKind, 1280, 1280},
        {ID_TOOL_OTTAVA_ALTA, TAG_OTTAVA, IDS_UNDO_INSERT_OTTAVA_ALTA, OTTAVA_ALTA, ottavaKind, 768, 1280},
        {ID_TOOL_OTTAVA_BASSA, TAG_OTTAVA, IDS_UNDO_INSERT_OTTAVA_BASSA, OTTAVA_BASSA, ottavaKind, 768, 1280},
    };
    for (const auto& c : cases) {
        for (const bool bUpward : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.nTool << (bUpward ? " up" : " down"));
            // A pitch step is 256 fine units, so 1280 is five steps and 768 three. The limits lie
            // six steps outside the outer staff lines. With the highest head at step 0x88008 a
            // hairpin would stand at 0x8800D00, so the limit 0x8800E00 wins; with a head at
            // 0x8800A it stands at 0x8800F00.
            const int nExpected = bUpward ? std::min((nLowest << 8) - c.nBelow, 0x87FFA00)
                                          : std::max((nHighest << 8) + c.nAbove, 0x8800E00);
            // InsertRubberBandSpanner is given the selection alone, so the kind of spanner comes
            // from the palette tool set here.
            UseTool(PM_INSERT, c.nTool);
            CScoreSelection selection;
            CSelectionRect rect;
            Band(&selection, &rect, chords, bUpward);
            // The counter holds the last id given out. If it reads 40, the data gets 41, the start
            // 42 and the end 43. It is read again in each pass, so the test does not depend on
            // what undo does with the counter.
            const DWORD nNextId = *m_pDocument->GetTransaction()->GetIdCounter() + 1;
            const int nSteps = Steps();
            m_pContext->Spanners().InsertRubberBandSpanner(&selection);
            ASSERT_EQ(Steps(), nSteps + 1);
            EXPECT_EQ(LastUndoLabel(), c.nLabel);
            // Exactly one spanner must be there: the previous pass has undone its own, and a
            // leftover would make front() below the wrong object.
            const std::vector<CLongChunkData*> spanners = PickedEditSpanners(m_pScore, c.nTag);
            ASSERT_EQ(spanners.size(), 1u);
            CLongChunkData* pSpanner = spanners.front();
            EXPECT_EQ(pSpanner->GetValue(), nExpected);
            EXPECT_EQ(c.kindOf(pSpanner), c.nKind);
            // Data, start and end: three ids in a row of the document's counter.
            EXPECT_EQ(pSpanner->GetId(), nNextId);
            ASSERT_NE(pSpanner->GetStart(), nullptr);
            EXPECT_EQ(pSpanner->GetStart()->GetId(), nNextId + 1);
            EXPECT_EQ(pSpanner->GetEnd()->GetId(), nNextId + 2);
            // Laid out and drawn, it keeps its place.
            Repaint();
            EXPECT_EQ(pSpanner->GetValue(), nExpected);
            if (c.nTool == ID_TOOL_HAIRPIN_OPENING && !bUpward)
                qv::testing::KeepWindowShot(m_pView->GetScrollArea(), "ScorePickedEditingTest-Hairpin");
            ASSERT_TRUE(m_pContext->Undo());
            EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
            Repaint();
            // The layout after the undo may put the chords into other pool slots, so the next pass
            // works with fresh entries.
            chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
            chords.resize(4);
        }
    }
}

// Checks which selections the spanner tools accept. A slur over one chord and a triplet reaching
// over a barline make neither a step nor a spanner; a slur over two chords, a triplet within one
// measure and a trill on a single chord each make one of both.
TEST_F(ScorePickedEditingTest, ASlurNeedsTwoChordsAndATupletStaysInsideItsMeasure)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    // Chords by measure column and index (the entries are taken afresh
    // after each undo's layout).
    using Chords = std::vector<std::pair<int, int>>;
    const size_t nFirstCount = PickedEditEntries(m_pScore, TAG_CHORD, 1).size();
    ASSERT_GE(nFirstCount, 3u);
    ASSERT_FALSE(PickedEditEntries(m_pScore, TAG_CHORD, 2).empty());
    // The last chord of column 1 together with the first of column 2 are neighbours on either side
    // of a barline, which is the selection the triplet must refuse.
    const int nLast = int(nFirstCount) - 1;
    const struct {
        int nTool;
        Chords chords;
        int nLabel; // 0: nothing is made
        DWORD nTag;
    } cases[] = {
        {ID_TOOL_LEGATO, {{1, 0}}, 0, MakeTag("slu-")},
        {ID_TOOL_LEGATO, {{1, 0}, {1, 1}}, IDS_UNDO_INSERT_SLUR, MakeTag("slu-")},
        {ID_TOOL_TRIPLET, {{1, nLast}, {2, 0}}, 0, MakeTag("tup-")},
        {ID_TOOL_TRIPLET, {{1, 0}, {1, 1}, {1, 2}}, IDS_UNDO_INSERT_TUPLET, MakeTag("tup-")},
        {ID_TOOL_TRILL, {{1, 0}}, IDS_UNDO_INSERT_TRILL, TAG_TRILL},
    };
    for (const auto& c : cases) {
        UseTool(PM_INSERT, c.nTool);
        CScoreSelection selection;
        CSelectionRect rect;
        std::vector<ChunkGraphicEntry*> chords;
        // The table keeps column and index, not entries, because the repaint at the end of an
        // accepted case makes earlier entry pointers stale.
        for (const auto& [nColumn, nIndex] : c.chords)
            chords.push_back(PickedEditEntries(m_pScore, TAG_CHORD, nColumn)[size_t(nIndex)]);
        Band(&selection, &rect, chords, false);
        const int nSteps = Steps();
        m_pContext->Spanners().InsertRubberBandSpanner(&selection);
        const size_t nMade = PickedEditSpanners(m_pScore, c.nTag).size();
        // A refused case stops here: with no step recorded there is nothing of its own to undo.
        if (c.nLabel == 0) {
            EXPECT_EQ(Steps(), nSteps) << c.nTool;
            EXPECT_EQ(nMade, 0u) << c.nTool;
            continue;
        }
        ASSERT_EQ(Steps(), nSteps + 1) << c.nTool;
        EXPECT_EQ(LastUndoLabel(), c.nLabel);
        ASSERT_EQ(nMade, 1u) << c.nTool;
        // The triplet tool must give three notes in the time of two, with the bare "3" as its
        // text.
        if (c.nTool == ID_TOOL_TRIPLET) {
            auto* pTuplet = static_cast<CTupletChunkData*>(PickedEditSpanners(m_pScore, c.nTag).front());
            EXPECT_EQ(pTuplet->GetActualNotes(), 3);
            EXPECT_EQ(pTuplet->GetNormalNotes(), 2);
            EXPECT_EQ(pTuplet->GetText(), CString("3"));
        }
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), before) << c.nTool;
        Repaint();
    }
}

// The tool chosen beside the Delete mode decides what a click removes: no tool takes the chord,
// the Dot tool one dot, the Staccato tool the articulation. Each part starts from its own snapshot
// and undoes back to it, so the parts do not build on each other's edits.
TEST_F(ScorePickedEditingTest, TheDeleteToolTakesAChordANoteHeadDotsOrAStaccatoAsTheToolSays)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    // Without a tool a click on a chord deletes it: one step "Delete note".
    ChunkGraphicEntry* pChord = PickedEditEntries(m_pScore, TAG_CHORD, 1).front();
    const size_t nChords = PickedEditEntries(m_pScore, TAG_CHORD, 1).size();
    UseTool(PM_DELETE, 0);
    // DeleteAtPoint is called without the view, so no pointer move has picked an object; the test
    // makes the entry current itself, then passes a pointer record for the same entry.
    m_pContext->MakeItemCurrent(pChord);
    const int nSteps = Steps();
    m_pContext->DeleteAtPoint(ClickAt(pChord));
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_PICKED_NOTE);
    // The count that follows reads placed entries, so the view is painted first to bring them in
    // line with the score.
    Repaint();
    EXPECT_EQ(PickedEditEntries(m_pScore, TAG_CHORD, 1).size(), nChords - 1);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
    Repaint();

    // The Dot tool takes one dot, never below none.
    auto* pStem = static_cast<CStemChunk*>(PickedEditEntries(m_pScore, TAG_CHORD, 1).front()->chunk);
    // Two dots are put on first, as a step of their own. The snapshot and the step count taken
    // after it mark the state to which the dot deletions are undone.
    m_pContext->ChangeDots(pStem, 2);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_DOTS);
    const std::vector<BYTE> dotted = PickedEditRozBytes(m_pScore);
    Repaint();
    const int nDottedSteps = Steps();
    // Starting from two dots, the three clicks leave one, none and none. The last pass has no dot
    // to take and must not go below zero.
    for (int nExpected : {1, 0, 0}) {
        UseTool(PM_DELETE, ID_TOOL_DOT);
        ChunkGraphicEntry* pEntry = PickedEditEntries(m_pScore, TAG_CHORD, 1).front();
        auto* pDotted = static_cast<CDurationChunk*>(pEntry->chunk);
        m_pContext->MakeItemCurrent(pEntry);
        m_pContext->DeleteAtPoint(ClickAt(pEntry));
        EXPECT_EQ(pDotted->GetDots(), nExpected);
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_DOTS);
        Repaint();
    }
    // Undoes by count, not a fixed three times, so it holds whether or not the click on the chord
    // without dots recorded a step. The undo after the comparison then removes the two dots
    // themselves.
    while (Steps() > nDottedSteps)
        ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), dotted);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
    Repaint();

    // With the Staccato tool an unselected chord loses its staccato only.
    pStem = static_cast<CStemChunk*>(PickedEditEntries(m_pScore, TAG_CHORD, 1).front()->chunk);
    // A copy of the chord's set, in which 0 stands for no mark; staccato and accent are set to -1.
    // The same copy serves further down to mark two more chords.
    ArticulationSet marks = pStem->GetArticulations();
    marks[ArticulationSet::STACCATO] = -1;
    marks[ArticulationSet::ACCENT] = -1;
    m_pDocument->GetTransaction()->Begin(IDS_UNDO_DELETE_ARTICULATION);
    m_pDocument->GetTransaction()->Execute(new COpStemArticulationChg(pStem, marks));
    m_pDocument->GetTransaction()->End();
    // Taken with both marks in place, since the undo below takes back only the deletion and not
    // this preparation.
    const std::vector<BYTE> marked = PickedEditRozBytes(m_pScore);
    Repaint();
    UseTool(PM_DELETE, ID_TOOL_STACCATO);
    ChunkGraphicEntry* pEntry = PickedEditEntries(m_pScore, TAG_CHORD, 1).front();
    pStem = static_cast<CStemChunk*>(pEntry->chunk);
    m_pContext->MakeItemCurrent(pEntry);
    m_pContext->DeleteAtPoint(ClickAt(pEntry));
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_ARTICULATION);
    EXPECT_EQ(pStem->GetArticulations()[ArticulationSet::STACCATO], 0);
    // The accent must survive: on an unselected chord the Staccato tool touches its own mark and
    // nothing else.
    EXPECT_EQ(pStem->GetArticulations()[ArticulationSet::ACCENT], -1);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), marked);

    // On a selected chord it takes the marks of every selected chord: the
    // second one is marked and selected too, the third marked only.
    Repaint();
    std::vector<ChunkGraphicEntry*> entries = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_GE(entries.size(), 3u);
    m_pDocument->GetTransaction()->Begin(IDS_UNDO_DELETE_ARTICULATION);
    // The undo above gave the first chord its marks back, so after this loop the first three
    // chords all carry staccato and accent, which makes the selection the only difference between
    // them.
    for (int i : {1, 2})
        m_pDocument->GetTransaction()->Execute(
            new COpStemArticulationChg(static_cast<CStemChunk*>(entries[size_t(i)]->chunk), marks));
    m_pDocument->GetTransaction()->End();
    Repaint();
    entries = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    // Chunk pointers are kept instead of entries because the checks after the deletion and the
    // undo look at the stems themselves, not at where they are drawn.
    CStemChunk* const stems[] = {static_cast<CStemChunk*>(entries[0]->chunk),
                                 static_cast<CStemChunk*>(entries[1]->chunk),
                                 static_cast<CStemChunk*>(entries[2]->chunk)};
    const std::vector<BYTE> allMarked = PickedEditRozBytes(m_pScore);
    // The first two selected, as a band in Select mode leaves them.
    for (int i : {0, 1}) {
        // Selecting takes two calls: the first marks the stem as pending, the second turns the
        // pending mark into the selection. The check after the loop makes sure this worked before
        // the deletion relies on it.
        stems[i]->SetPendingSelected();
        stems[i]->CommitSelection();
    }
    ASSERT_TRUE(stems[0]->IsSelected());
    UseTool(PM_DELETE, ID_TOOL_STACCATO);
    m_pContext->MakeItemCurrent(entries[0]);
    const int nMarkedSteps = Steps();
    m_pContext->DeleteAtPoint(ClickAt(entries[0]));
    EXPECT_EQ(Steps(), nMarkedSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_ARTICULATION);
    // On selected chords the accent goes along with the staccato, unlike the unselected case above
    // where it stayed. The third chord, marked but not selected, keeps both kinds of marks out of
    // this.
    for (int i : {0, 1}) {
        EXPECT_EQ(stems[i]->GetArticulations()[ArticulationSet::STACCATO], 0) << i;
        EXPECT_EQ(stems[i]->GetArticulations()[ArticulationSet::ACCENT], 0) << i;
    }
    EXPECT_EQ(stems[2]->GetArticulations()[ArticulationSet::STACCATO], -1);
    ASSERT_TRUE(m_pContext->Undo());
    // The selection was set on the stems directly, outside the undo history, so it is taken off by
    // hand before the bytes are compared with a snapshot made without it.
    for (int i : {0, 1}) {
        stems[i]->ClearPendingSelected();
        stems[i]->SetSelected(false);
    }
    EXPECT_EQ(PickedEditRozBytes(m_pScore), allMarked);
}

// With an accidental tool the Delete tool takes a trill's accidental and
// leaves the trill; with a note tool or the Cluster tool it takes a fret
// number, and the tablature chord with its last one. One step each, which
// undo takes back byte for byte.
TEST_F(ScorePickedEditingTest, TheDeleteToolTakesATrillsAccidentalAndAFretNumberWithTheirTools)
{
    UseTool(PM_INSERT, ID_TOOL_TRILL);
    CScoreSelection selection;
    CSelectionRect rect;
    Band(&selection, &rect, {PickedEditEntries(m_pScore, TAG_CHORD, 1).front()}, false);
    m_pContext->Spanners().InsertRubberBandSpanner(&selection);
    ASSERT_EQ(PickedEditSpanners(m_pScore, TAG_TRILL).size(), 1u);
    auto* pTrill = static_cast<CTrillChunkData*>(PickedEditSpanners(m_pScore, TAG_TRILL).front());
    // The sharp is a step of its own and the snapshot follows it, so undoing the deletion must
    // lead back to a trill with its sharp, not to the state before the trill.
    pTrill->SetAccidentalUndoable(m_pDocument->GetTransaction(), TRILL_SHARP);
    Repaint();
    const std::vector<BYTE> sharp = PickedEditRozBytes(m_pScore);
    // What is drawn and picked are the pieces of a trill, chunks with their own tag; the trill
    // data that holds the accidental is found through the staff. The test therefore clicks a piece
    // and checks pTrill.
    const std::vector<ChunkGraphicEntry*> pieces = PickedEditEntries(m_pScore, MakeTag("tri~"));
    ASSERT_FALSE(pieces.empty());
    UseTool(PM_DELETE, ID_TOOL_SHARP);
    m_pContext->MakeItemCurrent(pieces.front());
    int nSteps = Steps();
    m_pContext->DeleteAtPoint(ClickAt(pieces.front()));
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_TRILL_ACCIDENTAL);
    ASSERT_EQ(PickedEditSpanners(m_pScore, TAG_TRILL).size(), 1u);
    EXPECT_EQ(pTrill->GetAccidental(), TRILL_NO_ACCIDENTAL);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), sharp);
    Repaint();

    ASSERT_NE(InsertTabNoteIn(1), nullptr);
    // The inserted note gets a placed entry only through layout and paint, and the loop below
    // finds it by that entry.
    m_pScore->RelayoutParts();
    Repaint();
    const std::vector<BYTE> fretted = PickedEditRozBytes(m_pScore);
    // Both tools must act alike here. The chord has a single fret number, so removing the number
    // takes the chord too, within the same step.
    for (const int nTool : {ID_TOOL_NOTE_QUARTER, ID_TOOL_CLUSTER}) {
        const std::vector<ChunkGraphicEntry*> frets = PickedEditEntries(m_pScore, TAG_TAB_NOTE);
        ASSERT_EQ(frets.size(), 1u);
        UseTool(PM_DELETE, nTool);
        m_pContext->MakeItemCurrent(frets.front());
        nSteps = Steps();
        m_pContext->DeleteAtPoint(ClickAt(frets.front()));
        EXPECT_EQ(Steps(), nSteps + 1) << nTool;
        // Looked up straight after the deletion, with no repaint in between: the placed entries of
        // the removed note and chord must already be gone from the pool.
        EXPECT_TRUE(PickedEditEntries(m_pScore, TAG_TAB_NOTE).empty()) << nTool;
        EXPECT_TRUE(PickedEditEntries(m_pScore, TAG_TAB_CHORD).empty()) << nTool;
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), fretted) << nTool;
        Repaint();
    }
}

TEST_F(ScorePickedEditingTest, TheClusterToolTakesOneHeadAndTheChordGoesWithItsLast)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    ChunkGraphicEntry* pHead = PickedEditEntries(m_pScore, TAG_NOTE, 1).front();
    // Taken before the deletion, and afterwards compared only as an address to show that no
    // remaining entry belongs to this chord; it is not followed once the chord is gone.
    auto* pChord = static_cast<CNoteChunk*>(pHead->chunk)->GetStem();
    const size_t nChords = PickedEditEntries(m_pScore, TAG_CHORD, 1).size();
    UseTool(PM_DELETE, ID_TOOL_CLUSTER);
    m_pContext->MakeItemCurrent(pHead);
    const int nSteps = Steps();
    m_pContext->DeleteAtPoint(ClickAt(pHead));
    // The suite's chords have one head each: the chord goes with it.
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_PICKED_NOTEHEAD);
    Repaint();
    EXPECT_EQ(PickedEditEntries(m_pScore, TAG_CHORD, 1).size(), nChords - 1);
    for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, TAG_CHORD, 1))
        EXPECT_NE(pEntry->chunk, pChord);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

TEST_F(ScorePickedEditingTest, RemovingABarlineAtASystemEndAsksFirstAndCancelRecordsNothing)
{
    // A barline that ends a printed line with music after it (the entries
    // come in no page order: the piece's opening barline may come first).
    ChunkGraphicEntry* pBarline = nullptr;
    // The flag picks barlines in the last column of a printed line, and a right-hand system means
    // that music follows, which leaves out the barline closing the piece. The first match in the
    // list is kept.
    for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, TAG_BARLINE)) {
        const auto* pChunk = dynamic_cast<CBarlineChunk*>(pEntry->chunk);
        if ((pEntry->entryFlags & ENTRY_LAST_COLUMN) != 0 && pChunk != nullptr && pChunk->GetRightSystem() != nullptr &&
            pBarline == nullptr)
            pBarline = pEntry;
    }
    ASSERT_NE(pBarline, nullptr);
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    // Stands in for the message box: it records the text and answers 2, the Cancel value of a
    // Windows message box. It captures nothing, because the hook is a plain function pointer, so
    // the text goes to the shared list.
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        ScoreWindowMessages().emplace_back(pszText);
        return 2;
    };
    // A barline tool: the Delete mode alone leaves barlines alone.
    UseTool(PM_DELETE, ID_TOOL_BARLINE);
    m_pContext->MakeItemCurrent(pBarline);
    const int nSteps = Steps();
    m_pContext->DeleteAtPoint(ClickAt(pBarline));
    ASSERT_EQ(ScoreWindowMessages().size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests how the message begins
    // and leaves the rest of its wording free.
    EXPECT_EQ(ScoreWindowMessages().front().rfind("Removing a barline at the end of a system will cause notes", 0), 0u);
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

// A line that ends before a measure holding only the next signature (a
// change the recognition put a line too late): deleting that line-end
// barline joins the two measures and the signature goes with them, in one
// step: no measure after it holds or starts the key or the meter.
TEST_F(ScorePickedEditingTest, RemovingALineEndBarlineBeforeASignatureAloneJoinsTheMeasuresWithoutIt)
{
    // Each case gives the attributes of the measure that has no notes, with two flags telling
    // which signatures that measure must then own. The flags are checked after loading, so a
    // failure there points to the import and not to the deletion.
    struct Case {
        const char* name;
        const char* attributes;
        bool key;
        bool time;
    };
    const Case cases[] = {
        {"key", "<key><fifths>2</fifths></key>", true, false},
        {"time", "<time><beats>3</beats><beat-type>4</beat-type></time>", false, true},
        {"both", "<key><fifths>2</fifths></key><time><beats>3</beats><beat-type>4</beat-type></time>", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list><score-part id=\"P1\">"
                          "<part-name>P</part-name></score-part></part-list><part id=\"P1\">";
        const std::string whole = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                                  "<type>whole</type></note>";
        for (int i = 1; i <= 8; ++i) {
            xml += "<measure number=\"" + std::to_string(i) + "\">";
            if (i == 1)
                xml += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                       "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
            // Measure 5 gets a page break and the signature but no note. The break makes the
            // barline after measure 4 the end of a printed line, and the signature makes measure 5
            // column 4, counted from 0.
            if (i == 5)
                xml += std::string("<print new-page=\"yes\"/><attributes>") + c.attributes + "</attributes>";
            else
                xml += whole;
            xml += "</measure>";
        }
        xml += "</part></score-partwise>\n";
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string path = folder.filePath("signature-alone.xml").toStdString();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Open reads it.
        std::ofstream(path) << xml;
        Open(path);
        CSystemManager* pManager = m_pScore->GetPart(0)->GetSystemManager();
        ASSERT_EQ(pManager->GetSystemCount(), 8);
        CSystem* pAlone = pManager->GetSystem(4);
        ASSERT_EQ(pAlone->GetMeasure(0)->OwnsKeySignature(), c.key);
        ASSERT_EQ(pAlone->OwnsTimeSignature(), c.time);
        ChunkGraphicEntry* pBarline = nullptr;
        // The barline wanted is the one whose right-hand system is the measure with the signature
        // alone; the flag confirms that it ends its printed line.
        for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, TAG_BARLINE)) {
            const auto* pChunk = dynamic_cast<CBarlineChunk*>(pEntry->chunk);
            if ((pEntry->entryFlags & ENTRY_LAST_COLUMN) != 0 && pChunk != nullptr && pChunk->GetRightSystem() == pAlone)
                pBarline = pEntry;
        }
        ASSERT_NE(pBarline, nullptr);
        const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            ScoreWindowMessages().emplace_back(pszText);
            return 1;
        };
        // The list is shared by the passes, so it is emptied here; otherwise the second case would
        // count the first one's message as well.
        ScoreWindowMessages().clear();
        UseTool(PM_DELETE, ID_TOOL_BARLINE);
        m_pContext->MakeItemCurrent(pBarline);
        const int nSteps = Steps();
        m_pContext->DeleteAtPoint(ClickAt(pBarline));
        Repaint();
        EXPECT_EQ(ScoreWindowMessages().size(), 1u);
        EXPECT_EQ(Steps(), nSteps + 1);
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_REMOVE_BARLINE);
        ASSERT_EQ(pManager->GetSystemCount(), 7);
        // Starts at column 1 because column 0 rightly owns the opening signatures. Each later
        // measure may have no key or meter of its own, and where it refers to one, it must be the
        // opening one: no sharps or flags of two fifths, and four beats instead of three.
        for (int nColumn = 1; nColumn < pManager->GetSystemCount(); ++nColumn) {
            CSystem* pColumn = pManager->GetSystem(nColumn);
            const CMeasure* pMeasure = pColumn->GetMeasure(0);
            EXPECT_FALSE(pMeasure->OwnsKeySignature()) << nColumn;
            EXPECT_TRUE(pMeasure->GetKeySignature() == nullptr || pMeasure->GetKeySignature()->GetFifths() == 0)
                << nColumn;
            EXPECT_FALSE(pColumn->OwnsTimeSignature()) << nColumn;
            EXPECT_TRUE(pColumn->GetTimeSignature() == nullptr || pColumn->GetTimeSignature()->GetNumerator() == 4)
                << nColumn;
        }
        // The joined measure must still hold music: the whole note of measure 4 stays when the
        // measure after it is merged in.
        EXPECT_NE(pManager->GetSystem(3)->GetMeasure(0)->FindNextEvent(nullptr), nullptr);
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
    }
}

// Opens the dialog twice on the same hairpin. The Cancel pass must leave bytes and step count
// alone, and the OK pass must then show the same starting values and record one step.
TEST_F(ScorePickedEditingTest, ACrescendoDialogStartsAtItsRangeCancelRecordsNothingAndOkIsOneStep)
{
    std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    UseTool(PM_INSERT, ID_TOOL_HAIRPIN_OPENING);
    CScoreSelection selection;
    CSelectionRect rect;
    Band(&selection, &rect, {chords[0], chords[1], chords[2]}, false);
    m_pContext->Spanners().InsertRubberBandSpanner(&selection);
    Repaint();
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    const std::vector<ChunkGraphicEntry*> pieces = PickedEditEntries(m_pScore, MakeTag("dyn~"));
    ASSERT_FALSE(pieces.empty());
    auto* pData = static_cast<CRelativeDynamicChunkData*>(static_cast<CLongChunk*>(pieces[0]->chunk)->GetData());
    UseTool(PM_PROPERTIES, 0);

    // Filled in while the dialog is open and read after it has closed. The callback holds it by
    // reference, so it is declared outside the loop.
    struct Seen {
        QString strTitle;
        int nStart = 0;
        int nEnd = 0;
    } seen;
    for (const bool bOk : {false, true}) {
        m_pContext->MakeItemCurrent(PickedEditEntries(m_pScore, MakeTag("dyn~")).front());
        // The callback is registered before EditPropertiesAt, because the dialog is answered from
        // within that call and the next line of the test runs only once it has closed. bOk is
        // captured by value, as it changes with the pass.
        qv::testing::WhenDialogShows("CDynaChunkPropDlg", [&seen, bOk](QWidget* pDialog) {
            seen.strTitle = pDialog->windowTitle();
            seen.nStart = pDialog->findChild<QSlider*>("slider1")->value();
            seen.nEnd = pDialog->findChild<QSlider*>("slider2")->value();
            if (bOk)
                pDialog->findChild<QSlider*>("slider2")->setValue(150);
            auto* pBox = pDialog->findChild<QDialogButtonBox*>("buttonBox");
            pBox->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const int nSteps = Steps();
        EXPECT_TRUE(m_pContext->EditPropertiesAt(ScorePointerRecord{}));
        EXPECT_EQ(seen.strTitle, QString("Hairpin Properties"));
        EXPECT_EQ(seen.nStart, 70);
        EXPECT_EQ(seen.nEnd, 130);
        if (!bOk) {
            EXPECT_EQ(Steps(), nSteps);
            EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
            continue;
        }
        EXPECT_EQ(Steps(), nSteps + 1);
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DYNAMICS_PROPERTIES);
        pData = static_cast<CRelativeDynamicChunkData*>(PickedEditSpanners(m_pScore, TAG_HAIRPIN).front());
        // The sliders count in percent and the data in thousandths: the untouched start of 70 is
        // stored as 700, the end moved to 150 as 1500.
        EXPECT_EQ(pData->GetBeginPermill(), 700);
        EXPECT_EQ(pData->GetEndPermill(), 1500);
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
    }
}

TEST_F(ScorePickedEditingTest, ACrescendoOfAnotherSubtypeIsLoggedAndLeftAlone)
{
    const std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    // A crescendo word whose subtype is neither crescendo nor decrescendo.
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_INSERT_CRESCENDO);
    auto* pFirst = static_cast<CDurationChunk*>(chords[0]->chunk);
    auto* pLast = static_cast<CDurationChunk*>(chords[1]->chunk);
    // The range reaches one position beyond the events on both sides, so that both lie inside it:
    // events at 0 and 48 would give -1 to 49. The last argument, 3, is the subtype that the
    // properties code does not know.
    m_pContext->Spanners().CreateSpanner(TAG_CRESCENDO, MakeTag("cre["), MakeTag("cre]"), pFirst->GetMeasure(),
                              pFirst->GetVerticalEvent()->GetPosition() - 1, pLast->GetMeasure(),
                              pLast->GetVerticalEvent()->GetPosition() + 1, 3);
    pTransaction->End();
    m_pScore->RelayoutParts();
    Repaint();
    const std::vector<ChunkGraphicEntry*> pieces = PickedEditEntries(m_pScore, MakeTag("cre~"));
    ASSERT_FALSE(pieces.empty());
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    UseTool(PM_PROPERTIES, 0);
    m_pContext->MakeItemCurrent(pieces.front());
    // Messages from earlier may still be in the static list, so it is cleared before the handler
    // goes in. The handler is taken off right after the call and before the checks, so a failing
    // check cannot leave it installed for later tests.
    PickedEditLogLines().clear();
    logging::SetLogMessageHandler(&PickedEditCaptureLog);
    const int nSteps = Steps();
    const bool bTaken = m_pContext->EditPropertiesAt(ScorePointerRecord{});
    logging::SetLogMessageHandler(nullptr);
    // The call reports the object as handled even though nothing is changed; the log line is the
    // only trace.
    EXPECT_TRUE(bTaken);
    ASSERT_EQ(PickedEditLogLines().size(), 1u);
    EXPECT_NE(PickedEditLogLines().front().find("Wrong crescendo subtype"), std::string::npos);
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

TEST_F(ScorePickedEditingTest, LyricsAreTypedSyllableBySyllableWithHyphensAndExtenders)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    // The x order of the chords gives the order in which the syllables move from event to event,
    // so events[1] is where the editor goes after the first hyphen.
    std::vector<CVerticalEventChunk*> events;
    for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, TAG_CHORD, 1))
        events.push_back(static_cast<CDurationChunk*>(pEntry->chunk)->GetVerticalEvent());
    ASSERT_GE(events.size(), 4u);
    ChunkGraphicEntry* pFirst = events[0]->GetFirstDrawnItem();
    ASSERT_NE(pFirst, nullptr);
    m_pContext->Texts().EditLyric(pFirst, ScoreContext::TEXT_EDIT_FIRST_LYRIC);
    ASSERT_TRUE(m_pContext->IsEditingText());
    // "Hal-" then "lo_": the extender goes under the third event and the
    // editor waits on the fourth.
    Type(Qt::Key_H, "H");
    Type(Qt::Key_A, "a");
    Type(Qt::Key_L, "l");
    Type(Qt::Key_Minus, "-");
    // The hyphen ends the syllable: it is stored as the separator of the event and not as part of
    // the text, the step is recorded, and the editor moves on to the next event.
    EXPECT_EQ(events[0]->GetLyricLine(0).Text, CString("Hal"));
    EXPECT_EQ(events[0]->GetLyricLine(0).Separator, '-');
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_SET_LYRIC);
    ASSERT_TRUE(m_pContext->IsEditingText());
    // While a lyric is edited, the hot item is an entry of the event being written, so it shows
    // where the editor stands.
    EXPECT_EQ(m_pContext->GetHotItem()->chunk, events[1]);
    Type(Qt::Key_L, "l");
    Type(Qt::Key_O, "o");
    Type(Qt::Key_Underscore, "_");
    // The underscore stores "lo" under the second event, then writes itself as the text of the
    // third. The editor passes over that event and opens on the fourth.
    EXPECT_EQ(events[1]->GetLyricLine(0).Text, CString("lo"));
    EXPECT_EQ(events[2]->GetLyricLine(0).Text, CString("_"));
    ASSERT_TRUE(m_pContext->IsEditingText());
    EXPECT_EQ(m_pContext->GetHotItem()->chunk, events[3]);
    // A hyphen typed into an empty syllable is the syllable.
    Type(Qt::Key_Minus, "-");
    EXPECT_EQ(events[3]->GetLyricLine(0).Text, CString("-"));
    Repaint();
    qv::testing::KeepWindowShot(m_pView->GetScrollArea(), "ScorePickedEditingTest-Lyrics");
    // Up on the first lyric line stays; Escape ends the entry.
    Type(Qt::Key_Up);
    EXPECT_TRUE(m_pContext->IsEditingText());
    EXPECT_EQ(m_pContext->GetTextEditKind(), ScoreContext::TEXT_EDIT_FIRST_LYRIC);
    Type(Qt::Key_Escape);
    EXPECT_FALSE(m_pContext->IsEditingText());
    // Undo returns false once the history is empty. Emptying it is right here because the snapshot
    // was taken at the start of the test, before the first step.
    while (m_pContext->Undo()) {
    }
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

TEST_F(ScorePickedEditingTest, AnOpenLyricEditorTakesShortcutKeysButCopyPasteAndCutStayShortcuts)
{
    // Qt asks with a ShortcutOverride event whether the focused widget wants a key before it is
    // matched against shortcuts; accepting means yes. Qt events start out accepted, so the event
    // is ignored first and an accepted result can only come from the view.
    const auto overridden = [this](int nKey, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::ShortcutOverride, nKey, modifiers);
        event.ignore();
        QCoreApplication::sendEvent(m_pView->GetSafeHwnd(), &event);
        return event.isAccepted();
    };
    struct KeyCase {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        bool bWhileEditing;
    };
    // The last column is the answer expected while a lyric is open. Plain letters, Delete and
    // Ctrl+Z then belong to the editor, while Ctrl with C, V or X stays a shortcut. X appears with
    // and without Ctrl, so the modifier has to count as well as the key.
    const KeyCase cases[] = {
        {Qt::Key_H, Qt::NoModifier, true},         {Qt::Key_X, Qt::NoModifier, true},
        {Qt::Key_Z, Qt::ControlModifier, true},    {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_C, Qt::ControlModifier, false},   {Qt::Key_V, Qt::ControlModifier, false},
        {Qt::Key_X, Qt::ControlModifier, false},
    };
    for (const KeyCase& key : cases)
        EXPECT_FALSE(overridden(key.nKey, key.modifiers)) << "no editor, key " << key.nKey;
    std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_FALSE(chords.empty());
    CVerticalEventChunk* pEvent = static_cast<CDurationChunk*>(chords.front()->chunk)->GetVerticalEvent();
    m_pContext->Texts().EditLyric(pEvent->GetFirstDrawnItem(), ScoreContext::TEXT_EDIT_FIRST_LYRIC);
    ASSERT_TRUE(m_pContext->IsEditingText());
    for (const KeyCase& key : cases)
        EXPECT_EQ(overridden(key.nKey, key.modifiers), key.bWhileEditing) << "editing, key " << key.nKey;
    Type(Qt::Key_Escape);
    EXPECT_FALSE(m_pContext->IsEditingText());
    // Once Escape has closed the editor, the same letter is free again to work as a shortcut.
    EXPECT_FALSE(overridden(Qt::Key_H, Qt::NoModifier));
}

TEST_F(ScorePickedEditingTest, TheViewShowsThePaletteModesCursorAndTheArrowWithoutOne)
{
    CPaletteManager& palettes = GetPaletteManager();
    // The cursor shows over the page: the scroll area's viewport.
    QWidget* pWidget = m_pView->GetScrollArea()->viewport();
    // The last press lies on the page, outside the rulers.
    palettes.SetModeFlags(0x30BF58, PM_PROPERTIES);
    const CPoint onPage(m_pView->GetRulerLeft() + 30, m_pView->GetRulerTop() + 30);
    // The press is made in the Properties mode, before the zoom mode is set, so it serves only to
    // put the last press on the page and does not zoom.
    m_pView->OnLButtonDown(MK_LBUTTON, onPage);
    m_pView->OnLButtonUp(0, onPage);
    palettes.SetModeFlags(0x30BF58, PM_ZOOM);
    // The mode was set on the palette manager directly, without the view, so the test asks for the
    // cursor update itself, here and again after the tool selection is cleared.
    CScoreViewOperations::UpdateToolCursor(m_pView);
    // The zoom mode's cursor file from the resources, with its hot spot.
    EXPECT_EQ(pWidget->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(pWidget->cursor().pixmap().size(), QSize(32, 32));
    EXPECT_EQ(pWidget->cursor().hotSpot(), QPoint(10, 10));
    palettes.SetModeFlags(0x30BF58, PM_PROPERTIES);
    palettes.ClearToolSelection(TRUE);
    CScoreViewOperations::UpdateToolCursor(m_pView);
    EXPECT_EQ(pWidget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ScorePickedEditingTest, BackspaceAtTheStartOfASyllableTakesTheHyphenOfThePreviousOne)
{
    std::vector<CVerticalEventChunk*> events;
    for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, TAG_CHORD, 1))
        events.push_back(static_cast<CDurationChunk*>(pEntry->chunk)->GetVerticalEvent());
    ASSERT_GE(events.size(), 2u);
    m_pContext->Texts().EditLyric(events[0]->GetFirstDrawnItem(), ScoreContext::TEXT_EDIT_FIRST_LYRIC);
    Type(Qt::Key_S, "S");
    Type(Qt::Key_O, "o");
    Type(Qt::Key_Minus, "-");
    ASSERT_EQ(events[0]->GetLyricLine(0).Separator, '-');
    // The hyphen has moved the editor to the still empty second syllable. Backspace there has no
    // character to take, so it goes back to the first event: the separator becomes a space again,
    // the text "So" stays whole and the caret stands at its end.
    Type(Qt::Key_Backspace);
    EXPECT_EQ(events[0]->GetLyricLine(0).Text, CString("So"));
    EXPECT_EQ(events[0]->GetLyricLine(0).Separator, ' ');
    ASSERT_TRUE(m_pContext->IsEditingText());
    EXPECT_EQ(m_pContext->GetHotItem()->chunk, events[0]);
    EXPECT_TRUE(m_pContext->GetTextEditor()->IsAtEnd());
    Type(Qt::Key_Escape);
}

TEST_F(ScorePickedEditingTest, FretDigitsTypedOntoATablatureNoteKeepTwoDigits)
{
    CTabulatureNoteChunk* pNote = InsertTabNoteIn(1);
    ASSERT_NE(pNote, nullptr);
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    m_pContext->Texts().SetDigitTarget(pNote, true);
    // The note starts at fret 2. The first digit replaces it, giving 1; the next makes 12; the
    // third would make 123 but only the last two digits are kept, 23; Backspace drops the last
    // digit, leaving 2.
    const struct {
        int nKey;
        const char* pszText;
        int nFret;
    } keys[] = {{Qt::Key_1, "1", 1}, {Qt::Key_2, "2", 12}, {Qt::Key_3, "3", 23}, {Qt::Key_Backspace, "", 2}};
    for (const auto& key : keys) {
        Type(key.nKey, key.pszText);
        EXPECT_EQ(pNote->GetFret(), key.nFret) << key.pszText;
    }
    EXPECT_EQ(pNote->GetEditState(), CTabulatureNoteChunk::EDIT_APPEND);
    // Enter ends the entry; digits are then nobody's.
    Type(Qt::Key_Return, "\r");
    EXPECT_EQ(m_pContext->Texts().GetDigitTarget(), nullptr);
    // With no digit target the key must leave the note alone, so the fret stays at the 2 left by
    // Backspace.
    Type(Qt::Key_7, "7");
    EXPECT_EQ(pNote->GetFret(), 2);
    // The view's time-out ends an entry as Enter does.
    m_pContext->Texts().SetDigitTarget(pNote, true);
    // The timer handler is called directly, so the test does not have to wait for the time-out.
    m_pView->OnTimer(ScoreContext::kDigitEntryTimer);
    EXPECT_EQ(m_pContext->Texts().GetDigitTarget(), nullptr);
    EXPECT_EQ(pNote->GetEditState(), CTabulatureNoteChunk::EDIT_NONE);
    // Four undos for the four keys of the table: the 7, Enter and the time-out record nothing. The
    // step that inserted the note stays, since the snapshot was taken after it.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

// The same tools through the mouse of the score window: presses, moves and
// releases as the view hands them on.
TEST_F(ScorePickedEditingTest, APressInDeleteModeTakesTheChordUnderThePointerInOneStep)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    const std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_GE(chords.size(), 2u);
    // The chunk is kept, not its entry, to recognise the second chord when it has become the first
    // of the measure.
    auto* pSecond = chords[1]->chunk;
    UseTool(PM_DELETE, 0);
    const int nSteps = Steps();
    ClickOnScore(ClientAt(chords[0]));
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_PICKED_NOTE);
    const std::vector<ChunkGraphicEntry*> left = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_EQ(left.size(), chords.size() - 1);
    EXPECT_EQ(left.front()->chunk, pSecond);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

TEST_F(ScorePickedEditingTest, ARubberBandDrawnWithTheCrescendoToolMakesOneHairpinOverItsChords)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    const std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_GE(chords.size(), 4u);
    auto* pFirst = static_cast<CDurationChunk*>(chords[0]->chunk);
    auto* pFourth = static_cast<CDurationChunk*>(chords[3]->chunk);
    UseTool(PM_INSERT, ID_TOOL_HAIRPIN_OPENING);
    const int nSteps = Steps();
    DragBandOver({chords.begin(), chords.begin() + 4});
    // After the release no trace of the drag may remain: neither the drag mode nor the band's
    // rectangle.
    EXPECT_EQ(m_pContext->GetDragMode(), ScoreContext::DRAG_NONE);
    EXPECT_EQ(m_pContext->GetSelectionRect(), nullptr);
    ASSERT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_CRESCENDO);
    const std::vector<CLongChunkData*> hairpins = PickedEditSpanners(m_pScore, TAG_HAIRPIN);
    ASSERT_EQ(hairpins.size(), 1u);
    // Over the first four chords of the band, drawn above them.
    CLongChunkData* pHairpin = hairpins.front();
    std::vector<CVerticalEventChunk*> covered;
    // Four covered events with the right first and last one show that the hairpin spans just the
    // banded chords and does not reach into a neighbour.
    pHairpin->ForEachCoveredEvent([&covered](CVerticalEventChunk* pEvent) { covered.push_back(pEvent); });
    ASSERT_EQ(covered.size(), 4u);
    EXPECT_EQ(covered.front(), pFirst->GetVerticalEvent());
    EXPECT_EQ(covered.back(), pFourth->GetVerticalEvent());
    // The drag runs down the page, so the hairpin stands above the notes, at or beyond the same
    // upper limit that the direct test expects.
    EXPECT_GE(pHairpin->GetValue(), 0x8800E00);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);

    // A band over no chord makes nothing.
    Repaint();
    ChunkGraphicEntry* pFirstEntry = PickedEditEntries(m_pScore, TAG_CHORD, 1).front();
    // This band ends 150 pixels above the chord, so it encloses no chord although a spanner tool
    // is active.
    DragOnScore(ClientAt(pFirstEntry, -8, -200), ClientAt(pFirstEntry, 8, -150));
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_TRUE(PickedEditSpanners(m_pScore, TAG_HAIRPIN).empty());
}

TEST_F(ScorePickedEditingTest, APressInPropertiesModeOpensTheHairpinDialogAndCancelRecordsNothing)
{
    const std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    UseTool(PM_INSERT, ID_TOOL_HAIRPIN_OPENING);
    DragBandOver({chords[0], chords[1], chords[2]});
    const std::vector<ChunkGraphicEntry*> pieces = PickedEditEntries(m_pScore, MakeTag("dyn~"));
    ASSERT_FALSE(pieces.empty());
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    UseTool(PM_PROPERTIES, 0);
    for (const bool bOk : {false, true}) {
        // Declared inside the loop so that it is empty at the start of each pass; if the dialog
        // did not open, the title check would fail instead of seeing the previous title.
        QString strTitle;
        qv::testing::WhenDialogShows("CDynaChunkPropDlg", [&strTitle, bOk](QWidget* pDialog) {
            strTitle = pDialog->windowTitle();
            if (bOk)
                pDialog->findChild<QSlider*>("slider2")->setValue(150);
            auto* pBox = pDialog->findChild<QDialogButtonBox*>("buttonBox");
            pBox->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const int nSteps = Steps();
        ClickOnScore(ClientAt(PickedEditEntries(m_pScore, MakeTag("dyn~")).front()));
        EXPECT_EQ(strTitle, QString("Hairpin Properties")) << bOk;
        if (!bOk) {
            EXPECT_EQ(Steps(), nSteps);
            EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
            continue;
        }
        EXPECT_EQ(Steps(), nSteps + 1);
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DYNAMICS_PROPERTIES);
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
    }
}

TEST_F(ScorePickedEditingTest, TheTextAndLyricToolsOpenTheirEditorsWherePressed)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_GE(chords.size(), 2u);
    // A text over the staff: typed, then ended by a press beside it.
    UseTool(PM_INSERT, ID_TOOL_TEXT);
    ClickOnScore(ClientAt(chords[0], 0, -90));
    ASSERT_TRUE(m_pContext->IsEditingText());
    EXPECT_EQ(m_pContext->GetTextEditKind(), ScoreContext::TEXT_EDIT_NEW_TEXT);
    Type(Qt::Key_H, "H");
    Type(Qt::Key_I, "i");
    // Counted after the typing and before the closing press. The press adds one step, and a single
    // undo then restores the original bytes, so the letters themselves recorded nothing.
    const int nSteps = Steps();
    ClickOnScore(ClientAt(chords[1], 300, 200));
    EXPECT_FALSE(m_pContext->IsEditingText());
    EXPECT_EQ(Steps(), nSteps + 1);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
    Repaint();

    // The lyric tool on a chord opens the first lyric line of its event.
    chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    auto* pEvent = static_cast<CDurationChunk*>(chords[0]->chunk)->GetVerticalEvent();
    UseTool(PM_INSERT, ID_TOOL_LYRIC);
    ClickOnScore(ClientAt(chords[0]));
    ASSERT_TRUE(m_pContext->IsEditingText());
    EXPECT_EQ(m_pContext->GetTextEditKind(), ScoreContext::TEXT_EDIT_FIRST_LYRIC);
    Type(Qt::Key_L, "L");
    Type(Qt::Key_A, "a");
    // The space ends the syllable and stores it under the event, as the hyphen does in the lyric
    // test; the editor stays open until Escape.
    Type(Qt::Key_Space, " ");
    EXPECT_EQ(pEvent->GetLyricLine(0).Text, CString("La"));
    Type(Qt::Key_Escape);
    while (m_pContext->Undo()) {
    }
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

// A rehearsal mark typed into the empty space above a hidden measure shows
// the measure and stands at the height pressed, in one step.
TEST_F(ScorePickedEditingTest, ARehearsalMarkTypedIntoAHiddenMeasureShowsItWherePressed)
{
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    // Hiding the measure is a step of its own, and the snapshot follows it. Undoing the rehearsal
    // mark must therefore lead back to a hidden measure.
    pMeasure->SetVisibleUndoable(m_pDocument->GetTransaction(), false);
    m_pScore->RelayoutParts();
    Repaint();
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, 1);
    ASSERT_GE(chords.size(), 2u);
    const CPoint press = ClientAt(chords[0], 0, -90);
    // The fine position of the press on the chord's staff line.
    CDrawContext& draw = m_pContext->GetDrawContext();
    // The conversion needs the staff line and its origin set in the draw context first. A client y
    // becomes a page y by taking off the ruler and adding the scroll: 300 with a ruler of 20 and a
    // scroll of 500 gives 780. It is done before the press, while the entry is still valid.
    draw.SetCurrentStaffLine(chords[0]->owner);
    draw.SetOriginToStaffLine();
    const int nFine = draw.YToFinePosition(press.y - m_pView->GetRulerTop() + m_pView->GetScrollPosition().y, false,
                                           0x8000000);
    // If the pressed height happened to be the default one, the check of the mark's position below
    // could not tell a mark placed by the press from one left at its default.
    ASSERT_NE(DWORD(nFine), CTextChunk::kDefaultPitchPos);
    UseTool(PM_INSERT, ID_TOOL_REHEARSAL_MARK);
    ClickOnScore(press);
    ASSERT_TRUE(m_pContext->IsEditingText());
    EXPECT_EQ(m_pContext->GetTextEditKind(), ScoreContext::TEXT_EDIT_NEW_REHEARSAL);
    Type(Qt::Key_B, "B");
    const int nSteps = Steps();
    // A press elsewhere ends the editing.
    ClickOnScore(ClientAt(chords[1], 300, 200));
    EXPECT_FALSE(m_pContext->IsEditingText());
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_REHEARSAL_MARK);
    EXPECT_TRUE(pMeasure->IsVisible());
    std::vector<CTextChunk*> marks;
    // The mark must belong to the measure that was hidden, so it is looked for among that
    // measure's own chunks and not in the whole score.
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (pChunk->GetTag() == TAG_REHEARSAL_MARK)
            marks.push_back(static_cast<CTextChunk*>(pChunk));
    }
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_EQ(marks.front()->GetText().GetLineCount(), 1);
    EXPECT_EQ(marks.front()->GetText().GetLine(0), U"B");
    EXPECT_EQ(marks.front()->GetPitchPos(), nFine);
    // One undo must take back both halves of the edit, the mark and the showing of the measure.
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_FALSE(pMeasure->IsVisible());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

TEST_F(ScorePickedEditingTest, APressWithANoteToolOnATablatureNoteTakesTheDigitsTypedNext)
{
    CTabulatureNoteChunk* pNote = InsertTabNoteIn(1);
    ASSERT_NE(pNote, nullptr);
    m_pScore->RelayoutParts();
    Repaint();
    const std::vector<ChunkGraphicEntry*> notes = PickedEditEntries(m_pScore, TAG_TAB_NOTE);
    ASSERT_EQ(notes.size(), 1u);
    UseTool(PM_INSERT, ID_TOOL_NOTE_QUARTER);
    // The press itself must not edit anything: it only makes the note the target of the digits, so
    // the count stays the same until the first key.
    const int nSteps = Steps();
    ClickOnScore(ClientAt(notes.front()));
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_EQ(m_pContext->Texts().GetDigitTarget(), pNote);
    Type(Qt::Key_2, "2");
    Type(Qt::Key_3, "3");
    EXPECT_EQ(pNote->GetFret(), 23);
    Type(Qt::Key_Return, "\r");
}

// Pointer moves about the entry's middle until its own object is the hot
// item, then a click there with the left or right button; false when the
// object could not be picked.
bool PickedEditClickOnto(CQuavermill4View* pView, ScoreContext* pContext, CPoint middle, CChunk* pChunk, bool bRight)
{
    // Tries up to 45 points in widening steps, five across at each height. From (100, 200) the
    // first are (100, 200), (98, 200), (102, 200), (96, 200) and (104, 200), then (100, 196). The
    // middle of an entry can lie on another object, for instance a head instead of its chord.
    for (int dy : {0, -4, 4, -8, 8, -14, 14, -20, 20}) {
        for (int dx : {0, -2, 2, -4, 4}) {
            const CPoint at(middle.x + dx, middle.y + dy);
            pView->OnMouseMove(0, at);
            // The pointer move has just chosen a new hot item. The click is made only when that is
            // the wanted chunk, so a neighbouring object is not edited by accident.
            if (pContext->GetHotItem() == nullptr || pContext->GetHotItem()->chunk != pChunk)
                continue;
            if (bRight) {
                pView->OnRButtonDown(MK_RBUTTON, at);
                pView->OnRButtonUp(0, at);
            } else {
                pView->OnLButtonDown(MK_LBUTTON, at);
                pView->OnLButtonUp(0, at);
            }
            return true;
        }
    }
    return false;
}

// A note tool on a chord: another duration changes the chord ("Change
// note"), its own duration adds the clicked head ("Add notehead"), the
// right button flips the stem; a rest tool on a rest changes the rest, a
// note tool on a tablature chord its duration. One step each, which undo
// takes back to the score's bytes.
TEST_F(ScorePickedEditingTest, NoteAndRestToolsOnAChordOrRestChangeItInOneStep)
{
    // The rest goes into column 1 and the tablature chord into column 2, while the chords under
    // test come from column 0, so the added objects do not disturb them.
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    pTransaction->Begin(IDS_UNDO_CHANGE_NOTE);
    CVerticalEventChunk* pRestEvent = pTransaction->InsertVerticalEvent(pMeasure, 100);
    ASSERT_NE(pRestEvent, nullptr);
    CRestChunk* pRest = pTransaction->InsertRest(pRestEvent, 0, 4);
    ASSERT_NE(pRest, nullptr);
    pTransaction->End();
    CTabulatureNoteChunk* pTabNote = InsertTabNoteIn(2);
    ASSERT_NE(pTabNote, nullptr);
    CTabulatureStemChunk* pTabChord = pTabNote->GetTabStem();
    m_pScore->RelayoutParts();
    Repaint();

    const std::vector<ChunkGraphicEntry*> chordEntries = PickedEditEntries(m_pScore, TAG_CHORD, 0);
    ASSERT_GE(chordEntries.size(), 3u);
    std::vector<CStemChunk*> chords;
    for (ChunkGraphicEntry* pEntry : chordEntries)
        chords.push_back(static_cast<CStemChunk*>(pEntry->chunk));
    const int nCode = chords[0]->GetDurationCode();
    // Picks a duration that surely differs from the chord's own: 4, unless the chord already has
    // it, then 5.
    const int nOtherCode = nCode == 4 ? 5 : 4;
    const size_t nHeads = chords[1]->GetNotes().size();
    const bool bDown = chords[2]->IsStemDown();
    struct ToolCase {
        int nTool;
        CChunk* pChunk;
        bool bRight;
        int nLabel;
        std::function<bool()> done;
    };
    // Note tools follow the duration codes from the breve at code 1, so code 4 gives the third
    // tool after the breve. The second case relies on the second chord having the same duration as
    // the first; only then does the tool add a head instead of changing the duration.
    const ToolCase cases[] = {

        {ID_TOOL_NOTE_BREVE - 1 + nOtherCode, chords[0], false, IDS_UNDO_CHANGE_NOTE,
         [&] { return chords[0]->GetDurationCode() == nOtherCode; }},
        {ID_TOOL_NOTE_BREVE - 1 + nCode, chords[1], false, IDS_UNDO_ADD_NOTEHEAD,
         [&] { return chords[1]->GetNotes().size() == nHeads + 1; }},
        {ID_TOOL_NOTE_BREVE - 1 + nCode, chords[2], true, IDS_UNDO_FLIP_SELECTED_STEMS,
         [&] { return chords[2]->IsStemDown() != bDown; }},
        {ID_TOOL_REST_HALF, pRest, false, IDS_UNDO_CHANGE_REST, [&] { return pRest->GetDurationCode() == 3; }},
        {ID_TOOL_NOTE_8TH, pTabChord, false, IDS_UNDO_CHANGE_NOTE, [&] { return pTabChord->GetDurationCode() == 5; }},
    };
    for (const ToolCase& each : cases) {
        UseTool(PM_INSERT, each.nTool);
        Repaint();
        const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
        const int nSteps = Steps();
        ChunkGraphicEntry* pEntry = nullptr;
        // Several objects share a tag, so the entry is found by comparing its chunk with the one
        // of the case.
        for (ChunkGraphicEntry* pEach : PickedEditEntries(m_pScore, each.pChunk->GetTag()))
            if (pEach->chunk == each.pChunk)
                pEntry = pEach;
        ASSERT_NE(pEntry, nullptr) << each.nTool;
        ASSERT_TRUE(PickedEditClickOnto(m_pView, m_pContext, ClientAt(pEntry), each.pChunk, each.bRight))
            << each.nTool;
        Repaint();
        EXPECT_EQ(Steps(), nSteps + 1) << each.nTool;
        EXPECT_EQ(LastUndoLabel(), each.nLabel) << each.nTool;
        EXPECT_TRUE(each.done()) << each.nTool;
        // Each case is undone before the next, so the head count and the stem direction read
        // before the loop stay valid for the cases that compare with them.
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), before) << each.nTool;
        Repaint();
    }
}

// One piano part: four quarters on each staff of the grand staff.
std::string PickedEditPianoXml()
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>Piano</part-name></score-part></part-list>
<part id="P1"><measure number="1"><attributes><divisions>1</divisions><key><fifths>0</fifths></key>
<time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>
<clef number="1"><sign>G</sign><line>2</line></clef><clef number="2"><sign>F</sign><line>4</line></clef></attributes>)";
    for (int nStaff = 1; nStaff <= 2; ++nStaff) {
        for (const char* pszStep : {"C", "D", "E", "F"})
            xml += std::string("<note><pitch><step>") + pszStep + "</step><octave>" + (nStaff == 1 ? "5" : "3") +
                   "</octave></pitch><duration>1</duration><voice>" + std::to_string(nStaff) +
                   "</voice><type>quarter</type><staff>" + std::to_string(nStaff) + "</staff></note>";
        // The notes of the upper staff fill the measure. The backup of four divisions, one for
        // each quarter, returns to its start, so the lower staff's notes sound together with them
        // and not after them.
        if (nStaff == 1)
            xml += "<backup><duration>4</duration></backup>";
    }
    return xml + "</measure><measure number=\"2\"/></part></score-partwise>\n";
}

// A hairpin drawn over the upper staff of a grand staff is repeated, hidden,
// on the lower one in the same step, so that both hands play it; undo takes
// both back. Its dialog changes both, one step, unless the document keeps
// dynamics to their own staff.
TEST_F(ScorePickedEditingTest, AHairpinOnAGrandStaffGoesWithItsHiddenCopyOnTheOtherStaff)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("piano.xml").toStdString();
    std::ofstream(path) << PickedEditPianoXml();
    Open(path);
    CSystemManager* pManager = m_pScore->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    // Reads the staff anew at each call, because undo, redo and deletion change which hairpins
    // exist; keeping the pointers across those steps would not do.
    const auto hairpins = [pManager](int nStaff) {
        std::vector<CRelativeDynamicChunkData*> found;
        for (CLongChunkData* pData : pManager->GetStaff(nStaff)->GetLongChunks())
            if (pData->GetTag() == TAG_HAIRPIN)
                found.push_back(static_cast<CRelativeDynamicChunkData*>(pData));
        return found;
    };
    // The drawn piece of the shown hairpin, on the upper staff.
    const auto shownPiece = [this, &hairpins]() -> ChunkGraphicEntry* {
        // Entries of both staves may come up here, so a piece counts only if its data is the upper
        // staff's first hairpin. The emptiness check comes first because front() must not be
        // called on an empty list.
        for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, MakeTag("dyn~")))
            if (!hairpins(0).empty() && static_cast<CLongChunk*>(pEntry->chunk)->GetData() == hairpins(0).front())
                return pEntry;
        return nullptr;
    };
    std::vector<ChunkGraphicEntry*> upper;
    for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, TAG_CHORD, 0))
        upper.push_back(pEntry);
    ASSERT_EQ(upper.size(), 4u);
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    UseTool(PM_INSERT, ID_TOOL_HAIRPIN_OPENING);
    const int nSteps = Steps();
    DragBandOver(upper);
    ASSERT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_CRESCENDO);
    ASSERT_EQ(hairpins(0).size(), 1u);
    ASSERT_EQ(hairpins(1).size(), 1u);
    CRelativeDynamicChunkData* pShown = hairpins(0).front();
    CRelativeDynamicChunkData* pCopy = hairpins(1).front();
    EXPECT_FALSE(pShown->IsHidden());
    EXPECT_TRUE(pCopy->IsHidden());
    EXPECT_EQ(pCopy->GetSubtype(), 1);
    EXPECT_EQ(pCopy->GetBeginPermill(), pShown->GetBeginPermill());
    EXPECT_EQ(pCopy->GetEndPermill(), pShown->GetEndPermill());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
    // The undo was only a check; the redo brings the hairpin and its copy back for the dialog and
    // deletion passes below, which fetch them anew through the lambdas.
    ASSERT_TRUE(m_pContext->Redo());
    Repaint();

    // Its dialog (the end to 150 %) changes the copy too, unless the document
    // keeps dynamics to their own staff.
    CPropertySet* pSet = PropertySetDeclaring(m_pScore->GetDocumentProperties(), 8388);
    ASSERT_NE(pSet, nullptr);
    for (const BOOL bOwnStaffOnly : {FALSE, TRUE}) {
        pSet->SetBool(PropertyId(8388), bOwnStaffOnly);
        // Taken after the property is set and before the edit, so the comparison after undo covers
        // the edit alone, whatever the property itself adds to the bytes.
        const std::vector<BYTE> placed = PickedEditRozBytes(m_pScore);
        const int nEnd = hairpins(1).front()->GetEndPermill();
        UseTool(PM_PROPERTIES, 0);
        qv::testing::WhenDialogShows("CDynaChunkPropDlg", [](QWidget* pDialog) {
            pDialog->findChild<QSlider*>("slider2")->setValue(150);
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        const int nBefore = Steps();
        ASSERT_NE(shownPiece(), nullptr);
        ClickOnScore(ClientAt(shownPiece()));
        ASSERT_EQ(Steps(), nBefore + 1) << bOwnStaffOnly;
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DYNAMICS_PROPERTIES);
        EXPECT_EQ(hairpins(0).front()->GetEndPermill(), 1500);
        // With the property off the copy follows to 1500; with it on the copy keeps the end it had
        // before the dialog.
        EXPECT_EQ(hairpins(1).front()->GetEndPermill(), bOwnStaffOnly ? nEnd : 1500) << bOwnStaffOnly;
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), placed) << bOwnStaffOnly;
        Repaint();
    }

    // The Delete tool takes the copy with the hairpin, in one step, unless
    // the document keeps dynamics to their own staff.
    for (const BOOL bOwnStaffOnly : {FALSE, TRUE}) {
        pSet->SetBool(PropertyId(8388), bOwnStaffOnly);
        const std::vector<BYTE> placed = PickedEditRozBytes(m_pScore);
        UseTool(PM_DELETE, 0);
        const int nBefore = Steps();
        ASSERT_NE(shownPiece(), nullptr);
        ClickOnScore(ClientAt(shownPiece()));
        ASSERT_EQ(Steps(), nBefore + 1) << bOwnStaffOnly;
        EXPECT_TRUE(hairpins(0).empty()) << bOwnStaffOnly;
        // With the property on, the hidden copy on the lower staff outlives the hairpin it was
        // made with. Undo restores the pair before the next pass.
        EXPECT_EQ(hairpins(1).size(), bOwnStaffOnly ? 1u : 0u) << bOwnStaffOnly;
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(PickedEditRozBytes(m_pScore), placed) << bOwnStaffOnly;
        Repaint();
    }
}

// A press with Ctrl on an object takes the palette tool that makes it, with
// the tools of its options (a dotted quarter: the quarter and the dot), the
// numbers of a custom meter, and on an empty measure under a multi-measure
// rest the rest tool with its count. Nothing in the score changes.
TEST_F(ScorePickedEditingTest, ACtrlPressTakesTheToolsThatMakeWhatIsUnderThePointer)
{
    CSystemManager* pManager = m_pScore->GetPart(0)->GetSystemManager();
    auto* pDotted = static_cast<CStemChunk*>(PickedEditEntries(m_pScore, TAG_CHORD, 1).front()->chunk);
    // The three objects to pick are prepared first: a dotted chord, a 5/4 meter and a
    // multi-measure rest of three in column 3. The snapshot comes after them, so it shows that
    // picking changes nothing.
    m_pContext->ChangeDots(pDotted, 1);
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    CTimeSignatureChunk* pTime = pManager->GetSystem(0)->GetTimeSignature();
    ASSERT_NE(pTime, nullptr);
    pTransaction->Begin(IDS_UNDO_PROPERTIES);
    pTransaction->Execute(new COpTimeSignatureChg(pTime, 5, 4, true));
    pManager->GetSystem(3)->SetMultiRestUndoable(pTransaction, 3);
    pTransaction->End();
    m_pScore->RelayoutParts();
    Repaint();
    // The middle of the emptied fourth measure, between its barlines.
    const auto restMiddle = [this, pManager]() {
        CPoint left, right;
        for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, TAG_BARLINE)) {
            if (pEntry->chunk == pManager->GetSystem(3)->GetLeftBarline())
                left = ClientAt(pEntry);
            if (pEntry->chunk == pManager->GetSystem(3)->GetRightBarline())
                right = ClientAt(pEntry);
        }
        return CPoint((left.x + right.x) / 2, left.y);
    };
    const auto entryOf = [this](CChunk* pChunk) -> ChunkGraphicEntry* {
        for (ChunkGraphicEntry* pEntry : PickedEditEntries(m_pScore, pChunk->GetTag()))
            if (pEntry->chunk == pChunk)
                return pEntry;
        return nullptr;
    };
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    const int nSteps = Steps();
    struct PickCase {
        CChunk* pChunk; // null: the empty measure
        std::vector<int> tools;
    };
    const PickCase cases[] = {
        {pDotted, {ID_TOOL_NOTE_QUARTER, ID_TOOL_DOT}},
        {pTime, {ID_TOOL_CUSTOM_TIME}},
        {nullptr, {ID_TOOL_MULTI_MEASURE_REST}},
    };
    for (const PickCase& each : cases) {
        // Another tool in Delete mode: without Ctrl the press would delete.
        UseTool(PM_DELETE, ID_TOOL_REST_QUARTER);
        CPoint at;
        if (each.pChunk != nullptr) {
            ChunkGraphicEntry* pEntry = entryOf(each.pChunk);
            ASSERT_NE(pEntry, nullptr);
            at = ClientAt(pEntry);
        } else {
            at = restMiddle();
        }
        m_pView->OnMouseMove(0, at);
        // The control flag in the press is what turns a click into picking a tool; the release
        // carries no flags.
        m_pView->OnLButtonDown(MK_LBUTTON | MK_CONTROL, at);
        m_pView->OnLButtonUp(0, at);
        ProcessPendingEvents();
        const int nTool = each.tools.front();
        EXPECT_NE(GetToolFlags(nTool) & TOOL_SELECTED, 0) << nTool;
        for (int nFurther : each.tools)
            EXPECT_NE(GetToolFlags(nFurther) & TOOL_SELECTED, 0) << nTool << " with " << nFurther;
        // The tool that was active before the press must be dropped, and the mode must go from
        // Delete to Insert, so that the picked tool can be used at once.
        EXPECT_EQ(GetToolFlags(ID_TOOL_REST_QUARTER) & TOOL_SELECTED, 0) << nTool;
        EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, PM_INSERT) << nTool;
        EXPECT_EQ(Steps(), nSteps) << nTool;
        Repaint();
    }
    // The numbers of the picked meter and rest go into globals beside the tools: 5 over 4, and 3
    // measures, the values prepared above.
    EXPECT_EQ(g_nCustomTimeNumerator, 5);
    EXPECT_EQ(g_nCustomTimeDenominator, 4);
    EXPECT_EQ(g_nCustomRestMeasures, 3);
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

// The same triplet inserted twice in a row in a voice offers it for every
// like group: the box names the tuplets and the group ("quarter notes"),
// and Yes puts a triplet on the first three quarters of every other measure
// in one more step "Insert tuplet". The first triplet asks nothing.
TEST_F(ScorePickedEditingTest, ATripletInsertedTwiceInARowOffersItForEveryLikeGroup)
{
    const std::vector<BYTE> before = PickedEditRozBytes(m_pScore);
    const auto tuplets = [this] { return PickedEditSpanners(m_pScore, MakeTag("tup-")).size(); };
    QString strMessage;
    int nShown = 0;
    const auto answer = [&strMessage, &nShown](bool bYes) {
        qv::testing::WhenDialogShows("CCheckedMessageBox", [&strMessage, &nShown, bYes](QWidget* pBox) {
            ++nShown;
            strMessage = pBox->findChild<QLabel*>("label2")->text();
            qv::testing::KeepWindowShot(pBox, "ScorePickedEditingTest-AutoTuplets");
            auto* pButtons = pBox->findChild<QDialogButtonBox*>("buttonBox");
            pButtons->button(bYes ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    };
    const int nSteps = Steps();
    // Registered once, before both insertions. The first triplet opens no box, so the answer waits
    // for the one that the second brings up.
    answer(true);
    for (int nColumn : {1, 2}) {
        std::vector<ChunkGraphicEntry*> chords = PickedEditEntries(m_pScore, TAG_CHORD, nColumn);
        ASSERT_GE(chords.size(), 3u);
        chords.resize(3);
        UseTool(PM_INSERT, ID_TOOL_TRIPLET);
        CScoreSelection selection;
        CSelectionRect rect;
        Band(&selection, &rect, chords, false);
        m_pContext->Spanners().InsertRubberBandSpanner(&selection);
        // Runs queued events before the count of shown boxes is checked, so a box opened from a
        // queued event has been answered by then.
        ProcessPendingEvents();
        Repaint();
        EXPECT_EQ(nShown, nColumn == 1 ? 0 : 1) << nColumn;
    }
    EXPECT_NE(strMessage.indexOf("adding triplets to groups of 3 symbols containing quarter notes"), -1)
        << strMessage.toStdString();
    // Two steps for the two triplets made by hand and one for the further ones together, however
    // many measures they fill.
    ASSERT_EQ(Steps(), nSteps + 3);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_TUPLET);
    // Every measure of four quarters now starts with a triplet.
    CSystemManager* pManager = m_pScore->GetPart(0)->GetSystemManager();
    // Counts the measures with at least three chords, each of which must now have one triplet.
    // With six such measures that would be two made by hand and four added. More than two are
    // required, so that at least one was added by the offer.
    size_t nGroups = 0;
    for (int nColumn = 0; nColumn < pManager->GetSystemCount(); ++nColumn)
        nGroups += PickedEditEntries(m_pScore, TAG_CHORD, nColumn).size() >= 3 ? 1 : 0;
    EXPECT_GT(nGroups, 2u);
    EXPECT_EQ(tuplets(), nGroups);
    while (Steps() > nSteps)
        ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(PickedEditRozBytes(m_pScore), before);
}

} // namespace
} // namespace qv
