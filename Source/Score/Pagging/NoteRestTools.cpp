// The palette's notes and rests: a click in Insert mode puts a chord, a
// note head or a rest of the tool's duration at the point (a new vertical
// event) or into the picked event, changes the picked chord or rest to the
// tool's duration, or gives the picked note the accidental tool's sign.
// Dots, grace, beam and head tools go with the note tool. Every change is
// one undo step under its own label.
#include "Score/Pagging/NoteRestTools.h"

#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DragFeedback.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/TextTools.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

// Undo labels.
constexpr int kNoteLabelNote = 44009;        // "Insert note" (a new event)
constexpr int kNoteLabelNoteInEvent = 44010; // "Insert note"
constexpr int kNoteLabelNotehead = 44007;    // "Add notehead"
constexpr int kNoteLabelRest = 44013;        // "Insert rest" (a new event)
constexpr int kNoteLabelRestInEvent = 44014; // "Insert rest"
constexpr int kNoteLabelAccidental = 44046;  // "Insert accidental"
constexpr int kNoteLabelChangeRest = 44159;
constexpr int kNoteLabelChangeNote = 44158;
constexpr int kNoteLabelFlipStem = 44092;

// Tool ranges and single tools of the palette.
constexpr int kNoteFirstNoteTool = 16400;
constexpr int kNoteLastNoteTool = 16408;
constexpr int kNoteRightBeamTool = 16410;
constexpr int kNoteMiddleBeamTool = 16411;
constexpr int kNoteLeftBeamTool = 16412;
constexpr int kNoteFirstAccidentalTool = 16416;
constexpr int kNoteLastAccidentalTool = 16420;
constexpr int kNoteParenthesisTool = 16421;
constexpr int kNoteFirstRestTool = 16422;
constexpr int kNoteLastRestTool = 16430;
constexpr int kNoteDotTool = 16432;
constexpr int kNoteDoubleDotTool = 16433;
constexpr int kNoteAcciaccaturaTool = 16574;
constexpr int kNoteAppoggiaturaTool = 16575;

// A note or rest goes no further than this many steps beyond the outer
// lines of a staff (none on tablature).
constexpr int kNoteStepReach = 11;
// The middle line of a five-line staff as a position word of this staff,
// and the bit of this staff's selector that a note's pitch word carries.
constexpr unsigned kNoteMiddleLine = 0x88004;
constexpr unsigned kNoteThisStaff = 0x80000;
// A grace chord's stem is half the default length.
constexpr int kNoteGraceStemHeight = CStemChunk::kDefaultStemHeight / 2;

// Mode-word bits read here.
constexpr DWORD kNoteReverseStems = 0x1;

bool NoteIsTablature(const CStaffLine* pLine)
{
    return pLine != nullptr && pLine->m_pStaff != nullptr && pLine->m_pStaff->IsTablature();
}

} // namespace

// The double dot is asked first, so it wins when both dot tools are pressed; with neither pressed
// the result is 0.
int NoteRestTools::SelectedDots()
{
    return IsPaletteToolPressed(kNoteDoubleDotTool) ? 2 : IsPaletteToolPressed(kNoteDotTool) ? 1 : 0;
}

BYTE NoteRestTools::SelectedGraceKind()
{
    return IsPaletteToolPressed(kNoteAcciaccaturaTool) ? 1 : IsPaletteToolPressed(kNoteAppoggiaturaTool) ? 2 : 0;
}

// The exchange clears the pointer before the note sounds, so a second call with no new insertion
// in between plays nothing.
void NoteRestTools::PlayPendingPreview()
{
    if (CNoteChunk* pNote = std::exchange(m_pPendingPreview, nullptr))
        pNote->PlayPreview();
}

