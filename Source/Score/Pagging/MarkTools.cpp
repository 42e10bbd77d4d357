// The marks of the palette: the tools that work on barlines, measures and
// the picked chord or note: barlines (a new one splits the column at the
// click), the end of an alternative ending, jump symbols, two-chord
// tremolos, fermatas, articulations, ties and glissandi, pedal steps, the
// repeat sign of the last measure and multi-measure rests; the simple
// symbols (dynamics, tempo words, pedal and breath marks, rehearsal
// numbers) and expressions; metronome marks from the tempo dialog and guitar
// chords from the chord dialog. Each change is one undo step under its own
// label; a click the tool cannot use, or a cancelled dialog, changes nothing.
#include "Score/Pagging/MarkTools.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Score/Barline.h"
#include "Score/DynaSymbol.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpGuitarChord.h"
#include "Score/Operations/OpJump.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/OpText.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SimpleMeasureChunk.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/Text.h"
#include "Score/Tremolo.h"
#include "Score/Pagging/ObjectPromptFields.h"
#include "Score/Pagging/ScoreEditPrompts.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <array>

namespace qv {

namespace {

constexpr int kMarksLabelInsertBarline = 44012;
constexpr int kMarksLabelChangeBarline = 44117;
constexpr int kMarksLabelAltRepeat = 44122;
constexpr int kMarksLabelFermata = 44162;
constexpr int kMarksLabelTempoMark = 44096; // "Insert tempo mark"

// The barline types are computed from these numbers, so the range has to stay unbroken: 16456
// gives type 1 and 16461 gives type 6.
constexpr int kMarksFirstBarlineTool = 16456;
constexpr int kMarksLastBarlineTool = 16461;
constexpr int kMarksEndingStartTool = 16468;
constexpr int kMarksEndingEndTool = 16469;
// The stroke count comes from the distance to the first tool: 16564 gives 1 stroke, 16567 gives 4.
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
constexpr int kMarksMiddleStep = 0x8004;

// Jump symbols: tool and kind.
struct MarksJumpTool {
    int nTool;
    int nKind;
};
// The kinds are listed because they do not follow the tool numbers: 16464 is kind 2 while 16463 is
// kind 3, and no tool here gives kind 10. InsertJumpSymbol takes the first entry whose tool is
// selected.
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

// Articulation tools and their codes.
struct MarksArticulationTool {
    int nTool;
    int nCode;
};
// The codes run from 1 to 15 without a gap, but the tool numbers jump about, so the code cannot be
// computed from the tool. Table order decides when more than one tool matches.
constexpr std::array<MarksArticulationTool, 15> kMarksArticulationTools{{{16434, 1},
                                                                          {16435, 2},
                                                                          {16437, 3},
                                                                          {16438, 4},
                                                                          {16443, 5},
                                                                          {16444, 6},
                                                                          {16445, 7},
                                                                          {16446, 8},
                                                                          {16549, 9},
                                                                          {16550, 10},
                                                                          {16517, 11},
                                                                          {16516, 12},
                                                                          {16548, 13},
                                                                          {16441, 14},
                                                                          {16442, 15}}};

// Simple symbols: tool, tag, value and label.
struct MarksSymbolTool {
    int nTool;
    DWORD nTag;
    int nValue;
    int nLabel;
};
constexpr DWORD kMarksTagDynamics = MakeTag("dyns");
constexpr DWORD kMarksTagTempo = MakeTag("temp");
constexpr DWORD kMarksTagPedal = MakeTag("pedl");
constexpr DWORD kMarksTagBreath = MakeTag("brth");
// This tag only steers InsertSimpleSymbol into its rehearsal branch; it is not passed on to
// InsertSimpleMeasureChunk like the others.
constexpr DWORD kMarksTagRehearsal = MakeTag("fing");
// What nValue means depends on the tag; for rehearsal numbers it counts from 0 and the printed
// number is one higher. The closing row of zeros would match tool 0, which InsertSimpleSymbol
// therefore refuses by itself.
constexpr std::array<MarksSymbolTool, 34> kMarksSymbolTools{{
    {16508, kMarksTagDynamics, 3, 44018},  {16509, kMarksTagDynamics, 4, 44019},
    {16510, kMarksTagDynamics, 5, 44020},  {16511, kMarksTagDynamics, 6, 44021},
    {16512, kMarksTagDynamics, 7, 44023},  {16513, kMarksTagDynamics, 8, 44024},
    {16514, kMarksTagDynamics, 9, 44025},  {16515, kMarksTagDynamics, 10, 44026},
    {16554, kMarksTagDynamics, 13, 44017}, {16555, kMarksTagDynamics, 14, 44027},
    {16558, kMarksTagDynamics, 15, 44022}, {16518, kMarksTagTempo, 1, 44028},
    {16519, kMarksTagTempo, 2, 44029},     {16520, kMarksTagTempo, 3, 44030},
    {16521, kMarksTagTempo, 4, 44031},     {16522, kMarksTagTempo, 5, 44032},
    {16523, kMarksTagTempo, 6, 44033},     {16524, kMarksTagTempo, 7, 44034},
    {16525, kMarksTagTempo, 8, 44035},     {16562, kMarksTagTempo, 9, 44185},
    {16532, kMarksTagPedal, 1, 44036},     {16533, kMarksTagPedal, 0, 44037},
    {16551, kMarksTagBreath, 0, 44038},    {16536, kMarksTagRehearsal, 0, 44039},
    {16537, kMarksTagRehearsal, 1, 44039}, {16538, kMarksTagRehearsal, 2, 44039},
    {16539, kMarksTagRehearsal, 3, 44039}, {16540, kMarksTagRehearsal, 4, 44039},
    {16541, kMarksTagRehearsal, 5, 44039}, {16542, kMarksTagRehearsal, 6, 44039},
    {16543, kMarksTagRehearsal, 7, 44039}, {16544, kMarksTagRehearsal, 8, 44039},
    {16545, kMarksTagRehearsal, 9, 44039}, {0, 0, 0, 0},
}};

} // namespace

// The property holds whether the note is still wanted. If it is false, or there is no application
// or no property store, the function returns without asking anything.
void ShowPianoDynamicsNote()
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    if (pProperties == nullptr || !pProperties->GetBool(PropertyId(kMarksPropShowPianoDynamicsNote)))
        return;
    // The translated texts are kept in named byte arrays so that the pointers handed to AskChecked
    // stay valid for the whole call.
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
    int nCheck = 0;
    GetScoreEditPrompts().AskChecked(title.constData(), text.constData(), check.constData(), kMarksInformationIcon,
                                     nCheck);
    // Only the tick matters; the button that closed the box is not looked at. Storing FALSE makes
    // the test at the top return early from then on.
    if (nCheck != 0)
        pProperties->SetBool(PropertyId(kMarksPropShowPianoDynamicsNote), FALSE);
}

