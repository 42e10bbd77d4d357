// CStaff: the edits a staff makes to itself, its measures and its spanner
// data: deleting and clearing it with its ossia staves, its names, programs,
// template, flags and drum set, kind conversions, ossia staves and their
// visibility, measure layout in bulk, and the clipboard's stripping.
#include "Ids/StringIds.h"
#include "Score/ScoreObject.h"
#include "Score/Staff.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/MidiInstrument.h"
#include "Score/Clef.h"
#include "Score/InstrumentTemplates.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// The built-in templates a staff converted to tablature follows: six
// strings are a guitar, any other count a bass.
constexpr int kStaffEditingGuitarTemplate = 9;
constexpr int kStaffEditingBassTemplate = 13;
// Measure parameter 5 of an n-string tablature staff is this minus n.
constexpr int kTabLowestLineBase = 32773;

// Decides between the two ways an edit is made: true sends it through an operation that can be
// undone, false makes callers change the staff directly. A transaction that keeps no history
// counts as false, just like a null one.
bool Records(const CTransaction* pTransaction)
{
    return pTransaction != nullptr && pTransaction->HasHistory();
}

// The transaction hands out the id when there is one; otherwise the staff's own counter does. With
// neither, the id is 0.
DWORD NewId(CTransaction* pTransaction, const CStaff* pStaff)
{
    if (pTransaction != nullptr)
        return pTransaction->NewObjectId();
    DWORD* pCounter = pStaff->GetIdCounter();
    return pCounter != nullptr ? TakeNextObjectId(pCounter) : 0;
}

void DeleteClefs(CMeasure* pMeasure, CTransaction* pTransaction)
{
    // The loop runs over a copy of the list, because deleting a clef changes the measure's own
    // list.
    const std::vector<CMeasureChunk*> chunks = pMeasure->GetChunks();
    for (CMeasureChunk* pChunk : chunks) {
        // A chunk from the copy is looked up again in the live list before it is deleted, since an
        // earlier deletion may already have taken it out.
        if (pChunk->GetTag() == TAG_CLEF && std::find(pMeasure->GetChunks().begin(), pMeasure->GetChunks().end(),
                                                      pChunk) != pMeasure->GetChunks().end())
            pChunk->DeleteUndoable(pTransaction);
    }
}

// The sounding pitch of every note of the measure, so that a change of
// clef can give them back.
std::vector<std::pair<CNoteChunk*, int>> StoreSoundingPitches(const CMeasure* pMeasure)
{
    // The result holds plain pointers to notes that stay in the measure. Voice slots that hold no
    // CStemChunk add nothing, so such a measure gives an empty list.
    std::vector<std::pair<CNoteChunk*, int>> pitches;
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot))) {
                for (CNoteChunk* pNote : pStem->GetNotes())
                    pitches.emplace_back(pNote, pNote->GetSoundingPitch(true));
            }
        }
    }
    return pitches;
}

// The progress helpers accept null, which lets one conversion call another with no progress
// object, so that the inner one does not disturb the ranges of the outer one.
void ProgressBegin(IProgress* pProgress, int n)
{
    if (pProgress != nullptr)
        pProgress->BeginRange(n);
}

void ProgressStep(IProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->Step(1);
}

void ProgressEnd(IProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->EndRange();
}

} // namespace

// ------------------------------------------------------------- deleting

void CStaff::ResetSettingsUndoable(CTransaction* pTransaction)
{
    // Without history there is nothing to bring back, so the settings are left as they are; the
    // caller removes the staff right afterwards.
    if (!Records(pTransaction))
        return;
    pTransaction->Execute(new COpStaffNameAbbr(this, CString(), CString()));
    pTransaction->Execute(new COpStaffTemplate(this, 0));
    for (int voice = 0; voice < kVoices; ++voice)
        pTransaction->Execute(new COpStaffVoiceInstr(this, voice, CMidiInstrument::kFollowProgram));
    // The flags and the drum set are passed with the values they already have. These operations
    // change nothing visible; they are there to put the current values into the step, so undo can
    // restore them.
    pTransaction->Execute(new COpStaffBracketing(this, m_nFlags));
    pTransaction->Begin(IDS_UNDO_STAFF_DRUM_SET);
    pTransaction->Execute(new COpStaffDrumSet(this, m_drumSetMap));
    pTransaction->End();
}