// The changes made here are undoable, so a step must already be open; InsertNoteOrRest opens one
// before each call. The event is returned for the caller to fill with a chord or a rest, and a
// null result means there is nothing to fill.
CVerticalEventChunk* NoteRestTools::CreateEventAt(CMeasure* pMeasure, int nOffset)
{
    const int nPlace = pMeasure->PositionFromX(nOffset);
    // A measure that takes a note shows again, loses its repeat sign and
    // leaves a multi-measure rest of its column.
    if (!pMeasure->IsVisible())
        pMeasure->SetVisibleUndoable(Transaction(), true);
    if (pMeasure->GetRepeatLast())
        pMeasure->SetRepeatLastUndoable(Transaction(), false);
    if (CSystem* pSystem = pMeasure->GetSystem(); pSystem != nullptr && pSystem->GetMultiRest() != 0)
        pSystem->SetMultiRestUndoable(Transaction(), 0);
    // A place of 0 or less is raised to 1, so an event is never asked for ahead of place 1.
    return Transaction()->InsertVerticalEvent(pMeasure, std::max(nPlace, 1));
}

// Opens its own step, which is the outermost one when ApplyNoteToolToStem calls it for a click on
// a chord, but is nested when InsertNoteIntoEvent does. The preview depends on that difference.
// Returns null when there is no chord or transaction, or when the insertion fails.
CNoteChunk* NoteRestTools::AddNotehead(CStemChunk* pChord, unsigned nPitch)
{
    if (pChord == nullptr || Transaction() == nullptr)
        return nullptr;
    Transaction()->Begin(kNoteLabelNotehead);
    CNoteChunk* pNote = Transaction()->InsertNote(pChord, nPitch);
    if (pNote != nullptr) {
        // The last head tool pressed, in the palette's order, gives the head.
        for (int nTool : {16569, 16571, 16572, 16570, 16573}) {
            // Each pressed tool overwrites parameter 4, so the order of the list decides. With
            // 16571 and 16570 both pressed the value becomes 3 and then 2, and 2 stays.
            if (IsPaletteToolPressed(nTool))
                pNote->SetParamUndoable(Transaction(), 4, nTool - 16568);
        }
        // Respacing belongs inside the step, so that undoing the head takes the new spacing back
        // with it.
        if (CMeasure* pMeasure = pChord->GetMeasure(); pMeasure != nullptr && pMeasure->GetSystem() != nullptr &&
                                                      IsAutoSpacing())
            pMeasure->GetSystem()->RespaceUndoable(Transaction());
    }
    Transaction()->End();
    // The depth has to be read after End: 0 means that no larger step is still open. Otherwise the
    // note waits in m_pPendingPreview, which holds a single note, so a later nested head replaces
    // an earlier one.
    if (pNote != nullptr && Transaction()->GetDepth() == 0)
        pNote->PlayPreview();
    else if (pNote != nullptr)
        m_pPendingPreview = pNote;
    return pNote;
}

