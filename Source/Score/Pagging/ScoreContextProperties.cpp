// A click in the palette's Properties mode opens the dialog of the picked
// object's kind; the accepted dialog becomes one undo step, a cancelled one
// changes nothing. The dialogs keep the defaults of new marks in numbered
// application properties.
#include "Score/Pagging/ScoreContext.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Accelerando.h"
#include "Score/ApplicationProperty.h"
#include "Score/Arpeggio.h"
#include "Score/Barline.h"
#include "Score/Crescendo.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/DynamicsSpanner.h"
#include "Score/GuitarChord.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/MarkTools.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Slur.h"
#include "Score/System.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/TimeSignature.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "Score/Pagging/ToolPalette.h"
#include "Score/Pagging/ObjectPromptFields.h"
#include "Score/Pagging/ScoreEditPrompts.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qv {

namespace {

// Undo labels.
constexpr int kPropertiesUndoAccelerando = 44108;
constexpr int kPropertiesUndoDynamics = 44104;
constexpr int kPropertiesUndoDynamicSymbol = 44109;
constexpr int kPropertiesUndoObject = 44164;
constexpr int kPropertiesUndoTempoWord = 44111;

// Handlers with an apply-to-all or scope choice go on only when the answer equals this value. The
// tempo mark, key, time signature and barline handlers test for the cancel value instead, so there
// any other answer counts as accepted.
constexpr int kPropertiesDialogOk = 1;
constexpr int kPropertiesDialogCancel = 2;

// Tempo-change kinds, their titles, ranges, end defaults and properties.
struct PropertiesTempoKind {
    // Compared with the subtype of the picked accelerando's data; a subtype without a row here
    // gets a dialog with no title, range or stored defaults.
    int nKind;
    UINT nTitle;
    int nMinimum;
    int nMaximum;
    int nEndDefault;
    // The end default sits in the property right after this one, so each row owns two numbers:
    // kind 4 keeps its start in 1049 and its end in 1050. A new row must leave room for both.
    int nStartProperty;
};
// Values are percentages of the tempo. Kind 3 has a range from 100 upwards and the other two a
// range up to 100, which fits the rule in EditAccelerando about which end may be larger.
constexpr PropertiesTempoKind kPropertiesTempoKinds[] = {
    {3, 61463, 100, 400, 150, 1047},
    {4, 61464, 15, 100, 35, 1049},
    {9, 63009, 15, 100, 50, 1051},
};
constexpr int kPropertiesTempoStartDefault = 100;
constexpr UINT kPropertiesTempoStartLabel = 61466;
constexpr UINT kPropertiesTempoEndLabel = 61465;
constexpr UINT kPropertiesTempoQuestion = 61462;

// Crescendo and hairpin ranges (percent) and labels.
constexpr int kPropertiesVelocityMinimum = 10;
constexpr int kPropertiesVelocityMaximum = 200;
constexpr UINT kPropertiesVelocityStartLabel = 61448;
constexpr UINT kPropertiesVelocityEndLabel = 61449;

// Dynamic marks.
constexpr UINT kPropertiesDynamicsTitle = 61459;
constexpr UINT kPropertiesDynamicsLabel = 61461;
constexpr UINT kPropertiesDynamicsQuestion = 61460;
constexpr int kPropertiesDynamicsMinimum = 10;
constexpr int kPropertiesDynamicsMaximum = 127;
// The level of the mark is added to this number, so the sixteen levels take 1031 to 1046 and end
// just before the tempo kinds' first property, 1047.
constexpr int kPropertiesDynamicsFirstProperty = 1031;
// Bounds both the volume table and the property range. A level outside 0 to 15 has no stored
// default and uses the "other" volume.
constexpr int kPropertiesDynamicsKinds = 16;
constexpr int kPropertiesDynamicsOtherVolume = 85;
// Indexed by the mark's level, so the order of the entries must not change: level 5 gives 60 and
// belongs to property 1036.
constexpr int kPropertiesDynamicsVolumes[kPropertiesDynamicsKinds] = {0,   0,   0,   40,  50,  60, 70,  80,
                                                                        90,  100, 110, 110, 110, 30, 120, 75};

// The crescendo and hairpin records by subtype.
constexpr ScoreContext::HairpinSetup kPropertiesCrescendoSetups[2] = {
    {1028, 1029, 70, 130, 61451, 61453},
    {1024, 1023, 130, 70, 61452, 61454},
};
// The property numbers and percentages equal those of the crescendo table, so a default stored
// from a hairpin is also the one offered for a crescendo of the same subtype. Only the text ids
// differ.
constexpr ScoreContext::HairpinSetup kPropertiesHairpinSetups[2] = {
    {1028, 1029, 70, 130, 61447, 61450},
    {1024, 1023, 130, 70, 61447, 61450},
};

// Slurs: the legato extension in percent, its default in property 1027
// with bit 7 for "none".
constexpr UINT kPropertiesSlurTitle = 61480;
constexpr UINT kPropertiesSlurLabel = 61479;
constexpr UINT kPropertiesSlurQuestion = 61481;
constexpr int kPropertiesSlurMinimum = 10;
constexpr int kPropertiesSlurMaximum = 50;
constexpr int kPropertiesSlurFactory = 25;
constexpr int kPropertiesSlurProperty = 1027;
// Lies above the seven bits that hold the percentage, so one integer carries both: 25 with "none"
// is stored as 153, and 153 & 0x7F gives 25 back. The largest extension, 50, fits below the bit.
constexpr int kPropertiesNoneBit = 0x80;

// Tempo words: beats per minute; a default of 0 follows the score's tempo.
constexpr UINT kPropertiesTempoWordTitle = 61456;
constexpr UINT kPropertiesTempoWordLabel = 61455;
constexpr UINT kPropertiesTempoWordQuestion = 61458;
constexpr UINT kPropertiesTempoWordNoneText = 63508;
constexpr int kPropertiesTempoWordMinimum = 20;
constexpr int kPropertiesTempoWordMaximum = 400;
// Stands in when the word has no property of its own, and also as the score's tempo when there is
// no score.
constexpr int kPropertiesTempoWordOther = 120;
constexpr int kPropertiesTempoWordFirstProperty = 1052;
constexpr int kPropertiesTempoWordATempoProperty = 1067;

// The property that holds the default tempo of a tempo word; 0 for none.
int PropertiesTempoWordProperty(int nWord)
{
    // The word's code is added as it is, without subtracting the first code, so renumbering the
    // words would make stored defaults point at other words. A code of 4 in this range reads
    // property 1056.
    if (nWord >= TEMPO_LENTO && nWord <= TEMPO_PRESTISSIMO)
        return kPropertiesTempoWordFirstProperty + nWord;
    // Callers must test for 0 before they read or store, because 0 means "no property" here and
    // not a property number.
    return nWord == TEMPO_A_TEMPO ? kPropertiesTempoWordATempoProperty : 0;
}

CString PropertiesText(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// The one-value form of the dialog (dynamic marks, slurs, tempo words):
// the end row alone, its texts and range, apply to all preset.
void PropertiesSetUpOneValue(DynaChunkFields& dialog, UINT nTitle, UINT nLabel, UINT nQuestion, int nMinimum,
                             int nMaximum)
{
    // The caller still has to fill the current, default and factory end values; this sets only
    // what the three kinds have in common.
    dialog.m_strTitle = PropertiesText(nTitle);
    dialog.m_strEndLabel = PropertiesText(nLabel);
    dialog.m_strApplyToAllText = PropertiesText(nQuestion);
    // With the box preset, accepting the dialog untouched takes the score-wide branch in the
    // callers. The accelerando and hairpin dialogs do not preset it.
    dialog.m_bApplyToAll = TRUE;
    // With the start row hidden, the callers read their result from m_nEnd alone.
    dialog.m_bHideStartRow = true;
    dialog.m_nMinimum = nMinimum;
    dialog.m_nMaximum = nMaximum;
}

// Takes no transaction: the value goes to the application's properties, not into the score's undo
// step. Handlers therefore call it only after the dialog has been accepted.
void PropertiesStoreInt(int nProperty, int nValue)
{
    SetApplicationIntProperty(nProperty, nValue);
}

// The spanner data of a picked piece, when it is of the type.
template <typename T>
T* PropertiesDataOf(CChunk* pChunk)
{
    // Both casts accept null, so a null chunk, a chunk that is no spanner piece and a spanner with
    // other data all give null. The handlers that receive the result return at once on null.
    auto* pPiece = dynamic_cast<CLongChunk*>(pChunk);
    return pPiece != nullptr ? dynamic_cast<T*>(pPiece->GetData()) : nullptr;
}

// The tuplets of the staff in the order they start: by measure, then by x.
std::vector<CTupletChunkData*> PropertiesTupletsInOrder(CStaff* pStaff)
{
    // The sort keys are worked out once per tuplet, so the comparison needs no further lookups in
    // the staff.
    struct Placed {
        CTupletChunkData* pData;
        int nMeasure;
        int x;
    };
    std::vector<Placed> placed;
    for (CLongChunkData* pData : pStaff->GetLongChunks()) {
        auto* pTuplet = dynamic_cast<CTupletChunkData*>(pData);
        // Tuplets without a start measure are left out along with other spanners.
        // EditTupletProperties relies on this when it asks for the measure index of each later
        // entry without a check.
        CMeasure* pMeasure = pTuplet != nullptr ? pTuplet->GetStartMeasure() : nullptr;
        if (pMeasure == nullptr)
            continue;
        auto* pStart = dynamic_cast<CMeasureChunk*>(pTuplet->GetStart());
        // A start that is not a measure chunk sorts as x 0, ahead of tuplets further right in the
        // same measure.
        placed.push_back({pTuplet, pStaff->GetMeasureIndex(pMeasure), pStart != nullptr ? pStart->GetPosition() : 0});
    }
    // The measure decides first and x only within one measure: a tuplet in measure 1 at x 90 comes
    // before one in measure 2 at x 50. The stable sort keeps tuplets at the same place in the
    // staff's list order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.nMeasure != b.nMeasure ? a.nMeasure < b.nMeasure : a.x < b.x;
    });
    std::vector<CTupletChunkData*> tuplets;
    for (const Placed& entry : placed)
        tuplets.push_back(entry.pData);
    return tuplets;
}

