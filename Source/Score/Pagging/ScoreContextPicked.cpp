// Edits of the object under the mouse with the palette's tool: the Delete
// tool's cases (a chord, a note head of a cluster or a fret number, a rest,
// an articulation, an accidental of a note or a trill, dots, ties and
// glissandi, a program change, a barline or an ending's close, the
// measure's repeat and multi-rest signs) and dots. Each change is one undo
// step under its label.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/ApplicationProperty.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/GuitarChord.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Note.h"
#include "Score/Operations/ChunkListManager.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/TimeSignature.h"
#include "Score/Trill.h"
#include "Score/VerticalEvent.h"
#include "Score/Pagging/ToolPalette.h"
#include "Score/Pagging/ScoreEditView.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace qv {

namespace {

// Undo labels.
constexpr int kPickedUndoDeleteNote = 44011;
// Each label names one step in the undo list; where steps are nested, as for a note head that
// takes its chord along, both the outer and the inner Begin pass a label.
constexpr int kPickedUndoDeleteNotehead = 44008;
constexpr int kPickedUndoDeleteRest = 44015;
constexpr int kPickedUndoDeleteArticulation = 44042;
constexpr int kPickedUndoDeleteSelectedArticulations = 44199;
constexpr int kPickedUndoDeleteTremolo = 44193;
constexpr int kPickedUndoDeleteFermata = 44161;
constexpr int kPickedUndoDeleteBarline = 44049;
constexpr int kPickedUndoChangeDots = 44085;
constexpr int kPickedUndoRemoveAltRepeat = 44123;
constexpr int kPickedUndoDeleteRepeatLast = 44087;
constexpr int kPickedUndoDeleteMultiRest = 44089;
constexpr int kPickedUndoDeleteMidiEvent = 44182;

// The message before a barline at a system end goes.
constexpr UINT kPickedPromptSystemEndBarline = 54055;
constexpr UINT kPickedMessageBoxType = 65; // OK and Cancel, information icon
constexpr int kPickedAnswerCancel = 2;

// Palette tools.
constexpr int kPickedToolFirstNote = 16400;
// The first and last constants of a range are both part of it. They go in pairs to
// FindSelectedPaletteTool, whose result is nonzero when a tool of the range is selected; single
// tools are tested with IsPaletteToolPressed.
constexpr int kPickedToolLastNote = 16408;
constexpr int kPickedToolCluster = 16409;
constexpr int kPickedToolFirstAccidental = 16416;
constexpr int kPickedToolLastAccidental = 16420;
constexpr int kPickedToolFirstRest = 16422;
constexpr int kPickedToolLastRest = 16430;
constexpr int kPickedToolMultiRest = 16431;
constexpr int kPickedToolDot = 16432;
constexpr int kPickedToolDoubleDot = 16433;
constexpr int kPickedToolFermata = 16439;
constexpr int kPickedToolFirstBarline = 16456;
constexpr int kPickedToolLastBarline = 16461;
constexpr int kPickedToolRepeatLast = 16473;
constexpr int kPickedToolTie = 16414;
constexpr int kPickedToolMultipleTie = 16415;
constexpr int kPickedToolEndingStart = 16468;
constexpr int kPickedToolEndingEnd = 16469;
constexpr int kPickedToolGlissando = 16557;
constexpr int kPickedToolFirstTremolo = 16564;
constexpr int kPickedToolLastTremolo = 16567;
constexpr int kPickedToolProgramChange = 16576;

// Entry flags: the marks of a chord (above, below, the lines beside its
// heads; a rest's fermata shares the first two), a barline at a system end
// (0xC; 0x8 at the end of a line).
constexpr int kPickedEntryMarks = CHORD_ITEM_MARKS;
// A mask of two bits, 0x4 and 0x8, tested for either one. An entry with only the line end bit 0x8
// therefore passes this test too.
constexpr int kPickedEntrySystemEnd = 0xC;
constexpr int kPickedEntryLineEnd = 0x8;


// The articulation tools and the byte of the set each clears.
struct PickedArticulationTool {
    // First tool of the row, itself included; a row for one tool has the same value in nFirst and
    // nLast.
    int nFirst;
    int nLast;
    // Index into ArticulationSet of the byte set to 0 when a tool of the row is selected.
    int nByte;
};
// DeleteAtPoint reads the table twice: to decide whether an articulation tool is selected at all,
// and to find the bytes to clear. A row may cover several tools for one byte, as 16443 to 16446 do
// for the tremolo strokes.
constexpr PickedArticulationTool kPickedArticulationTools[] = {
    {16434, 16434, ArticulationSet::STACCATO},        {16437, 16437, ArticulationSet::ACCENT},
    {16438, 16438, ArticulationSet::SOFT_ACCENT},     {16548, 16548, ArticulationSet::TURN},
    {16435, 16435, ArticulationSet::TENUTO},          {16441, 16441, ArticulationSet::MORDENT},
    {16442, 16442, ArticulationSet::INVERTED_MORDENT}, {16443, 16446, ArticulationSet::TREMOLO_STROKES},
    {16549, 16550, ArticulationSet::BOWING},          {16516, 16517, ArticulationSet::SFORZATO},
};

// An event is empty when none of its voice slots holds a chunk. One remaining voice keeps it in
// the measure.
bool PickedEventIsEmpty(const CVerticalEventChunk* pEvent)
{
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        if (pEvent->GetVoiceChunk(slot) != nullptr)
            return false;
    }
    return true;
}

