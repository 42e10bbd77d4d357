// Insertion from the palette, the tools that work on barlines, measures and
// the picked chord or note: barlines (a new one splits the column at the
// click), the end of an alternative ending, jump symbols, two-chord
// tremolos, fermatas, ties and glissandi, pedal steps, the repeat sign of
// the last measure and multi-measure rests; metronome marks from the tempo
// dialog and guitar chords from the chord dialog. Each change is one undo step under its own label; a click the
// tool cannot use, or a cancelled dialog, changes nothing.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpGuitarChord.h"
#include "Score/Operations/OpJump.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/Tremolo.h"
#include "UI/AltEndRepDlg.h"
#include "UI/CheckedMessageBox.h"
#include "UI/GuchMainDlg.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/TempoDlg.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <array>

namespace qv {

namespace {

// Labels passed to Begin, which names the undo step. Other steps here take theirs from the
// IDS_UNDO constants.
constexpr int kMarksLabelInsertBarline = 44012;
constexpr int kMarksLabelChangeBarline = 44117;
constexpr int kMarksLabelAltRepeat = 44122;
constexpr int kMarksLabelFermata = 44162;
constexpr int kMarksLabelTempoMark = 44096; // "Insert tempo mark"

// The six barline tools must stay consecutive and in the order of the barline types, since
// InsertBarline computes the type by subtraction: 16456 gives 1 and 16461 gives 6.
constexpr int kMarksFirstBarlineTool = 16456;
constexpr int kMarksLastBarlineTool = 16461;
// These two tools take turns: InsertAlternativeEnding selects the other one after each use.
constexpr int kMarksEndingStartTool = 16468;
constexpr int kMarksEndingEndTool = 16469;
// Consecutive as well, because the stroke count is computed from the tool number.
constexpr int kMarksFirstTremoloTool = 16564;
constexpr int kMarksLastTremoloTool = 16567;
constexpr int kMarksFermataTool = 16439;
constexpr int kMarksTieTool = 16414;
constexpr int kMarksMultipleTieTool = 16415;
constexpr int kMarksGlissandoTool = 16557;
constexpr int kMarksPedalLineTool = 16534;
constexpr int kMarksRepeatLastTool = 16473;
constexpr int kMarksMultiRestTool = 16431;
constexpr int kMarksMetronomeTool = 16528;

// A fine position of this staff, as the click's height is read.
constexpr int kMarksFineThisStaff = 0x8000000;
// The bits of a note's pitch word that name the staff; without them the
// word compares with the middle line's step.
constexpr unsigned kMarksStaffBits = 0x2F0000;
// The value is compared as a plain number after the staff bits are cleared. For example, 0x28006
// becomes 0x8006, which is greater than 0x8004, so the note lies above the middle line.
constexpr int kMarksMiddleStep = 0x8004;

// Jump symbols: tool and kind.
struct MarksJumpTool {
    int nTool;
    int nKind;
};
// The kinds cannot be computed from the tool number: 16463 and 16464 are swapped and there is no
// kind 10. The tools listed are the same ones that PaletteRoutes sends to the jump handler, so a
// new one has to be added in both places.
constexpr std::array<MarksJumpTool, 11> kMarksJumpTools{{{16462, 1},
                                                         {16464, 2},
                                                         {16463, 3},
                                                         {16465, 4},
                                                         {16466, 5},
                                                         {16467, 6},
                                                         {16470, 7},
                                                         {16471, 8},
                                                         {16472, 9},
                                                         {16559, 11},
                                                         {16560, 12}}};

// Whether the note on dynamics of grand staves is shown (until its box is ticked).
constexpr int kMarksPropShowPianoDynamicsNote = 8365;
constexpr int kMarksInformationIcon = 0x40;

} // namespace

// Shows the note only while its property is true. With no application object or no property store
// it returns without showing anything.
void ShowPianoDynamicsNote()
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    if (pProperties == nullptr || !pProperties->GetBool(PropertyId(kMarksPropShowPianoDynamicsNote)))
        return;
    // The three byte arrays are kept in locals because the box receives bare pointers into them,
    // which must stay valid while it is open.
    const QByteArray title = QCoreApplication::translate("QObject", "Dynamic Markings for Piano").toUtf8();
    const QByteArray text =
        QCoreApplication::translate(
            "QObject",
            "For scores with two parts joined by a Grand Staff (e.g. piano), any inserted dynamic marking will be "
            "applied to both parts.\nIf you only want one part to respond to the dynamic, go to Hidden Mode (push "
            "the eye button) and delete either of the duplicated marks.\n(The button is found in the tool palette "
            "inside the TOOLS tab.) Remember to exit Hidden Mode afterwards.")
            .toUtf8();
    const QByteArray check = QCoreApplication::translate("QObject", "Don't show this message again.").toUtf8();
    CCheckedMessageBox box;
    box.Show(title.constData(), text.constData(), check.constData(), kMarksInformationIcon, 0);
    // Ticking the box clears the property, and the test at the top then ends later calls early.
    // Leaving it unticked writes nothing.
    if (box.m_nCheck != 0)
        pProperties->SetBool(PropertyId(kMarksPropShowPianoDynamicsNote), FALSE);
}