// Every chord of the staff, measure by measure.
void PropertiesForEachStem(const CStaff* pStaff, const std::function<void(CStemChunk*)>& fn)
{
    // Missing measures and chunks of other kinds are skipped, so the callback receives a valid
    // chord each time and needs no null check.
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure == nullptr)
            continue;
        for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            // The tag test is what makes the static_cast below valid, so it has to stay in front
            // of it.
            if (pChunk->GetTag() != TAG_VERTICAL_EVENT)
                continue;
            auto* pEvent = static_cast<CVerticalEventChunk*>(pChunk);
            for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
                // An empty voice slot, or one holding something other than a CStemChunk, fails
                // this cast and is passed over.
                if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot)))
                    fn(pStem);
            }
        }
    }
}

// The notes of the staff written as the given one is: the same pitch word,
// accidental and sounding pitch, on a stem of the same value, dots and
// beaming. The note itself is among them.
std::vector<CNoteChunk*> PropertiesSimilarNotes(const CNoteChunk* pModel)
{
    std::vector<CNoteChunk*> notes;
    // Without a stem or a staff there is nothing to compare with, and the result is empty: not
    // even the model note is in it.
    const CDurationChunk* pModelStem = pModel->GetStem();
    const CStaff* pStaff = pModel->GetStaff();
    if (pModelStem == nullptr || pStaff == nullptr)
        return notes;
    // Taken once before the walk and with the same argument as in the comparison below, so both
    // sides are measured alike.
    const int nPitch = pModel->GetSoundingPitch(true);
    PropertiesForEachStem(pStaff, [&](CStemChunk* pStem) {
        // The stem is checked first, so a chord of another value is dropped without looking at its
        // notes. Beaming compares only whether there is a beam, not which one: a beamed eighth
        // matches eighths under other beams but not an unbeamed one.
        if (pStem->GetDurationCode() != pModelStem->GetDurationCode() || pStem->GetDots() != pModelStem->GetDots()
            || (pStem->GetBeam() != nullptr) != (pModelStem->GetBeam() != nullptr))
            return;
        for (CNoteChunk* pNote : pStem->GetNotes()) {
            if (pNote->GetPitchWord() == pModel->GetPitchWord() && pNote->GetAccidental() == pModel->GetAccidental()
                && pNote->GetSoundingPitch(true) == nPitch)
                notes.push_back(pNote);
        }
    });
    return notes;
}

// The notes of every selected chord of the part the note's staff belongs to.
std::vector<CNoteChunk*> PropertiesSelectedNotes(const CNoteChunk* pNote)
{
    std::vector<CNoteChunk*> notes;
    const CStaff* pStaff = pNote->GetStaff();
    // A note without a staff, or a staff without a manager, leaves the loop unentered and the
    // result empty.
    const CSystemManager* pManager = pStaff != nullptr ? pStaff->GetSystemManager() : nullptr;
    for (int i = 0; pManager != nullptr && i < pManager->GetStaffCount(); ++i) {
        PropertiesForEachStem(pManager->GetStaff(i), [&notes](CStemChunk* pStem) {
            // Selection is read from the chord, so a selected chord of three notes adds all three
            // heads, in any staff of the part.
            if (pStem->IsPendingSelected())
                notes.insert(notes.end(), pStem->GetNotes().begin(), pStem->GetNotes().end());
        });
    }
    return notes;
}

} // namespace

