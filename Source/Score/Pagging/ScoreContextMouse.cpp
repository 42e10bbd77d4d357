// The mouse of the score pane: presses, moves and releases of the two
// buttons become the editing actions of the palette's mode. A press decides
// the kind of drag (m_dragMode) and keeps it until the release; a step that
// a press opens (a handle drag) stays open for the whole drag, so that the
// drag is one undo step, and the release closes every level still open,
// whatever opened it.
#include "Score/Pagging/ScoreContext.h"

#include "Score/Pagging/SpannerTools.h"
#include "Score/Pagging/TextTools.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Chunk.h"
#include "Score/DurationChunk.h"
#include "Score/GuitarChord.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DragFeedback.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoRubato.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "Score/Pagging/ToolPalette.h"
#include "Score/Pagging/ScoreEditView.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>

namespace qv {

namespace {

// Mouse flags of the view.
constexpr UINT kScoreMouseLeftButton = 0x1;
constexpr UINT kScoreMouseShift = 0x4;
constexpr UINT kScoreMouseCtrl = 0x8;
constexpr UINT kScoreMouseMeta = 0x4000;
// "Edit object's shape and position": the step of a handle drag.
constexpr int kScoreMouseShapeLabel = 44090;
// Hand or Zoom mode: no stem-direction hint.
constexpr DWORD kScoreMouseHandOrZoom = PM_HAND | PM_ZOOM;
// The steps of the controllers and of the voice tool: "Change velocity",
// "Edit tempo", "Change voice".
constexpr int kScoreMouseVelocityLabel = 44130;
constexpr int kScoreMouseTempoLabel = 63503;
constexpr int kScoreMouseVoiceLabel = 44095;
// The tempo controller's band: 22 steps from 7 below the bottom line to 7
// above the top line map onto -150..150 per mille.
constexpr int kScoreMouseTempoBand = OVERLAY_TOP - OVERLAY_BOTTOM;
// The middle line of a five-line staff as a position word of this staff.
constexpr int kScoreMouseMiddleLine = 0x88004;
// The staff selector bits of a fine position.
constexpr unsigned kScoreMouseFineSelector = 0x2F000000;
constexpr int kScoreMouseFineThisStaff = 0x8000000;
// The spanner tools of a tempo change: their band collects on one staff line.
constexpr int kScoreMouseRitenutoTool = 16526;
constexpr int kScoreMouseAccelerandoTool = 16527;
constexpr int kScoreMouseDecelerandoTool = 16552;
constexpr int kScoreMousePedalLineTool = 16534;
constexpr int kScoreMousePedalBracketTool = 16535;

bool ScoreMouseInTempoBand(int nFine)
{
    return unsigned(nFine - OVERLAY_BOTTOM) <= unsigned(kScoreMouseTempoBand);
}

// The place in the measure of an x relative to its staff line (unclamped).
int ScoreMousePlaceOfLineX(const CMeasure* pMeasure, int nLineX)
{
    const long long nOffset = (long long)nLineX - pMeasure->GetDrawnX();
    return pMeasure->PositionFromX(int(std::clamp<long long>(nOffset, INT_MIN, INT_MAX)));
}

// The tempo controller's marks: hidden, for the curve shows the amount and
// the page does not.
bool ScoreMouseInsertTempoMark(CTransaction* pTransaction, CMeasure* pMeasure, int nPlace, int nAmount)
{
    CTempoRubatoChunk* pMark =
        pTransaction->InsertTempoRubato(pMeasure, nPlace, pTransaction->NewObjectId(), nAmount);
    if (pMark != nullptr)
        pMark->SetHiddenUndoable(pTransaction, true);
    return pMark != nullptr;
}

// Deletes the measure's tempo-controller marks at the places the test
// accepts; whether any went.
template <class Accept>
bool ScoreMouseDeleteTempoMarks(CTransaction* pTransaction, CMeasure* pMeasure, Accept accept)
{
    bool bDeleted = false;
    for (CMeasureChunk* pChunk : std::vector<CMeasureChunk*>(pMeasure->GetChunks())) {
        if (pChunk->GetTag() == TAG_TEMPO_RUBATO && accept(pChunk->GetPosition()))
            bDeleted = pChunk->DeleteUndoable(pTransaction) || bDeleted;
    }
    return bDeleted;
}

// Every staff line of the part's pages, page by page.
template <class Visit>
void ScoreMouseForEachLine(CPart* pPart, Visit visit)
{
    if (pPart == nullptr)
        return;
    for (int i = 0; i < pPart->GetPageCount(); ++i) {
        CScorePage* pPage = pPart->GetPage(i);
        for (int j = 0; pPage != nullptr && j < pPage->GetLayoutCount(); ++j) {
            CSystemLayout* pLayout = pPage->GetLayout(j);
            for (int k = 0; pLayout != nullptr && k < pLayout->GetLineCount(); ++k)
                visit(pLayout, pLayout->GetLine(k));
        }
    }
}


// Palette tools whose values a picked object gives: the custom meter, the
// custom rhythmic group, the multi-measure rest and the repeat sign.
constexpr int kScoreMouseCustomTimeTool = 16497;
constexpr int kScoreMouseCustomGroupTool = 16503;
constexpr int kScoreMouseMultiRestTool = 16431;
constexpr int kScoreMouseRepeatLastTool = 16473;

// The tool's own command: the tool in Insert mode, as a click on the
// palette chooses it.
void ScoreMouseChooseTool(IScoreEditView* pView, int nTool)
{
    if (pView != nullptr) {
        pView->ChooseTool(nTool);
        return;
    }
    GetToolPalette().SelectTool(nTool);
    GetToolPalette().SetModeFlags(PM_PALETTE_MASK, PM_INSERT);
}

// A press with Ctrl: the palette takes the tool that makes the object under
// the point, its custom values, and the tools of the object's options (dots,
// beams, grace notes ...) after it; on an empty measure the repeat or the
// multi-measure rest tool of the measure's sign, with the rest's count.
void ScoreMousePickTool(ScoreContext& context, IScoreEditView* pView, const ScorePointerRecord& click)
{
    IToolPalette& palette = GetToolPalette();
    // The custom values come from the object, not from the palette's dialogs.
    palette.SetModeFlags(PM_QUIET, PM_QUIET);
    context.EnsureSynced();
    bool bPicked = false;
    const ChunkGraphicEntry* pItem = context.GetHotItem();
    CStaffLine* pLine = context.GetCurrentStaffLine();
    if (pItem != nullptr && pItem->chunk != nullptr) {
        CChunk* pChunk = pItem->chunk;
        CDrawnItem hit;
        hit.chunk = pChunk;
        hit.owner = pItem->owner;
        hit.flags = unsigned(pItem->entryFlags);
        const int nTool = pChunk->GetToolId(&hit);
        if (nTool != 0) {
            palette.ClearToolSelection(TRUE);
            const auto* pTime = dynamic_cast<const CTimeSignatureChunk*>(pChunk);
            if (pTime != nullptr && nTool == kScoreMouseCustomTimeTool) {
                g_nCustomTimeNumerator = std::uint16_t(pTime->GetNumerator());
                g_nCustomTimeDenominator = std::uint16_t(pTime->GetDenominator());
            }
            const auto* pPiece = dynamic_cast<const CLongChunk*>(pChunk);
            const auto* pTuplet = pPiece != nullptr ? dynamic_cast<const CTupletChunkData*>(pPiece->GetData()) : nullptr;
            if (pTuplet != nullptr && nTool == kScoreMouseCustomGroupTool) {
                g_nCustomGroupDivisions = std::uint16_t(pTuplet->GetActualNotes());
                g_nCustomGroupValue = std::uint16_t(pTuplet->GetNormalNotes());
            }
            ScoreMouseChooseTool(pView, nTool);
            bPicked = true;
            if (const auto* pChord = dynamic_cast<const CGuitarChordChunk*>(pChunk))
                LastGuitarChord().SetChordData(pChord->GetChordData());
            for (const int nFurther : {pChunk->GetSecondaryToolId1(&hit), pChunk->GetSecondaryToolId2(&hit),
                                       pChunk->GetSecondaryToolId3(&hit), pChunk->GetSecondaryToolId4(&hit)}) {
                if (nFurther != 0)
                    ScoreMouseChooseTool(pView, nFurther);
            }
        }
    } else if (pLine != nullptr) {
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        CSystem* pColumn = pLine->MeasureAt(click.point.x, false, &pMeasure, &nOffset) && pMeasure != nullptr
                               ? pMeasure->GetSystem()
                               : nullptr;
        if (pMeasure != nullptr && pMeasure->GetRepeatLast()) {
            palette.ClearToolSelection(TRUE);
            ScoreMouseChooseTool(pView, kScoreMouseRepeatLastTool);
            bPicked = true;
        } else if (pColumn != nullptr && pColumn->GetMultiRest() != 0) {
            palette.ClearToolSelection(TRUE);
            g_nCustomRestMeasures = std::uint16_t(pColumn->GetMultiRest());
            ScoreMouseChooseTool(pView, kScoreMouseMultiRestTool);
            bPicked = true;
        }
    }
    palette.SetModeFlags(PM_QUIET, 0);
    // The palette opens on the picked tool, as after a click on a tool
    // button, unless the user turned that off (a User Interface choice).
    const IPropertiesOwner* pProperties = GetAppPointerSlot();
    if (bPicked && pView != nullptr &&
        (pProperties == nullptr || !pProperties->GetLocalBool(kPropNoSelectorOnToolClick)))
        pView->ShowPaletteSelector();
}
} // namespace

int ScoreContext::GetPaletteMode() const
{
    return int(GetToolPalette().GetMode());
}

int ScoreContext::GetPaletteTool() const
{
    return GetToolPalette().GetSelectedTool();
}

bool ScoreContext::IsPrintPreviewShown() const
{
    return m_pView != nullptr && m_pView->IsPrintPreviewShown();
}

bool ScoreContext::IsPlaying() const
{
    return m_pView != nullptr && m_pView->IsDocumentPlaying();
}

ScorePointerRecord ScoreContext::MakeClickRecord(CPoint pixel) const
{
    return ScorePointerRecord{pixel, ToLayout(pixel)};
}

void ScoreContext::EndOpenTransactions()
{
    if (m_pTransaction == nullptr)
        return;
    while (m_pTransaction->GetDepth() > 0)
        m_pTransaction->End();
}

void ScoreContext::StartZoomBand(const ScorePointerRecord& click)
{
    m_dragMode = DRAG_ZOOM;
    m_pSelectionRect = std::make_unique<CSelectionRect>();
    m_pSelectionRect->Start(click.pixel, click.point);
}

bool ScoreContext::SelectHotItem()
{
    const bool bHadSelection = !m_pSelection->IsEmpty();
    m_pSelection = std::make_unique<CScoreSelection>();
    if (m_pHotItem != nullptr) {
        m_pSelection->AddDrawnItem(m_pHotItem);
        if (m_pHotItem->chunk != nullptr)
            m_pSelection->AddObject(m_pHotItem->chunk);
        m_pSelection->CollectMeasuresFromChunks();
    }
    if (m_pView != nullptr && CanPaint())
        m_pView->Repaint(FALSE);
    return bHadSelection || !m_pSelection->IsEmpty();
}

bool ScoreContext::OnLButtonDown(CPoint pixel, UINT nFlags)
{
    if (m_pScore == nullptr)
        return false;
    if (!IsMainPane()) {
        const bool bPage = MakePageCurrentAt(pixel);
        // Over the scanned pages the Zoom tool draws its band as over the score.
        if ((DWORD(GetPaletteMode()) & PM_ZOOM) != 0)
            StartZoomBand(MakeClickRecord(pixel));
        return bPage;
    }
    // A press while a text is edited belongs to the editor; one beside it
    // ends the edit.
    if (m_pTextEditor != nullptr) {
        if (!m_pTextEditor->SetCaretFromPoint(pixel, true))
            m_pTexts->EndTextEdit(true);
        return true;
    }
    const bool bPlaying = IsPlaying();
    const bool bPreview = IsPrintPreviewShown();
    const ScorePointerRecord click = MakeClickRecord(pixel);
    const bool bAdd = (nFlags & (kScoreMouseCtrl | kScoreMouseMeta)) != 0 && (nFlags & kScoreMouseShift) == 0 && !bPreview;
    const DWORD nMode = DWORD(GetPaletteMode());
    // Ctrl on an object takes its tool; in Nudge and Select mode Ctrl keeps
    // its own meaning (every staff line, adding to the selection). The pick
    // then takes any object, whatever the palette's tool accepts.
    const bool bPickTool = bAdd && (nMode & (PM_NUDGE | PM_SELECT)) == 0;
    bool bChanged = MakePageCurrentAt(pixel);
    PickAt(click, false, bPickTool);
    if (m_pLine == nullptr)
        return bChanged;
    m_dragMode = DRAG_NONE;
    m_pressDevPoint = pixel;
    m_pressPoint = click.point;
    // While a controller curve is shown, presses draw it.
    if (BeginControllerDrag(click))
        return true;
    if (bPickTool) {
        ScoreMousePickTool(*this, m_pView, click);
        return true;
    }

    if ((nMode & PM_INSERT) != 0 && !bPlaying && !bPreview) {
        InsertFromPalette(click, true);
        bChanged = true;
    }
    if ((nMode & PM_DELETE) != 0 && !bPlaying && !bPreview) {
        DeleteAtPoint(click);
        bChanged = true;
    }
    if ((nMode & PM_NUDGE) != 0 && !bPlaying && !bPreview) {
        CDrawnItem* pHandle = m_pLine->FindHandleNear(pixel.x, pixel.y);
        if (m_pHotItem != nullptr) {
            HighlightItem(m_pHotItem, false, true);
            m_pHotItem = nullptr;
        }
        if (pHandle != nullptr && m_pTransaction != nullptr) {
            m_dragAnchor = pHandle->GetAnchor();
            m_dragMode = bAdd ? DRAG_HANDLE_ALL_LINES : DRAG_HANDLE;
            pHandle->BeginDrag();
            m_pTransaction->Begin(kScoreMouseShapeLabel);
            bChanged = true;
        }
    }
    if ((nMode & PM_VOICE) != 0 && !bPreview) {
        ChangeVoiceAt();
        bChanged = true;
    }
    if ((nMode & PM_SELECT) != 0 && !bPreview) {
        m_dragMode = DRAG_SELECT;
        // With Ctrl the band adds to the selection there is.
        m_bMergeSelection = (nFlags & kScoreMouseCtrl) != 0 && m_pSelection != nullptr;
        if (!m_bMergeSelection)
            DropSelection();
        m_pSelectionRect = std::make_unique<CSelectionRect>();
        m_pSelectionRect->Start(click.pixel, click.point);
        bChanged = true;
    }
    // Paste and Paste Replace wait for this click: on a barline whole
    // systems go in there, on an event at its place, elsewhere at the place
    // under the pointer.
    if ((nMode & (PM_PASTE | PM_PASTE_REPLACE)) != 0 && !bPlaying) {
        const bool bReplace = (nMode & PM_PASTE) == 0;
        if (m_pHotItem != nullptr && m_pHotItem->chunk != nullptr)
            PasteAtObject(m_pHotItem->chunk, bReplace);
        else
            PasteAtPoint(click, bReplace);
        bChanged = true;
    }
    if ((nMode & PM_ZOOM) != 0) {
        StartZoomBand(click);
    } else {
        EnsureSynced();
        if (m_pPart != nullptr)
            m_pPart->GetSystemManager()->ClearMarkedAll();
    }
    // A click in Properties mode opens the dialog of the object's kind; an
    // object without one is picked as the selection instead.
    if ((nMode & PM_PROPERTIES) != 0 && !bPreview) {
        bool bDialogShown = false;
        if (EditPropertiesAt(click, &bDialogShown))
            return true;
        if (!bDialogShown)
            bChanged = SelectHotItem() || bChanged;
    }
    return bChanged;
}

bool ScoreContext::DragHandle(const ScorePointerRecord& click, bool bAllLines)
{
    if (m_pLine == nullptr || m_pTransaction == nullptr || IsPlaying())
        return false;
    const auto [nId, nKind, nNumber] = m_dragAnchor;
    CDrawnItem* pHandle = m_pLine->FindHandle(nId, nKind, nNumber);
    if (pHandle == nullptr)
        return false;
    m_drawContext.SetCurrentStaffLine(m_pLine);
    const unsigned nSelector = pHandle->anchorY & kScoreMouseFineSelector;
    const int nFine = m_drawContext.YToFinePosition(click.pixel.y, false,
                                                    nSelector != 0 ? int(nSelector) : kScoreMouseFineThisStaff);
    if (!bAllLines) {
        pHandle->DragTo(click.point.x, nFine, m_pTransaction);
        if (m_pSystem != nullptr)
            m_pSystem->Relayout(false);
        if (m_pLine->FindHandle(nId, nKind, nNumber) != nullptr)
            return true;
        // The object gave up the handle: the drag ends here.
        OnLButtonUp(click.pixel, 0);
        return true;
    }
    // The handle of the same kind and number on every line of the part. The
    // structured bindings are captured as copies: clang 14, which compiles the
    // sanitized build, cannot capture a structured binding itself.
    ScoreMouseForEachLine(m_pPart, [&, nKind = nKind, nNumber = nNumber](CSystemLayout* pLayout, CStaffLine* pLine) {
        if (pLine == nullptr || pLayout == nullptr)
            return;
        pLine->BuildHandles();
        if (CDrawnItem* pEach = pLine->FindHandleAt(nKind, nNumber))
            pEach->DragTo(click.point.x, nFine, m_pTransaction);
    });
    ScoreMouseForEachLine(m_pPart, [](CSystemLayout* pLayout, CStaffLine*) { pLayout->ClearPlacement(); });
    if (m_pSystem != nullptr)
        m_pSystem->Relayout(false);
    return true;
}

bool ScoreContext::BeginControllerDrag(const ScorePointerRecord& click)
{
    if ((!m_bEditVelocity && !m_bEditTempo) || m_pTransaction == nullptr ||
        (DWORD(GetPaletteMode()) & kScoreMouseHandOrZoom) != 0)
        return false;
    if (m_bEditVelocity) {
        // Left open until the release: the whole stroke is one step.
        m_dragMode = DRAG_VELOCITY;
        m_pTransaction->Begin(kScoreMouseVelocityLabel);
        return true;
    }
    // The tempo curve is drawn on the system's first staff line only.
    if (m_pSystem == nullptr || m_pSystem->GetLineCount() == 0 || m_pLine != m_pSystem->GetLine(0))
        return true;
    m_dragMode = DRAG_TEMPO;
    m_drawContext.SetCurrentStaffLine(m_pLine);
    const int nFine = m_drawContext.YToFinePosition(click.pixel.y, false, kScoreMouseFineThisStaff) &
                      int(~kScoreMouseFineSelector);
    m_pTransaction->Begin(kScoreMouseTempoLabel);
    EnsureSynced();
    if (ScoreMouseInTempoBand(nFine) && m_pPart != nullptr) {
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        if (m_pLine->MeasureAt(click.point.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
            const int nPosition = pMeasure->PositionFromX(nOffset);
            if (nPosition >= 1 && nPosition <= 32767) {
                if (!pMeasure->IsVisible())
                    pMeasure->SetVisibleUndoable(m_pTransaction, true);
                // A mark drawn before at this very place gives way to the new one.
                ScoreMouseDeleteTempoMarks(m_pTransaction, pMeasure,
                                           [nPosition](int nPlace) { return nPlace == nPosition; });
                ScoreMouseInsertTempoMark(m_pTransaction, pMeasure, nPosition, RubatoFromPosition(nFine));
            }
        }
        m_pPart->GetSystemManager()->PropagateTempo();
        m_pSystem->ClearPlacement();
    }
    ClearPagePlacement();
    RecalcCurrentPart();
    if (m_pView != nullptr && CanPaint())
        m_pView->Repaint(FALSE);
    return true;
}

bool ScoreContext::DragController(const ScorePointerRecord& click)
{
    if (m_pLine == nullptr || m_pTransaction == nullptr)
        return false;
    // The line's left edge as the page places it: a tempo press lays the
    // part out again, and the line itself learns its place only when painted.
    m_drawContext.SetCurrentStaffLine(m_pLine);
    m_drawContext.SetOriginToStaffLine();
    const int nLineLeft = m_drawContext.GetOriginX();
    const int nOldFine = m_drawContext.YToFinePosition(m_pressDevPoint.y, false, kScoreMouseFineThisStaff);
    const int nOldX = m_pressPoint.x - nLineLeft;
    bool bChanged = false;
    if (m_dragMode == DRAG_VELOCITY) {
        const int nNewFine = m_drawContext.YToFinePosition(click.pixel.y, false, kScoreMouseFineThisStaff);
        bChanged = m_pLine->ApplyVelocityLine(m_pTransaction, nOldX, nOldFine, click.point.x - nLineLeft,
                                              nNewFine);
        m_pressDevPoint = click.pixel;
        m_pressPoint = click.point;
        return bChanged;
    }
    const int nNewX = std::max(0, click.point.x - nLineLeft);
    if (nNewX != std::max(0, nOldX))
        bChanged = DrawTempoCurve(std::max(0, nOldX), nOldFine, nNewX);
    // The press keeps its layout y: the curve's height follows the pointer's
    // pixel y of the last move.
    m_pressDevPoint = click.pixel;
    m_pressPoint.x = click.point.x;
    return bChanged;
}

bool ScoreContext::DrawTempoCurve(int nFromX, int nFine, int nToX)
{
    if (m_pLine == nullptr || m_pTransaction == nullptr || nFromX == nToX)
        return false;
    const bool bRight = nToX > nFromX;
    const int nAmount = RubatoFromPosition(nFine & int(~kScoreMouseFineSelector));
    bool bChanged = false;
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_pLine->m_measures)) {
        if (pMeasure == nullptr)
            continue;
        // The stroke's ends as places of this measure, rounded as the press
        // rounds its mark's place: a stroke never takes the mark at the
        // press it starts from, whichever way it goes.
        const int nFrom = ScoreMousePlaceOfLineX(pMeasure, nFromX);
        const int nTo = ScoreMousePlaceOfLineX(pMeasure, nToX);
        const auto inStroke = [&](int nPlace) {
            return bRight ? nPlace > nFrom && nPlace <= nTo : nPlace >= nTo && nPlace < nFrom;
        };
        // The marks drawn before under the stroke go ...
        bChanged = ScoreMouseDeleteTempoMarks(m_pTransaction, pMeasure, inStroke) || bChanged;
        // ... and every event under it takes a mark of the new amount.
        for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
            if (inStroke(pEvent->GetPosition()) &&
                ScoreMouseInsertTempoMark(m_pTransaction, pMeasure, pEvent->GetPosition(), nAmount))
                bChanged = true;
        }
    }
    if (bChanged) {
        if (m_pSystem != nullptr)
            m_pSystem->Relayout(false);
        m_pLine->BuildTempoPoints();
    }
    return bChanged;
}