// The handlers cast this result directly. A dynamic_cast of null gives null, so their single test
// covers a click on nothing, a chunk the tool rejects and a chunk of the wrong kind.
CChunk* ScoreContext::PickedChunkForTool() const
{
    if (m_pHotItem == nullptr || m_pHotItem->chunk == nullptr)
        return nullptr;
    return m_pHotItem->MatchesFilter(GetPaletteMode() & PALETTE_FILTER_MASK, GetPaletteTool(), 0) ? m_pHotItem->chunk
                                                                                                   : nullptr;
}

// Goes through every staff of the part, not just the clicked one, since a split column runs
// through all of them. Empty staff slots are skipped, and without a part nothing happens.
void ScoreContext::RefreshStaffContexts()
{
    if (m_pPart == nullptr)
        return;
    CSystemManager* pManager = m_pPart->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        if (CStaff* pStaff = pManager->GetStaff(i)) {
            pStaff->RelinkKeySignatures();
            pStaff->UpdateClefContexts();
        }
    }
}

// Works in two ways. A picked barline just changes its type; otherwise the column under the click
// is split in two and the barline between the halves gets the type. Beaming, spacing and the staff
// contexts are then brought up to date inside the same undo step.
void ScoreContext::InsertBarline(const ScorePointerRecord& click)
{
    if (FindSelectedPaletteTool(kMarksFirstBarlineTool, kMarksLastBarlineTool) == 0 ||
        m_pTransaction == nullptr || m_pLine == nullptr)
        return;
    int nType = CBarlineChunk::TYPE_SINGLE;
    // The lowest pressed tool wins, and the single barline set above remains if none is pressed.
    for (int nTool = kMarksFirstBarlineTool; nTool <= kMarksLastBarlineTool; ++nTool) {
        if (IsPaletteToolPressed(nTool)) {
            // Tool 16458 gives 16458 - 16455 = 3.
            nType = nTool - (kMarksFirstBarlineTool - 1);
            break;
        }
    }
    auto* pBarline = m_pHotItem != nullptr ? dynamic_cast<CBarlineChunk*>(m_pHotItem->chunk) : nullptr;
    if (pBarline != nullptr) {
        m_pTransaction->Begin(kMarksLabelChangeBarline);
        // A repeat start drawn at the end of a line keeps its repeat there:
        // the plain styles become its line-end forms.
        const int nNow = pBarline->GetType();
        // Types 1, 2 and 3 become 4, 7 and 8. If a type 7 at the line end is clicked with tool
        // 16458, nType goes from 3 to 8 and the repeat survives. Types above 3 are stored as
        // chosen, and so is any type when the barline is not in the last column.
        if ((m_pHotItem->entryFlags & ENTRY_LAST_COLUMN) != 0 && (nNow == 4 || nNow == 7 || nNow == 8) && nType <= 3)
            nType = nType == 1 ? 4 : nType == 2 ? 7 : 8;
        pBarline->SetParamUndoable(m_pTransaction, CBarlineChunk::PARAM_TYPE, nType);
        m_pTransaction->End();
    } else {
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        m_pTransaction->Begin(kMarksLabelInsertBarline);
        // MeasureAt gives the measure and the offset inside it, and that offset is where the
        // column is split. A miss skips the whole block but still reaches the End that matches the
        // Begin above.
        if (m_pLine->MeasureAt(click.point.x, false, &pMeasure, &nOffset) && pMeasure != nullptr &&
            pMeasure->GetSystem() != nullptr) {
            CSystem* pColumn = pMeasure->GetSystem();
            // The line keeps the widths it shows, so that the two halves
            // take their share of what the column showed.
            if (m_pSystem != nullptr)
                m_pSystem->FreezeWidths(m_pTransaction);
            if (CSystem* pNew = pColumn->SplitUndoable(nOffset, m_pTransaction)) {
                // The barline between the halves is the left one of the new column, so the chosen
                // type is set there and the old column's own left barline keeps its type.
                if (CBarlineChunk* pBetween = pNew->GetLeftBarline())
                    pBetween->SetParamUndoable(m_pTransaction, CBarlineChunk::PARAM_TYPE, nType);
                // The layout is made again before beaming and spacing, while the undo step is
                // still open. The code below works only with the two columns, which belong to the
                // score, and no longer with picked layout entries.
                RelayoutAndSync(false);
                const DWORD nMode = DWORD(GetPaletteMode());
                for (CSystem* pSide : {pColumn, pNew}) {
                    // The beaming flag is part of the loop condition, so without automatic beaming
                    // the loop makes no pass. Measures on ossia staves keep their beams.
                    for (int i = 0; i < pSide->GetMeasureCount() && (nMode & PM_AUTO_BEAMING) != 0; ++i) {
                        CMeasure* pEach = pSide->GetMeasure(i);
                        if (pEach != nullptr && pEach->GetStaff() != nullptr && !pEach->GetStaff()->IsOssiaStaff())
                            pEach->RebeamUndoable(m_pTransaction);
                    }
                    // Spacing comes after beaming for each half and depends on its own flag, so
                    // either can be off without affecting the other.
                    if ((nMode & PM_AUTO_SPACING) != 0)
                        pSide->RespaceUndoable(m_pTransaction);
                }
                // Done once after both halves are finished, because clefs and key signatures are
                // linked along the whole staff and the split put a new column into that chain.
                RefreshStaffContexts();
            }
        }
        m_pTransaction->End();
    }
    EnsureSynced();
}