void CStaff::DeleteUndoable(CTransaction* pTransaction)
{
    CSystemManager* pManager = m_pSystemManager;
    // A staff that its manager no longer lists is left alone, so a second call on a removed staff
    // does nothing.
    if (pManager == nullptr || pManager->IndexOfStaff(this) < 0)
        return;
    const bool bHistory = Records(pTransaction);
    // The part is fetched now because it is needed for the brackets after the staff has left the
    // manager.
    CPart* pPart = pManager->GetOwner();
    if (pTransaction != nullptr)
        pTransaction->Begin(IDS_UNDO_DELETE_STAFF);
    // Each pass deletes the direct neighbour, so asking for the neighbour again gives the next
    // staff outward. The walk ends at the first staff that is not an ossia of the matching kind.
    // Ossia staves skip this block, so the recursion goes one level deep.
    if (!IsOssiaStaff()) {
        // The ossia staves directly above and below go with their staff.
        for (CStaff* pOssia = GetPrevStaff(); pOssia != nullptr && pOssia->m_nKind == KIND_OSSIA_ABOVE;
             pOssia = GetPrevStaff())
            pOssia->DeleteUndoable(pTransaction);
        for (CStaff* pOssia = GetNextStaff(); pOssia != nullptr && pOssia->m_nKind == KIND_OSSIA_BELOW;
             pOssia = GetNextStaff())
            pOssia->DeleteUndoable(pTransaction);
    }
    // The spanner data go through their own deletion first, so that undo
    // brings them back: the staff's removal keeps no copy of them.
    DeleteAllLongChunksUndoable(pTransaction);
    // Names, template, programs, flags and the drum set go into the step
    // ahead of the removal, which recreates a default staff on undo.
    ResetSettingsUndoable(pTransaction);
    // A copy is walked because deleting measures changes m_measures. Going from last to first
    // leaves the measures before the deleted one in place until their own turn.
    const std::vector<CMeasure*> measures = m_measures;
    for (auto it = measures.rbegin(); it != measures.rend(); ++it) {
        if (*it != nullptr)
            CSystemManager::DeleteMeasureUndoable(*it, pTransaction);
    }
    // The removal comes after the contents and settings are recorded. Undo runs backwards, so it
    // recreates the staff first and then has something to put the settings, measures and spanners
    // back into.
    if (bHistory)
        pTransaction->Execute(new COpStaffDel(this));
    else
        pManager->RemoveStaff(this);
    // The staves that remain close their groups where this one left a gap.
    if (pPart != nullptr)
        pPart->RepairBracketsUndoable(pTransaction);
    if (pTransaction != nullptr)
        pTransaction->End();
}

// Empties the staff but keeps it and its measures, and does the same for the ossia staves next to
// it. Measures that were hidden are shown again.
void CStaff::ClearUndoable(CTransaction* pTransaction)
{
    if (!IsOssiaStaff() && m_pSystemManager != nullptr) {
        // Nothing is removed here, so the walk has to move the index itself, unlike the loops in
        // DeleteUndoable. With this staff at index 3 and ossia staves above it at 1 and 2, it
        // clears 2, then 1, and stops at 0.
        for (int i = m_nIndex - 1; i >= 0; --i) {
            CStaff* pStaff = m_pSystemManager->GetStaff(i);
            if (pStaff == nullptr || pStaff->m_nKind != KIND_OSSIA_ABOVE)
                break;
            pStaff->ClearUndoable(pTransaction);
        }
        // This loop has no upper bound of its own: it ends at the first staff that is not an ossia
        // below, or when GetStaff returns null past the last staff.
        for (int i = m_nIndex + 1;; ++i) {
            CStaff* pStaff = m_pSystemManager->GetStaff(i);
            if (pStaff == nullptr || pStaff->m_nKind != KIND_OSSIA_BELOW)
                break;
            pStaff->ClearUndoable(pTransaction);
        }
    }
    DeleteAllLongChunksUndoable(pTransaction);
    for (size_t i = 0; i < m_measures.size(); ++i) {
        CMeasure* pMeasure = m_measures[i];
        if (pMeasure == nullptr)
            continue;
        pMeasure->DeleteContentsUndoable(pTransaction, false);
        if (!pMeasure->IsVisible())
            pMeasure->SetVisibleUndoable(pTransaction, true);
    }
}

// --------------------------------------------------------------- settings