// One step: the chord or rest goes, its event too when left without
// voices, then what the caller does to the measure.
void PickedDeleteDuration(CTransaction* pTransaction, CDurationChunk* pChunk, int nLabel,
                          const std::function<void(CMeasure*)>& after)
{
    if (pChunk == nullptr || pTransaction == nullptr)
        return;
    // Event and measure are fetched while the chunk is still in place; after its deletion they are
    // reached only through these two pointers.
    CVerticalEventChunk* pEvent = pChunk->GetVerticalEvent();
    CMeasure* pMeasure = pChunk->GetMeasure();
    pTransaction->Begin(nLabel);
    pChunk->DeleteUndoable(pTransaction);
    // Tested after the deletion, so the slot just vacated counts as empty. An event that still
    // carries another voice stays.
    if (pEvent != nullptr && PickedEventIsEmpty(pEvent))
        pEvent->DeleteUndoable(pTransaction);
    // The caller's work runs before End, so one undo brings back the chord together with its old
    // beams and spacing.
    if (pMeasure != nullptr)
        after(pMeasure);
    pTransaction->End();
}

} // namespace

// ---------------------------------------------------------------- palette state

DWORD ScoreContext::PaletteModeWord()
{
    return GetToolPalette().GetMode();
}

int ScoreContext::PaletteCurrentTool()
{
    return GetToolPalette().GetSelectedTool();
}

bool ScoreContext::IsPaletteToolPressed(int nTool)
{
    const BYTE nFlags = GetToolFlags(nTool);
    // Both bits must be set: a tool that is selected but not enabled does not count as pressed.
    return (nFlags & (TOOL_SELECTED | TOOL_ENABLED)) == (TOOL_SELECTED | TOOL_ENABLED);
}

int ScoreContext::FindSelectedPaletteTool(int nFirst, int nLast)
{
    return GetToolPalette().FindSelectedTool(nFirst, nLast);
}

// Reads the document property from whichever property set declares it. Without a score or a
// declaring set the answer is false, and DeleteAtPoint then also removes the partner staff's copy.
bool ScoreContext::DynamicsOnActiveStaffOnly() const
{
    constexpr int kOnActiveStaffOnly = 8388;
    const IPropertiesOwner* pProperties = m_pScore != nullptr ? m_pScore->GetDocumentProperties() : nullptr;
    const CPropertySet* pSet = PropertySetDeclaring(pProperties, kOnActiveStaffOnly);
    return pSet != nullptr && pSet->GetBool(PropertyId(kOnActiveStaffOnly)) != FALSE;
}

// Applies the palette's automatic beaming and spacing after a change, each only when its mode bit
// is set. It begins no step of its own, so callers here run it between their Begin and End.
// Beaming acts on the one measure, spacing on its whole system.
void ScoreContext::RebeamAndRespace(CMeasure* pMeasure)
{
    if (pMeasure == nullptr || m_pTransaction == nullptr)
        return;
    const DWORD nMode = PaletteModeWord();
    if ((nMode & PM_AUTO_BEAMING) != 0)
        pMeasure->RebeamUndoable(m_pTransaction);
    if ((nMode & PM_AUTO_SPACING) != 0 && pMeasure->GetSystem() != nullptr)
        pMeasure->GetSystem()->RespaceUndoable(m_pTransaction);
}