// Acts only on a picked barline. The palette tool serves as the state between clicks: the start
// tool sets the passes and selects the end tool, and the end tool marks where the ending stops and
// selects the start tool again.
void ScoreContext::InsertAlternativeEnding()
{
    auto* pBarline = m_pHotItem != nullptr ? dynamic_cast<CBarlineChunk*>(m_pHotItem->chunk) : nullptr;
    if (pBarline == nullptr || m_pTransaction == nullptr)
        return;
    // The start of an ending asks for its passes; whatever the answer, the
    // next click closes the ending.
    if (IsPaletteToolPressed(kMarksEndingStartTool)) {
        CAltEndRepDlg dialog;
        // The dialog opens with the passes already set on this barline, so confirming it unchanged
        // writes the same mask back.
        dialog.m_nMask = DWORD(pBarline->GetEndingNumbers());
        // The undo step opens only after OK, so a cancelled dialog leaves none behind.
        if (dialog.DoModal() == IDOK) {
            m_pTransaction->Begin(kMarksLabelAltRepeat);
            pBarline->SetEndingNumbersUndoable(m_pTransaction, int(dialog.m_nMask));
            m_pTransaction->End();
        }
        GetPaletteManager().SelectTool(kMarksEndingEndTool);
        return;
    }
    if (!IsPaletteToolPressed(kMarksEndingEndTool))
        return;
    m_pTransaction->Begin(kMarksLabelAltRepeat);
    pBarline->SetEndingStopsUndoable(m_pTransaction, true);
    m_pTransaction->End();
    // An ending closed, the next click starts one.
    GetPaletteManager().SelectTool(kMarksEndingStartTool);
}