// Returns true when the click has been dealt with by EditPropertiesOf or when print preview
// swallows it. It returns false after an expression or guitar chord dialog as well as after a
// click that hit nothing; the optional flag tells those two apart.
bool ScoreContext::EditPropertiesAt(const ScorePointerRecord& click, bool* pDialogShown)
{
    // Cleared before the first return, so the caller never reads an old value. It becomes true
    // only for expressions and guitar chords, not for the dialogs opened through EditPropertiesOf.
    if (pDialogShown != nullptr)
        *pDialogShown = false;
    // A preview is not editable, so the click counts as handled and opens nothing.
    if (IsPrintPreview())
        return true;
    // Has to come before the hot item is read, so that the chunk is taken from the synced state.
    EnsureSynced();
    CChunk* pChunk = m_pHotItem != nullptr ? m_pHotItem->chunk : nullptr;
    // Expressions and guitar chords open their tools' dialogs. After them,
    // as after a click that opened nothing, every column hands its last
    // tempo on to the next one, and a shown tempo curve is laid out again.
    if (pChunk != nullptr && (pChunk->GetTag() == TAG_EXPRESSION || pChunk->GetTag() == TAG_GUITAR_CHORD)) {
        if (pDialogShown != nullptr)
            *pDialogShown = true;
        if (auto* pExpression = dynamic_cast<CExpressionChunk*>(pChunk))
            Marks().EditExpression(0, 0, pExpression, false);
        else
            Marks().EditGuitarChord(dynamic_cast<CGuitarChordChunk*>(pChunk),
                            (GetPaletteMode() & PM_HIDDEN_SYMBOLS) != 0, true);
    } else if (EditPropertiesOf(click, pChunk)) {
        // Skips the tempo pass below. Handlers such as EditAccelerando lay the score out
        // themselves after an accepted change.
        return true;
    }
    if (m_pPart != nullptr)
        m_pPart->GetSystemManager()->PropagateTempo();
    if (m_bEditTempo && m_pSystem != nullptr)
        m_pSystem->Relayout(false);
    return false;
}

// Picks the handler by the chunk's tag. True means the kind was recognised, even if the dialog was
// cancelled or the handler found nothing to edit; false means that no branch took the click. The
// casts may yield null, which the handlers below check for themselves.
bool ScoreContext::EditPropertiesOf(const ScorePointerRecord& click, CChunk* pChunk)
{
    if (pChunk == nullptr) {
        // A staff's handle opens the staff dialog.
        SystemStaffEntry* pEntry = m_pSystem != nullptr ? m_pSystem->FindStaffEntryAt(click.pixel) : nullptr;
        // Without a staff handle under the click, the last thing tried is a multi-measure rest,
        // which has no chunk here and is found by position.
        if (pEntry == nullptr || pEntry->staff == nullptr)
            return EditMultiRestAt(click);
        EditStaffProperties(pEntry->staff, pEntry->line, nullptr, false);
        return true;
    }
    const DWORD nTag = pChunk->GetTag();
    auto* pPiece = dynamic_cast<CLongChunk*>(pChunk);
    // Needed only by the crescendo and hairpin branch at the end; for other chunks it is simply
    // null.
    auto* pDynamics = pPiece != nullptr ? dynamic_cast<CDynamicCommonChunkData*>(pPiece->GetData()) : nullptr;
    // The handlers for "acc~" and "dyns" take no chunk and read m_pHotItem again, so the hot item
    // must still be the clicked one when they run.
    if (nTag == MakeTag("acc~")) {
        EditAccelerando();
        return true;
    }
    if (nTag == MakeTag("dyns")) {
        EditDynamics();
        return true;
    }
    if (nTag == MakeTag("slu~")) {
        EditSlurProperties(PropertiesDataOf<CSlurChunkData>(pChunk));
        return true;
    }
    if (nTag == TAG_TEMPO_WORD) {
        EditTempoWordProperties(dynamic_cast<CTempoSymbolChunk*>(pChunk));
        return true;
    }
    if (nTag == TAG_TEMPO_MARK) {
        EditTempoMark(dynamic_cast<CTempoMarkChunk*>(pChunk));
        return true;
    }
    if (nTag == MakeTag("kysg")) {
        EditKeySignature(dynamic_cast<CKeySignatureChunk*>(pChunk));
        return true;
    }
    if (nTag == MakeTag("tmsg")) {
        EditTimeSignature(dynamic_cast<CTimeSignatureChunk*>(pChunk));
        return true;
    }
    if (nTag == MakeTag("tup~")) {
        EditTupletProperties(PropertiesDataOf<CTupletChunkData>(pChunk));
        return true;
    }
    if (nTag == MakeTag("tri~")) {
        EditTrill(PropertiesDataOf<CTrillChunkData>(pChunk));
        return true;
    }
    if (nTag == TAG_PROGRAM_CHANGE) {
        EditProgramChangeProperties(dynamic_cast<CProgramChangeChunk*>(pChunk));
        return true;
    }
    if (nTag == MakeTag("arpg")) {
        EditArpeggio(dynamic_cast<CArpeggioChunk*>(pChunk));
        return true;
    }
    // Notes and rests share one handler, which works out from the chunk's type which settings
    // apply.
    if (nTag == TAG_NOTE || nTag == TAG_REST) {
        EditNoteProperties(pChunk);
        return true;
    }
    if (nTag == TAG_BARLINE) {
        EditBarline(dynamic_cast<CBarlineChunk*>(pChunk));
        return true;
    }
    if (nTag == MakeTag("cre~") || nTag == MakeTag("dyn~")) {
        const bool bCrescendo = nTag == MakeTag("cre~");
        // Data that is missing or of another type gives subtype 0, which the check below rejects.
        const int nSubtype = pDynamics != nullptr ? pDynamics->GetSubtype() : 0;
        // Keeps the table index within its two entries. The click still counts as handled, so no
        // other dialog is tried.
        if (nSubtype != 1 && nSubtype != 2) {
            LOG(ERROR) << (bCrescendo ? "Wrong crescendo subtype" : "Wrong hairpin subtype");
            return true;
        }
        // Subtypes count from 1 and the tables from 0: a hairpin of subtype 2 uses entry 1, with
        // the defaults 130 and 70.
        EditHairpin(pPiece, (bCrescendo ? kPropertiesCrescendoSetups : kPropertiesHairpinSetups)[nSubtype - 1]);
        return true;
    }
    return false;
}

// False means that the click missed a multi-measure rest, so the caller may go on. Once the dialog
// has been shown the result is true, whether it was accepted, cancelled or left unchanged.
bool ScoreContext::EditMultiRestAt(const ScorePointerRecord& click)
{
    if (m_pLine == nullptr || m_pTransaction == nullptr)
        return false;
    // From the space below the bottom line to the space above the top one.
    m_drawContext.SetCurrentStaffLine(m_pLine);
    // The conversion is relative to the current staff line, which is why that is set just before.
    // The mask keeps the low 16 bits, so a position of -1 is compared as 65535.
    const int nStep = m_drawContext.YToPosition(click.pixel.y, false, POSITION_CURRENT_STAFF) & 0xFFFF;
    // One step of margin on either side: with the bottom line at 2 and the top line at 10,
    // positions 1 to 11 count as a hit.
    if (nStep < m_pLine->m_nBottomLinePos - 1 || nStep > m_pLine->m_nTopLinePos + 1)
        return false;
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (!m_pLine->MeasureAt(click.point.x, false, &pMeasure, &nOffset) || pMeasure == nullptr)
        return false;
    CSystem* pSystem = pMeasure->GetSystem();
    // A count of 0 marks a column that stands for no multi-measure rest.
    if (pSystem == nullptr || pSystem->GetMultiRest() == 0)
        return false;
    RestMeasuresFields dialog;
    dialog.m_bEditsScoreRest = true;
    dialog.m_nMeasures = pSystem->GetMultiRest();
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return true;
    // An accepted but unchanged count returns here, so no empty undo step is left behind.
    if (dialog.m_nMeasures == pSystem->GetMultiRest())
        return true;
    // Begin, change and End come before the layout, so the layout sees the finished change.
    m_pTransaction->Begin(kPropertiesUndoObject);
    pSystem->SetMultiRestUndoable(m_pTransaction, dialog.m_nMeasures);
    m_pTransaction->End();
    RelayoutAndSync(false);
    return true;
}