// Goes through the staves of the part, skipping empty slots, and renews the links that run from
// measure to measure along a staff. InsertBarline needs this after a split, because the split puts
// a new column into those chains.
void MarkTools::RefreshStaffContexts()
{
    if (Part() == nullptr)
        return;
    CSystemManager* pManager = Part()->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        if (CStaff* pStaff = pManager->GetStaff(i)) {
            pStaff->RelinkKeySignatures();
            pStaff->UpdateClefContexts();
        }
    }
}

// Works in two ways: a barline under the pointer has its type changed, and any other click splits
// the column it falls in and gives the type to the barline between the halves. Either way the
// change is one undo step.
void MarkTools::InsertBarline(const ScorePointerRecord& click)
{
    if (FindSelectedPaletteTool(kMarksFirstBarlineTool, kMarksLastBarlineTool) == 0 ||
        Transaction() == nullptr || Line() == nullptr)
        return;
    // The pressed button sets the type, for example 16458 gives 16458 - 16455 = 3. A tool that
    // counts as selected without being pressed leaves the type at single.
    int nType = CBarlineChunk::TYPE_SINGLE;
    for (int nTool = kMarksFirstBarlineTool; nTool <= kMarksLastBarlineTool; ++nTool) {
        if (IsPaletteToolPressed(nTool)) {
            nType = nTool - (kMarksFirstBarlineTool - 1);
            break;
        }
    }
    auto* pBarline = HotItem() != nullptr ? dynamic_cast<CBarlineChunk*>(HotItem()->chunk) : nullptr;
    if (pBarline != nullptr) {
        Transaction()->Begin(kMarksLabelChangeBarline);
        // A repeat start drawn at the end of a line keeps its repeat there:
        // the plain styles become its line-end forms.
        const int nNow = pBarline->GetType();
        // Type 1 becomes 4, 2 becomes 7 and 3 becomes 8. This applies only where the barline is
        // drawn in the last column and already has one of those three types; a chosen type of 4 to
        // 6 is used as it is.
        if ((HotItem()->entryFlags & ENTRY_LAST_COLUMN) != 0 && (nNow == 4 || nNow == 7 || nNow == 8) && nType <= 3)
            nType = nType == 1 ? 4 : nType == 2 ? 7 : 8;
        pBarline->SetParamUndoable(Transaction(), CBarlineChunk::PARAM_TYPE, nType);
        Transaction()->End();
    } else {
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        Transaction()->Begin(kMarksLabelInsertBarline);
        // MeasureAt delivers both the measure and the click's offset inside it. The split needs
        // that offset, not the position on the line.
        if (Line()->MeasureAt(click.point.x, false, &pMeasure, &nOffset) && pMeasure != nullptr &&
            pMeasure->GetSystem() != nullptr) {
            CSystem* pColumn = pMeasure->GetSystem();
            // The line keeps the widths it shows, so that the two halves
            // take their share of what the column showed.
            if (Layout() != nullptr)
                Layout()->FreezeWidths(Transaction());
            // A null result means the column was not split, and then neither the layout nor the
            // beams are touched.
            if (CSystem* pNew = pColumn->SplitUndoable(nOffset, Transaction())) {
                // The type goes to the left barline of the new column, which is the one between
                // the two halves.
                if (CBarlineChunk* pBetween = pNew->GetLeftBarline())
                    pBetween->SetParamUndoable(Transaction(), CBarlineChunk::PARAM_TYPE, nType);
                RelayoutAndSync(false);
                for (CSystem* pSide : {pColumn, pNew}) {
                    // IsAutoBeaming stands in the loop condition, so with it switched off no
                    // measure is visited, while the respacing below still depends on its own
                    // setting. Ossia staves keep their beams as they are.
                    for (int i = 0; i < pSide->GetMeasureCount() && IsAutoBeaming(); ++i) {
                        CMeasure* pEach = pSide->GetMeasure(i);
                        if (pEach != nullptr && pEach->GetStaff() != nullptr && !pEach->GetStaff()->IsOssiaStaff())
                            pEach->RebeamUndoable(Transaction());
                    }
                    if (IsAutoSpacing())
                        pSide->RespaceUndoable(Transaction());
                }
                // The key and clef links are renewed only after both halves have been beamed and
                // spaced, and still within the open undo step.
                RefreshStaffContexts();
            }
        }
        Transaction()->End();
    }
    // Both ways end here. The type change has made no relayout of its own, so this is where its
    // view catches up.
    Context().EnsureSynced();
}

