// Writing music with the mouse in the score window: the palette's note,
// rest, clef and signature tools insert at a click, each click one undo
// step under its label; stems follow the middle line, the beam tools take
// turns, the hidden mode shows and hides, a handle dragged with Ctrl moves
// on every staff line in one step; clicks the editor refuses change nothing.
#include "BackgroundWait.h"
#include "ScoreWindowKit.h"
#include "../NotePreviewRecorder.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"

#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/DynaSymbol.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChord.h"
#include "Score/KeySignature.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/ApplicationProperty.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "MIDI/MidiValueEvents.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiPianoRoll.h"
#include "Score/InstrumentNames.h"
#include "Score/MidiChunk.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DragFeedback.h"
#include "Score/Pagging/NoteRestTools.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/SignatureTools.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/TempoMark.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/Text.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"
#include "UI/Palettes/PalCustomDlgs.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/ScoreViewOperations.h"

#include "XvfbRerun.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <list>
#include <sstream>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

constexpr UINT kInsertTestLeft = 0x1;
constexpr UINT kInsertTestCtrl = 0x8;
// The kind of a vertical event's limit handles.
constexpr unsigned kInsertTestEventHandleKind = 1;

// One treble staff of four empty 4/4 measures, twice over two lines when
// bTwoSystems (the measures of the second half start a new system).
std::string InsertTestScoreXml(int nMeasures)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>Music</part-name></score-part></part-list>
<part id="P1">)";
    for (int i = 1; i <= nMeasures; ++i) {
        xml += "<measure number=\"" + std::to_string(i) + "\">";
        if (i == 1)
            xml += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                   "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
        if (i > 1 && (i - 1) % 4 == 0)
            xml += "<print new-system=\"yes\"/>";
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>\n";
}

int InsertTestChordCount(CScore* pScore)
{
    CScoreObjectList objects;
    pScore->GetPart(0)->CollectObjects(&objects);
    int n = 0;
    for (const CScoreObject* pObject : objects)
        n += pObject->GetTag() == MakeTag("stem") ? 1 : 0;
    return n;
}

std::vector<CStemChunk*> InsertTestChords(CMeasure* pMeasure)
{
    std::vector<CStemChunk*> chords;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        for (CStemChunk* pChord : pMeasure->GetVoiceChords(slot))
            chords.push_back(pChord);
    }
    return chords;
}

// A tool pressed onto the object of the tag nearest the point: the label of
// its step and what it has done.
struct InsertTestToolCase {
    int nTool;
    DWORD nTag;
    CPoint at;
    int nLabel;
    std::function<bool()> done;
};

class ScoreInsertionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPaletteManager().ResetForTesting();
        ASSERT_TRUE(m_folder.isValid());
        Open(InsertTestScoreXml(8));
    }
    void TearDown() override { GetPaletteManager().ResetForTesting(); }

    void Open(const std::string& xml)
    {
        const std::string path = m_folder.filePath("insert.xml").toStdString();
        std::ofstream(path) << xml;
        OpenFile(path);
    }
    void OpenFile(const std::string& path)
    {
        const qv::testing::EditedScorePane pane = qv::testing::OpenMaximisedScorePane(m_scene, path);
        m_pDocument = pane.pDocument;
        m_pView = pane.pView;
        m_pContext = pane.pContext;
        m_pScore = pane.pScore;
        ASSERT_NE(m_pContext, nullptr);
        Paint();
    }
    void Paint()
    {
        m_pView->Invalidate(FALSE);
        ProcessPendingEvents();
        m_pContext->EnsureSynced();
    }
    CStaffLine* Line(int nSystem)
    {
        m_pContext->EnsureSynced();
        CScorePage* pPage = m_pScore->GetScorePage(0);
        return pPage->GetLayout(nSystem)->GetLine(0);
    }
    CMeasure* Measure(int nColumn) { return m_pScore->GetPart(0)->GetSystemManager()->GetSystem(nColumn)->GetMeasure(0); }
    // The first column a printed line shows (how many fit a line is the
    // layout's business, not the test's).
    int FirstColumnOf(int nSystem)
    {
        CStaffLine* pLine = Line(nSystem);
        int nOffset = 0;
        for (int nColumn = 0; nColumn < m_pScore->GetPart(0)->GetSystemManager()->GetSystemCount(); ++nColumn)
            if (pLine->OffsetInMeasure(Measure(nColumn), 0, &nOffset))
                return nColumn;
        ADD_FAILURE() << "line " << nSystem << " shows no column";
        return 0;
    }
    // The client point of a fraction of a measure's width on its line and a
    // step of the staff (0x8000 the bottom line).
    CPoint ClientPoint(int nSystem, int nColumn, double dFraction, int nStep)
    {
        CStaffLine* pLine = Line(nSystem);
        CMeasure* pMeasure = Measure(nColumn);
        int nOffset = 0;
        EXPECT_TRUE(pLine->OffsetInMeasure(pMeasure, 0, &nOffset));
        const int nLeft = -nOffset;
        const int x = nLeft + pMeasure->GetSystem()->GetLeftX() + int(pMeasure->GetWidth() * dFraction);
        CDrawContext& draw = m_pContext->GetDrawContext();
        draw.SetCurrentStaffLine(pLine);
        const int y = draw.FinePositionToY(int(unsigned(nStep | 0x80000) << 8));
        EXPECT_EQ(draw.YToPosition(y, false, 0x80000), nStep | 0x80000);
        const CPoint scroll = m_pView->GetScrollPosition();
        return CPoint(draw.ToPixels(x) - scroll.x + m_pView->GetRulerLeft(), y - scroll.y + m_pView->GetRulerTop());
    }
    void Click(CPoint client, UINT nFlags = 0, bool bRight = false)
    {
        m_pView->OnMouseMove(nFlags, client);
        Paint();
        if (bRight) {
            m_pView->OnRButtonDown(nFlags | 0x2, client);
            m_pView->OnRButtonUp(nFlags, client);
        } else {
            m_pView->OnLButtonDown(nFlags | kInsertTestLeft, client);
            m_pView->OnLButtonUp(nFlags, client);
        }
        Paint();
    }
    void Tool(int nTool)
    {
        if ((GetToolFlags(nTool) & TOOL_SELECTED) == 0)
            GetPaletteManager().SelectTool(nTool);
    }
    int LastLabel() const
    {
        const std::vector<int> labels = m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO);
        return labels.empty() ? 0 : labels.front();
    }
    size_t StepCount() const { return m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).size(); }
    // Four quarters on one pitch clicked into the first measure, left to
    // right.
    std::vector<CStemChunk*> ClickFourQuarters()
    {
        Tool(ID_TOOL_NOTE_QUARTER);
        for (double dFraction : {0.15, 0.35, 0.55, 0.75})
            Click(ClientPoint(0, 0, dFraction, 0x8002));
        std::vector<CStemChunk*> chords = InsertTestChords(Measure(0));
        std::sort(chords.begin(), chords.end(), [](const CStemChunk* a, const CStemChunk* b) {
            return a->GetVerticalEvent()->GetPosition() < b->GetVerticalEvent()->GetPosition();
        });
        return chords;
    }
    // Moves the pointer about the point until an object of the tag is under
    // it and clicks there; false when none was found.
    bool ClickOnto(CPoint around, DWORD nTag, bool bRight = false)
    {
        // Outward from the point, so that the nearest object is the one
        // taken, not the leftmost within reach.
        for (int dy : {0, -6, 6, -12, 12, -20, 20}) {
            for (int nStep = 0; nStep <= 60; ++nStep) {
                const int dx = (nStep % 2 == 0 ? 1 : -1) * ((nStep + 1) / 2);
                const CPoint at(around.x + dx, around.y + dy);
                m_pView->OnMouseMove(0, at);
                const ChunkGraphicEntry* pHot = m_pContext->GetHotItem();
                if (pHot != nullptr && pHot->chunk != nullptr && pHot->chunk->GetTag() == nTag) {
                    Click(at, 0, bRight);
                    return true;
                }
            }
        }
        return false;
    }

    ScoreWindowScene m_scene{1400, 1000};
    QTemporaryDir m_folder;
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
    ScoreContext* m_pContext = nullptr;
    CScore* m_pScore = nullptr;
};

TEST_F(ScoreInsertionTest, AQuarterTakesItsStemFromTheMiddleLineTheButtonAndTheReverseBit)
{
    Tool(ID_TOOL_NOTE_QUARTER);
    struct StemCase {
        int nStep;
        bool bRight;
        bool bReverse;
        bool bDown;
    };
    const StemCase cases[] = {
        {0x8004, false, false, true}, // the middle line: down
        {0x8003, false, false, false},
        {0x8004, true, false, false}, // the right button flips
        {0x8004, false, true, false}, // the mode's reverse bit flips
        {0x8003, true, true, false},
    };
    double dFraction = 0.2;
    for (const StemCase& each : cases) {
        GetPaletteManager().SetModeFlags(0x1, each.bReverse ? 0x1 : 0);
        const int nBefore = InsertTestChordCount(m_pScore);
        Click(ClientPoint(0, 0, dFraction, each.nStep), 0, each.bRight);
        ASSERT_EQ(InsertTestChordCount(m_pScore), nBefore + 1) << std::hex << each.nStep;
        EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_NOTE);
        // The newest chord of the measure is the one at the click.
        CStemChunk* pNew = nullptr;
        for (CStemChunk* pChord : InsertTestChords(Measure(0)))
            if (pNew == nullptr || pChord->GetId() > pNew->GetId())
                pNew = pChord;
        ASSERT_NE(pNew, nullptr);
        ASSERT_EQ(pNew->GetNotes().size(), 1u);
        EXPECT_EQ(pNew->GetNoteAt(0)->GetPitchWord() & 0xFFFF, DWORD(each.nStep));
        EXPECT_EQ(pNew->IsStemDown(), each.bDown) << std::hex << each.nStep << " right " << each.bRight;
        dFraction += 0.15;
    }
}