// Builds the chord in one step: stem, head, dots, direction, layer, then beams and spacing. When
// the event is new, the step nests in the one InsertNoteOrRest has opened, and the event must
// already have its grace kind, because the stem length is chosen from it here.
void NoteRestTools::InsertNoteIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots, bool bFlip,
                                       bool bHidden)
{
    if (pEvent == nullptr || Transaction() == nullptr)
        return;
    // The free voice is looked for before Begin, so a full event gives a message and leaves no
    // empty undo step.
    const int nVoice = pEvent->FindFreeVoice();
    if (nVoice < 0) {
        ShowStatusMessage("No free voice for a new note at this place.");
        return;
    }
    Transaction()->Begin(kNoteLabelNoteInEvent);
    CStemChunk* pChord = Transaction()->InsertStem(pEvent, nVoice, nCode);
    if (pChord != nullptr) {
        if (bHidden)
            pChord->SetHiddenUndoable(Transaction(), true);
        AddNotehead(pChord, nPitch | kNoteThisStaff);
        pChord->SetDotsUndoable(Transaction(), nDots, false);
        // Each != reverses the direction once. At pitch 0x88004 with neither flip nor reverse mode
        // the result is true, stem down; a flip alone turns it up, and flip and reverse mode
        // together cancel out, giving down again. At 0x88003 the plain result is up. The mask
        // drops the pitch word's top byte before the comparison.
        const bool bDown =
            (bFlip != ((Context().GetPaletteMode() & kNoteReverseStems) != 0)) != ((nPitch & 0xFFFFFF) >= kNoteMiddleLine);
        if (pEvent->GetGraceKind() != 0)
            pChord->SetHeightUndoable(Transaction(), kNoteGraceStemHeight);
        // The flip is requested only when the stem does not already point the wanted way.
        if (pChord->IsStemDown() != bDown)
            pChord->FlipStemUndoable(Transaction(), true);
        // Up-stem chords use the layers four above their voice: voice 1 gives layer 1 with the
        // stem down and layer 5 with it up.
        pChord->SetLayerUndoable(Transaction(), bDown ? nVoice : nVoice + 4);
        CMeasure* pMeasure = pEvent->GetMeasure();
        if (pMeasure != nullptr)
            pMeasure->NormalizeOwnVoicesUndoable(Transaction());
        // The chord has its final direction and layer by now, and the pressed beam tool acts
        // before the measure is rebeamed and respaced.
        ApplyBeamTool(pChord);
        RebeamAndRespace(pMeasure);
    }
    Transaction()->End();
    // The long chunks are recalculated once this step has been closed, outside its Begin and End.
    if (CStaff* pStaff = pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetStaff() : nullptr)
        pStaff->RecalcLongChunks();
}

// Must run inside an open step, as both callers do. Starting with Right Beam, the first chord is
// beamed to the right and Left Beam is selected, so the next chord is beamed back to the left. The
// else branches matter: with separate tests, the tool selected here could act on the same chord at
// once.
void NoteRestTools::ApplyBeamTool(CStemChunk* pChord)
{
    if (IsPaletteToolPressed(kNoteLeftBeamTool)) {
        pChord->BeamLeftUndoable(Transaction());
        SelectPaletteTool(kNoteRightBeamTool);
    } else if (IsPaletteToolPressed(kNoteRightBeamTool)) {
        pChord->BeamRightUndoable(Transaction());
        SelectPaletteTool(kNoteLeftBeamTool);
    } else if (IsPaletteToolPressed(kNoteMiddleBeamTool)) {
        pChord->BeamMiddleUndoable(Transaction());
    }
}

// A slot outside the event's range is ignored without a message. The duration code and dots are
// used only for a new chord; a tablature chord already in the slot keeps its own and just gains
// the note.
void NoteRestTools::InsertTabNoteIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots,
                                          int nSlot)
{
    if (pEvent == nullptr || Transaction() == nullptr || nSlot < 0 || nSlot >= CVerticalEventChunk::kVoiceSlots)
        return;
    Transaction()->Begin(kNoteLabelNoteInEvent);
    CDurationChunk* pOccupant = pEvent->GetVoiceChunk(nSlot);
    // The cast gives null for an empty slot as well as for an occupant of another kind, so both
    // cases go on to InsertTabStem, whose result is checked before use.
    if (auto* pTabChord = dynamic_cast<CTabulatureStemChunk*>(pOccupant)) {
        // The chord in the slot takes the note.
        Transaction()->InsertTabNoteAtPosition(pTabChord, nPitch);
    } else {
        CTabulatureStemChunk* pChord = Transaction()->InsertTabStem(pEvent, nSlot, nCode);
        if (pChord != nullptr) {
            Transaction()->InsertTabNoteAtPosition(pChord, nPitch);
            pChord->SetDotsUndoable(Transaction(), nDots, false);
        }
    }
    RebeamAndRespace(pEvent->GetMeasure());
    Transaction()->End();
    if (CStaff* pStaff = pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetStaff() : nullptr)
        pStaff->RecalcLongChunks();
}