// Puts a tremolo between the picked chord and a following partner. If the chord already has one,
// only its strokes change and no partner is looked for.
void ScoreContext::InsertTwoChordTremolo()
{
    const int nTool = FindSelectedPaletteTool(kMarksFirstTremoloTool, kMarksLastTremoloTool);
    auto* pChord = nTool != 0 ? dynamic_cast<CStemChunk*>(PickedChunkForTool()) : nullptr;
    if (pChord == nullptr || m_pTransaction == nullptr)
        return;
    // Tool 16564 gives 1 stroke and 16567 gives 4.
    const int nStrokes = nTool - (kMarksFirstTremoloTool - 1);
    if (CLongChunkData* pTremolo = pChord->GetTremolo()) {
        m_pTransaction->Begin(IDS_UNDO_INSERT_TREMOLO);
        pTremolo->SetPropertyUndoable(m_pTransaction, CLongTremoloChunkData::kPropertyStrokes, nStrokes);
        m_pTransaction->End();
        return;
    }
    // The next chord of the voice in the measure, of the same length and
    // dots, neither of them grace nor in a tremolo; short notes unbeamed.
    CStemChunk* pPartner = pChord->FindTremoloCandidate();
    if (pPartner == nullptr)
        return;
    m_pTransaction->Begin(IDS_UNDO_INSERT_TREMOLO);
    // Both chords lose their beams before the tremolo joins them. The beam is read again in each
    // pass, because deleting the first chord's beam may change what the second one has.
    for (CStemChunk* pEach : {pChord, pPartner}) {
        if (CLongChunkData* pBeam = pEach->GetBeam())
            pBeam->DeleteUndoable(m_pTransaction, 0);
    }
    if (CLongTremoloChunkData* pTremolo = m_pTransaction->CreateLongTremolo(pChord, pPartner))
        pTremolo->SetPropertyUndoable(m_pTransaction, CLongTremoloChunkData::kPropertyStrokes, nStrokes);
    // The chunks are sorted before the column is respaced, and respacing happens only with
    // automatic spacing on. Both belong to the same undo step as the tremolo.
    if (CMeasure* pMeasure = pChord->GetMeasure()) {
        pMeasure->SortChunks();
        if (pMeasure->GetSystem() != nullptr && (GetPaletteMode() & PM_AUTO_SPACING) != 0)
            pMeasure->GetSystem()->RespaceUndoable(m_pTransaction);
    }
    m_pTransaction->End();
}

// Sets a fermata on the picked chord or rest, on the side of it where the click fell.
void ScoreContext::InsertFermata(const ScorePointerRecord& click)
{
    if (!IsPaletteToolPressed(kMarksFermataTool) || m_pTransaction == nullptr)
        return;
    auto* pChunk = dynamic_cast<CDurationChunk*>(PickedChunkForTool());
    if (pChunk == nullptr)
        return;
    // The drawing context must know the staff line first, since the conversion from pixels to a
    // staff position below works relative to it.
    m_drawContext.SetCurrentStaffLine(m_pLine);
    const int nFine = m_drawContext.YToFinePosition(click.pixel.y, true, kMarksFineThisStaff);
    // Above when the click lies above the middle of the chord or rest.
    const bool bAbove = m_pHotItem->IsBelow(nFine);
    m_pTransaction->Begin(kMarksLabelFermata);
    pChunk->SetFermataUndoable(m_pTransaction, bAbove ? -1 : 1);
    m_pTransaction->End();
}