TEST_F(ScoreInsertionTest, ElevenStepsBelowTheStaffTakeANoteAndTwelveDoNot)
{
    Tool(ID_TOOL_NOTE_QUARTER);
    const int nBefore = InsertTestChordCount(m_pScore);
    const size_t nSteps = StepCount();
    Click(ClientPoint(0, 1, 0.3, 0x8000 - 12));
    EXPECT_EQ(InsertTestChordCount(m_pScore), nBefore);
    EXPECT_EQ(StepCount(), nSteps);
    EXPECT_FALSE(m_pContext->GetStatusMessage().IsEmpty());
    Click(ClientPoint(0, 1, 0.3, 0x8000 - 11));
    ASSERT_EQ(InsertTestChordCount(m_pScore), nBefore + 1);
    const std::vector<CStemChunk*> chords = InsertTestChords(Measure(1));
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0]->GetNoteAt(0)->GetPitchWord() & 0xFFFF, DWORD(0x8000 - 11));
    // The same above the staff.
    Click(ClientPoint(0, 2, 0.3, 0x8008 + 12));
    EXPECT_EQ(InsertTestChordCount(m_pScore), nBefore + 1);
    Click(ClientPoint(0, 2, 0.3, 0x8008 + 11));
    EXPECT_EQ(InsertTestChordCount(m_pScore), nBefore + 2);
}

TEST_F(ScoreInsertionTest, RightAndLeftBeamTakeTurnsSoThatTwoClicksMakeABeamedPair)
{
    Tool(ID_TOOL_NOTE_8TH); // eighth
    Tool(ID_TOOL_RIGHT_BEAM); // Right Beam
    Click(ClientPoint(0, 0, 0.2, 0x8002));
    EXPECT_NE(GetToolFlags(ID_TOOL_LEFT_BEAM) & TOOL_SELECTED, 0) << "Left Beam follows Right Beam";
    Click(ClientPoint(0, 0, 0.5, 0x8003));
    EXPECT_NE(GetToolFlags(ID_TOOL_RIGHT_BEAM) & TOOL_SELECTED, 0) << "Right Beam comes back";
    const std::vector<CStemChunk*> chords = InsertTestChords(Measure(0));
    ASSERT_EQ(chords.size(), 2u);
    ASSERT_NE(chords[0]->GetBeam(), nullptr);
    EXPECT_EQ(chords[0]->GetBeam(), chords[1]->GetBeam());
}

TEST_F(ScoreInsertionTest, EveryInsertionIsOneUndoStepUnderItsLabelThatUndoTakesBack)
{
    struct LabelCase {
        int nTool;
        int nLabel;
        double dFraction;
        int nColumn;
    };
    const LabelCase cases[] = {
        {ID_TOOL_NOTE_QUARTER, IDS_UNDO_INSERT_NOTE, 0.4, 1}, // a quarter into a new event
        {ID_TOOL_REST_QUARTER, IDS_UNDO_INSERT_REST, 0.6, 1}, // a quarter rest
        {ID_TOOL_BASS_CLEF, IDS_UNDO_INSERT_CLEF, 0.5, 2}, // a bass clef
        {ID_TOOL_KEY_3_SHARPS, IDS_UNDO_CHANGE_KEY_SIGNATURE, 0.1, 3}, // three sharps
        {ID_TOOL_TIME_3_4, IDS_UNDO_CHANGE_TIME_SIGNATURE, 0.1, 3}, // 3/4
        {ID_TOOL_P, IDS_UNDO_INSERT_P_DYNAMICS, 0.3, 0}, // p
        {ID_TOOL_TIME_2_2, IDS_UNDO_CHANGE_TIME_SIGNATURE, 0.1, 0}, // 2/2 in the first column
        {ID_TOOL_REHEARSAL_MARK_3, IDS_UNDO_INSERT_REHEARSAL_MARK, 0.6, 0}, // rehearsal number 3
        {ID_TOOL_REPEAT_LAST_MEASURE, IDS_UNDO_INSERT_REPEAT_LAST, 0.5, 1}, // repeat the last measure
        {ID_TOOL_MULTI_MEASURE_REST, IDS_UNDO_MULTI_REST, 0.5, 2}, // a multi-measure rest
        {ID_TOOL_DOUBLE_BARLINE, IDS_UNDO_INSERT_BARLINE, 0.6, 3}, // a double barline splits the column
    };
    for (const LabelCase& each : cases) {
        GetPaletteManager().ClearToolSelection(TRUE);
        Tool(each.nTool);
        CRozWriter before;
        m_pScore->Write(&before, false);
        const size_t nSteps = StepCount();
        Click(ClientPoint(0, each.nColumn, each.dFraction, 0x8006));
        ASSERT_EQ(StepCount(), nSteps + 1) << each.nTool;
        EXPECT_EQ(LastLabel(), each.nLabel) << each.nTool;
        // Undo gives back the score byte for byte.
        ASSERT_TRUE(m_pContext->Undo());
        CRozWriter after;
        m_pScore->Write(&after, false);
        EXPECT_EQ(std::vector<BYTE>(before.GetBuffer(), before.GetBuffer() + before.GetLength()),
                  std::vector<BYTE>(after.GetBuffer(), after.GetBuffer() + after.GetLength()))
            << each.nTool;
        ASSERT_TRUE(m_pContext->Redo());
        Paint();
    }
    EXPECT_EQ(Measure(3)->GetKeySignature()->GetAccidentalCount(), 3);
    EXPECT_EQ(Measure(3)->GetSystem()->GetTimeSignature()->GetNumerator(), 3);
    // Cut time in the first column makes the default tempo half note = 60.
    int nUnit = 0;
    int nDots = 0;
    int nRate = 0;
    m_pScore->GetDefaultTempo(&nUnit, &nDots, &nRate);
    EXPECT_EQ(nUnit, 3);
    EXPECT_EQ(nRate, 60);
    const CTextChunk* pMark = nullptr;
    for (const CMeasureChunk* pChunk : Measure(0)->GetChunks())
        if (pChunk->GetTag() == TAG_REHEARSAL_MARK)
            pMark = static_cast<const CTextChunk*>(pChunk);
    ASSERT_NE(pMark, nullptr);
    EXPECT_EQ(pMark->GetText().GetLine(0), U"3");
    EXPECT_TRUE(Measure(1)->GetRepeatLast());
    EXPECT_TRUE(InsertTestChords(Measure(1)).empty());
    EXPECT_EQ(Measure(2)->GetSystem()->GetMultiRest(), 2);
    // The split: a ninth column behind a double barline.
    CSystemManager* pManager = m_pScore->GetPart(0)->GetSystemManager();
    EXPECT_EQ(pManager->GetSystemCount(), 9);
    EXPECT_EQ(pManager->GetSystem(4)->GetLeftBarline()->GetType(), 2);
}

// Four quarters on the same step in the first measure, then the tools that
// work on what is under the pointer: each one step under its label, which
// undo takes back byte for byte.
TEST_F(ScoreInsertionTest, ToolsOnThePickedObjectAreOneStepEachThatUndoTakesBack)
{
    const std::vector<CStemChunk*> chords = ClickFourQuarters();
    ASSERT_EQ(chords.size(), 4u);
    CBarlineChunk* pBarline = Measure(1)->GetSystem()->GetLeftBarline();
    const InsertTestToolCase cases[] = {
        {ID_TOOL_TIE, MakeTag("note"), ClientPoint(0, 0, 0.15, 0x8002), IDS_UNDO_INSERT_TIE,
         [&] { return chords[0]->GetNoteAt(0)->GetTie(1) != nullptr; }},
        {ID_TOOL_TWO_CHORD_TREMOLO_2, MakeTag("stem"), ClientPoint(0, 0, 0.35, 0x8005), IDS_UNDO_INSERT_TREMOLO,
         [&] { return chords[1]->GetTremolo() != nullptr && chords[1]->GetTremolo() == chords[2]->GetTremolo(); }},
        {ID_TOOL_FERMATA, MakeTag("stem"), ClientPoint(0, 0, 0.75, 0x8005), IDS_UNDO_INSERT_FERMATA,
         [&] { return chords[3]->GetFermata() != 0; }},
        {ID_TOOL_GLISSANDO, MakeTag("note"), ClientPoint(0, 0, 0.55, 0x8002), IDS_UNDO_INSERT_GLISSANDO,
         [&] { return chords[2]->GetNoteAt(0)->GetGlissando(1) != nullptr; }},
        {ID_TOOL_MULTIPLE_TIE, MakeTag("stem"), ClientPoint(0, 0, 0.55, 0x8005), IDS_UNDO_INSERT_MULTIPLE_TIE,
         [&] { return chords[2]->GetNoteAt(0)->GetTie(1) != nullptr; }},
        {ID_TOOL_SEGNO, TAG_BARLINE, ClientPoint(0, 1, 0.0, 0x8004), IDS_UNDO_INSERT_JUMP,
         [&] { return pBarline->GetJumps().size() == 1; }},
        {ID_TOOL_RIGHT_REPEAT, TAG_BARLINE, ClientPoint(0, 1, 0.0, 0x8004), IDS_UNDO_CHANGE_BARLINE,
         [&] { return pBarline->GetType() == 5; }},
        {ID_TOOL_ENDING_END, TAG_BARLINE, ClientPoint(0, 1, 0.0, 0x8004), IDS_UNDO_INSERT_ALT_REPEAT,
         [&] { return pBarline->GetEndingStops() && (GetToolFlags(ID_TOOL_ENDING_START) & TOOL_SELECTED) != 0; }},
    };
    for (const InsertTestToolCase& each : cases) {
        GetPaletteManager().ClearToolSelection(TRUE);
        Tool(each.nTool);
        const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
        const size_t nSteps = StepCount();
        ASSERT_TRUE(ClickOnto(each.at, each.nTag)) << each.nTool;
        ASSERT_EQ(StepCount(), nSteps + 1) << each.nTool;
        EXPECT_EQ(LastLabel(), each.nLabel) << each.nTool;
        EXPECT_TRUE(each.done()) << each.nTool;
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before) << each.nTool;
        ASSERT_TRUE(m_pContext->Redo());
        Paint();
        EXPECT_TRUE(each.done()) << each.nTool << " after redo";
    }
}