void CStaff::SetNamesUndoable(CTransaction* pTransaction, const CString& strName, const CString& strAbbreviation)
{
    CString name = strName;
    CString abbreviation = strAbbreviation;
    // A name equal to the template's is not kept: the staff follows its
    // template again, also through a later change of template.
    const CInstrumentTemplateSet* pSet = GetTemplateSet();
    // The template number is checked against the set before it is used. With no set, or a number
    // outside 0 to count - 1, the names are kept exactly as given.
    if (pSet != nullptr && m_nTemplate >= 0 && m_nTemplate < pSet->GetCount()) {
        const auto& entry = pSet->GetTemplate(m_nTemplate);
        if (name == CString(entry.name))
            name.Empty();
        if (abbreviation == CString(entry.abbreviation))
            abbreviation.Empty();
    }
    if (Records(pTransaction))
        pTransaction->Execute(new COpStaffNameAbbr(this, name, abbreviation));
    else
        SetNames(name, abbreviation);
}

// Sets the program of one voice and returns false for a voice outside 0 to kVoices - 1. A program
// equal to the template's is stored as kFollowProgram, so the voice keeps following the template
// when that changes later.
bool CStaff::SetVoiceInstrumentUndoable(CTransaction* pTransaction, int nVoice, int nProgram)
{
    if (nVoice < 0 || nVoice >= kVoices)
        return false;
    int program = nProgram;
    const CInstrumentTemplateSet* pSet = GetTemplateSet();
    if (pSet != nullptr && m_nTemplate >= 0 && m_nTemplate < pSet->GetCount()
        && pSet->GetTemplate(m_nTemplate).program == nProgram)
        program = CMidiInstrument::kFollowProgram;
    // With history the result is that of the operation, which can fail; the direct way below
    // reports success.
    if (Records(pTransaction))
        return pTransaction->Execute(new COpStaffVoiceInstr(this, nVoice, program));
    SetVoiceProgram(nVoice, program);
    return true;
}

void CStaff::SetTemplateUndoable(CTransaction* pTransaction, int nTemplate)
{
    if (Records(pTransaction))
        pTransaction->Execute(new COpStaffTemplate(this, nTemplate));
    else
        SetTemplate(nTemplate);
}

void CStaff::SetFlagsUndoable(CTransaction* pTransaction, int nFlags)
{
    // Despite its name, the operation carries the whole flag word, the same value that SetFlags
    // takes on the direct way.
    if (Records(pTransaction))
        pTransaction->Execute(new COpStaffBracketing(this, nFlags));
    else
        SetFlags(nFlags);
}

void CStaff::SetDrumSetUndoable(CTransaction* pTransaction, const CDrumSetMap& map)
{
    // Without history the map is copied straight into the staff. With history the operation gets a
    // step of its own, which nests when the caller already has one open.
    if (!Records(pTransaction)) {
        m_drumSetMap = map;
        return;
    }
    pTransaction->Begin(IDS_UNDO_STAFF_DRUM_SET);
    pTransaction->Execute(new COpStaffDrumSet(this, map));
    pTransaction->End();
}

void CStaff::InsertPanControlUndoable(CTransaction* pTransaction, int nPan)
{
    CMeasure* pFirst = GetMeasure(0);
    // A transaction is required here even if it keeps no history, because it creates the events
    // and their ids. Without one, or without a first measure, nothing happens.
    if (pTransaction == nullptr || pFirst == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_CHANGE_CONTROLLER);
    for (int voice = 0; voice < kVoices; ++voice) {
        pTransaction->Begin(IDS_UNDO_CHANGE_CONTROLLER);
        // Controller 10 is pan in MIDI. The value is cut to seven bits and moved into the upper
        // half of a 14-bit value: 64 becomes 8192, the centre, and 127 becomes 16256. A value of
        // 128 wraps round to 0.
        pTransaction->InsertControlEvent(pFirst, pTransaction->NewObjectId(), 0, voice, 10, (nPan & 0x7F) << 7);
        pTransaction->End();
    }
    pTransaction->End();
}

// ---------------------------------------------------------- kind changes

void CStaff::ReplaceStartClefUndoable(CTransaction* pTransaction, int nType)
{
    // The clefs go from all measures, not just the first, so that the single clef inserted below
    // governs the whole staff.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            DeleteClefs(pMeasure, pTransaction);
    }
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr || pTransaction == nullptr)
        return;
    // The clef is inserted first and typed second, as two edits in the same transaction. If the
    // insertion gives null, no type is set.
    if (CClefChunk* pClef = pTransaction->InsertClef(pFirst, 0, NewId(pTransaction, this)))
        pClef->SetTypeUndoable(pTransaction, nType);
}