void ScoreContext::ChangeVoiceAt()
{
    EnsureSynced();
    if (m_pTransaction == nullptr || m_pHotItem == nullptr || IsPrintPreviewShown())
        return;
    auto* pChunk = dynamic_cast<CDurationChunk*>(m_pHotItem->chunk);
    CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    const int nVoice = m_voice - 1;
    if (pMeasure == nullptr || nVoice < 0 || nVoice >= CVerticalEventChunk::kVoiceSlots ||
        (pChunk->GetVoice() == nVoice && pChunk->GetPermanentVoice() == nVoice))
        return;
    const int nOldVoice = pChunk->GetVoice();
    m_pTransaction->Begin(kScoreMouseVoiceLabel);
    // The chunk keeps the voice: ordering the measure's voices again would
    // otherwise put a lone chord straight back into the first.
    pChunk->SetVoiceUndoable(m_pTransaction, nVoice);
    pChunk->SetPermanentVoiceUndoable(m_pTransaction, nVoice);
    if (auto* pChord = dynamic_cast<CStemChunk*>(pChunk); pChord != nullptr && pChunk->GetVoice() == nVoice) {
        // The voice it left goes on through the event with a rest as long
        // as the chord, as two voices are written.
        if (pEvent->GetVoiceChunk(nOldVoice) == nullptr) {
            if (CRestChunk* pRest = m_pTransaction->InsertRest(pEvent, nOldVoice, pChord->GetDurationCode()))
                pRest->SetDotsUndoable(m_pTransaction, pChord->GetDots(), false);
        }
        // The second and fourth voices have their stems down, the others up.
        if (HasStem(pChord->GetDurationCode()) && pChord->IsStemDown() != (nVoice % 2 == 1))
            pChord->FlipStemUndoable(m_pTransaction, false);
    }
    pMeasure->NormalizeOwnVoicesUndoable(m_pTransaction);
    m_pTransaction->End();
    if (m_pPart != nullptr)
        m_pPart->GetSystemManager()->RebuildVerticalEvents();
    RecalcCurrentPart();
}