// Edits the hot accelerando or ritardando-like piece. The name always goes to this piece alone,
// while the values go to it or, on request, to all of its kind in the score.
void ScoreContext::EditAccelerando()
{
    auto* pPiece = m_pHotItem != nullptr ? dynamic_cast<CLongChunk*>(m_pHotItem->chunk) : nullptr;
    auto* pData = pPiece != nullptr ? dynamic_cast<CAccelerandoChunkData*>(pPiece->GetData()) : nullptr;
    if (pData == nullptr || m_pTransaction == nullptr)
        return;
    // Stays null for a subtype missing from the table. The dialog still opens then, but nothing is
    // stored as a default and apply-to-all falls back to this one piece.
    const PropertiesTempoKind* pKind = nullptr;
    for (const PropertiesTempoKind& kind : kPropertiesTempoKinds) {
        if (kind.nKind == pData->GetSubtype())
            pKind = &kind;
    }
    DynaChunkFields dialog;
    dialog.m_strStartLabel = PropertiesText(kPropertiesTempoStartLabel);
    dialog.m_strEndLabel = PropertiesText(kPropertiesTempoEndLabel);
    dialog.m_strApplyToAllText = PropertiesText(kPropertiesTempoQuestion);
    dialog.m_bShowUncommonName = true;
    dialog.m_bShowPercent = true;
    dialog.m_strUncommonName = pData->GetUncommonName();
    // These values are percentages already and pass through unscaled, unlike those of EditHairpin.
    dialog.m_nStart = pData->GetBeginValue();
    dialog.m_nEnd = pData->GetEndValue();
    if (pKind != nullptr) {
        dialog.m_strTitle = PropertiesText(pKind->nTitle);
        dialog.m_nMinimum = pKind->nMinimum;
        dialog.m_nMaximum = pKind->nMaximum;
        dialog.m_nFactoryStart = kPropertiesTempoStartDefault;
        dialog.m_nFactoryEnd = pKind->nEndDefault;
        // A property never stored falls back to the factory value: kind 3 then offers 100 to 150.
        dialog.m_nDefaultStart = ApplicationIntProperty(pKind->nStartProperty, kPropertiesTempoStartDefault);
        dialog.m_nDefaultEnd = ApplicationIntProperty(pKind->nStartProperty + 1, pKind->nEndDefault);
        // An accelerando only speeds up; the others only slow down.
        dialog.m_bEndAtLeastStart = pKind->nKind == 3;
        dialog.m_bEndAtMostStart = pKind->nKind != 3;
    }
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    if (pKind != nullptr) {
        // Reset comes before the future-files choice, so when both are set the values just entered
        // overwrite the factory ones.
        if (dialog.m_bResetRequested) {
            PropertiesStoreInt(pKind->nStartProperty, kPropertiesTempoStartDefault);
            PropertiesStoreInt(pKind->nStartProperty + 1, pKind->nEndDefault);
        }
        if (dialog.m_bFutureFiles != FALSE) {
            PropertiesStoreInt(pKind->nStartProperty, dialog.m_nStart);
            PropertiesStoreInt(pKind->nStartProperty + 1, dialog.m_nEnd);
        }
    }
    m_pTransaction->Begin(kPropertiesUndoAccelerando);
    pData->SetUncommonNameUndoable(m_pTransaction, dialog.m_strUncommonName);
    if (dialog.m_bApplyToAll != FALSE && pKind != nullptr && m_pScore != nullptr)
        m_pScore->SetAccelerandoValuesUndoable(m_pTransaction, pKind->nKind, dialog.m_nStart, dialog.m_nEnd);
    else
        pData->SetBeginEndValuesUndoable(m_pTransaction, dialog.m_nStart, dialog.m_nEnd);
    m_pTransaction->End();
    RelayoutAndSync(false);
}

// Serves crescendo texts and hairpins alike. The setup brings titles, questions and defaults,
// while the tag of the data decides whether there is a name to edit and which score-wide setter is
// called.
void ScoreContext::EditHairpin(CLongChunk* pChunk, const HairpinSetup& setup)
{
    auto* pData = pChunk != nullptr ? dynamic_cast<CRelativeDynamicChunkData*>(pChunk->GetData()) : nullptr;
    if (pData == nullptr || m_pTransaction == nullptr)
        return;
    const bool bCrescendoText = pData->GetTag() == TAG_CRESCENDO;
    DynaChunkFields dialog;
    dialog.m_strTitle = PropertiesText(UINT(setup.nTitle));
    dialog.m_strStartLabel = PropertiesText(kPropertiesVelocityStartLabel);
    dialog.m_strEndLabel = PropertiesText(kPropertiesVelocityEndLabel);
    dialog.m_strApplyToAllText = PropertiesText(UINT(setup.nQuestion));
    dialog.m_nMinimum = kPropertiesVelocityMinimum;
    dialog.m_nMaximum = kPropertiesVelocityMaximum;
    dialog.m_nFactoryStart = setup.nStartDefault;
    dialog.m_nFactoryEnd = setup.nEndDefault;
    dialog.m_nDefaultStart = ApplicationIntProperty(setup.nStartProperty, setup.nStartDefault);
    dialog.m_nDefaultEnd = ApplicationIntProperty(setup.nEndProperty, setup.nEndDefault);
    dialog.m_bShowPercent = true;
    // Subtype 1 may not end below its start and subtype 2 may not end above it; equal values pass
    // both.
    dialog.m_bEndAtLeastStart = pData->GetSubtype() == 1;
    dialog.m_bEndAtMostStart = pData->GetSubtype() == 2;
    // The data is in permill and the dialog in whole percent: 1300 shows as 130. The division
    // drops the last digit, so 705 shows as 70; the way back multiplies by 10.
    dialog.m_nStart = pData->GetBeginPermill() / 10;
    dialog.m_nEnd = pData->GetEndPermill() / 10;
    dialog.m_bShowUncommonName = bCrescendoText;
    if (bCrescendoText)
        dialog.m_strUncommonName = pData->GetUncommonName();
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    // As in EditAccelerando, the reset is written first so that a future-files choice made with it
    // prevails.
    if (dialog.m_bResetRequested) {
        PropertiesStoreInt(setup.nStartProperty, setup.nStartDefault);
        PropertiesStoreInt(setup.nEndProperty, setup.nEndDefault);
    }
    // The defaults are percentages, as new crescendos read them.
    if (dialog.m_bFutureFiles != FALSE) {
        PropertiesStoreInt(setup.nStartProperty, dialog.m_nStart);
        PropertiesStoreInt(setup.nEndProperty, dialog.m_nEnd);
    }
    // The hidden copy on a grand staff's other staff is found by its values,
    // so before they change.
    const CMeasureChunk* pCopyStart =
        DynamicsOnActiveStaffOnly() ? nullptr : CSystemManager::FindPartnerCopy(dynamic_cast<CMeasureChunk*>(pData->GetStart()));
    // The partner is a marker in the other staff's measure, and the data to change hangs on that
    // marker. If any link is missing there is no copy, and the edit touches this piece alone.
    const auto* pCopyMarker = dynamic_cast<const CLongChunkEnd*>(pCopyStart);
    auto* pCopy = pCopyMarker != nullptr ? dynamic_cast<CRelativeDynamicChunkData*>(pCopyMarker->GetData()) : nullptr;
    m_pTransaction->Begin(kPropertiesUndoDynamics);
    if (bCrescendoText)
        pData->SetUncommonNameUndoable(m_pTransaction, dialog.m_strUncommonName);
    const int nSubtype = pData->GetSubtype();
    // Original and copy receive the same values in the same step. Since the copy is found by its
    // values, letting them drift apart would keep the next edit from finding it.
    if (dialog.m_bApplyToAll == FALSE || m_pScore == nullptr) {
        pData->SetBeginEndUndoable(m_pTransaction, dialog.m_nStart * 10, dialog.m_nEnd * 10);
        if (pCopy != nullptr)
            pCopy->SetBeginEndUndoable(m_pTransaction, dialog.m_nStart * 10, dialog.m_nEnd * 10);
    } else if (bCrescendoText) {
        // The score-wide setters are given the subtype, so crescendos and diminuendos are not
        // mixed. The copy is not set separately on this path.
        m_pScore->SetCrescendoPermillUndoable(m_pTransaction, nSubtype, dialog.m_nStart * 10, dialog.m_nEnd * 10);
    } else {
        m_pScore->SetHairpinPermillUndoable(m_pTransaction, nSubtype, dialog.m_nStart * 10, dialog.m_nEnd * 10);
    }
    m_pTransaction->End();
    RelayoutAndSync(false);
}

