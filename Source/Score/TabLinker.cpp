/*
 * Gives the chords of a tablature staff the rhythm of the notation staff directly above it.
 * Measures with unread rhythms first get guessed durations, then a fresh CTabLinker handles each
 * pair of staves. It lists the events of both staves by measure, pairs entries whose pitch classes
 * agree, and copies only when more than half the measures agree. The pairs live in partner
 * pointers into the two lists, so comparing must come before copying and the lists must not grow
 * afterwards.
 */
#include "Score/TabLinker.h"

#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpStem.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// Octave-free pitch, 0 to 11. The second remainder is needed because % keeps the sign in C++: -1 %
// 12 is -1, which becomes 11.
int PitchClass(int nPitch)
{
    return ((nPitch % 12) + 12) % 12;
}

// Whether the measure holds a tablature chord without a rhythm read from
// its page.
bool HoldsUnreadTabChord(const CMeasure* pMeasure)
{
    for (CVerticalEventChunk* pEvent = pMeasure->FindNextEvent(nullptr); pEvent != nullptr;
         pEvent = pMeasure->FindNextEvent(pEvent))
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot);
            if (pChunk != nullptr && pChunk->GetTag() == TAG_TAB_CHORD &&
                pChunk->GetDurationCode() == CTabulatureStemChunk::kUnreadRhythmCode)
                return true;
        }
    return false;
}

} // namespace

void LinkTablatureStaves(CSystemManager* pManager)
{
    if (pManager == nullptr)
        return;
    // Recognised tablature often prints no rhythm: a measure with a chord
    // whose rhythm was not read takes the durations its spacing suggests,
    // and the rhythm of a matching notation staff above overrides both.
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        CStaff* pStaff = pManager->GetStaff(i);
        if (pStaff == nullptr || !pStaff->IsTablature())
            continue;
        for (int j = 0; j < pStaff->GetMeasureCount(); ++j) {
            CMeasure* pMeasure = pStaff->GetMeasure(j);
            // One unread chord is enough to have the whole measure guessed. This must come before
            // the linking below, which overwrites the guesses where it finds partners.
            if (pMeasure != nullptr && HoldsUnreadTabChord(pMeasure))
                pMeasure->GuessDurations();
        }
    }
    if (pManager->GetStaffCount() < 2)
        return;
    for (int i = 1; i < pManager->GetStaffCount(); ++i) {
        CStaff* pStaff = pManager->GetStaff(i);
        CStaff* pAbove = pManager->GetStaff(i - 1);
        if (pStaff == nullptr || pAbove == nullptr || !pStaff->IsTablature() || pAbove->IsTablature()
            || pAbove->IsPercussion())
            continue;
        // A new linker for each pair: Link builds its lists only while they are empty, and the
        // tuplet map belongs to one tablature staff.
        CTabLinker().Link(pStaff, pAbove);
    }
}

// ------------------------------------------------------------ chord lists

std::vector<CTabLinker::ChordList> CTabLinker::BuildChordLists(const CStaff* pStaff)
{
    std::vector<ChordList> lists;
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        // Added before the null check, so a missing measure still has an empty list and list index
        // and measure index stay equal, as Link needs.
        ChordList& list = lists.emplace_back();
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure == nullptr)
            continue;
        for (CVerticalEventChunk* pEvent = pMeasure->FindNextEvent(nullptr); pEvent != nullptr;
             pEvent = pMeasure->FindNextEvent(pEvent)) {
            Entry& entry = list.emplace_back();
            entry.event = pEvent;
            std::map<int, std::vector<CNoteBaseChunk*>> byPitch;
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                const CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot);
                if (pChunk == nullptr)
                    continue;
                for (CChunk* pNote = pChunk->GetFirstNote(); pNote != nullptr; pNote = pChunk->GetNextNote(pNote)) {
                    auto* pBase = static_cast<CNoteBaseChunk*>(pNote);
                    byPitch[pBase->GetSoundingPitch(false)].push_back(pBase);
                }
            }
            for (auto& [pitch, notes] : byPitch) {
                // CopyMeasureRhythm uses only the front note of a group, so for a pitch shared by
                // several chords this order picks the rhythm: smallest duration code, then fewest
                // dots.
                std::stable_sort(notes.begin(), notes.end(), [](const CNoteBaseChunk* a, const CNoteBaseChunk* b) {
                    return a->GetStemDurationCode() != b->GetStemDurationCode()
                               ? a->GetStemDurationCode() < b->GetStemDurationCode()
                               : a->GetStemDots() < b->GetStemDots();
                });
                entry.pitches.push_back(pitch);
                entry.groups.push_back(std::move(notes));
            }
        }
    }
    return lists;
}

// ---------------------------------------------------------------- matching