bool ScoreContext::OnMouseMove(CPoint pixel, UINT nFlags)
{
    if (m_pScore == nullptr)
        return false;
    if (!IsMainPane()) {
        if (m_dragMode == DRAG_ZOOM && m_pSelectionRect != nullptr)
            m_pSelectionRect->MoveTo(pixel, ToLayout(pixel));
        return false;
    }
    if (m_pTextEditor != nullptr && (nFlags & kScoreMouseLeftButton) != 0) {
        m_pTextEditor->DragTo(pixel, nFlags);
        return true;
    }
    EnsureSynced();
    const ScorePointerRecord click = MakeClickRecord(pixel);
    switch (m_dragMode) {
    case DRAG_NONE: {
        const bool bPage = MakePageCurrentAt(pixel);
        const bool bLine = PickAt(click, false, false);
        IToolPalette& palettes = GetToolPalette();
        const DWORD nMode = palettes.GetMode();
        if ((nMode & kScoreMouseHandOrZoom) == 0 && m_pLine != nullptr) {
            // The cursor shows the stem direction a note would get here.
            m_drawContext.SetCurrentStaffLine(m_pLine);
            const int nPosition = m_drawContext.YToPosition(pixel.y, false, POSITION_CURRENT_STAFF);
            const bool bDown = (nPosition >= kScoreMouseMiddleLine) != ((nMode & 0x1) != 0);
            const DWORD nHint = bDown ? PM_ALT_NOTE_CURSOR : 0;
            if ((nMode & PM_ALT_NOTE_CURSOR) != nHint) {
                palettes.SetModeFlags(PM_ALT_NOTE_CURSOR, nHint);
                palettes.UpdateCursor(FALSE, FALSE, FALSE);
            }
        }
        // The insertion mark follows the pointer: the overlay is painted again.
        if ((nMode & PM_INSERT) != 0 && m_pView != nullptr && CanPaint()) {
            const int nTool = GetPaletteTool();
            if (nTool >= 16400 && nTool <= 16409)
                m_pView->Repaint(FALSE);
        }
        return bPage || bLine;
    }
    case DRAG_HANDLE:
    case DRAG_HANDLE_ALL_LINES: {
        const bool bChanged = DragHandle(click, m_dragMode == DRAG_HANDLE_ALL_LINES);
        if (bChanged && m_pView != nullptr && CanPaint())
            m_pView->Repaint(FALSE);
        return false;
    }
    case DRAG_VELOCITY:
    case DRAG_TEMPO: {
        const bool bChanged = DragController(click);
        if (bChanged && m_pView != nullptr && CanPaint())
            m_pView->Repaint(FALSE);
        return bChanged;
    }
    case DRAG_SELECT:
    case DRAG_SELECT_ALL:
    case DRAG_SPANNER:
    case DRAG_ZOOM:
        m_pressDevPoint = pixel;
        m_pressPoint = click.point;
        if (m_pSelectionRect != nullptr)
            m_pSelectionRect->MoveTo(click.pixel, click.point);
        // A band dragged beyond the pane scrolls it while the pointer stays out.
        if (m_dragMode != DRAG_ZOOM && m_pView != nullptr) {
            m_pView->StopTimer(kAutoScrollTimer);
            if (AutoScrollStep() != CPoint(0, 0))
                m_pView->StartTimer(kAutoScrollTimer, 0);
        }
        if (m_pView != nullptr && CanPaint())
            m_pView->Repaint(FALSE);
        return false;
    default:
        m_pressDevPoint = pixel;
        m_pressPoint = click.point;
        return false;
    }
}