void CStaff::DeleteKeySignaturesUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : m_measures) {
        // Only a measure that owns its signature deletes it. GetKeySignature can also answer for a
        // measure that merely follows an earlier signature, and that one must not be deleted from
        // here.
        if (pMeasure != nullptr && pMeasure->OwnsKeySignature())
            pMeasure->GetKeySignature()->DeleteUndoable(pTransaction);
    }
}

// Makes a five-line staff with a treble or bass clef. The order matters: sounding pitches are
// stored under the old clefs, then lines and clef change, then tablature voices become chords, and
// only then are the pitches compared and given back.
void CStaff::ConvertToNormalUndoable(CTransaction* pTransaction, IProgress* pProgress)
{
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr || pTransaction == nullptr)
        return;
    ProgressBegin(pProgress, 2);
    // Both values are read before the layout changes. Afterwards the line count is 5 and the old
    // clef is gone, so the choice of the new clef could no longer be made.
    const bool bWasTablature = IsTablature();
    const int firstLines = pFirst->GetLineCount();
    pTransaction->Begin(IDS_UNDO_INSERT_CLEF);
    std::vector<std::vector<std::pair<CNoteChunk*, int>>> pitches;
    for (CMeasure* pMeasure : m_measures) {
        // Null measures get an empty entry, so that pitches[i] always belongs to m_measures[i] in
        // the second loop.
        pitches.push_back(pMeasure != nullptr ? StoreSoundingPitches(pMeasure) : decltype(pitches)::value_type());
        // Tablature chords become chords from the pitches their notes record.
        if (pMeasure != nullptr && bWasTablature)
            pMeasure->CacheSoundingPitches();
    }
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        // The staff keeps its height for five lines.
        const int lines = pMeasure->GetLineCount();
        // The height is the number of spaces times their size, now divided over four spaces. Six
        // lines with a space of 80 are 400 high, which gives 5 * 80 / 4 = 100. The division drops
        // any remainder. With one or two lines the old space is kept; one line would otherwise
        // give 0.
        if (lines >= 3)
            pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_STAFF_SPACE,
                                       (lines - 1) * pMeasure->GetStaffSpace() / 4);
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_LINE_COUNT, 5);
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_LOWEST_LINE_POS, CMeasure::kDefaultLowestLinePos);
    }
    // A tablature staff with fewer than six lines, such as a four-string one, gets a bass clef.
    // Tablature with six or more lines and any staff that was not tablature get a treble clef.
    ReplaceStartClefUndoable(pTransaction, bWasTablature && firstLines < 6 ? CClefChunk::TYPE_BASS
                                                                          : CClefChunk::TYPE_TREBLE);
    ProgressStep(pProgress);
    // A second range inside the first lets the measures fill the second half of the progress, one
    // step for each measure that is not null.
    ProgressBegin(pProgress, std::max(1, GetMeasureCount()));
    for (size_t i = 0; i < m_measures.size(); ++i) {
        CMeasure* pMeasure = m_measures[i];
        if (pMeasure == nullptr)
            continue;
        if (bWasTablature)
            ConvertMeasureVoicesUndoable(pMeasure, pTransaction, false);
        // The notes keep what they sounded, now written in the new clef.
        for (const auto& [pNote, pitch] : pitches[i]) {
            // A note that still sounds the same under the new clef is left alone, so the step
            // records only real changes.
            if (pNote->GetSoundingPitch(true) != pitch)
                pNote->SetSoundingPitch(pitch, pTransaction);
        }
        // Beaming follows once the voices and pitches of the measure are final.
        pMeasure->AutoBeamUndoable(pTransaction);
        ProgressStep(pProgress);
    }
    ProgressEnd(pProgress);
    pTransaction->End();
    ProgressEnd(pProgress);
}

void CStaff::ConvertToPercussionUndoable(CTransaction* pTransaction, IProgress* pProgress)
{
    // A staff that is already percussion is left untouched, with no step opened.
    if (IsPercussion() || GetMeasure(0) == nullptr || pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_INSERT_CLEF);
    ProgressBegin(pProgress, 2);
    // Tablature goes through a normal staff first, which turns its chords back into notes on five
    // lines. The inner conversion nests its step in this one and reports no progress.
    if (IsTablature())
        ConvertToNormalUndoable(pTransaction, nullptr);
    ProgressStep(pProgress);
    DeleteKeySignaturesUndoable(pTransaction);
    ReplaceStartClefUndoable(pTransaction, CClefChunk::TYPE_PERCUSSION);
    pTransaction->End();
    ProgressStep(pProgress);
    ProgressEnd(pProgress);
}