// What the tie, glissando, multiple-tie and ending tools put in, the same
// tool in Delete mode takes out again: one step each, which undo takes back
// to the score's bytes.
TEST_F(ScoreInsertionTest, TheDeleteToolTakesOutTiesGlissandiAndEndingsWithTheirTools)
{
    const std::vector<CStemChunk*> chords = ClickFourQuarters();
    ASSERT_EQ(chords.size(), 4u);
    CBarlineChunk* pBarline = Measure(1)->GetSystem()->GetLeftBarline();
    // Here done() tells that what the tool made is there.
    const InsertTestToolCase cases[] = {
        {ID_TOOL_TIE, MakeTag("note"), ClientPoint(0, 0, 0.15, 0x8002), IDS_UNDO_DELETE_TIE,
         [&] { return chords[0]->GetNoteAt(0)->GetTie(1) != nullptr; }},
        {ID_TOOL_GLISSANDO, MakeTag("note"), ClientPoint(0, 0, 0.55, 0x8002), IDS_UNDO_DELETE_GLISSANDO,
         [&] { return chords[2]->GetNoteAt(0)->GetGlissando(1) != nullptr; }},
        {ID_TOOL_MULTIPLE_TIE, MakeTag("stem"), ClientPoint(0, 0, 0.35, 0x8005), IDS_UNDO_DELETE_MULTIPLE_TIE,
         [&] { return chords[1]->GetNoteAt(0)->GetTie(1) != nullptr; }},
        {ID_TOOL_ENDING_END, TAG_BARLINE, ClientPoint(0, 1, 0.0, 0x8004), IDS_UNDO_REMOVE_ALT_REPEAT,
         [&] { return pBarline->GetEndingStops(); }},
        {ID_TOOL_TWO_CHORD_TREMOLO_2, MakeTag("stem"), ClientPoint(0, 0, 0.35, 0x8005), IDS_UNDO_DELETE_TREMOLO,
         [&] { return chords[1]->GetTremolo() != nullptr; }},
        {ID_TOOL_FERMATA, MakeTag("stem"), ClientPoint(0, 0, 0.75, 0x8005), IDS_UNDO_DELETE_FERMATA,
         [&] { return chords[3]->GetFermata() != 0; }},
        {ID_TOOL_SHARP, MakeTag("note"), ClientPoint(0, 0, 0.15, 0x8002), IDS_UNDO_INSERT_ACCIDENTAL,
         [&] { return chords[0]->GetNoteAt(0)->GetAccidental() != 0; }},
    };
    for (const InsertTestToolCase& each : cases) {
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_INSERT);
        GetPaletteManager().ClearToolSelection(TRUE);
        Tool(each.nTool);
        ASSERT_TRUE(ClickOnto(each.at, each.nTag)) << each.nTool;
        ASSERT_TRUE(each.done()) << each.nTool;
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
        GetPaletteManager().ClearToolSelection(TRUE);
        Tool(each.nTool);
        const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
        const size_t nSteps = StepCount();
        ASSERT_TRUE(ClickOnto(each.at, each.nTag)) << each.nTool;
        EXPECT_EQ(StepCount(), nSteps + 1) << each.nTool;
        EXPECT_EQ(LastLabel(), each.nLabel) << each.nTool;
        EXPECT_FALSE(each.done()) << each.nTool;
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before) << each.nTool;
        Paint();
    }

    // An ending from measure 3 to measure 4: the start tool takes out the
    // start and the close.
    CBarlineChunk* pStart = Measure(2)->GetSystem()->GetLeftBarline();
    CBarlineChunk* pClose = Measure(3)->GetSystem()->GetRightBarline();
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_INSERT_ALT_REPEAT);
    pStart->SetEndingNumbersUndoable(pTransaction, 1);
    pClose->SetEndingStopsUndoable(pTransaction, true);
    pTransaction->End();
    Paint();
    ASSERT_EQ(pStart->FindEndingClose(), pClose);
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_ENDING_START);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    ASSERT_TRUE(ClickOnto(ClientPoint(0, 2, 0.0, 0x8004), TAG_BARLINE));
    EXPECT_EQ(StepCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_REMOVE_ALT_REPEAT);
    EXPECT_EQ(pStart->GetEndingNumbers(), 0);
    EXPECT_FALSE(pClose->GetEndingStops());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// The measure signs have no object to click: a click on the staff in the
// measure takes them out with their tool or with none. A rest goes with the
// rest tool, its event with it. One step each, which undo takes back.
TEST_F(ScoreInsertionTest, TheDeleteToolTakesOutMeasureSignsAndRests)
{
    ASSERT_EQ(ClickFourQuarters().size(), 4u);
    struct {
        int nTool;       // what puts the sign in
        int nDeleteTool; // 0: Delete mode without a tool
        int nColumn;
        int nLabel;
    } const signs[]
        = {{ID_TOOL_REPEAT_LAST_MEASURE, ID_TOOL_REPEAT_LAST_MEASURE, 1, IDS_UNDO_DELETE_REPEAT_LAST_MEASURE},
           {ID_TOOL_REPEAT_LAST_MEASURE, 0, 1, IDS_UNDO_DELETE_REPEAT_LAST_MEASURE},
           {ID_TOOL_MULTI_MEASURE_REST, ID_TOOL_MULTI_MEASURE_REST, 2, IDS_UNDO_DELETE_MULTI_MEASURE_REST},
           {ID_TOOL_MULTI_MEASURE_REST, 0, 2, IDS_UNDO_DELETE_MULTI_MEASURE_REST}};
    const auto shown = [this](int nTool, int nColumn) {
        return nTool == ID_TOOL_REPEAT_LAST_MEASURE ? Measure(nColumn)->GetRepeatLast()
                                                    : Measure(nColumn)->GetSystem()->GetMultiRest() != 0;
    };
    for (const auto& sign : signs) {
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_INSERT);
        GetPaletteManager().ClearToolSelection(TRUE);
        Tool(sign.nTool);
        Click(ClientPoint(0, sign.nColumn, 0.5, 0x8004));
        ASSERT_TRUE(shown(sign.nTool, sign.nColumn)) << sign.nTool;
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
        GetPaletteManager().ClearToolSelection(TRUE);
        if (sign.nDeleteTool != 0)
            Tool(sign.nDeleteTool);
        const std::vector<BYTE> signed_ = qv::testing::ScoreRozBytes(m_pScore);
        const size_t nBefore = StepCount();
        Click(ClientPoint(0, sign.nColumn, 0.5, 0x8004));
        EXPECT_EQ(StepCount(), nBefore + 1) << sign.nTool << " deleted with " << sign.nDeleteTool;
        EXPECT_EQ(LastLabel(), sign.nLabel) << sign.nTool;
        EXPECT_FALSE(shown(sign.nTool, sign.nColumn)) << sign.nTool << " deleted with " << sign.nDeleteTool;
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), signed_) << sign.nTool;
        ASSERT_TRUE(m_pContext->Undo());
        Paint();
    }

    // A rest clicked in, then taken out with the rest tool: its event goes
    // with it.
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_INSERT);
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_REST_HALF);
    const std::vector<BYTE> empty = qv::testing::ScoreRozBytes(m_pScore);
    Click(ClientPoint(0, 3, 0.5, 0x8004));
    ASSERT_EQ(Measure(3)->CountEvents(), 1);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    const std::vector<BYTE> rested = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nRestSteps = StepCount();
    ASSERT_TRUE(ClickOnto(ClientPoint(0, 3, 0.5, 0x8004), TAG_REST));
    EXPECT_EQ(StepCount(), nRestSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_PICKED_REST);
    EXPECT_EQ(Measure(3)->CountEvents(), 0);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), rested);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), empty);
}