bool CTabLinker::ChordsMatch(Entry* pTab, Entry* pNotation)
{
    // An entry has at most one partner. The backward pass of MeasureAgrees can reach entries
    // paired by the forward pass; they are refused here and not counted twice.
    if (pTab->partner != nullptr || pNotation->partner != nullptr)
        return false;
    const int a = pTab->GroupCount();
    const int b = pNotation->GroupCount();
    bool bMatch = true;
    // Tested before the counts are compared, so one note can match two. Tablature 64 against
    // notation 60 and 76 gives classes 4 and 4 against 0 and 4: the upper ends agree.
    if (a >= 1 && a <= 2 && b >= 1 && b <= 2) {
        // One or two notes: either end of one chord in the other's ends.
        const int lowA = PitchClass(pTab->pitches.front());
        const int highA = PitchClass(pTab->pitches.back());
        const int lowB = PitchClass(pNotation->pitches.front());
        const int highB = PitchClass(pNotation->pitches.back());
        bMatch = lowA == lowB || highA == highB || lowA == highB || highA == lowB;
    } else if (a != b) {
        bMatch = false;
    } else {
        // Up to a third of the notes may differ (a misread fret or head).
        int differing = 0;
        // The allowance a / 3 is a whole number: one wrong pitch among three to five, two among
        // six. Two entries without notes skip the loop and match.
        for (int g = 0; g < a && bMatch; ++g) {
            if (PitchClass(pTab->pitches[size_t(g)]) != PitchClass(pNotation->pitches[size_t(g)]))
                bMatch = ++differing <= a / 3;
        }
    }
    if (bMatch) {
        pTab->partner = pNotation;
        pNotation->partner = pTab;
    }
    return bMatch;
}

bool CTabLinker::MeasureAgrees(ChordList* pTab, ChordList* pNotation)
{
    const int t = int(pTab->size());
    const int n = int(pNotation->size());
    const int k = std::min(t, n);
    int matches = 0;
    // Walks both lists with the step (+1 from the front, -1 from the back);
    // the first mismatch skips an entry of the longer list, the second ends
    // the pass.
    const auto walk = [&](int ti, int ni, int step) {
        int misses = 0;
        while (ti >= 0 && ti < t && ni >= 0 && ni < n && matches < k) {
            if (ChordsMatch(&(*pTab)[size_t(ti)], &(*pNotation)[size_t(ni)])) {
                ++matches;
                ti += step;
                ni += step;
                continue;
            }
            // Lists of equal length have no extra entry to skip, so their first mismatch ends the
            // pass. With 5 tablature and 4 notation entries, a mismatch advances the tablature
            // only and the same notation entry is tried again.
            if (++misses > 1 || t == n)
                break;
            if (n < t)
                ti += step;
            else
                ni += step;
        }
    };
    walk(0, 0, 1);
    // One entry of the shorter list may stay unpaired. If that list is empty, k - 1 is -1 and the
    // measure agrees.
    if (matches >= k - 1)
        return true;
    walk(t - 1, n - 1, -1);
    // The count sums both passes. With k at 4 two pairs are enough; with k at 10 eight are needed.
    return matches >= k - 2 && matches >= k / 2;
}

// Works on the lists Link has built, not on its parameters. Tablature measures past the last
// notation measure count as disagreeing. Of 4 or 5 measures 3 must agree, and a staff without
// measures does not match.
bool CTabLinker::StavesMatch(CStaff*, CStaff*)
{
    const int count = int(m_tablature.size());
    int agreeing = 0;
    for (int i = 0; i < count && i < int(m_notation.size()); ++i) {
        if (MeasureAgrees(&m_tablature[size_t(i)], &m_notation[size_t(i)]))
            ++agreeing;
    }
    return agreeing > count / 2;
}

bool CTabLinker::Link(CStaff* pTablature, CStaff* pNotation)
{
    if (pTablature == nullptr || pNotation == nullptr)
        return false;
    if (m_tablature.empty() && m_notation.empty()) {
        m_tablature = BuildChordLists(pTablature);
        m_notation = BuildChordLists(pNotation);
        if (!StavesMatch(pTablature, pNotation))
            return false;
    }
    for (int i = 0; i < int(m_tablature.size()); ++i) {
        const ChordList& list = m_tablature[size_t(i)];
        // std::ssize is signed, so a list of one gives -1 below instead of wrapping to a huge
        // number. Of 8 chords at least 6 need partners.
        const auto partnered =
            std::count_if(list.begin(), list.end(), [](const Entry& entry) { return entry.partner != nullptr; });
        // A measure where more than two chords found no partner is left.
        if (partnered < std::ssize(list) - 2)
            continue;
        if (CMeasure* pMeasure = pTablature->GetMeasure(i))
            CopyMeasureRhythm(pMeasure, i);
    }
    return true;
}

// ----------------------------------------------------------------- copying