// The flag gives the direction: true makes tablature chords, false turns them back. Both
// conversions cache the sounding pitches of the measures beforehand, because the chords are built
// from those.
void CStaff::ConvertMeasureVoicesUndoable(CMeasure* pMeasure, CTransaction* pTransaction, bool bToTablature)
{
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents())
        pEvent->ConvertVoicesUndoable(pTransaction, bToTablature);
}

// A tablature staff of n strings: the notes keep what they sound (each
// records its pitch before the clefs change, and the chords become
// tablature chords fingered on the new strings); the staff then follows the
// guitar or bass template.
void CStaff::ConvertToTablatureUndoable(CTransaction* pTransaction, int nStrings, const std::vector<int>* pTuning,
                                        bool bReconvert, IProgress* pProgress)
{
    // One string gives no line spacing to spread the staff's height over.
    if (pTransaction == nullptr || GetMeasure(0) == nullptr || nStrings < 2 || nStrings > kMaxTabStrings)
        return;
    ProgressBegin(pProgress, 2);
    pTransaction->Begin(IDS_UNDO_INSERT_CLEF);
    // A percussion staff is made normal first. An existing tablature staff takes that way only
    // with bReconvert, which makes its chords anew for the new strings.
    if (IsPercussion() || (bReconvert && IsTablature()))
        ConvertToNormalUndoable(pTransaction, nullptr);
    // The pitches of all measures are cached before the first clef is replaced, because a clef
    // also governs the measures after it.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->CacheSoundingPitches();
    }
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        // The staff keeps its height: the lines spread over n - 1 spaces.
        const int lines = pMeasure->GetLineCount();
        // Five lines with a space of 100 are 400 high: six strings give 400 / 5 = 80, four strings
        // 400 / 3 = 133 with the remainder dropped. A single line has no height to spread, so its
        // space stays.
        if (lines >= 2)
            pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_STAFF_SPACE,
                                       (lines - 1) * pMeasure->GetStaffSpace() / (nStrings - 1));
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_LINE_COUNT, nStrings);
        // Six strings give 32767 and four give 32769, one less for each string added.
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_LOWEST_LINE_POS, kTabLowestLineBase - nStrings);
    }
    ReplaceStartClefUndoable(pTransaction, CClefChunk::TYPE_TABLATURE);
    DeleteKeySignaturesUndoable(pTransaction);
    // Without a tuning the new clef keeps the string pitches it was created with.
    if (pTuning != nullptr) {
        // The tuning lists the strings from the highest down.
        CClefChunk* pClef = GetMeasure(0)->GetStartClef();
        // The clef counts its strings the other way round, from the lowest up. With six strings,
        // tuning entry 0 goes to string 5 and entry 5 to string 0. A tuning that is too short
        // leaves the lowest strings unchanged, and entries beyond nStrings are ignored.
        for (int j = 0; pClef != nullptr && j < nStrings && size_t(j) < pTuning->size(); ++j)
            pClef->SetTabStringPitchUndoable(pTransaction, nStrings - 1 - j, (*pTuning)[size_t(j)]);
    }
    ProgressStep(pProgress);
    ProgressBegin(pProgress, std::max(1, GetMeasureCount()));
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        // The voices are converted only now, because the fingering depends on the clef and its
        // tuning set above. Events left with nothing in them are then removed.
        ConvertMeasureVoicesUndoable(pMeasure, pTransaction, true);
        pMeasure->DeleteEmptyEventsUndoable(pTransaction);
        ProgressStep(pProgress);
    }
    ProgressEnd(pProgress);
    ProgressStep(pProgress);
    // The staff follows its new template in name and programs.
    SetNamesUndoable(pTransaction, CString(), CString());
    // The voices are set to follow directly, not through SetVoiceInstrumentUndoable, which would
    // compare with the template the staff is about to leave.
    for (int voice = 0; voice < kVoices; ++voice) {
        if (pTransaction->HasHistory())
            pTransaction->Execute(new COpStaffVoiceInstr(this, voice, CMidiInstrument::kFollowProgram));
        else
            SetVoiceProgram(voice, CMidiInstrument::kFollowProgram);
    }
    SetTemplateUndoable(pTransaction, nStrings == 6 ? kStaffEditingGuitarTemplate : kStaffEditingBassTemplate);
    // The track name is updated after the names and the template, from which it follows. The
    // spanners and vertical events are then refreshed while the step is still open.
    UpdateTrackNameEvent(pTransaction);
    RecalcLongChunks();
    AfterChangeLongChunks();
    RebuildVerticalEvents();
    pTransaction->End();
    ProgressEnd(pProgress);
}