bool ScoreContext::OnLButtonUp(CPoint, UINT)
{
    if (m_pScore == nullptr)
        return false;
    EnsureSynced();
    bool bChanged = false;
    const int nMode = m_dragMode;
    // Closed before anything else may open a level of its own.
    m_dragMode = DRAG_NONE;
    if ((nMode == DRAG_SELECT || nMode == DRAG_SELECT_ALL) && m_pSelectionRect != nullptr && m_pPage != nullptr) {
        auto pSelection = std::make_unique<CScoreSelection>();
        pSelection->SetRect(m_pSelectionRect.get());
        const int nFilter = nMode == DRAG_SELECT ? GetPaletteMode() & PALETTE_FILTER_MASK : int(PM_SELECT);
        const int nTool = nMode == DRAG_SELECT ? GetPaletteTool() : 0;
        for (int i = 0; i < m_pPage->GetLayoutCount(); ++i) {
            CSystemLayout* pLayout = m_pPage->GetLayout(i);
            for (int k = 0; pLayout != nullptr && k < pLayout->GetLineCount(); ++k)
                pLayout->GetLine(k)->CollectItemsInRect(pSelection.get(), &m_drawContext, nFilter, nTool, 0);
        }
        pSelection->SetRect(nullptr);
        pSelection->CollectChunksFromItems(nFilter, nTool);
        pSelection->CollectMeasuresFromChunks();
        if (m_bMergeSelection && m_pSelection != nullptr) {
            const std::list<CChunk*>& chunks = pSelection->GetChunks();
            const std::list<CMeasure*>& measures = pSelection->GetMeasures();
            for (CChunk* pChunk : m_pSelection->GetChunks()) {
                if (std::find(chunks.begin(), chunks.end(), pChunk) == chunks.end())
                    pSelection->AddObject(pChunk);
            }
            for (CMeasure* pMeasure : m_pSelection->GetMeasures()) {
                if (std::find(measures.begin(), measures.end(), pMeasure) == measures.end())
                    pSelection->AddMeasure(pMeasure);
            }
        }
        m_bMergeSelection = false;
        pSelection->CommitSelection();
        m_pSelection = std::move(pSelection);
        bChanged = true;
    } else if (nMode == DRAG_SPANNER && m_pSelectionRect != nullptr && m_pPage != nullptr) {
        bChanged = InsertSpannerOfBand();
    } else if (nMode == DRAG_ZOOM && m_pSelectionRect != nullptr && m_pView != nullptr) {
        m_pView->ZoomToRect(m_pSelectionRect.get(), 0);
        bChanged = true;
    } else if ((nMode == DRAG_HANDLE || nMode == DRAG_HANDLE_ALL_LINES) && m_pTransaction != nullptr &&
               m_pTransaction->GetDepth() > 0) {
        m_pScore->RelayoutParts(m_pPart);
        EnsureSynced();
        if (m_pSystem != nullptr)
            m_pSystem->FreezeWidths(m_pTransaction);
        if (m_pPart != nullptr)
            m_pPart->GetSystemManager()->ClearMarkedAll();
        m_pTransaction->End();
        EnsureSynced();
        bChanged = true;
    } else if (nMode == DRAG_TEMPO && m_pTransaction != nullptr && m_pTransaction->GetDepth() > 0) {
        m_pTransaction->End();
        ClearPagePlacement();
        m_pScore->RelayoutParts(m_pPart);
        EnsureSynced();
        bChanged = true;
    }
    m_pSelectionRect.reset();
    if (m_pView != nullptr)
        m_pView->StopTimer(kAutoScrollTimer);
    EndOpenTransactions();
    if (bChanged && m_pView != nullptr && CanPaint())
        m_pView->Repaint(FALSE);
    return bChanged;
}