// On an ordinary staff nSlot is ignored and the first free voice is taken. On tablature the
// clicked slot is the only candidate, and it must be empty.
void NoteRestTools::InsertRestIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots,
                                       bool bHidden, int nSlot)
{
    if (pEvent == nullptr || Transaction() == nullptr)
        return;
    CMeasure* pMeasure = pEvent->GetMeasure();
    const bool bTablature = pMeasure != nullptr && pMeasure->GetStaff() != nullptr && pMeasure->GetStaff()->IsTablature();
    int nVoice = pEvent->FindFreeVoice();
    if (bTablature)
        nVoice = nSlot >= 0 && nSlot < CVerticalEventChunk::kVoiceSlots && pEvent->GetVoiceChunk(nSlot) == nullptr
                     ? nSlot
                     : -1;
    // Both kinds of staff report a missing place as -1, and leaving here, before Begin, keeps the
    // undo list unchanged.
    if (nVoice < 0) {
        ShowStatusMessage("No free voice for a new rest at this place.");
        return;
    }
    Transaction()->Begin(kNoteLabelRestInEvent);
    CRestChunk* pRest = Transaction()->InsertRest(pEvent, nVoice, nCode);
    if (pRest != nullptr) {
        pRest->SetDotsUndoable(Transaction(), nDots, false);
        if (bHidden)
            pRest->SetHiddenUndoable(Transaction(), true);
        // The new rest is already in the event and is counted too, so a total of 2 means one other
        // voice is present. A rest on its own counts 1 and keeps its default height.
        int nFilled = 0;
        for (int i = 0; i < CVerticalEventChunk::kVoiceSlots; ++i)
            nFilled += pEvent->GetVoiceChunk(i) != nullptr ? 1 : 0;
        // Beside other voices the rest stands where it was clicked.
        if (nFilled >= 2)
            Transaction()->Execute(new COpRestBasePitch(pRest, DWORD(nPitch)));
        // Voice normalizing and rebeaming are left out on tablature, while the respacing below
        // applies to both kinds of staff.
        if (!bTablature && pMeasure != nullptr) {
            pMeasure->NormalizeOwnVoicesUndoable(Transaction());
            pMeasure->RebeamUndoable(Transaction());
        }
        if (pMeasure != nullptr && pMeasure->GetSystem() != nullptr && IsAutoSpacing())
            pMeasure->GetSystem()->RespaceUndoable(Transaction());
    }
    Transaction()->End();
}

