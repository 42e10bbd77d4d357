// Insertion from the palette: what a click in Insert mode does with the
// palette's tools. The tools either change the object under the pointer
// that accepts them or create a new object at the point: chords and notes,
// rests, clefs, key and time signatures, articulations, accidentals and the
// simple symbols. Every change is one undo step under its own label; the
// part is laid out again afterwards.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DragFeedback.h"
#include "Score/Pagging/MarkTools.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/ApplicationProperty.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Quavermill4View.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string>
#include <utility>

namespace qv {

namespace {

// Undo labels of the insertions.
constexpr int kInsertLabelNote = 44009;        // "Insert note" (a new event)
constexpr int kInsertLabelNoteInEvent = 44010; // "Insert note"
constexpr int kInsertLabelNotehead = 44007;    // "Add notehead"
constexpr int kInsertLabelRest = 44013;        // "Insert rest" (a new event)
constexpr int kInsertLabelRestInEvent = 44014; // "Insert rest"
constexpr int kInsertLabelAccidental = 44046;  // "Insert accidental"
constexpr int kInsertLabelTimeSignature = 44068;
constexpr int kInsertLabelKeySignature = 44069;
constexpr int kInsertLabelClef = 44070;
constexpr int kInsertLabelVisibility = 44115;
constexpr int kInsertLabelShowMeasure = 44000;

// Tool ranges and single tools of the palette.
constexpr int kInsertFirstNoteTool = 16400;
constexpr int kInsertLastNoteTool = 16408;
constexpr int kInsertRightBeamTool = 16410;
constexpr int kInsertMiddleBeamTool = 16411;
constexpr int kInsertLeftBeamTool = 16412;
constexpr int kInsertFirstAccidentalTool = 16416;
constexpr int kInsertLastAccidentalTool = 16420;
constexpr int kInsertParenthesisTool = 16421;
constexpr int kInsertFirstRestTool = 16422;
constexpr int kInsertLastRestTool = 16430;
constexpr int kInsertDotTool = 16432;
constexpr int kInsertDoubleDotTool = 16433;
constexpr int kInsertFirstClefTool = 16447;
constexpr int kInsertLastClefTool = 16455;
constexpr int kInsertSopranoClefTool = 16578;
constexpr int kInsertFirstTimeTool = 16474;
constexpr int kInsertLastTimeTool = 16481;
constexpr int kInsertCustomTimeTool = 16497;
constexpr int kInsertFirstKeyTool = 16482;
constexpr int kInsertLastKeyTool = 16496;
constexpr int kInsertAcciaccaturaTool = 16574;
constexpr int kInsertAppoggiaturaTool = 16575;
constexpr int kInsertTextTool = 16529;
constexpr int kInsertLyricTool = 16530;
constexpr int kInsertRehearsalTextTool = 16577;
// Tools whose spanner a rubber band draws; the pedal line only away from a
// pedal (on one it adds a pedal step).
constexpr int kInsertPedalLineTool = 16534;
constexpr std::array<int, 21> kInsertBandTools{16436, 16556, 16504, 16505, 16506, 16507, 16526,
                                               16527, 16552, 16546, 16547, 16440, 16498, 16499,
                                               16500, 16501, 16502, 16503, 16561, 16535, kInsertPedalLineTool};

// A note or rest goes no further than this many steps beyond the outer
// lines of a staff (none on tablature).
constexpr int kInsertStepReach = 11;
// The middle line of a five-line staff as a position word of this staff,
// and the bit of this staff's selector that a note's pitch word carries.
constexpr unsigned kInsertMiddleLine = 0x88004;
constexpr unsigned kInsertThisStaff = 0x80000;
constexpr int kInsertFineThisStaff = 0x8000000;
// A grace chord's stem is half the default length.
constexpr int kInsertGraceStemHeight = CStemChunk::kDefaultStemHeight / 2;

// Mode-word bits read here.
constexpr DWORD kInsertReverseStems = 0x1;

// The time signatures of the tools 16474 to 16481.
constexpr std::array<std::array<int, 2>, 8> kInsertTimeSignatures{
    {{4, 0}, {2, 0}, {2, 2}, {2, 4}, {3, 4}, {4, 4}, {3, 8}, {6, 8}}};

// Kinds whose hidden state the hidden mode toggles through their measure-chunk setter.
constexpr std::array<DWORD, 12> kInsertHideableTags{
    MakeTag("acc~"), MakeTag("al8~"), MakeTag("clef"), MakeTag("cre~"), MakeTag("dyns"), MakeTag("dyn~"),
    MakeTag("guch"), MakeTag("pedl"), MakeTag("slu~"), MakeTag("temp"), MakeTag("tri~"), MakeTag("tup~")};

BYTE InsertToolFlags(int nTool)
{
    return GetToolFlags(nTool);
}

// Selected and enabled.
bool InsertToolActive(int nTool)
{
    return (InsertToolFlags(nTool) & (TOOL_SELECTED | TOOL_ENABLED)) == (TOOL_SELECTED | TOOL_ENABLED);
}

int InsertSelectedTool(int nFirst, int nLast)
{
    return GetPaletteManager().FindSelectedTool(nFirst, nLast);
}

int InsertDots()
{
    return InsertToolActive(kInsertDoubleDotTool) ? 2 : InsertToolActive(kInsertDotTool) ? 1 : 0;
}

BYTE InsertGraceKind()
{
    return InsertToolActive(kInsertAcciaccaturaTool) ? 1 : InsertToolActive(kInsertAppoggiaturaTool) ? 2 : 0;
}

bool InsertIsTablature(const CStaffLine* pLine)
{
    return pLine != nullptr && pLine->m_pStaff != nullptr && pLine->m_pStaff->IsTablature();
}

} // namespace

CChunk* ScoreContext::PickedChunkForTool() const
{
    if (m_pHotItem == nullptr || m_pHotItem->chunk == nullptr)
        return nullptr;
    return m_pHotItem->MatchesFilter(GetPaletteMode() & PALETTE_FILTER_MASK, GetPaletteTool(), 0) ? m_pHotItem->chunk
                                                                                                   : nullptr;
}

void ScoreContext::ShowStatusMessage(const CString& strMessage)
{
    m_strStatusMessage = strMessage;
    CFrameWnd* pFrame = m_pView != nullptr ? m_pView->GetParentFrame() : nullptr;
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->GetExistingStatusBar() : nullptr)
        pBar->SetPaneText(0, strMessage);
}