CPoint ScoreContext::AutoScrollStep() const
{
    if (m_pView == nullptr)
        return CPoint(0, 0);
    const CRect client = m_pView->GetClientArea();
    const CPoint scroll = m_pView->GetScrollPosition();
    const int nLeft = m_pView->GetRulerLeft();
    const int nTop = m_pView->GetRulerTop();
    // The pointer in the pane's client coordinates.
    const int x = m_pressDevPoint.x - scroll.x + nLeft;
    const int y = m_pressDevPoint.y - scroll.y + nTop;
    // Half the distance beyond each side, while the view can still go there.
    const auto step = [](int v, int nLow, int nHigh, int nPos, int nLimit) {
        if (v < nLow && nPos > 0)
            return std::max((v - nLow) / 2, -nPos);
        if (v > nHigh && nPos < nLimit)
            return std::min((v - nHigh) / 2, nLimit - nPos);
        return 0;
    };
    return CPoint(step(x, nLeft, int(client.right), scroll.x, m_pView->GetScrollLimit(SB_HORZ)),
                  step(y, nTop, int(client.bottom), scroll.y, m_pView->GetScrollLimit(SB_VERT)));
}

void ScoreContext::OnTimer(UINT_PTR nId)
{
    if (m_pView == nullptr)
        return;
    if (nId == kSelectionRepaintTimer) {
        m_pView->StopTimer(kSelectionRepaintTimer);
        if (m_pView->GetEditDocument() != nullptr)
            m_pView->GetEditDocument()->UpdateAllViews(nullptr, 0, nullptr);
        return;
    }
    if (nId != kAutoScrollTimer)
        return;
    const CPoint delta = AutoScrollStep();
    if (delta == CPoint(0, 0) || (m_dragMode != DRAG_SELECT && m_dragMode != DRAG_SELECT_ALL &&
                                  m_dragMode != DRAG_SPANNER)) {
        m_pView->StopTimer(kAutoScrollTimer);
        return;
    }
    const CPoint scroll = m_pView->GetScrollPosition();
    const CPoint target(scroll.x + delta.x, scroll.y + delta.y);
    m_pView->ScrollToPosition(target);
    IScoreEditView* pPartner = m_pView->GetPartnerPane();
    if (pPartner != nullptr && pPartner != m_pView)
        pPartner->ScrollToPosition(target);
    // The pointer stays where it is over the pane: the band's corner moves on.
    const CPoint moved = m_pView->GetScrollPosition();
    m_pressDevPoint.x += moved.x - scroll.x;
    m_pressDevPoint.y += moved.y - scroll.y;
    m_pressPoint = ToLayout(m_pressDevPoint);
    if (m_pSelectionRect != nullptr)
        m_pSelectionRect->MoveTo(m_pressDevPoint, m_pressPoint);
    if (moved == scroll)
        m_pView->StopTimer(kAutoScrollTimer);
    if (CanPaint())
        m_pView->Repaint(FALSE);
}