// Serves three tools that pick different things: the single tie and the glissando need a note, the
// multiple tie needs a chord. A pick of the wrong kind matches no branch and changes nothing.
void ScoreContext::InsertTieOrGlissando(bool bPrimary)
{
    if (m_pTransaction == nullptr)
        return;
    const bool bTie = IsPaletteToolPressed(kMarksTieTool);
    const bool bMultiple = IsPaletteToolPressed(kMarksMultipleTieTool);
    const bool bGlissando = IsPaletteToolPressed(kMarksGlissandoTool);
    if (!bTie && !bMultiple && !bGlissando)
        return;
    CChunk* pPicked = PickedChunkForTool();
    auto* pNote = dynamic_cast<CNoteChunk*>(pPicked);
    auto* pChord = dynamic_cast<CStemChunk*>(pPicked);
    const bool bHidden = (GetPaletteMode() & PM_HIDDEN_SYMBOLS) != 0;
    bool bChanged = false;
    if (bTie && pNote != nullptr) {
        HighlightItem(m_pHotItem, false, true);
        // The tie bends away from the middle line; the right button turns it.
        const bool bAboveMiddle = int(pNote->GetPitchWord() & ~kMarksStaffBits) > kMarksMiddleStep;
        // Equality with !bPrimary flips the side for the right button. A note above the middle
        // gives false (tie above) with the primary button and true with the other. A note below
        // gives true, then false. A note exactly on the middle line counts as not above, so the
        // primary button ties it below.
        const bool bBelow = !bPrimary == bAboveMiddle;
        // A null result means that no tie was made, and the user is told why in the status line.
        if (pNote->TieToNextUndoable(m_pTransaction, bHidden, bBelow) == nullptr)
            ShowStatusMessage("The note has no following note of the same pitch to tie to.");
        bChanged = true;
    }
    if (bMultiple && pChord != nullptr) {
        HighlightItem(m_pHotItem, false, true);
        // The chord version gets the button as a flag and settles the side of its ties itself.
        pChord->InsertMultipleTieUndoable(m_pTransaction, !bPrimary);
        bChanged = true;
    }
    if (bGlissando && pNote != nullptr) {
        HighlightItem(m_pHotItem, false, true);
        // A glissando does not set bChanged, so its layout is left to the end of
        // InsertFromPalette.
        pNote->CreateGlissandoUndoable(m_pTransaction);
    }
    if (bChanged)
        RelayoutAndSync(false);
}

// Adds a step to an existing pedal line. It runs for each click of the pedal tool but needs a
// picked item, so on empty ground only the band started by the route remains.
void ScoreContext::InsertPedalStep(const ScorePointerRecord& click)
{
    if (!IsPaletteToolPressed(kMarksPedalLineTool) || m_pHotItem == nullptr || m_pTransaction == nullptr ||
        m_pLine == nullptr)
        return;
    CLongChunkData* pData = nullptr;
    // The pick can be a drawn piece of the line or one of its ends; both lead to the same shared
    // data. Anything else leaves pData null, the cast to pedal data then gives null too, and the
    // method returns.
    if (auto* pPiece = dynamic_cast<CLongChunk*>(m_pHotItem->chunk))
        pData = pPiece->GetData();
    else if (auto* pEnd = dynamic_cast<CLongChunkEnd*>(m_pHotItem->chunk))
        pData = pEnd->GetData();
    auto* pPedal = dynamic_cast<CLongPedalChunkData*>(pData);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (pPedal == nullptr || !m_pLine->MeasureAt(click.point.x, true, &pMeasure, &nOffset) || pMeasure == nullptr)
        return;
    m_pTransaction->Begin(IDS_UNDO_INSERT_PEDAL);
    // The offset inside the measure is converted to a musical position first, because the step is
    // stored by position and not by where it was drawn.
    m_pTransaction->InsertPedalStep(pMeasure, pMeasure->PositionFromX(nOffset), pPedal);
    m_pTransaction->End();
    RelayoutAndSync(false);
}