void ScoreContext::RebeamRespace(CMeasure* pMeasure)
{
    if (pMeasure == nullptr || m_pTransaction == nullptr)
        return;
    const DWORD nMode = DWORD(GetPaletteMode());
    if ((nMode & PM_AUTO_BEAMING) != 0)
        pMeasure->RebeamUndoable(m_pTransaction);
    if ((nMode & PM_AUTO_SPACING) != 0 && pMeasure->GetSystem() != nullptr)
        pMeasure->GetSystem()->RespaceUndoable(m_pTransaction);
}

CVerticalEventChunk* ScoreContext::CreateEventAt(CMeasure* pMeasure, int nOffset)
{
    const int nPlace = pMeasure->PositionFromX(nOffset);
    // A measure that takes a note shows again, loses its repeat sign and
    // leaves a multi-measure rest of its column.
    if (!pMeasure->IsVisible())
        pMeasure->SetVisibleUndoable(m_pTransaction, true);
    if (pMeasure->GetRepeatLast())
        pMeasure->SetRepeatLastUndoable(m_pTransaction, false);
    if (CSystem* pSystem = pMeasure->GetSystem(); pSystem != nullptr && pSystem->GetMultiRest() != 0)
        pSystem->SetMultiRestUndoable(m_pTransaction, 0);
    return m_pTransaction->InsertVerticalEvent(pMeasure, std::max(nPlace, 1));
}

CNoteChunk* ScoreContext::AddNotehead(CStemChunk* pChord, unsigned nPitch)
{
    if (pChord == nullptr || m_pTransaction == nullptr)
        return nullptr;
    m_pTransaction->Begin(kInsertLabelNotehead);
    CNoteChunk* pNote = m_pTransaction->InsertNote(pChord, nPitch);
    if (pNote != nullptr) {
        // The last head tool pressed, in the palette's order, gives the head.
        for (int nTool : {16569, 16571, 16572, 16570, 16573}) {
            if (InsertToolActive(nTool))
                pNote->SetParamUndoable(m_pTransaction, 4, nTool - 16568);
        }
        if (CMeasure* pMeasure = pChord->GetMeasure(); pMeasure != nullptr && pMeasure->GetSystem() != nullptr &&
                                                      (GetPaletteMode() & PM_AUTO_SPACING) != 0)
            pMeasure->GetSystem()->RespaceUndoable(m_pTransaction);
    }
    m_pTransaction->End();
    if (pNote != nullptr && m_pTransaction->GetDepth() == 0)
        pNote->PlayPreview();
    else if (pNote != nullptr)
        m_pPendingPreview = pNote;
    return pNote;
}