// First the pressed tool selects the note or the rest branch, then the kind of the picked chunk
// selects the action. With nothing picked, an outer step is opened around both the new event and
// its contents, so one undo removes them together. A picked chunk of a kind the branch does not
// handle leaves the result false.
bool NoteRestTools::InsertNoteOrRest(const ScorePointerRecord& click, bool bPrimary)
{
    const int nTool = Context().GetPaletteTool();
    const bool bHidden = IsHiddenMode();
    const bool bTablature = NoteIsTablature(Line());
    const int nDots = SelectedDots();
    CChunk* pPicked = PickedChunkForTool();
    bool bDone = false;

    if (const int nNoteTool = FindSelectedPaletteTool(kNoteFirstNoteTool, kNoteLastNoteTool); nNoteTool != 0) {
        const int nCode = nTool - (kNoteFirstNoteTool - 1);
        // The staff line has to be set before YToPosition, which is asked for a position on the
        // current staff.
        Drawing().SetCurrentStaffLine(Line());
        // The head goes where the insertion mark showed it, when the mark
        // was drawn for this point.
        const bool bMark = Context().GetDragFeedback()->shown && Context().GetDragFeedback()->curPixel.y == click.pixel.y;
        const int nPitch = bMark ? int(Context().GetDragFeedback()->position)
                               : Drawing().YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF);
        const int nReach = bTablature ? 0 : kNoteStepReach;
        // The low 16 bits hold the step compared with the outer lines: the word 0x88004 gives
        // 0x8004. The staff selector above them must not enter the range test.
        const int nStep = nPitch & 0xFFFF;
        // A tablature chord takes the duration wherever it was clicked.
        if (pPicked != nullptr && pPicked->GetTag() == TAG_TAB_CHORD && nCode >= 1) {
            // This case comes before the range test, so a click outside the staff lines can still
            // change a picked tablature chord.
            ChangeTabNote(static_cast<CDurationChunk*>(pPicked), nCode, nDots);
            if (Part() != nullptr)
                Part()->GetSystemManager()->ClearMarkedAll();
            return true;
        }
        if (nCode < 1 || nStep < Line()->m_nBottomLinePos - nReach || nStep > Line()->m_nTopLinePos + nReach) {
            ShowStatusMessage("A note cannot be placed this far from the staff.");
            return false;
        }
        if (pPicked != nullptr && pPicked->GetTag() == TAG_CHORD) {
            ApplyNoteToolToStem(static_cast<CStemChunk*>(pPicked), nCode, unsigned(nPitch), nDots, !bPrimary,
                                bHidden);
            bDone = true;
        } else if (pPicked != nullptr && pPicked->GetTag() == MakeTag("vert")) {
            auto* pEvent = static_cast<CVerticalEventChunk*>(pPicked);
            // On tablature the button chooses the slot, 0 for the left and 1 for the right, so a
            // right click never means a stem flip there.
            if (bTablature)
                InsertTabNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, bPrimary ? 0 : 1);
            else
                InsertNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, !bPrimary, bHidden);
            bDone = true;
        } else if (pPicked != nullptr && pPicked->GetTag() == TAG_TAB_NOTE) {
            // Digits typed next give the picked tablature note its fret.
            Context().Texts().SetDigitTarget(static_cast<CTabulatureNoteChunk*>(pPicked), true);
            bDone = true;
        } else if (pPicked == nullptr) {
            // With a staff space of 16 the event starts 18 units left of the click, or 9 for a
            // grace note. Tablature uses the full shift even when a grace tool is pressed.
            const int nSpace = Line()->m_nSpace;
            const BYTE nGrace = SelectedGraceKind();
            // The click marks the head's centre; the event stands at its left.
            const int x = click.point.x - (nGrace != 0 && !bTablature ? nSpace * 9 / 16 : nSpace * 9 / 8);
            CMeasure* pMeasure = nullptr;
            int nOffset = 0;
            // The steps opened by the insertion methods nest in this one, so the head's preview is
            // held back until PlayPendingPreview is called.
            Transaction()->Begin(kNoteLabelNote);
            if (Line()->MeasureAt(x, false, &pMeasure, &nOffset) && pMeasure != nullptr) {
                if (CVerticalEventChunk* pEvent = CreateEventAt(pMeasure, nOffset)) {
                    if (bTablature) {
                        InsertTabNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, bPrimary ? 0 : 1);
                    } else {
                        // The grace kind must be set before the chord goes in, because
                        // InsertNoteIntoEvent reads it to halve the stem.
                        if (nGrace != 0)
                            pEvent->SetGraceKindUndoable(Transaction(), nGrace);
                        InsertNoteIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, !bPrimary, bHidden);
                    }
                    bDone = true;
                }
            }
            Transaction()->End();
        }
        if (Part() != nullptr)
            Part()->GetSystemManager()->ClearMarkedAll();
    }

    if (const int nRestTool = FindSelectedPaletteTool(kNoteFirstRestTool, kNoteLastRestTool); nRestTool != 0) {
        // Tool 16422 gives code 1, 16425 gives 4 and the last one, 16430, gives 9.
        const int nCode = nRestTool - (kNoteFirstRestTool - 1);
        Drawing().SetCurrentStaffLine(Line());
        const int nPitch = Drawing().YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF);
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
            Transaction()->Begin(kNoteLabelRest);
            // Unlike a note, a rest uses the click's x as it is, without a shift for the head.
            if (Line()->MeasureAt(click.point.x, false, &pMeasure, &nOffset) && pMeasure != nullptr) {
                if (CVerticalEventChunk* pEvent = CreateEventAt(pMeasure, nOffset)) {
                    InsertRestIntoEvent(pEvent, nCode, unsigned(nPitch), nDots, bHidden, bPrimary ? 0 : 1);
                    bDone = true;
                }
            }
            Transaction()->End();
        }
    }
    return bDone;
}