void CTabLinker::CopyMeasureRhythm(CMeasure* pTablatureMeasure, int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_tablature.size()))
        return;
    CStaff* pStaff = pTablatureMeasure->GetStaff();
    DWORD* pIdCounter = pStaff != nullptr ? pStaff->GetIdCounter() : nullptr;
    for (Entry& entry : m_tablature[size_t(nIndex)]) {
        if (entry.partner == nullptr)
            continue;
        // Groups pair by index from the lowest pitch. Matching entries can hold one group against
        // two, so only the common count is used.
        const size_t count = std::min(entry.groups.size(), entry.partner->groups.size());
        for (size_t g = 0; g < count; ++g) {
            auto* pNote = dynamic_cast<CTabulatureNoteChunk*>(entry.groups[g].front());
            CNoteBaseChunk* pModel = entry.partner->groups[g].front();
            const CDurationChunk* pModelStem = pModel->GetStem();
            CTabulatureStemChunk* pStem = pNote != nullptr ? pNote->GetTabStem() : nullptr;
            CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
            if (pEvent == nullptr || pModelStem == nullptr)
                continue;
            if (pModel->GetVoice() == 1) {
                CDurationChunk* pLower = pEvent->GetVoiceChunk(1);
                if (pLower == nullptr && pStem->GetNotes().size() == 1) {
                    // The whole chord goes down.
                    pStem->SetVoiceUndoable(nullptr, 1);
                } else {
                    // Other notes stay in the chord, so this one needs a lower chord of its own.
                    // Raising the staff's counter first gives it an id not yet handed out; without
                    // a counter none is made.
                    if (pLower == nullptr && pIdCounter != nullptr) {
                        int voice = 1;
                        const DWORD id = ++*pIdCounter;
                        if (COpStemIns::ApplyTo(pEvent, &voice, TAG_TAB_CHORD, pModelStem->GetDurationCode(), id))
                            pLower = pEvent->GetVoiceChunk(1);
                    }
                    auto* pTarget = dynamic_cast<CTabulatureStemChunk*>(pLower);
                    if (pTarget != nullptr && pTarget != pStem && pNote->MoveToStem(pTarget)) {
                        if (pStem->GetNotes().empty())
                            pStem->DeleteUndoable(nullptr);
                        pStem = pTarget;
                    }
                }
            }
            // A note that did not reach its partner's voice keeps its rhythm; writing on would
            // change a chord of the wrong voice.
            if (pModel->GetVoice() != pNote->GetVoice())
                continue;
            // Fetched again because the note may have changed chords above. Notes of one chord
            // write to the same stem, so the last pair decides its value and dots.
            pStem = pNote->GetTabStem();
            pStem->SetDurationCode(pModelStem->GetDurationCode());
            pStem->SetDots(pModelStem->GetDots());
            CopyTuplets(pModel, pNote, pTablatureMeasure);
        }
    }
}

// Rebuilds notation tuplets chord by chord: the first chord creates one, later chords stretch it.
// The map outlives the call, so a tuplet can grow across chords and measures.
void CTabLinker::CopyTuplets(const CNoteBaseChunk* pModel, CNoteBaseChunk* pNote, CMeasure* pMeasure)
{
    const CDurationChunk* pModelStem = pModel->GetStem();
    const CVerticalEventChunk* pEvent = pNote->GetVerticalEvent();
    if (pModelStem == nullptr || pEvent == nullptr)
        return;
    const int place = pEvent->GetPosition();
    const std::vector<CTupletChunkData*> tuplets = pModelStem->GetTuplets();
    for (const CTupletChunkData* pModelTuplet : tuplets) {
        const auto found = m_tuplets.find(pModelTuplet->GetId());
        if (found == m_tuplets.end()) {
            // The ends stand one position outside the chord: a chord at 5 gives 4 and 6. At
            // position 0 the start stays at 0.
            CTupletChunkData* pTuplet =
                CreateTupletUndoable(nullptr, pMeasure, std::max(place - 1, 0), pMeasure, place + 1);
            if (pTuplet == nullptr)
                continue;
            pTuplet->SetRatio(pModelTuplet->GetActualNotes(), pModelTuplet->GetNormalNotes(),
                              pModelTuplet->GetText());
            pTuplet->SetVoice(pModelTuplet->GetVoice());
            pTuplet->RebuildMembers();
            m_tuplets[pModelTuplet->GetId()] = pTuplet;
            continue;
        }
        // The tuplet made for an earlier chord widens to take this one in.
        CTupletChunkData* pTuplet = found->second;
        auto* pStart = dynamic_cast<CMeasureChunk*>(pTuplet->GetStart());
        auto* pEnd = dynamic_cast<CMeasureChunk*>(pTuplet->GetEnd());
        if (pStart == nullptr || pEnd == nullptr || pStart->GetMeasure() == nullptr || pEnd->GetMeasure() == nullptr)
            continue;
        const int index = pMeasure->GetIndexInStaff();
        const int startIndex = pStart->GetMeasure()->GetIndexInStaff();
        const int endIndex = pEnd->GetMeasure()->GetIndexInStaff();
        // An end moves only if the chord is not strictly inside. With ends at 4 and 6, a chord at
        // 8 leaves the start and moves the end to 9. An end in an earlier measure is brought into
        // this one.
        if (startIndex > index || (startIndex == index && pStart->GetPosition() >= place))
            pStart->MoveToMeasureUndoable(nullptr, pMeasure, std::max(place - 1, 0));
        if (endIndex < index || (endIndex == index && pEnd->GetPosition() <= place))
            pEnd->MoveToMeasureUndoable(nullptr, pMeasure, place + 1);
        pTuplet->Recalc();
        pTuplet->RebuildMembers();
    }
}

} // namespace qv