TEST_F(ScoreInsertionTest, MeasureAndTremoloToolsRefuseWhatTheyCannotDo)
{
    // A two-note tremolo needs a following chord of the same length.
    Tool(ID_TOOL_NOTE_QUARTER);
    Click(ClientPoint(0, 0, 0.2, 0x8002));
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_NOTE_8TH);
    Click(ClientPoint(0, 0, 0.6, 0x8002));
    ASSERT_EQ(InsertTestChords(Measure(0)).size(), 2u);
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_TWO_CHORD_TREMOLO_2);
    size_t nSteps = StepCount();
    // The quarter does not take the tool, so nothing is picked under it.
    EXPECT_FALSE(ClickOnto(ClientPoint(0, 0, 0.2, 0x8005), MakeTag("stem")));
    Click(ClientPoint(0, 0, 0.2, 0x8005));
    EXPECT_EQ(StepCount(), nSteps);
    for (const CStemChunk* pChord : InsertTestChords(Measure(0)))
        EXPECT_EQ(pChord->GetTremolo(), nullptr);
    // The first measure has nothing to repeat; a click beside the staff
    // takes no repeat sign either.
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_REPEAT_LAST_MEASURE);
    Click(ClientPoint(0, 0, 0.5, 0x8004));
    Click(ClientPoint(0, 1, 0.5, 0x8000 - 3));
    EXPECT_EQ(StepCount(), nSteps);
    EXPECT_FALSE(Measure(0)->GetRepeatLast());
    EXPECT_FALSE(Measure(1)->GetRepeatLast());
    // A note clicked into a repeated measure or a multi-measure rest clears
    // the sign and the rest, in the note's one step.
    Click(ClientPoint(0, 1, 0.5, 0x8004));
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_MULTI_MEASURE_REST);
    Click(ClientPoint(0, 2, 0.5, 0x8004));
    ASSERT_TRUE(Measure(1)->GetRepeatLast());
    ASSERT_EQ(Measure(2)->GetSystem()->GetMultiRest(), 2);
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_NOTE_QUARTER);
    nSteps = StepCount();
    Click(ClientPoint(0, 1, 0.5, 0x8004));
    Click(ClientPoint(0, 2, 0.5, 0x8004));
    EXPECT_EQ(StepCount(), nSteps + 2);
    EXPECT_FALSE(Measure(1)->GetRepeatLast());
    EXPECT_EQ(Measure(2)->GetSystem()->GetMultiRest(), 0);
    EXPECT_EQ(InsertTestChords(Measure(1)).size(), 1u);
    EXPECT_EQ(InsertTestChords(Measure(2)).size(), 1u);
}

// The program changes the second measure's MIDI partner holds.
std::vector<CMidiProgramChange*> InsertTestProgramEvents(CMeasure* pMeasure)
{
    std::vector<CMidiProgramChange*> events;
    if (auto* pMidiMeasure = dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()))
        for (CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents())
            if (auto* pChange = dynamic_cast<CMidiProgramChange*>(pEvent))
                events.push_back(pChange);
    return events;
}

std::vector<CProgramChangeChunk*> InsertTestProgramMarks(CMeasure* pMeasure)
{
    std::vector<CProgramChangeChunk*> marks;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks())
        if (auto* pMark = dynamic_cast<CProgramChangeChunk*>(pChunk))
            marks.push_back(pMark);
    return marks;
}

// The program-change tool puts a mark at the click and asks for the
// instrument: Cancel leaves neither a mark nor an event; OK is one step
// "Insert midi event" whose mark and MIDI event play the chosen program,
// and undo takes it back byte for byte. The Properties tool opens the same
// dialog on the mark, its OK one step "Properties".
TEST_F(ScoreInsertionTest, TheProgramChangeToolInsertsTheChosenInstrument)
{
    Tool(ID_TOOL_PROGRAM_CHANGE);
    const CPoint place = ClientPoint(0, 2, 0.5, 0x800E);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    const size_t nEvents = InsertTestProgramEvents(Measure(2)).size();
    for (const bool bOk : {false, true}) {
        QString strTitle, strShown, strLabel;
        bool bTimeShown = true;
        qv::testing::WhenDialogShows("CMidiEventDialog", [&, bOk](QWidget* pDialog) {
            strTitle = pDialog->windowTitle();
            auto* pCombo = pDialog->findChild<QFrame*>("frameP2")->findChild<QComboBox*>();
            strShown = pCombo->currentText();
            strLabel = pDialog->findChild<QLabel*>("labelP2")->text();
            bTimeShown = pDialog->findChild<QLabel*>("labelTime")->isVisible();
            pCombo->setCurrentIndex(40);
            if (bOk) {
                qv::testing::KeepWindowShot(pDialog, "MidiEventDialog-ProgramChange");
                pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            } else {
                pDialog->close();
            }
        });
        Click(place);
        EXPECT_EQ(strTitle, "Program Change");
        EXPECT_EQ(strLabel, "Instrument");
        EXPECT_EQ(strShown, GetInstrumentName(0, BANK_GENERAL_MIDI).ToQString()) << "the program in force";
        EXPECT_FALSE(bTimeShown) << "a mark moves in the score, not in the dialog";
        EXPECT_EQ(StepCount(), nSteps + (bOk ? 1 : 0));
        if (!bOk) {
            EXPECT_TRUE(InsertTestProgramMarks(Measure(2)).empty());
            EXPECT_EQ(InsertTestProgramEvents(Measure(2)).size(), nEvents) << "no event left behind";
            EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
        }
    }
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_MIDI_EVENT);
    ASSERT_EQ(InsertTestProgramMarks(Measure(2)).size(), 1U);
    CProgramChangeChunk* pMark = InsertTestProgramMarks(Measure(2)).front();
    EXPECT_EQ(pMark->GetProgram(), 40);
    auto* pEvent = dynamic_cast<CMidiProgramChange*>(pMark->GetMidiPartner());
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetProgram(), 40);
    EXPECT_EQ(pEvent->GetMessage(1) & 0xFFF0, 0x28C0U) << "plays program 40";

    // The Properties tool on the mark: 40 shown, 41 chosen.
    GetPaletteManager().ClearToolSelection(TRUE);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_PROPERTIES);
    int nShownIndex = -1;
    qv::testing::WhenDialogShows("CMidiEventDialog", [&nShownIndex](QWidget* pDialog) {
        auto* pCombo = pDialog->findChild<QFrame*>("frameP2")->findChild<QComboBox*>();
        nShownIndex = pCombo->currentIndex();
        pCombo->setCurrentIndex(41);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(ClickOnto(place, TAG_PROGRAM_CHANGE));
    EXPECT_EQ(nShownIndex, 40);
    EXPECT_EQ(StepCount(), nSteps + 2);
    EXPECT_EQ(LastLabel(), IDS_UNDO_PROPERTIES);
    ASSERT_EQ(InsertTestProgramMarks(Measure(2)).size(), 1U);
    EXPECT_EQ(InsertTestProgramMarks(Measure(2)).front()->GetProgram(), 41);

    // The same tool in Delete mode takes the mark and the program change it
    // plays, in one step "Delete midi event"; undo gives both back.
    const std::vector<BYTE> edited = qv::testing::ScoreRozBytes(m_pScore);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    Tool(ID_TOOL_PROGRAM_CHANGE);
    ASSERT_TRUE(ClickOnto(place, TAG_PROGRAM_CHANGE));
    EXPECT_EQ(StepCount(), nSteps + 3);
    EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_MIDI_EVENT);
    EXPECT_TRUE(InsertTestProgramMarks(Measure(2)).empty());
    EXPECT_EQ(InsertTestProgramEvents(Measure(2)).size(), nEvents) << "its program change plays no more";
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), edited);
    ASSERT_EQ(InsertTestProgramEvents(Measure(2)).size(), nEvents + 1);

    ASSERT_TRUE(m_pContext->Undo());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(InsertTestProgramMarks(Measure(2)).empty());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// The multi-measure rest tool rests as many measures as the palette's