// Edits the hot dynamic mark: its name, its velocity and, if asked, the default for its level. The
// velocity goes to this mark and its grand-staff copy, or through the score to the marks of that
// level.
void ScoreContext::EditDynamics()
{
    auto* pSymbol = m_pHotItem != nullptr ? dynamic_cast<CDynaSymbolChunk*>(m_pHotItem->chunk) : nullptr;
    if (pSymbol == nullptr || m_pTransaction == nullptr)
        return;
    const int nKind = pSymbol->GetLevel();
    // Guards both the table lookup and the property number. Any other level uses 85 and skips the
    // stores below, which would otherwise write to properties belonging to something else.
    const bool bStored = nKind >= 0 && nKind < kPropertiesDynamicsKinds;
    const int nBuiltIn = bStored ? kPropertiesDynamicsVolumes[nKind] : kPropertiesDynamicsOtherVolume;
    DynaChunkFields dialog;
    PropertiesSetUpOneValue(dialog, kPropertiesDynamicsTitle, kPropertiesDynamicsLabel, kPropertiesDynamicsQuestion,
                            kPropertiesDynamicsMinimum, kPropertiesDynamicsMaximum);
    dialog.m_bShowUncommonName = true;
    dialog.m_strUncommonName = pSymbol->GetUncommonName();
    dialog.m_nEnd = pSymbol->GetVelocity();
    dialog.m_nFactoryEnd = nBuiltIn;
    dialog.m_nDefaultEnd = bStored ? ApplicationIntProperty(kPropertiesDynamicsFirstProperty + nKind, nBuiltIn)
                                   : kPropertiesDynamicsOtherVolume;
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    // Looked up before the velocity changes, for the same reason as in EditHairpin: the partner is
    // matched by its values.
    auto* pCopy = DynamicsOnActiveStaffOnly() ? nullptr : dynamic_cast<CDynaSymbolChunk*>(CSystemManager::FindPartnerCopy(pSymbol));
    m_pTransaction->Begin(kPropertiesUndoDynamicSymbol);
    pSymbol->SetUncommonNameUndoable(m_pTransaction, dialog.m_strUncommonName);
    // Here the two choices exclude each other, and the future-files value wins over the reset,
    // with the same outcome as in EditHairpin.
    if (bStored && dialog.m_bFutureFiles != FALSE)
        PropertiesStoreInt(kPropertiesDynamicsFirstProperty + nKind, dialog.m_nEnd);
    else if (bStored && dialog.m_bResetRequested)
        PropertiesStoreInt(kPropertiesDynamicsFirstProperty + nKind, nBuiltIn);
    if (dialog.m_bApplyToAll != FALSE && m_pScore != nullptr)
        m_pScore->SetDynamicSymbolsUndoable(m_pTransaction, dialog.m_nEnd, nKind);
    else
        pSymbol->SetVelocityUndoable(m_pTransaction, dialog.m_nEnd);
    // After a score-wide change the copy is left to the score's setter; only the single edit has
    // to carry it along.
    if (dialog.m_bApplyToAll == FALSE && pCopy != nullptr)
        pCopy->SetVelocityUndoable(m_pTransaction, dialog.m_nEnd);
    m_pTransaction->End();
    RelayoutAndSync(false);
}

// Edits how far the notes under a slur are lengthened, with "none" kept as a separate flag so that
// the percentage survives while it is off.
void ScoreContext::EditSlurProperties(CSlurChunkData* pSlur)
{
    if (pSlur == nullptr || m_pTransaction == nullptr)
        return;
    const int nDefault = ApplicationIntProperty(kPropertiesSlurProperty, kPropertiesSlurFactory);
    DynaChunkFields dialog;
    PropertiesSetUpOneValue(dialog, kPropertiesSlurTitle, kPropertiesSlurLabel, kPropertiesSlurQuestion,
                            kPropertiesSlurMinimum, kPropertiesSlurMaximum);
    dialog.m_bNoNoneBox = false;
    dialog.m_bShowPercent = true;
    dialog.m_nFactoryEnd = kPropertiesSlurFactory;
    // Unpacks the stored default: 153 becomes 25 with the "none" box ticked, and 25 the same
    // number with the box clear.
    dialog.m_nDefaultEnd = nDefault & 0x7F;
    dialog.m_bDefaultNone = (nDefault & kPropertiesNoneBit) != 0 ? TRUE : FALSE;
    dialog.m_nEnd = pSlur->GetLegatoExtension();
    dialog.m_bNone = pSlur->IsLegatoExtensionOff() ? TRUE : FALSE;
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    // The factory value has no "none" bit, so a reset also turns the extension on for new slurs. A
    // future-files choice made as well overwrites it below.
    if (dialog.m_bResetRequested)
        PropertiesStoreInt(kPropertiesSlurProperty, kPropertiesSlurFactory);
    if (dialog.m_bFutureFiles != FALSE)
        PropertiesStoreInt(kPropertiesSlurProperty, dialog.m_nEnd | (dialog.m_bNone != FALSE ? kPropertiesNoneBit : 0));
    // Either call is one step "Slur properties".
    const bool bOn = dialog.m_bNone == FALSE;
    if (dialog.m_bApplyToAll != FALSE && m_pScore != nullptr)
        m_pScore->SetSlurPropertiesUndoable(m_pTransaction, dialog.m_nEnd, bOn);
    else
        pSlur->SetLegatoExtensionUndoable(m_pTransaction, dialog.m_nEnd, bOn);
    RelayoutAndSync(false);
}