void ScoreContext::InsertJumpSymbol()
{
    const auto pJump = std::find_if(kMarksJumpTools.begin(), kMarksJumpTools.end(),
                                    [](const MarksJumpTool& each) { return FindSelectedPaletteTool(each.nTool, each.nTool) != 0; });
    // A null barline also covers the case of no matching tool, so the entry pJump points to is
    // read below only when the search succeeded.
    auto* pBarline = pJump != kMarksJumpTools.end() ? dynamic_cast<CBarlineChunk*>(PickedChunkForTool()) : nullptr;
    if (pBarline == nullptr || m_pTransaction == nullptr)
        return;
    m_pTransaction->Begin(IDS_UNDO_INSERT_JUMP);
    // The id is drawn before the operation runs because Execute hands back no jump here; the id is
    // then the key for finding the new symbol on its barline.
    const DWORD nId = m_pTransaction->NewObjectId();
    m_pTransaction->Execute(new COpJumpSymbolIns(pBarline, nId, pJump->nKind));
    CJumpChunk* pNew = pBarline->FindJumpById(nId);
    // In hidden mode the symbol is hidden in the same step, so one undo removes both the symbol
    // and its hidden state.
    if (pNew != nullptr && (GetPaletteMode() & PM_HIDDEN_SYMBOLS) != 0)
        pNew->SetHiddenUndoable(m_pTransaction, true);
    m_pTransaction->End();
}

// Handles the repeat sign, which belongs to one measure, and the multi-measure rest, which is set
// on the whole column. Neither opens a Begin/End pair here; the transaction goes directly to the
// setter.
void ScoreContext::InsertMeasureRest(const ScorePointerRecord& click)
{
    const bool bRepeatLast = IsPaletteToolPressed(kMarksRepeatLastTool);
    const bool bMultiRest = IsPaletteToolPressed(kMarksMultiRestTool);
    if ((!bRepeatLast && !bMultiRest) || m_pLine == nullptr || m_pTransaction == nullptr)
        return;
    // Only a click on the staff itself counts.
    m_drawContext.SetCurrentStaffLine(m_pLine);
    // Only the low 16 bits hold the step; the higher bits have to go before it is compared with
    // the line positions.
    const int nStep = m_drawContext.YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF) & 0xFFFF;
    // The limits are inclusive, so a click exactly on the bottom or top line still counts.
    if (nStep < m_pLine->m_nBottomLinePos || nStep > m_pLine->m_nTopLinePos)
        return;
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    // A measure without a column is refused here, since both branches below call through
    // GetSystem.
    if (!m_pLine->MeasureAt(click.point.x, false, &pMeasure, &nOffset) || pMeasure == nullptr ||
        pMeasure->GetSystem() == nullptr)
        return;
    if (bRepeatLast) {
        // The first measure of the part has nothing before it to repeat.
        if (pMeasure->GetSystem()->GetIndex() == 0) {
            ShowStatusMessage("The first measure has no measure before it to repeat.");
            return;
        }
        pMeasure->InsertRepeatLastUndoable(m_pTransaction);
    }
    if (bMultiRest)
        pMeasure->GetSystem()->SetMultiRestUndoable(m_pTransaction, int(g_nCustomRestMeasures));
}