// The two ending tools take turns: the start tool sets the passes on the clicked barline and then
// selects the end tool, and the end tool sets the stop and selects the start tool again. A click
// that hits no barline leaves the selected tool alone.
void MarkTools::InsertAlternativeEnding()
{
    auto* pBarline = HotItem() != nullptr ? dynamic_cast<CBarlineChunk*>(HotItem()->chunk) : nullptr;
    if (pBarline == nullptr || Transaction() == nullptr)
        return;
    // The start of an ending asks for its passes; whatever the answer, the
    // next click closes the ending.
    if (IsPaletteToolPressed(kMarksEndingStartTool)) {
        AltEndRepFields dialog;
        // The dialog opens with the passes the barline already has, so an existing ending can be
        // amended instead of entered afresh.
        dialog.m_nMask = DWORD(pBarline->GetEndingNumbers());
        if (GetScoreEditPrompts().Ask(dialog) == IDOK) {
            Transaction()->Begin(kMarksLabelAltRepeat);
            pBarline->SetEndingNumbersUndoable(Transaction(), int(dialog.m_nMask));
            Transaction()->End();
        }
        SelectPaletteTool(kMarksEndingEndTool);
        return;
    }
    if (!IsPaletteToolPressed(kMarksEndingEndTool))
        return;
    Transaction()->Begin(kMarksLabelAltRepeat);
    pBarline->SetEndingStopsUndoable(Transaction(), true);
    Transaction()->End();
    // An ending closed, the next click starts one.
    SelectPaletteTool(kMarksEndingStartTool);
}