// count dialog shows: it opens on the palette's count (2), not on a count
// of its own, and a click on the staff after spinning it to 5 rests five
// measures in one step "Insert multi-measure rest symbol" that undo takes
// back byte for byte.
TEST_F(ScoreInsertionTest, TheMultiRestToolRestsTheCountItsDialogShows)
{
    // Made as the main window makes it beside the palette.
    CPalCustomRestDlg dialog;
    ASSERT_TRUE(dialog.Create(CPalCustomRestDlg::IDD, nullptr));
    auto* pCount = dialog.GetSafeHwnd()->findChild<QSpinBox*>("scrollBar1");
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(pCount->value(), 2);
    EXPECT_EQ(dialog.m_nMeasures, 2) << "what selecting the tool takes";
    EXPECT_EQ(g_nCustomRestMeasures, 2);
    Tool(ID_TOOL_MULTI_MEASURE_REST);
    Click(ClientPoint(0, 1, 0.5, 0x8004));
    EXPECT_EQ(Measure(1)->GetSystem()->GetMultiRest(), 2);

    pCount->setValue(5);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    Click(ClientPoint(0, 2, 0.5, 0x8004));
    ASSERT_EQ(StepCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_MULTI_REST);
    EXPECT_EQ(Measure(2)->GetSystem()->GetMultiRest(), 5);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// The Properties tool on a multi-measure rest asks for its count: Cancel
// and an unchanged count record nothing, OK is one step "Properties" that
// undo takes back byte for byte; the palette's own count stays.
TEST_F(ScoreInsertionTest, ThePropertiesToolChangesAMultiMeasureRestsCount)
{
    Tool(ID_TOOL_MULTI_MEASURE_REST);
    Click(ClientPoint(0, 2, 0.5, 0x8004));
    ASSERT_EQ(Measure(2)->GetSystem()->GetMultiRest(), 2);
    GetPaletteManager().ClearToolSelection(TRUE);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_PROPERTIES);
    const std::uint16_t nPaletteCount = g_nCustomRestMeasures;
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    const struct {
        int nTyped;
        bool bOk;
    } kAnswers[] = {{5, false}, {2, true}, {9, true}};
    for (const auto& answer : kAnswers) {
        int nShown = 0;
        qv::testing::WhenDialogShows("CPalCustomRestDlg", [&nShown, answer](QWidget* pDialog) {
            auto* pSpin = pDialog->findChild<QSpinBox*>("scrollBar1");
            nShown = pSpin->value();
            pSpin->setValue(answer.nTyped);
            if (answer.nTyped == 9)
                qv::testing::KeepWindowShot(pDialog, "PalCustomRestDlg-Properties");
            if (answer.bOk)
                pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            else
                pDialog->close();
        });
        Click(ClientPoint(0, 2, 0.5, 0x8004));
        EXPECT_EQ(nShown, 2) << answer.nTyped;
        EXPECT_EQ(StepCount(), nSteps + (answer.nTyped == 9 ? 1 : 0)) << answer.nTyped;
    }
    EXPECT_EQ(Measure(2)->GetSystem()->GetMultiRest(), 9);
    EXPECT_EQ(LastLabel(), IDS_UNDO_PROPERTIES);
    EXPECT_EQ(g_nCustomRestMeasures, nPaletteCount);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// A dynamics mark on one staff of a grand staff is repeated, hidden, on the
// other, in the mark's one step; the Delete tool takes both.
TEST_F(ScoreInsertionTest, ADynamicsMarkOnAGrandStaffIsRepeatedHiddenOnThePartner)
{
    Open(R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>Piano</part-name></score-part></part-list>
<part id="P1"><measure number="1"><attributes><divisions>1</divisions><key><fifths>0</fifths></key>
<time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>
<clef number="1"><sign>G</sign><line>2</line></clef><clef number="2"><sign>F</sign><line>4</line></clef></attributes>
</measure><measure number="2"/></part></score-partwise>
)");
    CSystem* pColumn = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(0);
    ASSERT_EQ(pColumn->GetMeasureCount(), 2);
    const auto dynamics = [](CMeasure* pMeasure) {
        std::vector<const CMeasureChunk*> marks;
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks())
            if (pChunk->GetTag() == MakeTag("dyns"))
                marks.push_back(pChunk);
        return marks;
    };
    Tool(ID_TOOL_P); // p, below the upper staff
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    Click(ClientPoint(0, 0, 0.3, 0x8000 - 4));
    ASSERT_EQ(StepCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_P_DYNAMICS);
    const std::vector<const CMeasureChunk*> upper = dynamics(pColumn->GetMeasure(0));
    const std::vector<const CMeasureChunk*> lower = dynamics(pColumn->GetMeasure(1));
    ASSERT_EQ(upper.size(), 1u);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_FALSE(upper[0]->IsHidden());
    EXPECT_TRUE(lower[0]->IsHidden());
    EXPECT_EQ(lower[0]->GetPosition(), upper[0]->GetPosition());
    EXPECT_EQ(static_cast<const CDynaSymbolChunk*>(lower[0])->GetVelocity(),
              static_cast<const CDynaSymbolChunk*>(upper[0])->GetVelocity());
    EXPECT_EQ(lower[0]->GetMeasure()->GetStaff()->GetFlags() & 0x100, 0x100);
    EXPECT_EQ(upper[0]->GetMeasure()->GetStaff()->GetFlags() & 0x100, 0x100);

    // The Delete tool takes the copy with the mark, in one step; when the
    // document keeps dynamics to their own staff, the copy stays.
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    GetPaletteManager().ClearToolSelection(TRUE);
    CPropertySet* pSet = PropertySetDeclaring(m_pScore->GetDocumentProperties(), 8388);
    ASSERT_NE(pSet, nullptr);
    for (const BOOL bOwnStaffOnly : {FALSE, TRUE}) {
        pSet->SetBool(PropertyId(8388), bOwnStaffOnly);
        const std::vector<BYTE> placed = qv::testing::ScoreRozBytes(m_pScore);
        const size_t nPlaced = StepCount();
        ASSERT_TRUE(ClickOnto(ClientPoint(0, 0, 0.3, 0x8000 - 4), MakeTag("dyns")));
        EXPECT_EQ(StepCount(), nPlaced + 1) << bOwnStaffOnly;
        EXPECT_TRUE(dynamics(pColumn->GetMeasure(0)).empty()) << bOwnStaffOnly;
        EXPECT_EQ(dynamics(pColumn->GetMeasure(1)).size(), bOwnStaffOnly ? 1u : 0u);
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), placed) << bOwnStaffOnly;
        Paint();
    }
    pSet->SetBool(PropertyId(8388), FALSE);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// The pedal-line tool on a pedal line adds a step to it where clicked.