// Edits a tempo word's name and speed. Throughout, a tempo of 0 means that the word follows the
// score's tempo, and the dialog shows this as a ticked "none" box next to the score's number.
void ScoreContext::EditTempoWordProperties(CTempoSymbolChunk* pWord)
{
    if (pWord == nullptr || m_pTransaction == nullptr)
        return;
    const int nWord = pWord->GetWord();
    // 0 for words outside the known ones; such a word can be edited but keeps no default.
    const int nProperty = PropertiesTempoWordProperty(nWord);
    const int nScoreTempo = m_pScore != nullptr ? m_pScore->GetDefaultTempoValue() : kPropertiesTempoWordOther;
    DynaChunkFields dialog;
    PropertiesSetUpOneValue(dialog, kPropertiesTempoWordTitle, kPropertiesTempoWordLabel, kPropertiesTempoWordQuestion,
                            kPropertiesTempoWordMinimum, kPropertiesTempoWordMaximum);
    dialog.m_strNoneText = PropertiesText(kPropertiesTempoWordNoneText);
    dialog.m_bNoNoneBox = false;
    dialog.m_bShowUncommonName = true;
    dialog.m_strUncommonName = pWord->GetUncommonName();
    // Factory defaults: thirty beats a minute per word from Lento on; "a
    // tempo" follows the score.
    if (nWord >= TEMPO_LENTO && nWord <= TEMPO_PRESTISSIMO) {
        // The factor uses the word's code directly, so a code of 4 in this range gives 120.
        dialog.m_nFactoryEnd = nWord * 30;
    } else if (nWord == TEMPO_A_TEMPO) {
        dialog.m_nFactoryEnd = nScoreTempo;
        dialog.m_bFactoryNone = TRUE;
    } else {
        dialog.m_nFactoryEnd = kPropertiesTempoWordOther;
    }
    // The fallback is the factory number set just above, so that has to be filled in first.
    const int nDefault = nProperty != 0 ? ApplicationIntProperty(nProperty, dialog.m_nFactoryEnd) : kPropertiesTempoWordOther;
    // A stored 0 cannot be shown as a tempo, so the field gets the score's tempo and the box on
    // the next line carries the meaning.
    dialog.m_nDefaultEnd = nDefault != 0 ? nDefault : nScoreTempo;
    dialog.m_bDefaultNone = nDefault == 0 ? TRUE : FALSE;
    // The same translation for the word itself: tempo 0 appears as the score's tempo with "none"
    // ticked.
    dialog.m_nEnd = pWord->GetTempo() != 0 ? pWord->GetTempo() : nScoreTempo;
    dialog.m_bNone = pWord->GetTempo() == 0 ? TRUE : FALSE;
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    // Turns the box back into the stored form. With "none" ticked the number in the field is
    // ignored: 96 with the box ticked is kept as 0.
    const int nTempo = dialog.m_bNone != FALSE ? 0 : dialog.m_nEnd;
    m_pTransaction->Begin(kPropertiesUndoTempoWord);
    pWord->SetUncommonNameUndoable(m_pTransaction, dialog.m_strUncommonName);
    // The new default wins over a reset. Resetting "a tempo" stores 0 and not the score's present
    // number, so that it goes on following the score.
    if (nProperty != 0 && dialog.m_bFutureFiles != FALSE)
        PropertiesStoreInt(nProperty, nTempo);
    else if (nProperty != 0 && dialog.m_bResetRequested)
        PropertiesStoreInt(nProperty, dialog.m_bFactoryNone != FALSE ? 0 : dialog.m_nFactoryEnd);
    if (dialog.m_bApplyToAll != FALSE && m_pScore != nullptr)
        m_pScore->SetTempoPropertiesUndoable(m_pTransaction, nTempo, nWord);
    else
        pWord->SetTempoUndoable(m_pTransaction, nTempo);
    m_pTransaction->End();
    RelayoutAndSync(false);
}

// Edits beat unit, dots and tempo of one metronome mark; this dialog has neither an apply-to-all
// choice nor stored defaults.
void ScoreContext::EditTempoMark(CTempoMarkChunk* pMark)
{
    // A metronome mark that is not shown has no dialog.
    if (pMark == nullptr || m_pTransaction == nullptr || !pMark->IsShown())
        return;
    TempoFields dialog;
    pMark->GetData(&dialog.m_nBeatUnit, &dialog.m_nDots, &dialog.m_nTempo);
    if (GetScoreEditPrompts().Ask(dialog) == kPropertiesDialogCancel)
        return;
    // One step "Tempo mark properties"; the mark stays shown.
    pMark->SetDataUndoable(m_pTransaction, dialog.m_nBeatUnit, dialog.m_nDots, dialog.m_nTempo);
    RelayoutAndSync(false);
}

// Ends the key, time signature and tuplet edits in place of a plain RelayoutAndSync. Without a
// current part or its manager the rebuild is skipped and the layout still runs.
void ScoreContext::RebuildEventsAndRelayout()
{
    // A changed key or meter moves notes and rests: the current part's
    // events are built again before the layout.
    if (m_pPart != nullptr && m_pPart->GetSystemManager() != nullptr)
        m_pPart->GetSystemManager()->RebuildVerticalEvents();
    RelayoutAndSync(false);
}

void ScoreContext::EditKeySignature(CKeySignatureChunk* pKey)
{
    if (pKey == nullptr || m_pTransaction == nullptr)
        return;
    KeySignatureFields dialog;
    // The dialog works with one list index for the pair of accidental count and kind. CountOfIndex
    // and KindOfIndex split it again on the way out, so the three must agree on the order of the
    // list.
    dialog.m_nKeyIndex = KeySignatureFields::IndexOfKey(pKey->GetAccidentalCount(), pKey->GetAccidentalKind());
    // The box says "hide" while the key stores "show", so the value is inverted here and again in
    // ChangeUndoable's last argument.
    dialog.m_bHideChange = pKey->GetShowCourtesy() ? FALSE : TRUE;
    if (GetScoreEditPrompts().Ask(dialog) == kPropertiesDialogCancel)
        return;
    m_pTransaction->Begin(kPropertiesUndoObject);
    pKey->ChangeUndoable(m_pTransaction, KeySignatureFields::CountOfIndex(dialog.m_nKeyIndex),
                         KeySignatureFields::KindOfIndex(dialog.m_nKeyIndex), dialog.m_bHideChange == FALSE);
    m_pTransaction->End();
    RebuildEventsAndRelayout();
}

void ScoreContext::EditTimeSignature(CTimeSignatureChunk* pTime)
{
    if (pTime == nullptr || m_pTransaction == nullptr)
        return;
    TimeSignatureFields dialog;
    dialog.m_nNumerator = pTime->GetNumerator();
    dialog.m_nDenominator = pTime->GetDenominator();
    // Inverted in the same way as in EditKeySignature, on reading and on writing.
    dialog.m_bHideChange = pTime->GetShowCourtesy() ? FALSE : TRUE;
    if (GetScoreEditPrompts().Ask(dialog) == kPropertiesDialogCancel)
        return;
    m_pTransaction->Begin(kPropertiesUndoObject);
    // Numbers and courtesy flag go in through one call within the step, so one undo restores them
    // together.
    pTime->ChangeUndoable(m_pTransaction, dialog.m_nNumerator, dialog.m_nDenominator, dialog.m_bHideChange == FALSE);
    m_pTransaction->End();
    RebuildEventsAndRelayout();
}