// Puts a tremolo between the picked chord and a partner found by FindTremoloCandidate. A chord
// that already has a tremolo keeps its partner and only gets the new stroke count.
void MarkTools::InsertTwoChordTremolo()
{
    const int nTool = FindSelectedPaletteTool(kMarksFirstTremoloTool, kMarksLastTremoloTool);
    auto* pChord = nTool != 0 ? dynamic_cast<CStemChunk*>(PickedChunkForTool()) : nullptr;
    if (pChord == nullptr || Transaction() == nullptr)
        return;
    const int nStrokes = nTool - (kMarksFirstTremoloTool - 1);
    // This case returns before the partner search and the removal of beams, since the pair is
    // already joined.
    if (CLongChunkData* pTremolo = pChord->GetTremolo()) {
        Transaction()->Begin(IDS_UNDO_INSERT_TREMOLO);
        pTremolo->SetPropertyUndoable(Transaction(), CLongTremoloChunkData::kPropertyStrokes, nStrokes);
        Transaction()->End();
        return;
    }
    // The next chord of the voice in the measure, of the same length and
    // dots, neither of them grace nor in a tremolo; short notes unbeamed.
    CStemChunk* pPartner = pChord->FindTremoloCandidate();
    // Without a partner the function leaves before Begin, so no empty undo step is made.
    if (pPartner == nullptr)
        return;
    Transaction()->Begin(IDS_UNDO_INSERT_TREMOLO);
    // GetBeam is asked again for each chord because both may hang on the same beam, which the
    // first round would already have removed.
    for (CStemChunk* pEach : {pChord, pPartner}) {
        if (CLongChunkData* pBeam = pEach->GetBeam())
            pBeam->DeleteUndoable(Transaction(), 0);
    }
    if (CLongTremoloChunkData* pTremolo = Transaction()->CreateLongTremolo(pChord, pPartner))
        pTremolo->SetPropertyUndoable(Transaction(), CLongTremoloChunkData::kPropertyStrokes, nStrokes);
    if (CMeasure* pMeasure = pChord->GetMeasure()) {
        pMeasure->SortChunks();
        // Respacing works on the whole column, not only on this measure, so that the other staves
        // stay aligned with it.
        if (pMeasure->GetSystem() != nullptr && IsAutoSpacing())
            pMeasure->GetSystem()->RespaceUndoable(Transaction());
    }
    Transaction()->End();
}

// Accepts whatever casts to a duration chunk, so chords and rests alike, and puts the fermata on
// the side of it where the click fell.
void MarkTools::InsertFermata(const ScorePointerRecord& click)
{
    if (!IsPaletteToolPressed(kMarksFermataTool) || Transaction() == nullptr)
        return;
    auto* pChunk = dynamic_cast<CDurationChunk*>(PickedChunkForTool());
    if (pChunk == nullptr)
        return;
    // The staff line has to be set before the height is converted, because kMarksFineThisStaff
    // asks for a position on the current staff. Heights come from the click's pixel, while the
    // measure lookups elsewhere use its point.
    Drawing().SetCurrentStaffLine(Line());
    const int nFine = Drawing().YToFinePosition(click.pixel.y, true, kMarksFineThisStaff);
    // Above when the click lies above the middle of the chord or rest.
    const bool bAbove = HotItem()->IsBelow(nFine);
    Transaction()->Begin(kMarksLabelFermata);
    // A value of -1 puts the fermata above and 1 puts it below. The item lying below the click
    // means that the click was above it, hence -1.
    pChunk->SetFermataUndoable(Transaction(), bAbove ? -1 : 1);
    Transaction()->End();
}

// The tie and the glissando need a picked note, the multiple tie a picked chord; a tool whose kind
// of chunk was not hit does nothing. bPrimary is false for the right button, which turns the
// direction of ties and has no effect on a glissando.
void MarkTools::InsertTieOrGlissando(bool bPrimary)
{
    if (Transaction() == nullptr)
        return;
    const bool bTie = IsPaletteToolPressed(kMarksTieTool);
    const bool bMultiple = IsPaletteToolPressed(kMarksMultipleTieTool);
    const bool bGlissando = IsPaletteToolPressed(kMarksGlissandoTool);
    if (!bTie && !bMultiple && !bGlissando)
        return;
    CChunk* pPicked = PickedChunkForTool();
    auto* pNote = dynamic_cast<CNoteChunk*>(pPicked);
    auto* pChord = dynamic_cast<CStemChunk*>(pPicked);
    const bool bHidden = IsHiddenMode();
    bool bChanged = false;
    if (bTie && pNote != nullptr) {
        Context().HighlightItem(HotItem(), false, true);
        // The tie bends away from the middle line; the right button turns it.
        const bool bAboveMiddle = int(pNote->GetPitchWord() & ~kMarksStaffBits) > kMarksMiddleStep;
        // With the primary button a note at step 0x8006 gives false == true, so bBelow is false
        // and the tie bends up; at 0x8002 it gives false == false and the tie bends down. The
        // middle line, 0x8004, is not above itself and goes with the lower notes. The right button
        // reverses each case.
        const bool bBelow = !bPrimary == bAboveMiddle;
        // A null result means there is no note to tie to, and the user is told so in the status
        // line instead of by a dialog.
        if (pNote->TieToNextUndoable(Transaction(), bHidden, bBelow) == nullptr)
            ShowStatusMessage("The note has no following note of the same pitch to tie to.");
        bChanged = true;
    }
    if (bMultiple && pChord != nullptr) {
        Context().HighlightItem(HotItem(), false, true);
        // The right button passes true here, the primary button false; the chord works out the
        // single ties itself.
        pChord->InsertMultipleTieUndoable(Transaction(), !bPrimary);
        bChanged = true;
    }
    if (bGlissando && pNote != nullptr) {
        Context().HighlightItem(HotItem(), false, true);
        pNote->CreateGlissandoUndoable(Transaction());
    }
    // Only the two tie tools set bChanged, so a glissando does not lead to a relayout from here.
    if (bChanged)
        RelayoutAndSync(false);
}