TEST_F(ScoreInsertionTest, ThePedalLineToolOnAPedalLineAddsAStep)
{
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_INSERT_PEDAL);
    ASSERT_NE(pTransaction->CreateLongPedal(LONG_PEDAL_LINE, Measure(0), 0x1000, Measure(1), 0x7000), nullptr);
    pTransaction->End();
    m_pScore->RelayoutParts(nullptr);
    Paint();
    const auto steps = [this] {
        int n = 0;
        for (int i = 0; i < 2; ++i)
            for (const CMeasureChunk* pChunk : Measure(i)->GetChunks())
                n += pChunk->GetTag() == TAG_PEDAL_STEP ? 1 : 0;
        return n;
    };
    ASSERT_EQ(steps(), 2);
    Tool(ID_TOOL_PEDAL_LINE);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    ASSERT_TRUE(ClickOnto(ClientPoint(0, 0, 0.6, 0x8000 - 16), MakeTag("ped~")));
    ASSERT_EQ(StepCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_PEDAL);
    EXPECT_EQ(steps(), 3);
    EXPECT_EQ(m_pContext->GetSelectionRect(), nullptr) << "no rubber band on a pedal line";
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// The pedal line tool's band runs a pedal line from the measure where it
// starts to the one where it ends, over empty measures too: one step
// "Insert pedal" at the height of the band's higher end, its other end's
// distance kept as the line's height; undo gives the bytes back.
TEST_F(ScoreInsertionTest, APedalLineRunsFromTheBandsStartToItsEndInOneStep)
{
    const auto pedals = [this] {
        std::vector<CLongPedalChunkData*> found;
        for (CLongChunkData* pData : m_pScore->GetPart(0)->GetSystemManager()->GetStaff(0)->GetLongChunks())
            if (auto* pPedal = dynamic_cast<CLongPedalChunkData*>(pData))
                found.push_back(pPedal);
        return found;
    };
    const auto steps = [this](int nColumn) {
        int n = 0;
        for (const CMeasureChunk* pChunk : Measure(nColumn)->GetChunks())
            n += pChunk->GetTag() == TAG_PEDAL_STEP ? 1 : 0;
        return n;
    };
    Tool(ID_TOOL_PEDAL_LINE);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    const CPoint from = ClientPoint(0, 0, 0.3, 0x8000 - 6);
    const CPoint to = ClientPoint(0, 1, 0.6, 0x8000 - 9);
    m_pView->OnMouseMove(0, from);
    m_pView->OnLButtonDown(kInsertTestLeft, from);
    ASSERT_NE(m_pContext->GetSelectionRect(), nullptr) << "no band started";
    m_pView->OnMouseMove(kInsertTestLeft, to);
    m_pView->OnLButtonUp(0, to);
    Paint();
    ASSERT_EQ(StepCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_PEDAL);
    ASSERT_EQ(pedals().size(), 1u);
    EXPECT_EQ(pedals()[0]->GetCreationParameter(), LONG_PEDAL_LINE);
    EXPECT_EQ(steps(0), 1);
    EXPECT_EQ(steps(1), 1);
    // Fine positions: 256 a step, to within the pixel the band ends on.
    EXPECT_NEAR(pedals()[0]->GetValue() & 0xFFFFFF, (0x8000 - 9) << 8, 128);
    EXPECT_NEAR(pedals()[0]->GetProperty0(), 3 << 8, 128);
    EXPECT_EQ(m_pContext->GetSelectionRect(), nullptr);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(pedals().empty());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// In Select mode a band drawn with Ctrl, with either button, adds to the
// selection; without it the band's objects replace it.
TEST_F(ScoreInsertionTest, ABandDrawnWithCtrlAddsToTheSelection)
{
    Tool(ID_TOOL_NOTE_QUARTER);
    Click(ClientPoint(0, 0, 0.3, 0x8004));
    Click(ClientPoint(0, 2, 0.3, 0x8004));
    GetPaletteManager().ClearToolSelection(TRUE);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_SELECT);
    const auto band = [this](int nColumn, UINT nFlags, bool bRight) {
        const CPoint from = ClientPoint(0, nColumn, 0.05, 0x8000 + 12);
        const CPoint to = ClientPoint(0, nColumn, 0.9, 0x8000 - 6);
        const UINT nButton = bRight ? 0x2 : kInsertTestLeft;
        if (bRight)
            m_pView->OnRButtonDown(nButton | nFlags, from);
        else
            m_pView->OnLButtonDown(nButton | nFlags, from);
        for (int i = 1; i <= 4; ++i)
            m_pView->OnMouseMove(nButton | nFlags,
                                 CPoint(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
        if (bRight)
            m_pView->OnRButtonUp(nFlags, to);
        else
            m_pView->OnLButtonUp(nFlags, to);
        Paint();
        const std::list<CChunk*>& chunks = m_pContext->GetSelection()->GetChunks();
        return std::vector<CChunk*>(chunks.begin(), chunks.end());
    };
    for (const bool bRight : {false, true}) {
        for (const bool bCtrl : {true, false}) {
            const std::vector<CChunk*> first = band(0, 0, bRight);
            ASSERT_FALSE(first.empty());
            const std::vector<CChunk*> both = band(2, bCtrl ? kInsertTestCtrl : 0, bRight);
            ASSERT_GT(both.size(), 0u);
            for (CChunk* pChunk : first)
                EXPECT_EQ(std::find(both.begin(), both.end(), pChunk) != both.end(), bCtrl)
                    << "Ctrl " << bCtrl << " right " << bRight;
        }
    }
}

// A Select band dragged below the pane scrolls it, its corner staying under
// the pointer, until the button is released.
TEST_F(ScoreInsertionTest, ABandDraggedBelowThePaneScrollsItUntilReleased)
{
    Open(InsertTestScoreXml(64));
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_SELECT);
    ASSERT_GT(m_pView->GetScrollLimit(SB_VERT), 0);
    CRect client;
    m_pView->GetClientRect(&client);
    const CPoint from = ClientPoint(0, 0, 0.2, 0x8004);
    const int nStart = m_pView->GetScrollPosition().y;
    m_pView->OnLButtonDown(kInsertTestLeft, from);
    const CPoint below(from.x, int(client.bottom) + 80);
    m_pView->OnMouseMove(kInsertTestLeft, below);
    // Each tick of the view's timer scrolls by half the distance beyond the pane.
    m_pView->OnTimer(ScoreContext::kAutoScrollTimer);
    const int nScrolled = m_pView->GetScrollPosition().y;
    EXPECT_EQ(nScrolled, nStart + (below.y - int(client.bottom)) / 2);
    ASSERT_NE(m_pContext->GetSelectionRect(), nullptr);
    EXPECT_EQ(m_pContext->GetSelectionRect()->GetCorner().pixel.y, below.y + nScrolled - m_pView->GetRulerTop());
    m_pView->OnLButtonUp(0, below);
    m_pView->OnTimer(ScoreContext::kAutoScrollTimer);
    EXPECT_EQ(m_pView->GetScrollPosition().y, nScrolled) << "the release stops the scrolling";
}

TEST_F(ScoreInsertionTest, HiddenModeHidesWhatIsClickedWithoutATool)
{
    Tool(ID_TOOL_NOTE_QUARTER);
    Click(ClientPoint(0, 0, 0.4, 0x8004));
    std::vector<CStemChunk*> chords = InsertTestChords(Measure(0));
    ASSERT_EQ(chords.size(), 1u);
    CStemChunk* pChord = chords[0];
    EXPECT_FALSE(pChord->IsHidden());
    GetPaletteManager().ClearToolSelection(TRUE);
    GetPaletteManager().SetModeFlags(PM_HIDDEN_SYMBOLS, PM_HIDDEN_SYMBOLS);
    // Over the note head: the note's chord hides.
    const CPoint head = ClientPoint(0, 0, 0.4, 0x8004);
    ChunkGraphicEntry* pEntry = nullptr;
    for (int x = head.x - 30; x < head.x + 30 && pEntry == nullptr; ++x) {
        m_pView->OnMouseMove(0, CPoint(x, head.y));
        if (m_pContext->GetHotItem() != nullptr && m_pContext->GetHotItem()->chunk != nullptr &&
            m_pContext->GetHotItem()->chunk->GetTag() != MakeTag("vert"))
            pEntry = m_pContext->GetHotItem();
        else
            pEntry = nullptr;
        if (pEntry != nullptr) {
            Click(CPoint(x, head.y));
            break;
        }
    }
    ASSERT_NE(pEntry, nullptr) << "no object under the pointer at the note";
    EXPECT_TRUE(pChord->IsHidden());
    EXPECT_EQ(LastLabel(), IDS_UNDO_CHUNK_VISIBILITY);
    // One step, which undo takes back.
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_FALSE(pChord->IsHidden());
}

TEST_F(ScoreInsertionTest, AHandleDraggedWithCtrlMovesOnEveryLineInOneStep)
{
    // A note in the first measure of each of the two systems.
    Tool(ID_TOOL_NOTE_QUARTER);
    Click(ClientPoint(0, 0, 0.3, 0x8004));
    const int nSecondLine = FirstColumnOf(1);
    ASSERT_GT(nSecondLine, 0);
    Click(ClientPoint(1, nSecondLine, 0.3, 0x8004));
    ASSERT_EQ(InsertTestChordCount(m_pScore), 2);
    GetPaletteManager().ClearToolSelection(TRUE);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_NUDGE);
    // The current line shows its handles once painted.
    Click(ClientPoint(0, 0, 0.9, 0x8004));
    CStaffLine* pLine = Line(0);
    ASSERT_FALSE(pLine->GetHandles().empty());
    // The upper limit of the line's first event.
    const CDrawnItem* pHandle = pLine->FindHandleAt(kInsertTestEventHandleKind, 0);
    ASSERT_NE(pHandle, nullptr);
    auto* pFirst = dynamic_cast<CVerticalEventChunk*>(pHandle->chunk);
    ASSERT_NE(pFirst, nullptr);
    CVerticalEventChunk* pSecond = InsertTestChords(Measure(nSecondLine)).at(0)->GetVerticalEvent();
    const int nFirstPlace = pFirst->GetPosition();
    const int nSecondPlace = pSecond->GetPosition();
    const size_t nSteps = StepCount();
    const CPoint scroll = m_pView->GetScrollPosition();
    const CPoint press(pHandle->pixelX - scroll.x + m_pView->GetRulerLeft(),
                       pHandle->pixelY - scroll.y + m_pView->GetRulerTop());
    m_pView->OnLButtonDown(kInsertTestLeft | kInsertTestCtrl, press);
    EXPECT_EQ(m_pContext->GetDragMode(), ScoreContext::DRAG_HANDLE_ALL_LINES);
    for (int dx = 4; dx <= 40; dx += 4)
        m_pView->OnMouseMove(kInsertTestLeft | kInsertTestCtrl, CPoint(press.x + dx, press.y));
    m_pView->OnLButtonUp(kInsertTestCtrl, CPoint(press.x + 40, press.y));
    EXPECT_EQ(m_pContext->GetDragMode(), ScoreContext::DRAG_NONE);
    EXPECT_EQ(m_pDocument->GetTransaction()->GetDepth(), 0);
    ASSERT_EQ(StepCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_EDIT_OBJECT_SHAPE);
    EXPECT_GT(pFirst->GetPosition(), nFirstPlace);
    EXPECT_GT(pSecond->GetPosition(), nSecondPlace);
    // One undo takes both back.
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(pFirst->GetPosition(), nFirstPlace);
    EXPECT_EQ(pSecond->GetPosition(), nSecondPlace);
}

// A handle dragged in the score while a piano roll of it is open: the step
// freezes the columns' widths, which makes the model again from the score.
// The piano roll must take the new model before the menus or its paint ask
// it about its track.
TEST_F(ScoreInsertionTest, AHandleDraggedUnderAnOpenPianoRollLeavesItOnTheRebuiltModel)
{
    Tool(ID_TOOL_NOTE_QUARTER);
    Click(ClientPoint(0, 0, 0.3, 0x8004));
    ASSERT_EQ(InsertTestChordCount(m_pScore), 1);
    GetPaletteManager().ClearToolSelection(TRUE);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_NUDGE);
    Click(ClientPoint(0, 0, 0.9, 0x8004));
    const CDrawnItem* pHandle = Line(0)->FindHandleAt(kInsertTestEventHandleKind, 0);
    ASSERT_NE(pHandle, nullptr);
    const CPoint scroll = m_pView->GetScrollPosition();
    const CPoint press(pHandle->pixelX - scroll.x + m_pView->GetRulerLeft(),
                       pHandle->pixelY - scroll.y + m_pView->GetRulerTop());
    CMidiViewBase::SetShuttleMode(false);
    auto* pRollFrame = dynamic_cast<CMidiFrame*>(OpenPianoRoll(m_pDocument, GetPianoRollTemplate()));
    ASSERT_NE(pRollFrame, nullptr);
    ProcessPendingEvents();
    auto* pRoll = dynamic_cast<CMidiPianoRoll*>(pRollFrame->GetSplitter().GetPane(0, 0));
    ASSERT_NE(pRoll, nullptr);
    const size_t nSteps = StepCount();
    m_pView->OnLButtonDown(kInsertTestLeft, press);
    for (int dx = 4; dx <= 40; dx += 4)
        m_pView->OnMouseMove(kInsertTestLeft, CPoint(press.x + dx, press.y));
    m_pView->OnLButtonUp(0, CPoint(press.x + 40, press.y));
    ASSERT_EQ(StepCount(), nSteps + 1);
    // The piano roll is on a track of the current model when the menus and
    // its paint ask it about its marked events.
    ASSERT_NE(pRoll->GetTrack(), nullptr);
    EXPECT_GE(m_pDocument->GetMidi()->GetPart(0)->IndexOfTrack(pRoll->GetTrack()), 0);
    GetCommandRegistry().UpdateAllActions();
    pRoll->GetSafeHwnd()->repaint();
    pRollFrame->DestroyWindow();
    ProcessPendingEvents();
    CMidiViewBase::SetShuttleMode(true);
}