// Does nothing and opens no step unless an accidental tool is selected and the picked chunk is a
// note.
void NoteRestTools::InsertAccidental()
{
    const int nAccidental = FindSelectedPaletteTool(kNoteFirstAccidentalTool, kNoteLastAccidentalTool);
    auto* pNote = nAccidental != 0 ? dynamic_cast<CNoteChunk*>(PickedChunkForTool()) : nullptr;
    if (pNote == nullptr)
        return;
    static constexpr std::array<int, 5> kValues{0x80, 0xC0, 0x20, 0x30, 0x08};
    // The table follows the tool numbers: 16418 is index 2 and gives 0x20, which the parenthesis
    // tool turns into 0x24.
    int nValue = kValues[size_t(nAccidental - kNoteFirstAccidentalTool)];
    if (IsPaletteToolPressed(kNoteParenthesisTool))
        nValue |= 0x04;
    Transaction()->Begin(kNoteLabelAccidental);
    pNote->SetAccidentalUndoable(Transaction(), nValue);
    // This respacing does not depend on IsAutoSpacing, unlike the one in AddNotehead.
    if (CMeasure* pMeasure = pNote->GetMeasure(); pMeasure != nullptr && pMeasure->GetSystem() != nullptr)
        pMeasure->GetSystem()->RespaceUndoable(Transaction());
    Transaction()->End();
}

// The step is recorded even if the rest already has these values, whereas ChangeTabNote compares
// first. Voices are normalized before the measure is rebeamed and respaced.
void NoteRestTools::ChangeRest(CDurationChunk* pRest, int nCode, int nDots, bool bHidden)
{
    if (pRest == nullptr || Transaction() == nullptr)
        return;
    Transaction()->Begin(kNoteLabelChangeRest);
    pRest->SetDurationCodeUndoable(Transaction(), nCode);
    pRest->SetDotsUndoable(Transaction(), nDots, false);
    pRest->SetHiddenUndoable(Transaction(), bHidden);
    if (CMeasure* pMeasure = pRest->GetMeasure()) {
        pMeasure->NormalizeVoicesUndoable(Transaction(), false, false);
        RebeamAndRespace(pMeasure);
    }
    Transaction()->End();
}