// Changes the ratio and printed text of this tuplet, then its visibility. Two independent scopes
// can widen the edit: one hides or shows the similar tuplets that follow, the other gives the new
// text to tuplets across the score.
void ScoreContext::EditTupletProperties(CTupletChunkData* pTuplet)
{
    if (pTuplet == nullptr || m_pTransaction == nullptr)
        return;
    TupletFields dialog;
    dialog.m_nDivision = pTuplet->GetActualNotes();
    dialog.m_nValue = pTuplet->GetNormalNotes();
    // The printed text tells whether the second number is shown: "3:2" has a colon and leaves the
    // box clear, "3" ticks it.
    dialog.m_bHideValueNumber = pTuplet->GetText().Find(":", 0) < 0 ? TRUE : FALSE;
    dialog.m_bHideSymbol = pTuplet->IsHidden() ? TRUE : FALSE;
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk) {
        EnsureSynced();
        return;
    }
    m_pTransaction->Begin(kPropertiesUndoObject);
    // Entries below 2, including 0 and negative ones, become 1, so neither side of the ratio can
    // be zero.
    const int nDivision = dialog.m_nDivision < 2 ? 1 : dialog.m_nDivision;
    const int nValue = dialog.m_nValue < 2 ? 1 : dialog.m_nValue;
    CString strText;
    // The text is built from the corrected numbers: 3 and 2 give "3" with the box ticked and "3:2"
    // without.
    if (dialog.m_bHideValueNumber != FALSE)
        strText.Format("%i", nDivision);
    else
        strText.Format("%i:%i", nDivision, nValue);
    // Saved before the ratio changes, because the tuplets after this one still carry the old
    // numbers and are compared with them below.
    const int nOldDivision = pTuplet->GetActualNotes();
    const int nOldValue = pTuplet->GetNormalNotes();
    pTuplet->SetRatioUndoable(m_pTransaction, nDivision, nValue, strText);
    const bool bHide = dialog.m_bHideSymbol != FALSE;
    if (dialog.m_nSymbolScope == 1 && pTuplet->GetStaff() != nullptr) {
        // This tuplet and those of its numbers after it, as long as every
        // measure between them holds one.
        CStaff* pStaff = pTuplet->GetStaff();
        const std::vector<CTupletChunkData*> tuplets = PropertiesTupletsInOrder(pStaff);
        auto it = std::find(tuplets.begin(), tuplets.end(), pTuplet);
        // -1 stands for a tuplet without a start measure. Such a tuplet is not in the ordered list
        // either, so the loop below does not run for it.
        int nLastMeasure = pTuplet->GetStartMeasure() != nullptr ? pStaff->GetMeasureIndex(pTuplet->GetStartMeasure()) : -1;
        pTuplet->SetHiddenUndoable(m_pTransaction, bHide);
        // Starts behind the edited tuplet, which has already been set; if it was not found, the
        // iterator is at the end and nothing follows.
        for (it = it != tuplets.end() ? it + 1 : it; it != tuplets.end(); ++it) {
            const int nMeasure = pStaff->GetMeasureIndex((*it)->GetStartMeasure());
            // With the last match in measure 4, a tuplet in measure 5 continues the run and one in
            // measure 6 ends it.
            if (nMeasure > nLastMeasure + 1)
                break;
            // Only visibility is passed on; the later tuplets keep their own ratio and text.
            if ((*it)->GetActualNotes() == nOldDivision && (*it)->GetNormalNotes() == nOldValue) {
                (*it)->SetHiddenUndoable(m_pTransaction, bHide);
                // Moves on for matching tuplets only. One of another ratio is passed over but does
                // not bridge a gap: matches in measures 4 and 6 with a different tuplet in 5 end
                // the run at 4.
                nLastMeasure = nMeasure;
            }
        }
    } else {
        pTuplet->SetHiddenUndoable(m_pTransaction, bHide);
    }
    // Passes the new ratio, so it has to follow SetRatioUndoable, and it stays inside the same
    // undo step.
    if (dialog.m_nValueNumberScope == 1 && m_pScore != nullptr)
        m_pScore->SetTupletTextUndoable(m_pTransaction, nDivision, nValue, strText);
    m_pTransaction->End();
    // A new ratio changes how long the notes last, so the events are rebuilt before the layout.
    RebuildEventsAndRelayout();
}

void ScoreContext::EditTrill(CTrillChunkData* pTrill)
{
    if (pTrill == nullptr || m_pTransaction == nullptr)
        return;
    TrillFields dialog;
    dialog.m_nLevel = pTrill->GetSpeed();
    // Both fields start from the same speed, so they agree when the dialog opens.
    dialog.m_nNumber = dialog.m_nLevel;
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    // Keeps only the bits that belong to the level, so nothing else from the dialog field reaches
    // the trill.
    const int nLevel = dialog.m_nLevel & TrillFields::kLevelMask;
    // Either call is one step "Trill properties".
    if (dialog.m_bApplyToAll != FALSE && m_pScore != nullptr)
        m_pScore->SetTrillPropertiesUndoable(m_pTransaction, nLevel);
    else
        pTrill->SetSpeedUndoable(m_pTransaction, nLevel);
    RelayoutAndSync(false);
}

void ScoreContext::EditArpeggio(CArpeggioChunk* pArpeggio)
{
    if (pArpeggio == nullptr || m_pTransaction == nullptr)
        return;
    ArpeggioFields dialog;
    // SetValue and GetValue translate between the stored spread and the dialog's own fields; the
    // same converted value goes to the arpeggio, the score and the default.
    dialog.SetValue(pArpeggio->GetPlaybackSpread());
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    const int nValue = dialog.GetValue();
    m_pTransaction->Begin(IDS_UNDO_ARPEGGIO_PROPERTIES);
    if (dialog.m_bApplyToAll != FALSE && m_pScore != nullptr)
        m_pScore->SetArpeggioKindUndoable(m_pTransaction, nValue);
    else
        pArpeggio->SetPlaybackUndoable(m_pTransaction, nValue);
    // The default is an application property, so undoing this step takes back the change to the
    // arpeggio but not this store.
    if (dialog.m_bFutureFiles != FALSE)
        PropertiesStoreInt(PROP_ARPEGGIO_SPREAD, nValue);
    m_pTransaction->End();
    RelayoutAndSync(false);
}