// ---------------------------------------------------------------- Delete tool

void ScoreContext::DeleteNote(CStemChunk* pChord)
{
    // Voices are put in order before beaming and spacing, which then work on the measure as it
    // will stay. Begin and End are in the helper, and a null chord is turned away there.
    PickedDeleteDuration(m_pTransaction, pChord, kPickedUndoDeleteNote, [this](CMeasure* pMeasure) {
        pMeasure->NormalizeVoicesUndoable(m_pTransaction, false, false);
        RebeamAndRespace(pMeasure);
    });
}

// nDelta is a change, not a new count: the dot tool passes -1 and the double dot tool -2. The new
// duration can alter beams and spacing, so both follow in the same step.
void ScoreContext::ChangeDots(CDurationChunk* pChunk, int nDelta)
{
    if (pChunk == nullptr || m_pTransaction == nullptr)
        return;
    m_pTransaction->Begin(kPickedUndoChangeDots);
    pChunk->SetDotsUndoable(m_pTransaction, nDelta, true);
    RebeamAndRespace(pChunk->GetMeasure());
    m_pTransaction->End();
}

// Removes a barline as one undo step, with a question first where it ends a system or line. An
// item that is no barline is ignored.
void ScoreContext::DeleteBarline(ChunkGraphicEntry* pItem)
{
    EnsureSynced();
    auto* pBarline = pItem != nullptr ? dynamic_cast<CBarlineChunk*>(pItem->chunk) : nullptr;
    if (pBarline == nullptr || m_pTransaction == nullptr)
        return;
    // Asked before Begin, so that Cancel leaves neither a change nor an empty step in the undo
    // list.
    if ((pItem->entryFlags & kPickedEntrySystemEnd) != 0 &&
        AfxMessageBox(kPickedPromptSystemEndBarline, kPickedMessageBoxType) == kPickedAnswerCancel)
        return;
    m_pTransaction->Begin(kPickedUndoDeleteBarline);
    // Inside the step and before the barline goes, so that undo covers the frozen widths as well.
    if (m_pSystem != nullptr)
        m_pSystem->FreezeWidths(m_pTransaction);
    // A measure at a line end followed by one that holds only a signature:
    // the two become one measure without the signature, the way to take a
    // signature left over from the next line out of the score.
    bool bMerged = false;
    CSystem* pLeft = pBarline->GetLeftSystem();
    CSystem* pRight = pBarline->GetRightSystem();
    if ((pItem->entryFlags & kPickedEntryLineEnd) != 0 && pLeft != nullptr && pRight != nullptr) {
        // The right column is scanned over all its measures: one event in any of them rules out
        // the merge, while an own key signature in a single one is enough to allow it.
        bool bEvents = false;
        bool bKey = false;
        for (int i = 0; i < pRight->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pRight->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            // A null argument asks for the first event, so a non-null result means the measure has
            // content.
            bEvents = bEvents || pMeasure->FindNextEvent(nullptr) != nullptr;
            bKey = bKey || (pMeasure->OwnsKeySignature() && pMeasure->GetKeySignature() != nullptr);
        }
        // Only a signature the column owns counts, not one it merely takes over from elsewhere.
        const bool bTime = pRight->OwnsTimeSignature() && pRight->GetTimeSignature() != nullptr;
        // Example: a right column without events whose first measure owns a key signature gives
        // bEvents false and bKey true, so the merge takes place. With neither signature the
        // barline is removed in the plain way.
        if (!bEvents && (bKey || bTime)) {
            // Signatures of a kind found on the right go from both columns. If only a key was
            // found, bKey is true and bTime false, and a time signature on the left is kept.
            for (CSystem* pColumn : {pLeft, pRight}) {
                for (int i = 0; bKey && i < pColumn->GetMeasureCount(); ++i) {
                    CMeasure* pMeasure = pColumn->GetMeasure(i);
                    if (pMeasure != nullptr && pMeasure->OwnsKeySignature() && pMeasure->GetKeySignature() != nullptr)
                        pMeasure->GetKeySignature()->DeleteUndoable(m_pTransaction);
                }
                if (bTime && pColumn->OwnsTimeSignature() && pColumn->GetTimeSignature() != nullptr)
                    pColumn->GetTimeSignature()->DeleteUndoable(m_pTransaction);
            }
            bMerged = true;
        }
    }
    // The signatures are deleted first, while both columns still exist separately; bMerged then
    // tells the barline which kind of removal it is.
    pBarline->RemoveUndoable(m_pTransaction, bMerged);
    m_pTransaction->End();
    // Done after End, once the barline is out of the score, since the selection may still refer to
    // it.
    ResetSelection(true);
}