// There are three exclusive outcomes. A flip ignores the tool's duration, dots and hidden state;
// an added head leaves the chord's own duration, dots and beams as they are; everything else
// rewrites the chord in one step. Clicking an existing pitch at the same duration therefore takes
// the third path, which is how dots or a grace tool reach a chord without changing its length.
void NoteRestTools::ApplyNoteToolToStem(CStemChunk* pChord, int nCode, unsigned nPitch, int nDots, bool bFlip,
                                       bool bHidden)
{
    if (pChord == nullptr || Transaction() == nullptr)
        return;
    CMeasure* pMeasure = pChord->GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (bFlip) {
        Transaction()->Begin(kNoteLabelFlipStem);
        pChord->FlipStemUndoable(Transaction(), true);
        Transaction()->End();
        if (pStaff != nullptr)
            pStaff->RecalcLongChunks();
        return;
    }
    // The staff bit goes in before the search as well as the insertion, so both use the same form
    // of the pitch word.
    const unsigned nWord = nPitch | kNoteThisStaff;
    // At the chord's own duration a new pitch is one more head.
    if (nCode == pChord->GetDurationCode() && pChord->FindNoteByPitch(nWord) == nullptr) {
        AddNotehead(pChord, nWord);
        return;
    }
    // The old code is saved before it is overwritten, since two later tests need it. Going from 1
    // to 4 gives the default stem and may flip it; going from 4 to 5 keeps the stem's length and
    // direction.
    const int nOldCode = pChord->GetDurationCode();
    Transaction()->Begin(kNoteLabelChangeNote);
    pChord->SetDurationCodeUndoable(Transaction(), nCode);
    pChord->SetHiddenUndoable(Transaction(), bHidden);
    pChord->SetDotsUndoable(Transaction(), nDots, false);
    // A whole note or breve had no stem: the new one gets its length and
    // turns as a new note's would.
    if (nOldCode <= 2)
        pChord->SetHeightUndoable(Transaction(), nCode < 3 ? 0 : CStemChunk::kDefaultStemHeight);
    // The chord leaves its beam first; only then can beams left with a single stem be found and
    // dissolved, and the staff's long chunks recalculated and purged.
    if (CLongChunkData* pBeam = pChord->GetBeam(); pBeam != nullptr && pStaff != nullptr) {
        pBeam->DeassociateUndoable(Transaction(), pChord);
        pStaff->DissolveSingleStemBeamsUndoable(Transaction());
        pStaff->RecalcAndPurgeLongChunks(Transaction());
    }
    if (nOldCode <= 2 && pChord->IsStemDown() != ((nPitch & 0xFFFFFF) >= kNoteMiddleLine))
        pChord->FlipStemUndoable(Transaction(), true);
    if (pMeasure != nullptr)
        pMeasure->NormalizeVoicesUndoable(Transaction(), false, false);
    const BYTE nGrace = IsPaletteToolPressed(kNoteAcciaccaturaTool)   ? 1
                        : IsPaletteToolPressed(kNoteAppoggiaturaTool) ? 2
                                                                        : 0;
    CVerticalEventChunk* pEvent = pChord->GetVerticalEvent();
    // An event that already has a grace kind keeps it, even if the other grace tool is pressed.
    if (nGrace != 0 && pEvent != nullptr && pEvent->GetGraceKind() == 0) {
        pEvent->SetGraceKindUndoable(Transaction(), nGrace);
        const int nHeight = nCode > 2 ? CStemChunk::kDefaultStemHeight / 2 : 0;
        // The height is signed here, negative for a stem pointing down, so this has to come after
        // the flip above.
        pChord->SetHeightUndoable(Transaction(), pChord->IsStemDown() ? -nHeight : nHeight);
    }
    // The beam tool has to wait until the old beam is gone, or the beam it makes would be taken
    // apart again by the removal above.
    ApplyBeamTool(pChord);
    RebeamAndRespace(pMeasure);
    Transaction()->End();
    if (pStaff != nullptr)
        pStaff->RecalcLongChunks();
}

// No step is recorded when the duration and dots already match, but the staff's long chunks are
// recalculated either way.
void NoteRestTools::ChangeTabNote(CDurationChunk* pChord, int nCode, int nDots)
{
    if (pChord == nullptr || Transaction() == nullptr)
        return;
    if (nCode != pChord->GetDurationCode() || nDots != pChord->GetDots()) {
        Transaction()->Begin(kNoteLabelChangeNote);
        pChord->SetDurationCodeUndoable(Transaction(), nCode);
        pChord->SetDotsUndoable(Transaction(), nDots, false);
        RebeamAndRespace(pChord->GetMeasure());
        Transaction()->End();
    }
    if (CStaff* pStaff = pChord->GetMeasure() != nullptr ? pChord->GetMeasure()->GetStaff() : nullptr)
        pStaff->RecalcLongChunks();
}

} // namespace qv