// The dialog runs before the undo step opens, so cancelling leaves no empty step. The mark is then
// created first and gets its beat unit, dots and tempo from a second operation in the same step.
void ScoreContext::InsertMetronomeMark(const ScorePointerRecord& click, bool bHidden)
{
    if (!IsPaletteToolPressed(kMarksMetronomeTool) || m_pLine == nullptr || m_pTransaction == nullptr)
        return;
    // The dialog starts at quarter = 120.
    CTempoDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;
    m_pTransaction->Begin(kMarksLabelTempoMark);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    // The current line is tested again because the modal dialog ran since the first test, and
    // events handled meanwhile can have changed it.
    if (m_pLine != nullptr && m_pLine->MeasureAt(click.point.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
        // A mark placed in a hidden measure makes that measure visible, and undo takes this back
        // together with the mark.
        if (!pMeasure->IsVisible())
            pMeasure->SetVisibleUndoable(m_pTransaction, true);
        CTempoMarkChunk* pMark = m_pTransaction->InsertTempoMark(pMeasure, pMeasure->PositionFromX(nOffset),
                                                                 m_pTransaction->NewObjectId());
        if (pMark != nullptr) {
            m_pTransaction->Execute(
                new COpTempoMarkData(pMark, dialog.m_nBeatUnit, dialog.m_nDots, dialog.m_nTempo, true));
            if (bHidden)
                pMark->SetHiddenUndoable(m_pTransaction, true);
        }
    }
    m_pTransaction->End();
}

// A click on an existing chord symbol goes to EditGuitarChord; any other click opens the dialog
// and inserts a new chord at the clicked position.
void ScoreContext::InsertGuitarChord(const ScorePointerRecord& click, bool bHidden)
{
    if (!IsPaletteToolPressed(ID_TOOL_GUITAR_CHORD) || m_pLine == nullptr || m_pTransaction == nullptr)
        return;
    // A picked chord is changed from its own record.
    if (auto* pPicked = dynamic_cast<CGuitarChordChunk*>(PickedChunkForTool())) {
        EditGuitarChord(pPicked, bHidden, true);
        return;
    }
    // A new one starts from the chord chosen last.
    CGuchMainDlg dialog;
    dialog.GetWorkingChord().CopyFrom(LastGuitarChord());
    // The dialog's chord gets the document's properties after the copy, or null when no score is
    // set.
    dialog.GetWorkingChord().SetPropertyOwner(m_pScore != nullptr ? m_pScore->GetDocumentProperties() : nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    // This refers to the chord inside the dialog, so the dialog must stay alive until the
    // insertion below has read the data and the appearance.
    const CGuitarChordChunk& chosen = dialog.GetWorkingChord();
    m_pTransaction->Begin(IDS_UNDO_INSERT_GUITAR_CHORD);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (m_pLine->MeasureAt(click.point.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
        if (!pMeasure->IsVisible())
            pMeasure->SetVisibleUndoable(m_pTransaction, true);
        CGuitarChordChunk* pChord =
            CGuitarChordChunk::InsertUndoable(m_pTransaction, pMeasure, pMeasure->PositionFromX(nOffset),
                                              chosen.GetChordData(), chosen.GetAppearanceOverride());
        if (pChord != nullptr && bHidden)
            pChord->SetHiddenUndoable(m_pTransaction, true);
    }
    m_pTransaction->End();
    // The picked entry is dropped once a chord has been confirmed, so nothing later in the click
    // works with an entry from before the insertion.
    m_pHotItem = nullptr;
}

// Changes an existing chord symbol through the dialog. With bFromChunk the dialog starts from the
// symbol's own data, otherwise from the chord chosen last; the result goes to pChord in both
// cases.
void ScoreContext::EditGuitarChord(CGuitarChordChunk* pChord, bool bHidden, bool bFromChunk)
{
    if (pChord == nullptr || m_pTransaction == nullptr)
        return;
    CGuchMainDlg dialog;
    dialog.GetWorkingChord().CopyFrom(bFromChunk ? *pChord : LastGuitarChord());
    dialog.GetWorkingChord().SetPropertyOwner(m_pScore != nullptr ? m_pScore->GetDocumentProperties() : nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    const CGuitarChordChunk& chosen = dialog.GetWorkingChord();
    m_pTransaction->Begin(IDS_UNDO_INSERT_GUITAR_CHORD);
    // The hidden state is set both ways, not just switched on: confirming the dialog with bHidden
    // false makes a hidden chord visible again. It shares one undo step with the new data.
    pChord->SetHiddenUndoable(m_pTransaction, bHidden);
    m_pTransaction->Execute(
        new COpGuitarChordChunkChange(pChord, chosen.GetChordData(), chosen.GetAppearanceOverride()));
    m_pTransaction->End();
    // The layout is made again: the picked entry is gone with it.
    m_pHotItem = nullptr;
    RelayoutAndSync(false);
}

} // namespace qv