// Adds a step to an existing pedal line, which the click has to hit; the step goes to the place in
// the measure under the pointer.
void MarkTools::InsertPedalStep(const ScorePointerRecord& click)
{
    if (!IsPaletteToolPressed(kMarksPedalLineTool) || HotItem() == nullptr || Transaction() == nullptr ||
        Line() == nullptr)
        return;
    CLongChunkData* pData = nullptr;
    // The pointer may be on a piece of the line or on one of its ends. Both lead to the same
    // shared data, so the step can be added from either.
    if (auto* pPiece = dynamic_cast<CLongChunk*>(HotItem()->chunk))
        pData = pPiece->GetData();
    else if (auto* pEnd = dynamic_cast<CLongChunkEnd*>(HotItem()->chunk))
        pData = pEnd->GetData();
    // The cast of a null pointer is null again, so the single test of pPedal below covers both a
    // click on no spanner and one on a spanner of another kind.
    auto* pPedal = dynamic_cast<CLongPedalChunkData*>(pData);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (pPedal == nullptr || !Line()->MeasureAt(click.point.x, true, &pMeasure, &nOffset) || pMeasure == nullptr)
        return;
    Transaction()->Begin(IDS_UNDO_INSERT_PEDAL);
    // The offset inside the measure is turned into a position in the measure first, as the step is
    // stored by position and not by its place on the page.
    Transaction()->InsertPedalStep(pMeasure, pMeasure->PositionFromX(nOffset), pPedal);
    Transaction()->End();
    RelayoutAndSync(false);
}

// Needs a selected jump tool and a picked barline. The jump is attached to the barline, so the
// exact place of the click plays no part.
void MarkTools::InsertJumpSymbol()
{
    const auto pJump = std::find_if(kMarksJumpTools.begin(), kMarksJumpTools.end(),
                                    [](const MarksJumpTool& each) { return FindSelectedPaletteTool(each.nTool, each.nTool) != 0; });
    // With no jump tool selected the search returns the end of the table. pBarline then stays null
    // and the function leaves before pJump->nKind is read.
    auto* pBarline = pJump != kMarksJumpTools.end() ? dynamic_cast<CBarlineChunk*>(PickedChunkForTool()) : nullptr;
    if (pBarline == nullptr || Transaction() == nullptr)
        return;
    Transaction()->Begin(IDS_UNDO_INSERT_JUMP);
    // The id is drawn before the operation runs because Execute is not used to hand back the new
    // jump; the barline is searched for this id afterwards.
    const DWORD nId = Transaction()->NewObjectId();
    Transaction()->Execute(new COpJumpSymbolIns(pBarline, nId, pJump->nKind));
    CJumpChunk* pNew = pBarline->FindJumpById(nId);
    // In hidden mode the new symbol is hidden inside the same step, so one undo takes back both.
    if (pNew != nullptr && IsHiddenMode())
        pNew->SetHiddenUndoable(Transaction(), true);
    Transaction()->End();
}

// Serves two tools that share the checks on the click. The repeat sign goes to the clicked measure
// alone, the multi-measure rest to its whole column.
void MarkTools::InsertMeasureRest(const ScorePointerRecord& click)
{
    const bool bRepeatLast = IsPaletteToolPressed(kMarksRepeatLastTool);
    const bool bMultiRest = IsPaletteToolPressed(kMarksMultiRestTool);
    if ((!bRepeatLast && !bMultiRest) || Line() == nullptr || Transaction() == nullptr)
        return;
    // Only a click on the staff itself counts.
    Drawing().SetCurrentStaffLine(Line());
    // The mask removes the bits that name the staff, so that 0x28004 compares as 0x8004 with the
    // line's own steps. Both outer staff lines still count as the staff.
    const int nStep = Drawing().YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF) & 0xFFFF;
    if (nStep < Line()->m_nBottomLinePos || nStep > Line()->m_nTopLinePos)
        return;
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (!Line()->MeasureAt(click.point.x, false, &pMeasure, &nOffset) || pMeasure == nullptr ||
        pMeasure->GetSystem() == nullptr)
        return;
    if (bRepeatLast) {
        // The first measure of the part has nothing before it to repeat.
        if (pMeasure->GetSystem()->GetIndex() == 0) {
            ShowStatusMessage("The first measure has no measure before it to repeat.");
            return;
        }
        pMeasure->InsertRepeatLastUndoable(Transaction());
    }
    // The number of measures comes from CustomRestMeasures and not from the click, which only
    // chooses the column.
    if (bMultiRest)
        pMeasure->GetSystem()->SetMultiRestUndoable(Transaction(), CustomRestMeasures());
}