void ScoreContext::InsertNoteIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots, bool bFlip,
                                       bool bHidden)
{
    if (pEvent == nullptr || m_pTransaction == nullptr)
        return;
    const int nVoice = pEvent->FindFreeVoice();
    if (nVoice < 0) {
        ShowStatusMessage("No free voice for a new note at this place.");
        return;
    }
    m_pTransaction->Begin(kInsertLabelNoteInEvent);
    CStemChunk* pChord = m_pTransaction->InsertStem(pEvent, nVoice, nCode);
    if (pChord != nullptr) {
        if (bHidden)
            pChord->SetHiddenUndoable(m_pTransaction, true);
        AddNotehead(pChord, nPitch | kInsertThisStaff);
        pChord->SetDotsUndoable(m_pTransaction, nDots, false);
        const bool bDown =
            (bFlip != ((GetPaletteMode() & kInsertReverseStems) != 0)) != ((nPitch & 0xFFFFFF) >= kInsertMiddleLine);
        if (pEvent->GetGraceKind() != 0)
            pChord->SetHeightUndoable(m_pTransaction, kInsertGraceStemHeight);
        if (pChord->IsStemDown() != bDown)
            pChord->FlipStemUndoable(m_pTransaction, true);
        pChord->SetLayerUndoable(m_pTransaction, bDown ? nVoice : nVoice + 4);
        CMeasure* pMeasure = pEvent->GetMeasure();
        if (pMeasure != nullptr)
            pMeasure->NormalizeOwnVoicesUndoable(m_pTransaction);
        ApplyBeamTool(pChord);
        RebeamRespace(pMeasure);
    }
    m_pTransaction->End();
    if (CStaff* pStaff = pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetStaff() : nullptr)
        pStaff->RecalcLongChunks();
}

void ScoreContext::ApplyBeamTool(CStemChunk* pChord)
{
    CPaletteManager& palettes = GetPaletteManager();
    if (InsertToolActive(kInsertLeftBeamTool)) {
        pChord->BeamLeftUndoable(m_pTransaction);
        palettes.SelectTool(kInsertRightBeamTool);
    } else if (InsertToolActive(kInsertRightBeamTool)) {
        pChord->BeamRightUndoable(m_pTransaction);
        palettes.SelectTool(kInsertLeftBeamTool);
    } else if (InsertToolActive(kInsertMiddleBeamTool)) {
        pChord->BeamMiddleUndoable(m_pTransaction);
    }
}

void ScoreContext::InsertTabNoteIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots,
                                          int nSlot)
{
    if (pEvent == nullptr || m_pTransaction == nullptr || nSlot < 0 || nSlot >= CVerticalEventChunk::kVoiceSlots)
        return;
    m_pTransaction->Begin(kInsertLabelNoteInEvent);
    CDurationChunk* pOccupant = pEvent->GetVoiceChunk(nSlot);
    if (auto* pTabChord = dynamic_cast<CTabulatureStemChunk*>(pOccupant)) {
        // The chord in the slot takes the note.
        m_pTransaction->InsertTabNoteAtPosition(pTabChord, nPitch);
    } else {
        CTabulatureStemChunk* pChord = m_pTransaction->InsertTabStem(pEvent, nSlot, nCode);
        if (pChord != nullptr) {
            m_pTransaction->InsertTabNoteAtPosition(pChord, nPitch);
            pChord->SetDotsUndoable(m_pTransaction, nDots, false);
        }
    }
    RebeamRespace(pEvent->GetMeasure());
    m_pTransaction->End();
    if (CStaff* pStaff = pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetStaff() : nullptr)
        pStaff->RecalcLongChunks();
}

void ScoreContext::InsertRestIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots,
                                       bool bHidden, int nSlot)
{
    if (pEvent == nullptr || m_pTransaction == nullptr)
        return;
    CMeasure* pMeasure = pEvent->GetMeasure();
    const bool bTablature = pMeasure != nullptr && pMeasure->GetStaff() != nullptr && pMeasure->GetStaff()->IsTablature();
    int nVoice = pEvent->FindFreeVoice();
    if (bTablature)
        nVoice = nSlot >= 0 && nSlot < CVerticalEventChunk::kVoiceSlots && pEvent->GetVoiceChunk(nSlot) == nullptr
                     ? nSlot
                     : -1;
    if (nVoice < 0) {
        ShowStatusMessage("No free voice for a new rest at this place.");
        return;
    }
    m_pTransaction->Begin(kInsertLabelRestInEvent);
    CRestChunk* pRest = m_pTransaction->InsertRest(pEvent, nVoice, nCode);
    if (pRest != nullptr) {
        pRest->SetDotsUndoable(m_pTransaction, nDots, false);
        if (bHidden)
            pRest->SetHiddenUndoable(m_pTransaction, true);
        int nFilled = 0;
        for (int i = 0; i < CVerticalEventChunk::kVoiceSlots; ++i)
            nFilled += pEvent->GetVoiceChunk(i) != nullptr ? 1 : 0;
        // Beside other voices the rest stands where it was clicked.
        if (nFilled >= 2)
            m_pTransaction->Execute(new COpRestBasePitch(pRest, DWORD(nPitch)));
        if (!bTablature && pMeasure != nullptr) {
            pMeasure->NormalizeOwnVoicesUndoable(m_pTransaction);
            pMeasure->RebeamUndoable(m_pTransaction);
        }
        if (pMeasure != nullptr && pMeasure->GetSystem() != nullptr && (GetPaletteMode() & PM_AUTO_SPACING) != 0)
            pMeasure->GetSystem()->RespaceUndoable(m_pTransaction);
    }
    m_pTransaction->End();
}