bool ScoreContext::InsertSpannerOfBand()
{
    if (IsPlaying() || (GetPaletteMode() & PM_INSERT) == 0)
        return false;
    const int nFilter = GetPaletteMode() & PALETTE_FILTER_MASK;
    const int nTool = GetPaletteTool();
    // The tempo-change lines belong to one staff: only the line pressed on
    // collects for them.
    const bool bLineOnly = nTool == kScoreMouseRitenutoTool || nTool == kScoreMouseAccelerandoTool ||
                           nTool == kScoreMouseDecelerandoTool;
    CScoreSelection selection;
    m_pSelectionRect->UpdateDirection();
    selection.SetRect(m_pSelectionRect.get());
    for (int i = 0; i < m_pPage->GetLayoutCount(); ++i) {
        CSystemLayout* pLayout = m_pPage->GetLayout(i);
        for (int k = 0; pLayout != nullptr && k < pLayout->GetLineCount(); ++k) {
            CStaffLine* pLine = pLayout->GetLine(k);
            if (!bLineOnly || pLine == m_pLine)
                pLine->CollectItemsInRect(&selection, &m_drawContext, nFilter, nTool, 0);
        }
    }
    selection.CollectChunksFromItems(nFilter, nTool);
    // A pedal line runs between the band's ends whatever it holds.
    const bool bPedal =
        IsPaletteToolPressed(kScoreMousePedalLineTool) || IsPaletteToolPressed(kScoreMousePedalBracketTool);
    if (selection.IsEmpty() && !bPedal)
        return false;
    Spanners().InsertRubberBandSpanner(&selection);
    EnsureSynced();
    if (m_pPart != nullptr)
        m_pPart->GetSystemManager()->ClearMarkedAll();
    return true;
}