// The dialog is answered before the undo step is opened, so cancelling leaves nothing behind in
// the undo list.
void MarkTools::InsertMetronomeMark(const ScorePointerRecord& click, bool bHidden)
{
    if (!IsPaletteToolPressed(kMarksMetronomeTool) || Line() == nullptr || Transaction() == nullptr)
        return;
    // The dialog starts at quarter = 120.
    TempoFields dialog;
    if (GetScoreEditPrompts().Ask(dialog) != IDOK)
        return;
    Transaction()->Begin(kMarksLabelTempoMark);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    // Line() is asked again because the dialog has run since the first check.
    if (Line() != nullptr && Line()->MeasureAt(click.point.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
        // A measure that is not visible is made visible in the same step, since the mark would
        // otherwise sit in a measure that does not show.
        if (!pMeasure->IsVisible())
            pMeasure->SetVisibleUndoable(Transaction(), true);
        // The mark is first created at its position and then given beat unit, dots and tempo by an
        // operation of its own; both belong to the one step.
        CTempoMarkChunk* pMark = Transaction()->InsertTempoMark(pMeasure, pMeasure->PositionFromX(nOffset),
                                                                 Transaction()->NewObjectId());
        if (pMark != nullptr) {
            Transaction()->Execute(
                new COpTempoMarkData(pMark, dialog.m_nBeatUnit, dialog.m_nDots, dialog.m_nTempo, true));
            if (bHidden)
                pMark->SetHiddenUndoable(Transaction(), true);
        }
    }
    Transaction()->End();
}

// A click on an existing guitar chord edits it; any other click inserts a new one at the position
// under the pointer. The chord dialog runs before the undo step is opened.
void MarkTools::InsertGuitarChord(const ScorePointerRecord& click, bool bHidden)
{
    if (!IsPaletteToolPressed(ID_TOOL_GUITAR_CHORD) || Line() == nullptr || Transaction() == nullptr)
        return;
    // A picked chord is changed from its own record.
    if (auto* pPicked = dynamic_cast<CGuitarChordChunk*>(PickedChunkForTool())) {
        EditGuitarChord(pPicked, bHidden, true);
        return;
    }
    // A new one starts from the chord chosen last.
    CGuitarChordChunk chosen;
    // The dialog works on this local copy, so a cancelled dialog changes neither the score nor the
    // chord it started from.
    chosen.CopyFrom(LastGuitarChord());
    // The copy lies in no measure, so it is told directly whose properties apply. Without a score
    // it gets none.
    chosen.SetPropertyOwner(Score() != nullptr ? Score()->GetDocumentProperties() : nullptr);
    if (GetScoreEditPrompts().AskGuitarChord(chosen) != IDOK)
        return;
    Transaction()->Begin(IDS_UNDO_INSERT_GUITAR_CHORD);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (Line()->MeasureAt(click.point.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
        if (!pMeasure->IsVisible())
            pMeasure->SetVisibleUndoable(Transaction(), true);
        // The chord data and the appearance override are handed over separately, both as the
        // dialog left them in the copy.
        CGuitarChordChunk* pChord =
            CGuitarChordChunk::InsertUndoable(Transaction(), pMeasure, pMeasure->PositionFromX(nOffset),
                                              chosen.GetChordData(), chosen.GetAppearanceOverride());
        if (pChord != nullptr && bHidden)
            pChord->SetHiddenUndoable(Transaction(), true);
    }
    Transaction()->End();
    // The hot item is dropped after the step even if no measure was found under the click.
    ForgetHotItem();
}

// With bFromChunk the dialog starts from the chord itself, otherwise from the chord chosen last;
// in both cases the result is written to pChord. The chord stays in its place, only its content
// and its hidden state change.
void MarkTools::EditGuitarChord(CGuitarChordChunk* pChord, bool bHidden, bool bFromChunk)
{
    if (pChord == nullptr || Transaction() == nullptr)
        return;
    CGuitarChordChunk chosen;
    chosen.CopyFrom(bFromChunk ? *pChord : LastGuitarChord());
    chosen.SetPropertyOwner(Score() != nullptr ? Score()->GetDocumentProperties() : nullptr);
    if (GetScoreEditPrompts().AskGuitarChord(chosen) != IDOK)
        return;
    Transaction()->Begin(IDS_UNDO_INSERT_GUITAR_CHORD);
    // The hidden state is set to bHidden in either direction, so an edit made with bHidden false
    // also brings a hidden chord back into view.
    pChord->SetHiddenUndoable(Transaction(), bHidden);
    Transaction()->Execute(
        new COpGuitarChordChunkChange(pChord, chosen.GetChordData(), chosen.GetAppearanceOverride()));
    Transaction()->End();
    // The layout is made again: the picked entry is gone with it.
    ForgetHotItem();
    RelayoutAndSync(false);
}

// Passes the code of the chosen tool to the picked chord, together with the side of the chord on
// which the click fell. Only chords with stems in the sense of CStemChunk are accepted.
void MarkTools::InsertArticulation(const ScorePointerRecord& click)
{
    auto* pChord = dynamic_cast<CStemChunk*>(PickedChunkForTool());
    if (pChord == nullptr)
        return;
    for (const MarksArticulationTool& tool : kMarksArticulationTools) {
        // A tool counts if it is pressed or if it is the selected one; the search range of a
        // single number asks for exactly this tool.
        if (!IsPaletteToolPressed(tool.nTool) && FindSelectedPaletteTool(tool.nTool, tool.nTool) == 0)
            continue;
        Drawing().SetCurrentStaffLine(Line());
        const int nFine = Drawing().YToFinePosition(click.pixel.y, true, kMarksFineThisStaff);
        // Above when the click lies above the middle of the chord.
        pChord->ChangeArticulationUndoable(Transaction(), tool.nCode, HotItem()->IsBelow(nFine));
        // One click changes one articulation: the first matching entry ends the search even if a
        // later tool is active too.
        return;
    }
}

// Handles the tools of kMarksSymbolTools. The symbol takes either the place of the simple symbol
// it was clicked onto or the position under x with the height nFine, and everything up to the copy
// for the partner staff is one undo step.
void MarkTools::InsertSimpleSymbol(int nTool, int x, int nFine, bool bHidden, ChunkGraphicEntry* pItem)
{
    const auto pSymbol = std::find_if(kMarksSymbolTools.begin(), kMarksSymbolTools.end(),
                                      [nTool](const MarksSymbolTool& each) { return each.nTool == nTool; });
    if (nTool == 0 || pSymbol == kMarksSymbolTools.end() || Transaction() == nullptr || Line() == nullptr)
        return;
    Transaction()->Begin(pSymbol->nLabel);
    // The note is posted as a task and not shown here, so that no dialog opens in the middle of
    // the undo step. ShowPianoDynamicsNote decides later whether it appears at all.
    if (pSymbol->nTag == kMarksTagDynamics)
        PostTask([] { ShowPianoDynamicsNote(); });
    CMeasure* pMeasure = nullptr;
    int nPlace = 0;
    int nPitchPos = nFine;
    // A symbol clicked onto a simple symbol takes its place and height.
    auto* pOld = dynamic_cast<CSimpleMeasureChunk*>(pItem != nullptr ? pItem->chunk : nullptr);
    if (pOld != nullptr && pOld->GetMeasure() != nullptr) {
        // Measure, position and height are read before the old symbol is deleted, because the new
        // one is built from them.
        pMeasure = pOld->GetMeasure();
        nPlace = pOld->GetPosition();
        nPitchPos = int(pOld->GetPitchPos());
        pOld->DeleteUndoable(Transaction());
    } else {
        int nOffset = 0;
        if (Line()->MeasureAt(x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
            nPlace = pMeasure->PositionFromX(nOffset);
            if (!pMeasure->IsVisible())
                pMeasure->SetVisibleUndoable(Transaction(), true);
        }
    }
    // The common base pointer lets the hiding and the height below serve rehearsal marks and
    // simple symbols alike.
    CMeasureSimplePosChunk* pNew = nullptr;
    if (pMeasure != nullptr && pSymbol->nTag == kMarksTagRehearsal) {
        // A rehearsal number is a rehearsal mark whose text is the number.
        if (CTextChunk* pMark = Transaction()->InsertRehearsalMark(pMeasure, nPlace)) {
            // The table counts from 0 and the text from 1: tool 16536 has value 0 and prints 1,
            // tool 16545 has value 9 and prints 10.
            Transaction()->Execute(new COpTextChangeData(
                pMark, CTextLines(CString(std::to_string(pSymbol->nValue + 1).c_str()), TEXT_STYLE_REHEARSAL_MARK)));
            pNew = pMark;
        }
    } else if (pMeasure != nullptr) {
        pNew = Transaction()->InsertSimpleMeasureChunk(pMeasure, pSymbol->nTag, pSymbol->nValue, nPlace);
    }
    if (pNew != nullptr) {
        if (bHidden)
            pNew->SetHiddenUndoable(Transaction(), true);
        // The height is set for every new symbol, taken from the click or, after a replacement,
        // from the old symbol.
        pNew->SetPitchPosUndoable(Transaction(), nPitchPos);
        // The copy for the partner staff comes last, when the dynamic already has its hidden state
        // and its height. The cast relies on the tag, which was tested just before.
        if (pSymbol->nTag == kMarksTagDynamics && !DynamicsOnActiveStaffOnly() && Part() != nullptr)
            Part()->GetSystemManager()->CopyDynamicToPartnerStaff(Transaction(),
                                                                   static_cast<CDynaSymbolChunk*>(pNew));
    }
    Transaction()->End();
}

// With an expression given, only its text changes and x and nFine go unused. With null, a new one
// is inserted at x with the height nFine.
void MarkTools::EditExpression(int x, int nFine, CExpressionChunk* pExpression, bool bHidden)
{
    Context().EnsureSynced();
    if (Transaction() == nullptr)
        return;
    ExpressionFields dialog;
    if (pExpression != nullptr)
        dialog.m_strTerm = pExpression->GetUncommonName();
    // An empty text counts as a cancelled dialog, so this way cannot leave an expression without a
    // text.
    if (GetScoreEditPrompts().Ask(dialog) != IDOK || dialog.m_strTerm.IsEmpty())
        return;
    CMeasure* pMeasure = pExpression != nullptr ? pExpression->GetMeasure() : nullptr;
    int nOffset = 0;
    if (pExpression == nullptr && Line() != nullptr)
        Line()->MeasureAt(x, true, &pMeasure, &nOffset);
    // This test stands before Begin, so a click outside the measures makes no undo step.
    if (pMeasure == nullptr)
        return;
    Transaction()->Begin(pExpression != nullptr ? IDS_UNDO_CHANGE_EXPRESSION : IDS_UNDO_INSERT_EXPRESSION);
    if (pExpression == nullptr) {
        pExpression = Transaction()->InsertExpression(pMeasure, pMeasure->PositionFromX(nOffset));
        // Height and hidden state belong to the new expression only; an existing one keeps both,
        // whatever bHidden says.
        if (pExpression != nullptr) {
            pExpression->SetPitchPosUndoable(Transaction(), nFine);
            if (bHidden)
                pExpression->SetHiddenUndoable(Transaction(), true);
        }
    }
    if (!pMeasure->IsVisible())
        pMeasure->SetVisibleUndoable(Transaction(), true);
    // Both cases meet here to receive the text. The pointer is null only if the insertion gave
    // nothing.
    if (pExpression != nullptr)
        pExpression->SetUncommonNameUndoable(Transaction(), dialog.m_strTerm);
    Transaction()->End();
    // The layout is made again: the picked entry is gone with it.
    ForgetHotItem();
    RelayoutAndSync(false);
}

// The result is true on each path, including those where nothing was inserted.
bool MarkTools::InsertSymbolOrExpression(const PaletteClick& click)
{
    const bool bExpression = click.nTool == ID_TOOL_EXPRESSION;
    // A click with the other button on the expression tool ends here without opening the dialog.
    if (bExpression && !click.bPrimary)
        return true;
    Drawing().SetCurrentStaffLine(Line());
    const int nFine = Drawing().YToFinePosition(click.point.pixel.y, true, kMarksFineThisStaff);
    if (bExpression) {
        // If the hot item is missing or is something else than an expression, the cast gives null
        // and EditExpression inserts a new one.
        EditExpression(click.point.point.x, nFine,
                       dynamic_cast<CExpressionChunk*>(HotItem() != nullptr ? HotItem()->chunk : nullptr),
                       click.bHidden);
    } else {
        InsertSimpleSymbol(click.nTool, click.point.point.x, nFine, click.bHidden, HotItem());
    }
    // EditExpression keeps the hot item when its dialog is cancelled, and InsertSimpleSymbol may
    // have deleted the chunk behind it, so it is dropped here after either call.
    ForgetHotItem();
    return true;
}

} // namespace qv