bool ScoreContext::InsertNoteOrRest(const ScorePointerRecord& click, bool bPrimary)
{
    const int nMode = GetPaletteMode();
    const int nTool = GetPaletteTool();
    const bool bHidden = (nMode & PM_HIDDEN_SYMBOLS) != 0;
    const bool bTablature = InsertIsTablature(m_pLine);
    const int nDots = InsertDots();
    CChunk* pPicked = PickedChunkForTool();
    bool bDone = false;

    if (const int nNoteTool = InsertSelectedTool(kInsertFirstNoteTool, kInsertLastNoteTool); nNoteTool != 0) {
        const int nCode = nTool - (kInsertFirstNoteTool - 1);
        m_drawContext.SetCurrentStaffLine(m_pLine);
        // The head goes where the insertion mark showed it, when the mark
        // was drawn for this point.
        const bool bMark = m_pDragFeedback->shown && m_pDragFeedback->curPixel.y == click.pixel.y;
        const int nPitch = bMark ? int(m_pDragFeedback->position)
                               : m_drawContext.YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF);
        const int nReach = bTablature ? 0 : kInsertStepReach;
        const int nStep = nPitch & 0xFFFF;
        // A tablature chord takes the duration wherever it was clicked.
        if (pPicked != nullptr && pPicked->GetTag() == TAG_TAB_CHORD && nCode >= 1) {
            ChangeTabNote(static_cast<CDurationChunk*>(pPicked), nCode, nDots);
            if (m_pPart != nullptr)
                m_pPart->GetSystemManager()->ClearMarkedAll();
            return true;
        }
        if (nCode < 1 || nStep < m_pLine->m_nBottomLinePos - nReach || nStep > m_pLine->m_nTopLinePos + nReach) {
            ShowStatusMessage("A note cannot be placed this far from the staff.");
            return false;
        }
        if (pPicked != nullptr && pPicked->GetTag() == TAG_CHORD) {
            ApplyNoteToolToStem(static_cast<CStemChunk*>(pPicked), nCode, unsigned(nPitch), nDots, !bPrimary,
                                bHidden);
            bDone = true;
        } else if (pPicked != nullptr && pPicked->GetTag() == MakeTag("vert")) {
            auto* pEvent = static_cast<CVerticalEventChunk*>(pPicked);
            if (bTablature)
                InsertTabNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, bPrimary ? 0 : 1);
            else
                InsertNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, !bPrimary, bHidden);
            bDone = true;
        } else if (pPicked != nullptr && pPicked->GetTag() == TAG_TAB_NOTE) {
            // Digits typed next give the picked tablature note its fret.
            SetDigitTarget(static_cast<CTabulatureNoteChunk*>(pPicked), true);
            bDone = true;
        } else if (pPicked == nullptr) {
            const int nSpace = m_pLine->m_nSpace;
            const BYTE nGrace = InsertGraceKind();
            // The click marks the head's centre; the event stands at its left.
            const int x = click.point.x - (nGrace != 0 && !bTablature ? nSpace * 9 / 16 : nSpace * 9 / 8);
            CMeasure* pMeasure = nullptr;
            int nOffset = 0;
            m_pTransaction->Begin(kInsertLabelNote);
            if (m_pLine->MeasureAt(x, false, &pMeasure, &nOffset) && pMeasure != nullptr) {
                if (CVerticalEventChunk* pEvent = CreateEventAt(pMeasure, nOffset)) {
                    if (bTablature) {
                        InsertTabNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, bPrimary ? 0 : 1);
                    } else {
                        if (nGrace != 0)
                            pEvent->SetGraceKindUndoable(m_pTransaction, nGrace);
                        InsertNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, !bPrimary, bHidden);
                    }
                    bDone = true;
                }
            }
            m_pTransaction->End();
        }
        if (m_pPart != nullptr)
            m_pPart->GetSystemManager()->ClearMarkedAll();
    }

    if (const int nRestTool = InsertSelectedTool(kInsertFirstRestTool, kInsertLastRestTool); nRestTool != 0) {
        const int nCode = nRestTool - (kInsertFirstRestTool - 1);
        m_drawContext.SetCurrentStaffLine(m_pLine);
        const int nPitch = m_drawContext.YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF);
        if (pPicked != nullptr && pPicked->GetTag() == MakeTag("vert")) {
            InsertRestIntoEvent(static_cast<CVerticalEventChunk*>(pPicked), nCode, unsigned(nPitch), nDots, bHidden,
                                bPrimary ? 0 : 1);
            bDone = true;
        } else if (pPicked != nullptr && pPicked->GetTag() == TAG_REST) {
            ChangeRest(static_cast<CDurationChunk*>(pPicked), nCode, nDots, bHidden);
            bDone = true;
        } else if (pPicked == nullptr) {
            CMeasure* pMeasure = nullptr;
            int nOffset = 0;
            m_pTransaction->Begin(kInsertLabelRest);
            if (m_pLine->MeasureAt(click.point.x, false, &pMeasure, &nOffset) && pMeasure != nullptr) {
                if (CVerticalEventChunk* pEvent = CreateEventAt(pMeasure, nOffset)) {
                    InsertRestIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, bHidden, bPrimary ? 0 : 1);
                    bDone = true;
                }
            }
            m_pTransaction->End();
        }
    }
    return bDone;
}