bool ScoreContext::OnRButtonDown(CPoint pixel, UINT nFlags)
{
    if (m_pScore == nullptr)
        return false;
    bool bChanged = MakePageCurrentAt(pixel);
    // While a text is edited the right button chooses its style.
    if (IsMainPane() && m_pTextEditor != nullptr) {
        m_pTexts->ChooseEditedTextStyle();
        return true;
    }
    if (!IsMainPane() && (DWORD(GetPaletteMode()) & PM_ZOOM) != 0)
        m_dragMode = DRAG_ZOOM_OUT;
    if (!IsMainPane() || m_pTextEditor != nullptr)
        return bChanged;
    const ScorePointerRecord click = MakeClickRecord(pixel);
    PickAt(click, false, false);
    if (m_pLine == nullptr)
        return bChanged;
    m_dragMode = DRAG_NONE;
    const DWORD nMode = DWORD(GetPaletteMode());
    const bool bPreview = IsPrintPreviewShown();
    if ((nMode & PM_INSERT) != 0 && !IsPlaying() && !bPreview) {
        InsertFromPalette(click, false);
        bChanged = true;
    }
    if ((nMode & PM_ZOOM) != 0)
        m_dragMode = DRAG_ZOOM_OUT;
    if ((nMode & PM_SELECT) != 0 && !bPreview) {
        m_dragMode = DRAG_SELECT_ALL;
        m_bMergeSelection = (nFlags & kScoreMouseCtrl) != 0 && m_pSelection != nullptr;
        if (!m_bMergeSelection)
            DropSelection();
        m_pSelectionRect = std::make_unique<CSelectionRect>();
        m_pSelectionRect->Start(click.pixel, click.point);
        if (m_pView != nullptr)
            m_pView->StartTimer(kSelectionRepaintTimer, kSelectionRepaintMs);
        bChanged = true;
    }
    return bChanged;
}

bool ScoreContext::OnRButtonUp(CPoint pixel, UINT)
{
    if (m_pScore == nullptr)
        return false;
    EnsureSynced();
    bool bChanged = false;
    if (m_dragMode == DRAG_ZOOM_OUT && m_pView != nullptr) {
        // Out around the click by a factor of 1/sqrt(2).
        m_dragMode = DRAG_NONE;
        m_pView->SetZoomAt(m_pView->GetZoom() * 0.7071067811865475, pixel, 0, TRUE);
        bChanged = true;
    } else if (m_dragMode == DRAG_SELECT_ALL) {
        bChanged = OnLButtonUp(pixel, 0);
    }
    m_dragMode = DRAG_NONE;
    m_pSelectionRect.reset();
    if (m_pView != nullptr) {
        m_pView->StopTimer(kAutoScrollTimer);
        m_pView->StopTimer(kSelectionRepaintTimer);
    }
    EndOpenTransactions();
    return bChanged;
}

void ScoreContext::OnMouseLeave()
{
    if (m_pHotItem != nullptr)
        HighlightItem(m_pHotItem, false, true);
    m_pHotItem = nullptr;
    m_pDragFeedback->shown = false;
}

} // namespace qv