// ------------------------------------------------------------ ossia staves

CStaff* CStaff::GetOrCreateOssiaUndoable(CTransaction* pTransaction, int n, CStaff* pReference, bool bAbove)
{
    const int count = bAbove ? CountOssiaAbove() : CountOssiaBelow();
    // Valid numbers run from 0 to count, where count itself asks for a new staff. With two ossia
    // staves, 0 and 1 return existing ones, 2 creates one and 3 gives null. An ossia staff cannot
    // have ossia staves of its own.
    if (IsOssiaStaff() || m_pSystemManager == nullptr || n < 0 || n > count)
        return nullptr;
    // Numbers run from top to bottom on both sides. For a staff at index 5 with two ossia staves
    // above and two below, the upper ones are at 3 and 4 and the lower ones at 6 and 7.
    if (n < count)
        return m_pSystemManager->GetStaff(bAbove ? m_nIndex - count + n : m_nIndex + 1 + n);
    // A new one next to the last existing one: above, directly over this
    // staff, so that it becomes number count; below, under the last one.
    CMeasure* pModel = pReference != nullptr ? pReference->GetMeasure(0) : nullptr;
    // The reference staff is needed only for a new ossia staff, which takes its spacing from the
    // reference's first measure. Existing ones are found without it.
    if (pModel == nullptr)
        return nullptr;
    // Inserting above at this staff's own index pushes this staff down by one. Below, a staff at
    // index 5 with two ossia staves gets the new one at 8.
    const int position = bAbove ? m_nIndex : m_nIndex + count + 1;
    CStaff* pOssia = m_pSystemManager->InsertStaffUndoable(pTransaction, bAbove ? KIND_OSSIA_ABOVE : KIND_OSSIA_BELOW,
                                                           position);
    if (pOssia != nullptr)
        pOssia->SetSpacingUndoable(pTransaction, pModel->GetSpaceAbove(), pModel->GetSpaceBelow(),
                                   pModel->GetStaffSpace(), false);
    return pOssia;
}

CStaff* CStaff::GetOrCreateOssiaAboveUndoable(CTransaction* pTransaction, int n, CStaff* pReference)
{
    return GetOrCreateOssiaUndoable(pTransaction, n, pReference, true);
}

CStaff* CStaff::GetOrCreateOssiaBelowUndoable(CTransaction* pTransaction, int n, CStaff* pReference)
{
    return GetOrCreateOssiaUndoable(pTransaction, n, pReference, false);
}

bool CStaff::UpdateOssiaVisibility(CTransaction* pTransaction)
{
    // An ordinary staff is not touched and counts as shown. For an ossia staff the result tells
    // whether at least one measure carries the ossia mark.
    if (!IsOssiaStaff())
        return true;
    bool bAny = false;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        // The mark decides: a marked measure is made visible, and an unmarked one that is still
        // visible is emptied and hidden. Unmarked measures that are already hidden are skipped, so
        // calling this again adds no further edits.
        if (pMeasure->HasChunkOfTag(MakeTag("oss~"))) {
            bAny = true;
            if (!pMeasure->IsVisible())
                pMeasure->SetVisibleUndoable(pTransaction, true);
        } else if (pMeasure->IsVisible()) {
            // Everything but the clefs is deleted before the measure is hidden.
            pMeasure->DeleteChunksExceptUndoable(pTransaction, {TAG_CLEF});
            pMeasure->SetVisibleUndoable(pTransaction, false);
        }
    }
    return bAny;
}

// --------------------------------------------------------- measure layout

void CStaff::HideAllMeasuresUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetVisibleUndoable(pTransaction, false);
    }
}

void CStaff::ShowAllMeasuresUndoable(CTransaction* pTransaction)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetVisibleUndoable(pTransaction, true);
    }
}

void CStaff::ShowMeasuresUndoable(CTransaction* pTransaction, int nFirst, int nLast, bool bWithRest)
{
    // The range includes both ends and is cut to the measures that exist; when nLast lies before
    // nFirst nothing happens. Measures already visible are skipped, so a whole rest goes only into
    // those shown by this call.
    for (int i = std::max(0, nFirst); i <= nLast && i < GetMeasureCount(); ++i) {
        CMeasure* pMeasure = m_measures[size_t(i)];
        if (pMeasure == nullptr || pMeasure->IsVisible())
            continue;
        pMeasure->SetVisibleUndoable(pTransaction, true);
        if (bWithRest)
            pMeasure->InsertWholeRest(pTransaction);
    }
}