// Gathers head type, hook side, duration, dots, playback and ornament accidentals in one step. A
// clicked note leads to its stem, a rest is used as the duration itself; what needs a note head or
// a stem is skipped when there is none.
void ScoreContext::EditNoteProperties(CChunk* pClicked)
{
    auto* pNote = dynamic_cast<CNoteChunk*>(pClicked);
    CDurationChunk* pDuration = pNote != nullptr ? pNote->GetStem() : dynamic_cast<CDurationChunk*>(pClicked);
    if (pDuration == nullptr || m_pTransaction == nullptr)
        return;
    // Null for a duration that is not a chord. Then just the duration, the dots and the fermata
    // are applied.
    auto* pStem = dynamic_cast<CStemChunk*>(pDuration);
    StemFields dialog;
    dialog.m_pDuration = pDuration;
    dialog.m_pStem = pStem;
    // Whole notes and longer have no head type to choose.
    dialog.m_pNote = pNote != nullptr && pDuration->GetDurationCode() >= 3 ? pNote : nullptr;
    dialog.m_nHeadType = dialog.m_pNote != nullptr ? pNote->GetHeadKind() : 0;
    // Reduces the parameter to the dialog's two choices: any non-zero value becomes 1.
    dialog.m_nHalfBeamSide = pStem != nullptr && pStem->GetParam(PARAM_HOOK_RIGHT) != 0 ? 1 : 0;
    if (GetScoreEditPrompts().Ask(dialog) != kPropertiesDialogOk)
        return;
    m_pTransaction->Begin(kPropertiesUndoObject);
    if (dialog.m_pNote != nullptr) {
        // Begins with the clicked note; the similar notes replace the list, since they include
        // that note, and the selected ones are added to it.
        std::vector<CNoteChunk*> heads{dialog.m_pNote};
        if (dialog.m_bApplySimilar != FALSE)
            heads = PropertiesSimilarNotes(dialog.m_pNote);
        if (dialog.m_bApplySelected != FALSE) {
            // A selected note may already be in the list as a similar one; the search keeps it
            // from being set twice in the step.
            for (CNoteChunk* pSelected : PropertiesSelectedNotes(dialog.m_pNote))
                if (std::find(heads.begin(), heads.end(), pSelected) == heads.end())
                    heads.push_back(pSelected);
        }
        for (CNoteChunk* pHead : heads)
            pHead->SetParamUndoable(m_pTransaction, CNoteChunk::PARAM_HEAD_KIND, dialog.m_nHeadType);
    }
    if (pStem != nullptr)
        pStem->SetParamByIdUndoable(m_pTransaction, PARAM_HOOK_RIGHT, dialog.m_nHalfBeamSide);
    // A damaged file's code the list does not hold stays as it is.
    if (const int nCode = StemFields::DurationCodeOfIndex(dialog.m_nDurationIndex); nCode != 0)
        pDuration->SetDurationCodeUndoable(m_pTransaction, nCode);
    pDuration->SetDotsUndoable(m_pTransaction, dialog.m_nDots, false);
    // Applies one playback setting. Kinds the dialog reports as not present are left alone, and
    // each kind has its own apply-to-all flag, so one can go to the whole score while another
    // stays with this chord.
    const auto applyPlayback = [&](int nKind, int nParam, bool bRests, CDurationChunk* pOwner) {
        if (!dialog.m_bPresent[nKind])
            return;
        const int nByte = dialog.m_nPlaybackByte[nKind];
        if (dialog.m_bKindToAll[nKind] && m_pScore != nullptr)
            m_pScore->SetDurationParamUndoable(m_pTransaction, nParam, nByte, true, bRests);
        else
            pOwner->SetParamByIdUndoable(m_pTransaction, nParam, nByte);
    };
    // Uses the duration and not the stem, so rests can have a fermata too; it is also the one kind
    // whose score-wide change includes rests.
    applyPlayback(StemFields::KIND_FERMATA, CDurationChunk::PARAM_FERMATA_VALUE, true, pDuration);
    if (pStem != nullptr) {
        applyPlayback(StemFields::KIND_ACCENTS, CStemChunk::PARAM_ARTICULATION_12, false, pStem);
        applyPlayback(StemFields::KIND_STACCATO, CStemChunk::PARAM_ARTICULATION_10, false, pStem);
        applyPlayback(StemFields::KIND_TENUTO, CStemChunk::PARAM_ARTICULATION_11, false, pStem);
        // The set is written back as a whole, so it is read after the playback values above have
        // been applied and only its two ornament accidentals are replaced. Reading it earlier
        // could put old values back.
        ArticulationSet set = pStem->GetArticulations();
        set[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE] =
            static_cast<signed char>(StemFields::AccidentalCodeOfIndex(dialog.m_nUpperAccidental));
        set[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW] =
            static_cast<signed char>(StemFields::AccidentalCodeOfIndex(dialog.m_nLowerAccidental));
        pStem->SetArticulationsUndoable(m_pTransaction, set);
    }
    m_pTransaction->End();
    RelayoutAndSync(false);
}

void ScoreContext::EditBarline(CBarlineChunk* pBarline)
{
    if (pBarline == nullptr || m_pTransaction == nullptr)
        return;
    // The playback setting belongs to a column and not to the barline: the one on the left, or the
    // one on the right where there is none on the left.
    CSystem* pColumn = pBarline->GetLeftSystem() != nullptr ? pBarline->GetLeftSystem() : pBarline->GetRightSystem();
    IPropertiesOwner* pDocument = m_pScore != nullptr ? m_pScore->GetDocumentProperties() : nullptr;
    // When the document plays as written, the playback choice is disabled and the column's lock is
    // not written on acceptance either.
    const bool bPlayAsWritten = pDocument != nullptr && pDocument->GetLocalInt(PROP_PLAY_AS_WRITTEN) == 1;
    const int nType = pBarline->GetType();
    BarlineFields dialog;
    dialog.m_bPlaybackEnabled = bPlayAsWritten ? FALSE : TRUE;
    // Splitting the printed line is not offered: the layout has no such
    // edit yet, and a choice that did nothing would mislead.
    dialog.m_bSplitEnabled = FALSE;
    // The repeat count can be edited for these four barline types only.
    dialog.m_bRepeatEnabled = nType == 4 || nType == 6 || nType == 7 || nType == 8 ? TRUE : FALSE;
    // Item 0 is a column locked to its time signature and item 1 an unlocked one; a missing column
    // shows item 0. The write below inverts this again.
    dialog.m_nPlayback = pColumn != nullptr && !pColumn->IsLockedToTimeSignature() ? 1 : 0;
    // A value outside the list is shown as item 0, and accepting the dialog then writes that 0.
    const int nBreak = pBarline->GetLayoutBreak();
    // The list holds the break requests in their order.
    dialog.m_nPageLayout = nBreak >= CBarlineChunk::BREAK_NONE && nBreak <= CBarlineChunk::BREAK_LINE ? nBreak : 0;
    dialog.m_bInvisible = pBarline->IsHidden() ? TRUE : FALSE;
    // The list starts at kFirstRepeatCount, so that count is item 0. A smaller count gives a
    // negative index, which the test before the write below leaves untouched.
    dialog.m_nRepeat = pBarline->GetRepeatCount() - BarlineFields::kFirstRepeatCount;
    if (GetScoreEditPrompts().Ask(dialog) == kPropertiesDialogCancel)
        return;
    m_pTransaction->Begin(kPropertiesUndoObject);
    // Skipped without a column or with playback disabled, so the lock keeps its value while the
    // barline's own settings are still written.
    if (pColumn != nullptr && dialog.m_bPlaybackEnabled != FALSE)
        pColumn->SetLayoutParamUndoable(m_pTransaction, CSystem::PARAM_LOCK_TO_TIME_SIGNATURE,
                                        dialog.m_nPlayback == 0 ? 1 : 0);
    pBarline->SetParamUndoable(m_pTransaction, CBarlineChunk::PARAM_LAYOUT_BREAK, dialog.m_nPageLayout);
    pBarline->SetParamUndoable(m_pTransaction, CBarlineChunk::PARAM_HIDDEN, dialog.m_bInvisible != FALSE ? 1 : 0);
    // A count the list does not hold (from a file) shows no item and stays.
    if (dialog.m_nRepeat >= 0)
        pBarline->SetParamUndoable(m_pTransaction, CBarlineChunk::PARAM_REPEAT_COUNT,
                                   dialog.m_nRepeat + BarlineFields::kFirstRepeatCount);
    m_pTransaction->End();
    RelayoutAndSync(false);
}

} // namespace qv