TEST_F(ScoreInsertionTest, ClicksTheEditorRefusesChangeNothing)
{
    Tool(ID_TOOL_NOTE_QUARTER);
    // The print preview ignores clicks.
    m_pView->GetPreviewState() = std::make_unique<ScorePreviewState>();
    const size_t nSteps = StepCount();
    Click(ClientPoint(0, 0, 0.3, 0x8004));
    EXPECT_EQ(InsertTestChordCount(m_pScore), 0);
    m_pView->GetPreviewState().reset();
    // A vertical event with four voices takes no fifth; the status bar says so.
    Click(ClientPoint(0, 0, 0.3, 0x8004));
    ASSERT_EQ(InsertTestChordCount(m_pScore), 1);
    CVerticalEventChunk* pEvent = InsertTestChords(Measure(0)).at(0)->GetVerticalEvent();
    for (int i = 0; i < 3; ++i)
        m_pContext->Notes().InsertNoteIntoEvent(pEvent, 4, 0x88002 + unsigned(i), 0, false, false);
    ASSERT_EQ(pEvent->FindFreeVoice(), -1);
    const size_t nFull = StepCount();
    m_pContext->Notes().InsertNoteIntoEvent(pEvent, 4, 0x88006, 0, false, false);
    EXPECT_EQ(StepCount(), nFull);
    EXPECT_FALSE(m_pContext->GetStatusMessage().IsEmpty());
    EXPECT_GT(nFull, nSteps);
    // A release closes every level left open.
    m_pDocument->GetTransaction()->Begin(IDS_UNDO_EDIT_OBJECT_SHAPE);
    m_pDocument->GetTransaction()->Begin(IDS_UNDO_INSERT_NOTE_IN_EVENT);
    m_pView->OnLButtonUp(0, CPoint(5, 5));
    EXPECT_EQ(m_pDocument->GetTransaction()->GetDepth(), 0);
}

TEST_F(ScoreInsertionTest, KeySignaturesAreRefusedOnPercussionAndTablatureStaves)
{
    for (const char* pszFile : {"12ab-Clefs-Percussion-NonTrad.xml", "12ac-Clefs-TAB-Switch.xml"}) {
        OpenFile(SuiteFile(pszFile));
        GetPaletteManager().ClearToolSelection(TRUE);
        Tool(ID_TOOL_KEY_3_SHARPS);
        CStaffLine* pLine = Line(0);
        ASSERT_NE(pLine->m_pStaff, nullptr);
        if (!pLine->m_pStaff->IsPercussion() && !pLine->m_pStaff->IsTablature())
            continue;
        const size_t nSteps = StepCount();
        m_pContext->Signatures().InsertKeySignature(pLine->m_nStartX + 200, ID_TOOL_KEY_3_SHARPS, false);
        EXPECT_EQ(StepCount(), nSteps) << pszFile;
        EXPECT_FALSE(m_pContext->GetStatusMessage().IsEmpty()) << pszFile;
    }
}

// The expression tool asks for the words: a click beside the notes inserts
// an expression with them, a click on it changes them, each one step;
// Cancel changes nothing.
TEST_F(ScoreInsertionTest, TheExpressionToolInsertsAndChangesWordsFromItsDialog)
{
    const auto answer = [](const char* pszWords, bool bAccept, QString* pOpenedOn = nullptr) {
        qv::testing::WhenDialogShows("CExpressionDlg", [=](QWidget* pWindow) {
            auto* pCombo = pWindow->findChild<QComboBox*>("combo1");
            if (pOpenedOn != nullptr)
                *pOpenedOn = pCombo->currentText();
            pCombo->setEditText(QString::fromUtf8(pszWords));
            if (bAccept)
                pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            else
                pWindow->close();
        });
    };
    const auto expression = [this]() -> CExpressionChunk* {
        for (CMeasureChunk* pChunk : Measure(1)->GetChunks())
            if (auto* pExpression = dynamic_cast<CExpressionChunk*>(pChunk))
                return pExpression;
        return nullptr;
    };
    Tool(ID_TOOL_EXPRESSION);
    const CPoint place = ClientPoint(0, 1, 0.5, 0x7FFC);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    answer("dolce", false);
    Click(place);
    EXPECT_EQ(StepCount(), nSteps);
    answer("dolce", true);
    Click(place);
    ASSERT_EQ(StepCount(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_EXPRESSION);
    ASSERT_NE(expression(), nullptr);
    EXPECT_EQ(expression()->GetUncommonName(), CString("dolce"));

    QString strOpenedOn;
    answer("dolce e cantabile", true, &strOpenedOn);
    ASSERT_TRUE(ClickOnto(place, TAG_EXPRESSION));
    EXPECT_EQ(strOpenedOn, QString("dolce"));
    ASSERT_EQ(StepCount(), nSteps + 2);
    EXPECT_EQ(LastLabel(), IDS_UNDO_CHANGE_EXPRESSION);
    EXPECT_EQ(expression()->GetUncommonName(), CString("dolce e cantabile"));
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(expression()->GetUncommonName(), CString("dolce"));
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(expression(), nullptr);
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

TEST_F(ScoreInsertionTest, TheInsertionMarkFollowsThePointerOverTheStaff)
{
    Tool(ID_TOOL_NOTE_QUARTER);
    const CPoint over = ClientPoint(0, 1, 0.5, 0x8006);
    m_pView->OnMouseMove(0, over);
    Paint();
    ASSERT_NE(m_pContext->GetDragFeedback(), nullptr);
    EXPECT_TRUE(m_pContext->GetDragFeedback()->shown);
    EXPECT_EQ(m_pContext->GetDragFeedback()->position, 0x88006u);
    const QImage withMark = m_pView->GetScrollArea()->viewport()->grab().toImage();
    GetPaletteManager().ClearToolSelection(TRUE);
    Paint();
    EXPECT_FALSE(m_pContext->GetDragFeedback()->shown);
    const QImage without = m_pView->GetScrollArea()->viewport()->grab().toImage();
    EXPECT_NE(withMark, without) << "the mark is not painted";
}


// What the reopened file holds of the first measures of the staff: the
// clefs, key and time signatures and each chord's voice, duration code and
// note steps, in place order.
std::string InsertTestDump(CScore* pScore, int nMeasures)
{
    std::ostringstream out;
    CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    for (int i = 0; i < nMeasures; ++i) {
        CMeasure* pMeasure = pManager->GetSystem(i)->GetMeasure(0);
        out << "m" << i;
        if (const CTimeSignatureChunk* pTime = pMeasure->GetSystem()->OwnsTimeSignature()
                                                   ? pMeasure->GetSystem()->GetTimeSignature()
                                                   : nullptr)
            out << " time " << pTime->GetNumerator() << "/" << pTime->GetDenominator();
        if (pMeasure->OwnsKeySignature())
            out << " key " << pMeasure->GetKeySignature()->GetAccidentalCount() << "/"
                << pMeasure->GetKeySignature()->GetAccidentalKind();
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (const auto* pClef = dynamic_cast<const CClefChunk*>(pChunk))
                out << " clef " << pClef->GetType();
            const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
            for (int slot = 0; pEvent != nullptr && slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot));
                if (pChord == nullptr)
                    continue;
                out << " chord " << pChord->GetDurationCode() << (pChord->IsStemDown() ? "d" : "u");
                for (const CNoteChunk* pNote : pChord->GetNotes())
                    out << " " << std::hex << (pNote->GetPitchWord() & 0xFFFF) << std::dec;
            }
        }
        out << "\n";
    }
    return out.str();
}

// The same under a virtual X server, clicked by xdotool on the real window.
// The metronome mark tool asks for the beat and the speed: Cancel changes
// nothing; OK is one step "Insert tempo mark" with the dialog's values at
// the click, which undo takes back byte for byte.
TEST_F(ScoreInsertionTest, TheMetronomeMarkToolInsertsTheTempoDialogsMark)
{
    const auto marks = [this]() {
        std::vector<CTempoMarkChunk*> found;
        for (CMeasureChunk* pChunk : Measure(2)->GetChunks())
            if (auto* pMark = dynamic_cast<CTempoMarkChunk*>(pChunk))
                found.push_back(pMark);
        return found;
    };
    Tool(ID_TOOL_METRONOME_MARK);
    const CPoint place = ClientPoint(0, 2, 0.5, 0x800E);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    for (const bool bOk : {false, true}) {
        qv::testing::WhenDialogShows("CTempoDlg", [bOk](QWidget* pDialog) {
            pDialog->findChild<QComboBox*>("comboBox")->setCurrentIndex(3);
            pDialog->findChild<QSpinBox*>("spinBox")->setValue(72);
            if (bOk)
                pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            else
                pDialog->close();
        });
        Click(place);
        EXPECT_EQ(StepCount(), nSteps + (bOk ? 1 : 0));
    }
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_TEMPO_MARK);
    ASSERT_EQ(marks().size(), 1U);
    int nBeat = 0, nDots = 0, nBpm = 0;
    marks().front()->GetData(&nBeat, &nDots, &nBpm);
    EXPECT_EQ(nBeat, 3);
    EXPECT_EQ(nDots, 0);
    EXPECT_EQ(nBpm, 72);
    EXPECT_TRUE(marks().front()->IsShown());
    EXPECT_FALSE(marks().front()->IsHidden());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(marks().empty());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// The guitar-chord tool asks for the chord: Cancel changes nothing; OK is