// Deletes what the palette's tool means at the click. The hot item is tried first through one long
// chain in which the first matching case wins, so the order of the cases matters. With no hot item
// left, the measure's own signs under the click are tried. The layout is renewed at the end in
// every case that passes the first test.
void ScoreContext::DeleteAtPoint(const ScorePointerRecord& click)
{
    EnsureSynced();
    if (m_pTransaction == nullptr || IsPrintPreview())
        return;
    const DWORD nMode = PaletteModeWord();
    const int nTool = PaletteCurrentTool();
    // Tool 0 means that none is selected. The Delete tool then takes whatever was hit, so both the
    // note and the rest cases are open.
    const bool bNoTool = nTool == 0;
    const bool bNoteTool = bNoTool || FindSelectedPaletteTool(kPickedToolFirstNote, kPickedToolLastNote) != 0;
    const bool bRestTool = bNoTool || FindSelectedPaletteTool(kPickedToolFirstRest, kPickedToolLastRest) != 0;
    ChunkGraphicEntry* pItem = m_pHotItem;
    CChunk* pChunk = pItem != nullptr ? pItem->chunk : nullptr;
    // The filter has the last word on whether the palette's mode and tool may act on this entry; a
    // refused entry stays the hot item.
    if (pChunk != nullptr && pItem->MatchesFilter(int(nMode & PM_PALETTE_MASK), nTool, 0)) {
        // Read before anything is deleted, because the test that clears the hot item further down
        // needs the tag when the chunk may already be gone.
        const DWORD nTag = pChunk->GetTag();
        // Marks are hit only without a tool. With a note or rest tool a click on a chord's mark
        // still deletes the chord or rest itself.
        const bool bMarks = (pItem->entryFlags & kPickedEntryMarks) != 0 && bNoTool;
        bool bGeneric = false;
        auto* pNote = dynamic_cast<CNoteChunk*>(pChunk);
        auto* pTrill = dynamic_cast<CTrillChunk*>(pChunk);
        const bool bAccidentalTool =
            FindSelectedPaletteTool(kPickedToolFirstAccidental, kPickedToolLastAccidental) != 0;
        // Accidental tools come before the note cases, so that a click on a note clears its
        // accidental and leaves the note standing.
        if (bAccidentalTool && pNote != nullptr) {
            pNote->SetAccidentalUndoable(m_pTransaction, 0);
        } else if (bAccidentalTool && pTrill != nullptr) {
            // The trill stays; its upper note loses the accidental.
            pTrill->SetAccidentalUndoable(m_pTransaction, 0);
        } else if (nTag == TAG_TAB_NOTE && (bNoteTool || IsPaletteToolPressed(kPickedToolCluster))) {
            // A fret number goes alone; the last one takes its chord along.
            bGeneric = true;
        } else if (bNoteTool && nTag == TAG_CHORD) {
            // A click on a mark goes to the generic deletion, which passes the entry's flags on;
            // otherwise the whole chord goes with its undo step.
            if (bMarks)
                bGeneric = true;
            else
                DeleteNote(static_cast<CStemChunk*>(pChunk));
        } else if (bNoteTool && nTag == TAG_TAB_CHORD) {
            // Unlike DeleteNote, a tablature chord gets neither voice clean-up nor beaming
            // afterwards, only spacing when the mode asks for it.
            PickedDeleteDuration(m_pTransaction, static_cast<CDurationChunk*>(pChunk), kPickedUndoDeleteNote,
                                 [this, nMode](CMeasure* pMeasure) {
                                     if ((nMode & PM_AUTO_SPACING) != 0 && pMeasure->GetSystem() != nullptr)
                                         pMeasure->GetSystem()->RespaceUndoable(m_pTransaction);
                                 });
        } else if (bRestTool && nTag == TAG_REST) {
            // The same split as for chords: a hit on the rest's fermata removes only that part, a
            // hit elsewhere the rest.
            if (bMarks) {
                bGeneric = true;
            } else {
                PickedDeleteDuration(m_pTransaction, static_cast<CDurationChunk*>(pChunk), kPickedUndoDeleteRest,
                                     [this](CMeasure* pMeasure) {
                                         pMeasure->NormalizeVoicesUndoable(m_pTransaction, false, false);
                                         RebeamAndRespace(pMeasure);
                                     });
            }
        } else if (IsPaletteToolPressed(kPickedToolCluster) && pNote != nullptr) {
            // Only the clicked head goes; the chord goes with its last one.
            auto* pChord = dynamic_cast<CStemChunk*>(pNote->GetStem());
            // This step encloses the one DeleteNote begins, so the last head and its chord belong
            // together. The chord is tested for emptiness after the head is gone: from two heads
            // one stays and only spacing follows, from one the list is empty and the chord is
            // deleted.
            m_pTransaction->Begin(kPickedUndoDeleteNotehead);
            pNote->DeleteUndoable(m_pTransaction);
            if (pChord != nullptr && pChord->GetNotes().empty())
                DeleteNote(pChord);
            else if (pChord != nullptr && (nMode & PM_AUTO_SPACING) != 0 && pChord->GetMeasure() != nullptr &&
                     pChord->GetMeasure()->GetSystem() != nullptr)
                pChord->GetMeasure()->GetSystem()->RespaceUndoable(m_pTransaction);
            m_pTransaction->End();
        } else if (nTag == TAG_CHORD && [&] {
                       // The lambda only answers whether any articulation tool is selected. When
                       // none is, the chain goes on to the cases below.
                       for (const PickedArticulationTool& tool : kPickedArticulationTools) {
                           if (FindSelectedPaletteTool(tool.nFirst, tool.nLast) != 0)
                               return true;
                       }
                       return false;
                   }()) {
            auto* pChord = static_cast<CStemChunk*>(pChunk);
            m_pTransaction->Begin(kPickedUndoDeleteArticulation);
            if (pChord->IsSelected()) {
                // A selected chord stands for every selected chord of the part.
                m_pTransaction->Begin(kPickedUndoDeleteSelectedArticulations);
                // The reset covers all articulations of the selected chords, whichever
                // articulation tool is pressed; the single chord below loses only the selected
                // kinds.
                if (m_pPart != nullptr)
                    m_pPart->GetSystemManager()->ResetSelectedStemsUndoable(m_pTransaction);
                m_pTransaction->End();
            } else {
                // A local copy of the set is changed and handed to the operation; the chord itself
                // changes only through the transaction. Several selected tools clear several bytes
                // in one operation, and the others keep their values.
                ArticulationSet set = pChord->GetArticulations();
                for (const PickedArticulationTool& tool : kPickedArticulationTools) {
                    if (FindSelectedPaletteTool(tool.nFirst, tool.nLast) != 0)
                        set[tool.nByte] = 0;
                }
                m_pTransaction->Execute(new COpStemArticulationChg(pChord, set));
            }
            m_pTransaction->End();
        } else if (nTag == TAG_CHORD && FindSelectedPaletteTool(kPickedToolFirstTremolo, kPickedToolLastTremolo) != 0 &&
                   static_cast<CStemChunk*>(pChunk)->GetTremolo() != nullptr) {
            auto* pChord = static_cast<CStemChunk*>(pChunk);
            m_pTransaction->Begin(kPickedUndoDeleteTremolo);
            // The condition of this case has already made sure that the chord has a tremolo.
            // Spacing follows in the same step when the mode asks for it.
            pChord->GetTremolo()->DeleteUndoable(m_pTransaction, 0);
            if ((nMode & PM_AUTO_SPACING) != 0 && pChord->GetMeasure() != nullptr &&
                pChord->GetMeasure()->GetSystem() != nullptr)
                pChord->GetMeasure()->GetSystem()->RespaceUndoable(m_pTransaction);
            m_pTransaction->End();
        } else if (IsPaletteToolPressed(kPickedToolFermata) && dynamic_cast<CDurationChunk*>(pChunk) != nullptr) {
            m_pTransaction->Begin(kPickedUndoDeleteFermata);
            // Serves chords and rests alike, as both are duration chunks; the dynamic_cast in the
            // condition is what permits the static_cast here.
            static_cast<CDurationChunk*>(pChunk)->SetFermataUndoable(m_pTransaction, 0);
            m_pTransaction->End();
        } else if (IsPaletteToolPressed(kPickedToolDot) && dynamic_cast<CDurationChunk*>(pChunk) != nullptr) {
            ChangeDots(static_cast<CDurationChunk*>(pChunk), -1);
        } else if (IsPaletteToolPressed(kPickedToolDoubleDot) && dynamic_cast<CDurationChunk*>(pChunk) != nullptr) {
            ChangeDots(static_cast<CDurationChunk*>(pChunk), -2);
        } else if (IsPaletteToolPressed(kPickedToolTie) && pNote != nullptr) {
            // Called while the tie is still there, before the next line removes it.
            HighlightItem(pItem, false, true);
            pNote->DeleteTieOutUndoable(m_pTransaction);
        } else if (IsPaletteToolPressed(kPickedToolGlissando) && pNote != nullptr) {
            pNote->DeleteGlissOutUndoable(m_pTransaction);
        } else if (IsPaletteToolPressed(kPickedToolMultipleTie) && nTag == TAG_CHORD) {
            HighlightItem(pItem, false, true);
            static_cast<CStemChunk*>(pChunk)->DeleteMultipleTieUndoable(m_pTransaction);
        } else if (IsPaletteToolPressed(kPickedToolEndingStart) && nTag == TAG_BARLINE) {
            // No ending starts here, and the one that started here no longer
            // closes where it did.
            auto* pBarline = static_cast<CBarlineChunk*>(pChunk);
            // The closing barline has to be found before the ending numbers are set to 0, while
            // this barline still starts an ending.
            CBarlineChunk* pClose = pBarline->FindEndingClose();
            m_pTransaction->Begin(kPickedUndoRemoveAltRepeat);
            pBarline->SetEndingNumbersUndoable(m_pTransaction, 0);
            // An ending need not have a closing barline; then only the numbers are cleared.
            if (pClose != nullptr)
                pClose->SetEndingStopsUndoable(m_pTransaction, false);
            m_pTransaction->End();
        } else if (IsPaletteToolPressed(kPickedToolEndingEnd) && nTag == TAG_BARLINE) {
            // The ending no longer closes at this barline.
            m_pTransaction->Begin(kPickedUndoRemoveAltRepeat);
            static_cast<CBarlineChunk*>(pChunk)->SetEndingStopsUndoable(m_pTransaction, false);
            m_pTransaction->End();
        } else if (IsPaletteToolPressed(kPickedToolProgramChange) && nTag == TAG_PROGRAM_CHANGE) {
            // The mark goes, and with it the program change it plays (the
            // MIDI model follows the score when the step ends).
            m_pTransaction->Begin(kPickedUndoDeleteMidiEvent);
            pChunk->DeleteUndoable(m_pTransaction);
            m_pTransaction->End();
            // Cleared here because the common test further down does not include program changes;
            // the entry must not be used once its chunk is deleted.
            m_pHotItem = nullptr;
            if (m_pView != nullptr && m_pView->GetEditDocument() != nullptr)
                m_pView->GetEditDocument()->UpdateAllViews(nullptr, 0, nullptr);
        } else if (nTag == TAG_BARLINE &&
                   (bNoTool || FindSelectedPaletteTool(kPickedToolFirstBarline, kPickedToolLastBarline) != 0)) {
            // The call brings its own question and undo step. The hot item is dropped afterwards
            // even when the question was answered with Cancel, and the sync renews the current
            // pointers.
            DeleteBarline(pItem);
            m_pHotItem = nullptr;
            EnsureSynced();
        } else {
            // Any other object goes as a whole, unless a tool of another
            // kind is in the palette.
            bGeneric = bNoTool || nTag == TAG_GUITAR_CHORD || pChunk->GetToolId(nullptr) == nTool;
        }
        if (bGeneric) {
            // The entry's flags tell the object which of its parts was hit
            // (a chord's marks above or below); a guitar chord goes whole.
            CDrawnItem hit;
            // The hit record lives on the stack and is passed by address, so it only describes the
            // click for the length of the DeleteUndoable call.
            hit.chunk = pChunk;
            hit.owner = pItem->owner;
            hit.flags = unsigned(pItem->entryFlags);
            // Unless dynamics belong to one staff only, the hidden copy a
            // mark, hairpin or crescendo has on the grand staff's other
            // staff goes with it, in the same step.
            CMeasureChunk* pCopy = nullptr;
            if (!DynamicsOnActiveStaffOnly()) {
                const auto* pPiece = dynamic_cast<const CLongChunk*>(pChunk);
                CLongChunkData* pData = pPiece != nullptr ? pPiece->GetData() : nullptr;
                // A hairpin or other long object is drawn in pieces that share one data object.
                // Its partner is therefore sought from the start marker, not from the piece that
                // was clicked; other marks are sought directly.
                pCopy = CSystemManager::FindPartnerCopy(
                    pData != nullptr ? dynamic_cast<CMeasureChunk*>(pData->GetStart()) : dynamic_cast<CMeasureChunk*>(pChunk));
            }
            if (pCopy != nullptr) {
                // The enclosing step is needed only when two objects go. Without it the copy and
                // the original would have to be undone one after the other.
                m_pTransaction->Begin(IDS_UNDO_DELETE_SYMBOL);
                // For a long object the partner found is one of its markers, so the shared data is
                // deleted and the whole object goes with it, not just the marker.
                if (const auto* pCopyMarker = dynamic_cast<const CLongChunkEnd*>(pCopy))
                    pCopyMarker->GetData()->DeleteUndoable(m_pTransaction, 0);
                else
                    pCopy->DeleteUndoable(m_pTransaction);
            }
            // A null hit stands for the whole object, as used for guitar chords; the others
            // receive the record and can remove just the part that was hit.
            pChunk->DeleteUndoable(m_pTransaction, nTag == TAG_GUITAR_CHORD ? nullptr : &hit);
            if (pCopy != nullptr)
                m_pTransaction->End();
            RelayoutAndSync(false);
        }
        // These are the cases where the clicked object may be gone, so its entry is forgotten.
        // After clearing an accidental, a dot or a tie the object is still there and stays hot.
        // Only values saved earlier are compared; the chunk itself is not read.
        if (nTag == TAG_CHORD || nTag == TAG_TAB_CHORD || nTag == TAG_REST || bGeneric ||
            (pNote != nullptr && IsPaletteToolPressed(kPickedToolCluster)))
            m_pHotItem = nullptr;
    }
    // The repeat and multi-rest signs belong to a measure and have no hot item, so the measure is
    // found from the click's position on the current line.
    if (m_pHotItem == nullptr && m_pLine != nullptr &&
        (IsPaletteToolPressed(kPickedToolRepeatLast) || IsPaletteToolPressed(kPickedToolMultiRest) || bNoTool)) {
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        // The line must be set in the draw context before the next call, which measures the
        // vertical position on the current staff.
        m_drawContext.SetCurrentStaffLine(m_pLine);
        const int nPosition = m_drawContext.YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF) & 0xFFFF;
        if (m_pLine->MeasureAt(click.point.x, false, &pMeasure, &nOffset) && pMeasure != nullptr) {
            const int nLowest = pMeasure->GetLowestLinePos();
            // Lines lie two positions apart, and one position beyond either outer line still
            // counts. With the lowest line at 10 and five lines at 10 to 18, positions 9 to 19 are
            // accepted.
            const bool bOnStaff = nPosition >= nLowest - 1 && nPosition < nLowest + 2 * pMeasure->GetLineCount();
            // The repeat sign is tried first and needs a click on the staff itself. A multi-rest
            // is accepted at any height in the measure, and one click removes at most one of the
            // two.
            if ((IsPaletteToolPressed(kPickedToolRepeatLast) || bNoTool) && bOnStaff && pMeasure->GetRepeatLast()) {
                m_pTransaction->Begin(kPickedUndoDeleteRepeatLast);
                pMeasure->SetRepeatLastUndoable(m_pTransaction, false);
                m_pTransaction->End();
            } else if ((IsPaletteToolPressed(kPickedToolMultiRest) || bNoTool) && pMeasure->GetSystem() != nullptr &&
                       pMeasure->GetSystem()->GetMultiRest() != 0) {
                m_pTransaction->Begin(kPickedUndoDeleteMultiRest);
                // The multi-rest count is kept by the system, but its removal is asked of the
                // measure that was clicked.
                pMeasure->RemoveMultiRestUndoable(m_pTransaction);
                m_pTransaction->End();
            }
        }
    }
    // Runs for every case, also after the generic deletion has already renewed the layout, so that
    // the view matches the score whichever way was taken.
    RelayoutAndSync(false);
}

} // namespace qv