void ScoreContext::InsertClef(const ScorePointerRecord& click)
{
    const int nClefTool = InsertSelectedTool(kInsertFirstClefTool, kInsertLastClefTool);
    const bool bSoprano = InsertToolActive(kInsertSopranoClefTool);
    if (nClefTool == 0 && !bSoprano)
        return;
    const int nType = bSoprano ? 12 : nClefTool - (kInsertFirstClefTool - 1);
    const bool bHidden = (GetPaletteMode() & PM_HIDDEN_SYMBOLS) != 0;
    EnsureSynced();
    if (m_pLine == nullptr || m_pLine->m_pStaff == nullptr)
        return;
    const bool bPercussion = m_pLine->m_pStaff->IsPercussion();
    auto* pPicked = dynamic_cast<CClefChunk*>(m_pHotItem != nullptr ? m_pHotItem->chunk : nullptr);
    // The clef shown at a line's start on behalf of an earlier measure is
    // not the one clicked.
    if (pPicked != nullptr && !bPercussion && (m_pHotItem->entryFlags & 0x80) != 0)
        pPicked = nullptr;
    if (bPercussion && pPicked == nullptr)
        return;
    m_pTransaction->Begin(kInsertLabelClef);
    CClefChunk* pClef = pPicked;
    if (pClef == nullptr) {
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        if (m_pLine->MeasureAt(click.point.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
            const int nPlace = pMeasure->PositionFromX(nOffset);
            pClef = nPlace <= 0 ? pMeasure->FindClefAtStart() : nullptr;
            if (pClef == nullptr)
                pClef = m_pTransaction->InsertClef(pMeasure, std::max(nPlace, 0), m_pTransaction->NewObjectId());
        }
    }
    if (pClef != nullptr) {
        if (bHidden)
            pClef->SetHiddenUndoable(m_pTransaction, true);
        pClef->SetTypeUndoable(m_pTransaction, nType);
    }
    m_pTransaction->End();
}

void ScoreContext::InsertTimeSignature(int x, int nTool, int nNumerator, int nDenominator, bool bHidden)
{
    if (m_pLine == nullptr || m_pTransaction == nullptr)
        return;
    if (nTool >= kInsertFirstTimeTool && nTool <= kInsertLastTimeTool) {
        nNumerator = kInsertTimeSignatures[size_t(nTool - kInsertFirstTimeTool)][0];
        nDenominator = kInsertTimeSignatures[size_t(nTool - kInsertFirstTimeTool)][1];
    }
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (m_pLine->MeasureAt(x, false, &pMeasure, &nOffset) && pMeasure != nullptr && pMeasure->GetSystem() != nullptr) {
        CSystem* pColumn = pMeasure->GetSystem();
        m_pTransaction->Begin(kInsertLabelTimeSignature);
        CTimeSignatureChunk* pTime = pColumn->OwnsTimeSignature()
                                         ? pColumn->GetTimeSignature()
                                         : m_pTransaction->InsertTimeSignature(pColumn, m_pTransaction->NewObjectId());
        if (pTime != nullptr) {
            pTime->ChangeUndoable(m_pTransaction, nNumerator, nDenominator, true);
            if (bHidden)
                pTime->SetHiddenUndoable(m_pTransaction, true);
        }
        // Cut time in the first column: the default tempo counts half notes.
        if (pColumn->GetIndex() == 0 && m_pScore != nullptr)
            m_pScore->ApplyCutTimeDefaultTempo(m_pTransaction);
        m_pTransaction->End();
    }
    if (m_pPart != nullptr)
        m_pPart->GetSystemManager()->RebuildVerticalEvents();
    RelayoutAndSync(false);
}

void ScoreContext::InsertKeySignature(int x, int nTool, bool bHidden)
{
    EnsureSynced();
    if (m_pLine == nullptr || m_pLine->m_pStaff == nullptr || m_pTransaction == nullptr)
        return;
    CStaff* pStaff = m_pLine->m_pStaff;
    if (pStaff->IsPercussion() || pStaff->IsTablature()) {
        ShowStatusMessage("Key signatures cannot be placed on percussion or tablature staves.");
        return;
    }
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (!m_pLine->MeasureAt(x, false, &pMeasure, &nOffset) || pMeasure == nullptr)
        return;
    int nCount = 0;
    int nKind = 0;
    if (nTool > kInsertFirstKeyTool && nTool <= kInsertFirstKeyTool + 7) {
        nCount = nTool - kInsertFirstKeyTool;
        nKind = 0x80;
    } else if (nTool > kInsertFirstKeyTool + 7 && nTool <= kInsertLastKeyTool) {
        nCount = nTool - (kInsertFirstKeyTool + 7);
        nKind = 0x20;
    }
    m_pTransaction->Begin(kInsertLabelKeySignature);
    if (!pMeasure->OwnsKeySignature())
        m_pTransaction->InsertKeySignature(m_pTransaction->NewObjectId(), pMeasure);
    if (CKeySignatureChunk* pKey = pMeasure->GetKeySignature()) {
        if (bHidden)
            pKey->SetHiddenUndoable(m_pTransaction, true);
        pKey->ChangeUndoable(m_pTransaction, nCount, nKind, true);
    }
    m_pTransaction->End();
    pStaff->RelinkKeySignatures();
    RelayoutAndSync(false);
}

void ScoreContext::ToggleHiddenAt()
{
    EnsureSynced();
    if (IsPrintPreviewShown() || m_pHotItem == nullptr || m_pHotItem->chunk == nullptr || m_pTransaction == nullptr)
        return;
    CChunk* pChunk = m_pHotItem->chunk;
    if (!m_pHotItem->MatchesFilter(GetPaletteMode() & PALETTE_FILTER_MASK_HIDDEN, GetPaletteTool(), 0))
        return;
    const DWORD nTag = pChunk->GetTag();
    const bool bHideable =
        std::find(kInsertHideableTags.begin(), kInsertHideableTags.end(), nTag) != kInsertHideableTags.end();
    if (bHideable) {
        if (auto* pMeasureChunk = dynamic_cast<CMeasureChunk*>(pChunk))
            pMeasureChunk->SetHiddenUndoable(m_pTransaction, !pChunk->IsHidden());
        return;
    }
    CChunk* pTarget = pChunk;
    if (auto* pNote = dynamic_cast<CNoteChunk*>(pChunk))
        pTarget = pNote->GetStem();
    if (auto* pDuration = dynamic_cast<CDurationChunk*>(pTarget)) {
        m_pTransaction->Begin(kInsertLabelVisibility);
        pDuration->SetHiddenUndoable(m_pTransaction, !pDuration->IsHidden());
        m_pTransaction->End();
    } else if (auto* pTime = dynamic_cast<CTimeSignatureChunk*>(pChunk)) {
        pTime->SetHiddenUndoable(m_pTransaction, !pTime->IsHidden());
    } else if (auto* pKey = dynamic_cast<CKeySignatureChunk*>(pChunk)) {
        pKey->SetHiddenUndoable(m_pTransaction, !pKey->IsHidden());
    }
}

void ScoreContext::InsertAccidental()
{
    const int nAccidental = InsertSelectedTool(kInsertFirstAccidentalTool, kInsertLastAccidentalTool);
    auto* pNote = nAccidental != 0 ? dynamic_cast<CNoteChunk*>(PickedChunkForTool()) : nullptr;
    if (pNote == nullptr)
        return;
    static constexpr std::array<int, 5> kValues{0x80, 0xC0, 0x20, 0x30, 0x08};
    int nValue = kValues[size_t(nAccidental - kInsertFirstAccidentalTool)];
    if (InsertToolActive(kInsertParenthesisTool))
        nValue |= 0x04;
    m_pTransaction->Begin(kInsertLabelAccidental);
    pNote->SetAccidentalUndoable(m_pTransaction, nValue);
    if (CMeasure* pMeasure = pNote->GetMeasure(); pMeasure != nullptr && pMeasure->GetSystem() != nullptr)
        pMeasure->GetSystem()->RespaceUndoable(m_pTransaction);
    m_pTransaction->End();
}

bool ScoreContext::InsertTextTool(const PaletteClick& click)
{
    // A click on an existing text goes to its editor and nothing else happens.
    const bool bRehearsal = click.nTool == kInsertRehearsalTextTool;
    if (!InsertToolActive(click.nTool))
        return true;
    if (!bRehearsal && (!click.bPrimary || m_pLine->m_pStaff == nullptr || m_pLine->m_pStaff->IsOssiaStaff()))
        return true;
    if (m_pHotItem != nullptr) {
        EditTextItem(click.point, m_pHotItem, bRehearsal ? TEXT_EDIT_REHEARSAL : TEXT_EDIT_TEXT);
        return false;
    }
    BeginNewText(click.point, bRehearsal ? TEXT_EDIT_NEW_REHEARSAL : TEXT_EDIT_NEW_TEXT);
    return true;
}

void ScoreContext::StartSpannerBand(const PaletteClick& click)
{
    // The pedal line on a pedal adds a pedal step instead.
    if (!click.bPrimary || (click.nTool == kInsertPedalLineTool && m_pHotItem != nullptr))
        return;
    m_dragMode = DRAG_SPANNER;
    DropSelection();
    if (m_pSelectionRect == nullptr)
        m_pSelectionRect = std::make_unique<CSelectionRect>();
    m_pSelectionRect->Start(click.point.pixel, click.point.point);
}

std::span<const ScoreContext::PaletteRoute> ScoreContext::PaletteRoutes()
{
    using Click = const PaletteClick&;
    constexpr auto notesAndRests = [](ScoreContext& c, Click k) { return c.InsertNoteOrRest(k.point, k.bPrimary), true; };
    constexpr auto ties = [](ScoreContext& c, Click k) { return c.Marks().InsertTieOrGlissando(k.bPrimary), true; };
    constexpr auto accidentals = [](ScoreContext& c, Click) { return c.InsertAccidental(), true; };
    constexpr auto measureRests = [](ScoreContext& c, Click k) { return c.Marks().InsertMeasureRest(k.point), true; };
    constexpr auto articulations = [](ScoreContext& c, Click k) { return c.Marks().InsertArticulation(k.point), true; };
    constexpr auto fermatas = [](ScoreContext& c, Click k) { return c.Marks().InsertFermata(k.point), true; };
    constexpr auto bands = [](ScoreContext& c, Click k) { return c.StartSpannerBand(k), true; };
    constexpr auto clefs = [](ScoreContext& c, Click k) { return c.InsertClef(k.point), true; };
    constexpr auto barlines = [](ScoreContext& c, Click k) { return c.Marks().InsertBarline(k.point), true; };
    constexpr auto jumps = [](ScoreContext& c, Click) { return c.Marks().InsertJumpSymbol(), true; };
    constexpr auto endings = [](ScoreContext& c, Click) { return c.Marks().InsertAlternativeEnding(), true; };
    constexpr auto times = [](ScoreContext& c, Click k) {
        if (k.nTool == kInsertCustomTimeTool && InsertToolActive(kInsertCustomTimeTool))
            c.InsertTimeSignature(k.point.point.x, k.nTool, g_nCustomTimeNumerator, g_nCustomTimeDenominator, k.bHidden);
        else if (k.nTool != kInsertCustomTimeTool)
            c.InsertTimeSignature(k.point.point.x, k.nTool, 0, 0, k.bHidden);
        return true;
    };
    constexpr auto keys = [](ScoreContext& c, Click k) { return c.InsertKeySignature(k.point.point.x, k.nTool, k.bHidden), true; };
    constexpr auto symbols = [](ScoreContext& c, Click k) { return c.Marks().InsertSymbolOrExpression(k); };
    constexpr auto metronome = [](ScoreContext& c, Click k) { return c.Marks().InsertMetronomeMark(k.point, k.bHidden), true; };
    constexpr auto texts = [](ScoreContext& c, Click k) { return c.InsertTextTool(k); };
    constexpr auto lyrics = [](ScoreContext& c, Click) {
        if (!InsertToolActive(kInsertLyricTool) || c.m_pHotItem == nullptr)
            return true;
        c.EditLyric(c.m_pHotItem, TEXT_EDIT_FIRST_LYRIC);
        return false;
    };
    constexpr auto guitarChords = [](ScoreContext& c, Click k) { return c.Marks().InsertGuitarChord(k.point, k.bHidden), true; };
    constexpr auto pedalLine = [](ScoreContext& c, Click k) {
        c.StartSpannerBand(k);
        c.Marks().InsertPedalStep(k.point);
        return true;
    };
    constexpr auto tremolos = [](ScoreContext& c, Click) { return c.Marks().InsertTwoChordTremolo(), true; };
    constexpr auto programChanges = [](ScoreContext& c, Click k) { return c.InsertProgramChange(k.point), true; };

    // Sorted by tool and without overlaps (checked below); the tools
    // between them (dots, the head and beam modifiers) act on no click of
    // their own.
    static constexpr PaletteRoute kRoutes[] = {
        {16400, 16408, notesAndRests}, {16414, 16415, ties},          {16416, 16420, accidentals},
        {16422, 16430, notesAndRests}, {16431, 16431, measureRests},  {16434, 16435, articulations},
        {16436, 16436, bands},         {16437, 16438, articulations}, {16439, 16439, fermatas},
        {16440, 16440, bands},         {16441, 16446, articulations}, {16447, 16455, clefs},
        {16456, 16461, barlines},      {16462, 16467, jumps},         {16468, 16469, endings},
        {16470, 16472, jumps},         {16473, 16473, measureRests},  {16474, 16481, times},
        {16482, 16496, keys},          {16497, 16497, times},         {16498, 16507, bands},
        {16508, 16515, symbols},       {16516, 16517, articulations}, {16518, 16525, symbols},
        {16526, 16527, bands},         {16528, 16528, metronome},     {16529, 16529, texts},
        {16530, 16530, lyrics},        {16531, 16531, guitarChords},  {16532, 16533, symbols},
        {16534, 16534, pedalLine},     {16535, 16535, bands},         {16536, 16545, symbols},
        {16546, 16547, bands},         {16548, 16550, articulations}, {16551, 16551, symbols},
        {16552, 16552, bands},         {16554, 16555, symbols},       {16556, 16556, bands},
        {16557, 16557, ties},          {16558, 16558, symbols},       {16559, 16560, jumps},
        {16561, 16561, bands},         {16562, 16563, symbols},       {16564, 16567, tremolos},
        {16576, 16576, programChanges}, {16577, 16577, texts},        {16578, 16578, clefs},
    };
    static_assert(std::is_sorted(std::begin(kRoutes), std::end(kRoutes),
                                 [](const PaletteRoute& a, const PaletteRoute& b) { return a.nLast < b.nFirst; }) &&
                  std::adjacent_find(std::begin(kRoutes), std::end(kRoutes), [](const PaletteRoute& a,
                                                                                 const PaletteRoute& b) {
                      return a.nLast >= b.nFirst;
                  }) == std::end(kRoutes));
    return kRoutes;
}

void ScoreContext::InsertFromPalette(const ScorePointerRecord& click, bool bPrimary)
{
    if (IsPrintPreviewShown() || m_pTransaction == nullptr)
        return;
    EnsureSynced();
    if (m_pLine == nullptr)
        return;
    m_strStatusMessage.Empty();
    const PaletteClick paletteClick{click, bPrimary, (GetPaletteMode() & PM_HIDDEN_SYMBOLS) != 0, GetPaletteTool()};

    // The palette selects one main tool at a time (a dot goes with its note
    // or rest, the lower tool); its route takes the click.
    const std::span<const PaletteRoute> routes = PaletteRoutes();
    const auto pRoute = std::find_if(routes.begin(), routes.end(), [&](const PaletteRoute& route) {
        return paletteClick.nTool >= route.nFirst && paletteClick.nTool <= route.nLast;
    });
    const bool bGoOn = pRoute == routes.end() || pRoute->insert(*this, paletteClick);
    // The step has ended: the note has its MIDI partner and its dots now.
    if (CNoteChunk* pNote = std::exchange(m_pPendingPreview, nullptr))
        pNote->PlayPreview();
    // A click that leaves no current line (the layout went with the score's
    // pages) has nothing to lay out or show.
    if (!bGoOn || m_pLine == nullptr)
        return;

    // With no tool at all, the hidden mode shows and hides what is clicked.
    bool bAnyTool = false;
    for (int nId = kFirstPaletteTool; nId <= kLastPaletteTool && !bAnyTool; ++nId)
        bAnyTool = InsertToolActive(nId);
    if (!bAnyTool && paletteClick.bHidden)
        ToggleHiddenAt();

    if (m_pSelectionRect == nullptr)
        RelayoutAndSync(false);
    if (m_pView != nullptr && CanPaint())
        m_pView->Invalidate(FALSE);
}

} // namespace qv