// one step "Insert guitar chord" with the chosen label and the library's
// diagram at the click, which undo takes back byte for byte.
TEST_F(ScoreInsertionTest, TheGuitarChordToolInsertsTheChordDialogsChord)
{
    const auto chords = [this]() {
        std::vector<CGuitarChordChunk*> found;
        for (CMeasureChunk* pChunk : Measure(2)->GetChunks())
            if (auto* pChord = dynamic_cast<CGuitarChordChunk*>(pChunk))
                found.push_back(pChord);
        return found;
    };
    Tool(ID_TOOL_GUITAR_CHORD);
    const CPoint place = ClientPoint(0, 2, 0.5, 0x800E);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = StepCount();
    for (const bool bOk : {false, true}) {
        qv::testing::WhenDialogShows("CGuchMainDlg", [bOk](QWidget* pDialog) {
            pDialog->findChild<QComboBox*>("comboBoxRoot")->setCurrentIndex(4); // G
            pDialog->findChild<QComboBox*>("comboBoxTonality")->setEditText("");
            pDialog->findChild<QComboBox*>("comboBoxExtension")->setEditText("7");
            pDialog->findChild<QComboBox*>("comboBoxBass")->setCurrentIndex(0);
            if (bOk) {
                qv::testing::KeepWindowShot(pDialog, "GuchMainDlg-G7");
                pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            } else {
                pDialog->close();
            }
        });
        Click(place);
        EXPECT_EQ(StepCount(), nSteps + (bOk ? 1 : 0));
    }
    EXPECT_EQ(LastLabel(), IDS_UNDO_INSERT_GUITAR_CHORD);
    ASSERT_EQ(chords().size(), 1U);
    const CGuitarChunkData& data = chords().front()->GetChordData();
    EXPECT_EQ(GetChordLabel(data, true), "G7");
    CGuchLibrary library;
    library.LoadDefault();
    EXPECT_EQ(data, library[library.FindLabel(data, 0)]) << "the first G7 of the library, diagram and all";
    EXPECT_FALSE(chords().front()->IsHidden());
    Paint();
    qv::testing::KeepWindowShot(m_pView->GetScrollArea(), "ScoreInsertion-GuitarChord");
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(chords().empty());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

// With the German catalogue the dialog each tool's click opens speaks
// German: the tempo, expression, chord and program-change dialogs and a
// multi-measure rest's count; pictures kept, each dialog cancelled.
TEST_F(ScoreInsertionTest, TheDialogsOfTheToolsSpeakGerman)
{
    Tool(ID_TOOL_MULTI_MEASURE_REST);
    Click(ClientPoint(0, 2, 0.5, 0x8004));
    ASSERT_NE(Measure(2)->GetSystem()->GetMultiRest(), 0);
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    const struct {
        int nTool; // 0: the Properties tool
        int nColumn;
        const char* pszDialog;
        const char* pszTitle;
        const char* pszLabel; // a label's object name and its German text
        const char* pszText;
    } kDialogs[] = {
        {ID_TOOL_METRONOME_MARK, 1, "CTempoDlg", "Tempo", "label_20", "Grundnote"},
        {ID_TOOL_EXPRESSION, 1, "CExpressionDlg", "Ausdruck", "static0", "Bedeutung"},
        {ID_TOOL_GUITAR_CHORD, 1, "CGuchMainDlg", "Gitarrengriff", "label", "Grundton"},
        {ID_TOOL_PROGRAM_CHANGE, 1, "CMidiEventDialog", "Programmwechsel", "labelP2", "Instrument"},
        {0, 2, "CPalCustomRestDlg", "Mehrtaktpause", "static0", "Anzahl der Takte:"},
    };
    const size_t nSteps = StepCount();
    for (const auto& each : kDialogs) {
        GetPaletteManager().ClearToolSelection(TRUE);
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, each.nTool == 0 ? PM_PROPERTIES : PM_INSERT);
        if (each.nTool != 0)
            Tool(each.nTool);
        QString strTitle, strText;
        qv::testing::WhenDialogShows(each.pszDialog, [&](QWidget* pDialog) {
            strTitle = pDialog->windowTitle();
            QWidget* pLabel = pDialog->findChild<QWidget*>(each.pszLabel);
            if (auto* pBox = qobject_cast<QGroupBox*>(pLabel))
                strText = pBox->title();
            else if (auto* pText = qobject_cast<QLabel*>(pLabel))
                strText = pText->text();
            qv::testing::KeepWindowShot(pDialog, QString(each.pszDialog) + "_de");
            pDialog->close();
        });
        Click(ClientPoint(0, each.nColumn, 0.5, each.nTool == 0 ? 0x8004 : 0x800E));
        EXPECT_EQ(strTitle, QString::fromUtf8(each.pszTitle)) << each.pszDialog;
        EXPECT_EQ(strText, QString::fromUtf8(each.pszText)) << each.pszDialog;
    }
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(StepCount(), nSteps) << "every dialog was cancelled";
}

// A note clicked in sounds once, at its pitch, through the playback's
// preview player; a rest sounds nothing.
TEST_F(ScoreInsertionTest, ANoteClickedInSoundsThroughThePlayback)
{
    NotePreviewRecorder recorder;
    Tool(ID_TOOL_REST_QUARTER);
    Click(ClientPoint(0, 1, 0.6, 0x8006));
    EXPECT_TRUE(recorder.m_notes.empty());
    Tool(ID_TOOL_NOTE_QUARTER);
    Click(ClientPoint(0, 2, 0.4, 0x8006));
    const std::vector<CStemChunk*> chords = InsertTestChords(Measure(2));
    ASSERT_EQ(chords.size(), 1U);
    ASSERT_FALSE(chords.front()->GetNotes().empty());
    const CNoteChunk* pNote = chords.front()->GetNotes().front();
    ASSERT_EQ(recorder.m_notes.size(), 1U);
    EXPECT_EQ(recorder.m_notes.front()[0], pNote->GetSoundingPitch(false));
    EXPECT_GT(recorder.m_notes.front()[1], 0);
    EXPECT_EQ(recorder.m_notes.front()[2], 0);
}

class ScoreInsertionXvfbTest : public ScoreInsertionTest {
protected:
    void RealClick(CPoint client)
    {
        QWidget* pViewport = m_pView->GetScrollArea()->viewport();
        const QPoint global = pViewport->mapToGlobal(QPoint(client.x, client.y));
        const size_t nSteps = StepCount();
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y())}),
                  0);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300)
            ProcessPendingEvents();
        ASSERT_EQ(QProcess::execute("xdotool", {"click", "1"}), 0);
        timer.restart();
        while (StepCount() == nSteps && timer.elapsed() < qv::test::kBackgroundWaitMs)
            ProcessPendingEvents();
        ProcessPendingEvents();
        Paint();
    }
};

TEST_F(ScoreInsertionXvfbTest, ABarOfNotesAClefAKeyAndATimeClickedInSaveAndReopenAsDumped)
{
    QV_NEEDS_X_SERVER();
    Tool(ID_TOOL_NOTE_QUARTER);
    const int steps[] = {0x8000, 0x8002, 0x8004, 0x8006};
    const double fractions[] = {0.1, 0.3, 0.55, 0.8};
    for (int i = 0; i < 4; ++i)
        RealClick(ClientPoint(0, 0, fractions[i], steps[i]));
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_BASS_CLEF); // bass clef in the middle of the second measure
    RealClick(ClientPoint(0, 1, 0.5, 0x8004));
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_KEY_2_SHARPS); // two sharps from the third measure on
    RealClick(ClientPoint(0, 2, 0.3, 0x8004));
    GetPaletteManager().ClearToolSelection(TRUE);
    Tool(ID_TOOL_TIME_3_4); // 3/4 from the third measure on
    RealClick(ClientPoint(0, 2, 0.3, 0x8004));
    GetPaletteManager().ClearToolSelection(TRUE);
    Paint();
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(m_pView->GetScrollArea()->grab().toImage().save(strFolder + "/ScoreInsertionXvfbTest-Window.png"));

    const std::string path = m_folder.filePath("clicked.roz").toStdString();
    ASSERT_TRUE(m_pDocument->OnSaveDocument(path.c_str()));
    m_pDocument->OnCloseDocument();
    ProcessPendingEvents();
    OpenFile(path);
    EXPECT_EQ(InsertTestDump(m_pScore, 4), "m0 time 4/4 key 0/32 clef 1 chord 4u 8000 chord 4u 8002 chord 4d 8004 chord 4d 8006\n"
                                           "m1 clef 2\n"
                                           "m2 time 3/4 key 2/128\n"
                                           "m3\n");
}

} // namespace
} // namespace qv