void CStaff::SetLineSpacingUndoable(CTransaction* pTransaction, int nSpacing, int nFirst, int nLast)
{
    // Both ends are included and cut to the staff. Without measures the upper end is -1 and the
    // loop does not run.
    for (int i = std::max(0, nFirst); i <= std::min(nLast, GetMeasureCount() - 1); ++i) {
        if (CMeasure* pMeasure = m_measures[size_t(i)])
            pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_STAFF_SPACE, nSpacing);
    }
}

void CStaff::SetLineLayoutUndoable(CTransaction* pTransaction, int nFirst, int nLast, int nLines, int nBase,
                                   int nHiddenLines)
{
    for (int i = std::max(0, nFirst); i <= std::min(nLast, GetMeasureCount() - 1); ++i) {
        CMeasure* pMeasure = m_measures[size_t(i)];
        if (pMeasure == nullptr)
            continue;
        // The three values are set together, since the position of the lowest line and the hidden
        // lines only make sense for the line count they were chosen for.
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_LINE_COUNT, nLines);
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_LOWEST_LINE_POS, nBase);
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_HIDDEN_LINES, nHiddenLines);
    }
}

void CStaff::SetSpacingUndoable(CTransaction* pTransaction, int nAbove, int nBelow, int nSpacing, bool bSkipEmpty)
{
    // Empty entries hold no measure to change; the form that skips them is
    // the one of the staff dialogs, the other stops at none either.
    (void)bSkipEmpty;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetSpacingUndoable(pTransaction, nAbove, nBelow, nSpacing);
    }
}

// Sets the value directly, with no transaction and so no undo. Only parameters from
// PARAM_SPACE_ABOVE to PARAM_STAFF_SPACE are accepted; others are ignored.
void CStaff::SetMeasureParamAll(int nParam, int nValue)
{
    if (nParam < CMeasure::PARAM_SPACE_ABOVE || nParam > CMeasure::PARAM_STAFF_SPACE)
        return;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetParam(nParam, nValue);
    }
}

void CStaff::SpreadFirstShownSpacingUndoable(CTransaction* pTransaction)
{
    CMeasure* pShown = GetFirstShownMeasure();
    // A staff space of -1 is not passed on to other measures.
    if (pShown == nullptr || pShown->GetStaffSpace() == -1)
        return;
    // Only the measures ahead of the first shown one take over its spacing. When measure 0 is the
    // first shown, the loop ends at once.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == pShown)
            break;
        if (pMeasure != nullptr)
            pMeasure->SetSpacingUndoable(pTransaction, pShown->GetSpaceAbove(), pShown->GetSpaceBelow(),
                                         pShown->GetStaffSpace());
    }
}

// Brings clef and key forward into a first measure that is hidden. When the first measure is
// visible, nothing is moved.
void CStaff::MoveLeadingClefAndKeyUndoable(CTransaction* pTransaction)
{
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr || pFirst->IsVisible() || pTransaction == nullptr)
        return;
    pTransaction->Begin(0);
    // The staff's clef comes forward from the first later measure that has
    // one at its start, when it stands there.
    if (pFirst->GetStartClef() == nullptr) {
        // The clef is looked for before visibility is tested, so the first shown measure is still
        // searched. With measures 1 and 2 hidden and 3 and 4 shown, the search covers 1 to 3. A
        // null measure ends it too.
        for (int i = 1; i < GetMeasureCount() && m_measures[size_t(i)] != nullptr; ++i) {
            CMeasure* pMeasure = m_measures[size_t(i)];
            CClefChunk* pClef = pMeasure->GetStartClef();
            if (pClef != nullptr) {
                // The start clef may belong to another measure or stand further inside this one;
                // then it stays where it is. The search ends here either way.
                if (pClef->GetMeasure() == pMeasure && pClef->GetPosition() == 0)
                    pClef->SetMeasureUndoable(pTransaction, pFirst);
                break;
            }
            if (pMeasure->IsVisible())
                break;
        }
    }
    // So does the key, up to the first shown measure.
    if (pFirst->GetKeySignature() == nullptr) {
        // This loop does not stop at the first signature found. Each later one, up to and
        // including the first shown measure, overwrites the values in the first measure and is
        // deleted, so the last one counts: with 2 accidentals in measure 1 and 3 in measure 2, the
        // first measure ends with 3.
        for (int i = 1; i < GetMeasureCount() && m_measures[size_t(i)] != nullptr; ++i) {
            CMeasure* pMeasure = m_measures[size_t(i)];
            if (pMeasure->OwnsKeySignature()) {
                CKeySignatureChunk* pOld = pMeasure->GetKeySignature();
                const int count = pOld->GetAccidentalCount();
                const int kind = pOld->GetAccidentalKind();
                const bool bCourtesy = pOld->GetShowCourtesy();
                // On the first find a signature is inserted into the first measure; on later finds
                // that same one is changed.
                CKeySignatureChunk* pNew = pFirst->OwnsKeySignature()
                                               ? pFirst->GetKeySignature()
                                               : pTransaction->InsertKeySignature(NewId(pTransaction, this), pFirst);
                if (pNew != nullptr)
                    pNew->ChangeUndoable(pTransaction, count, kind, bCourtesy);
                pOld->DeleteUndoable(pTransaction);
            }
            if (pMeasure->IsVisible())
                break;
        }
    }
    // Moved clefs and keys change what the following measures refer to, so both chains are rebuilt
    // before the step closes.
    UpdateClefContexts();
    RelinkKeySignatures();
    pTransaction->End();
}

// ----------------------------------------------------------- spanner data

void CStaff::DeleteAllLongChunksUndoable(CTransaction* pTransaction)
{
    // The front entry is fetched anew on each pass instead of walking the list, because each
    // deletion changes it.
    while (!m_longChunks.empty()) {
        CLongChunkData* pData = m_longChunks.front();
        // A kind that cannot delete itself through the step (no transaction)
        // is removed at once, so that the loop always ends.
        if (!pData->DeleteUndoable(pTransaction, 0) && FindLongChunkData(pData->GetId()) == pData)
            pData->Remove(nullptr);
    }
}

void CStaff::DeleteInvalidLongChunksUndoable(CTransaction* pTransaction)
{
    // A copy is walked because deletions change m_longChunks. Spanners that report themselves
    // valid stay.
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners) {
        if (FindLongChunkData(pData->GetId()) == pData && !pData->IsValid()) {
            if (!pData->DeleteUndoable(pTransaction, 0) && FindLongChunkData(pData->GetId()) == pData)
                pData->Remove(nullptr);
        }
    }
}

// ----------------------------------------------------------- without undo

void CStaff::MoveContentTo(CStaff* pOther)
{
    // Moving a staff onto itself must stop here, since the list of spanners is cleared below after
    // they have been handed over.
    if (pOther == nullptr || pOther == this)
        return;
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners)
        pData->SetStaff(pOther);
    // Only the pointers are dropped; the spanners now belong to the other staff and must not be
    // listed by both.
    m_longChunks.clear();
    LongChunksReplaced();
    for (size_t i = 0; i < m_measures.size(); ++i) {
        CMeasure* pMeasure = m_measures[i];
        // Measures are paired by index. Where the other staff has no measure at that index, the
        // chunks leave this one without joining another.
        CMeasure* pTarget = pOther->GetMeasure(int(i));
        if (pMeasure == nullptr)
            continue;
        pMeasure->ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
            // The chunk leaves this measure's list before it joins the
            // other one, so that no two measures list (and destroy) it.
            pChunk->RemoveFromMeasure(pMeasure, pTarget == nullptr, nullptr);
            if (pTarget != nullptr)
                pChunk->SetMeasure(pTarget);
        });
    }
}

void CStaff::StripForClipboard(CScoreObjectList* pRemoved)
{
    // Detaching a measure changes m_measures, so the loop needs a copy. The order runs from the
    // inside out: contents, measures, spanners, then the staff itself.
    const std::vector<CMeasure*> measures = m_measures;
    for (CMeasure* pMeasure : measures) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->ClearContents(pRemoved, false);
        pMeasure->Detach(pRemoved);
    }
    // Remove must take the spanner off the list, or this loop would not end.
    while (!m_longChunks.empty())
        m_longChunks.front()->Remove(pRemoved);
    // The staff joins the collected objects before it leaves its manager, so a caller that passes
    // a list still holds a pointer to it.
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
    if (m_pSystemManager != nullptr)
        m_pSystemManager->RemoveStaff(this);
}

void CStaff::StripIfEmpty(CScoreObjectList* pRemoved)
{
    // Null entries count as empty, and so does a staff with no measures at all. Only measures are
    // tested: spanners do not keep a staff from being stripped.
    const bool bEmpty = std::all_of(m_measures.begin(), m_measures.end(),
                                    [](const CMeasure* pMeasure) { return pMeasure == nullptr || pMeasure->IsEmpty(); });
    if (bEmpty)
        StripForClipboard(pRemoved);
}

} // namespace qv
