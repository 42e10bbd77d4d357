/*
 * Holds one staff of a part: a row of measures with one slot per system, the spanner data the
 * staff owns and destroys, and one MIDI instrument per voice. On loading, Read keeps only ids,
 * Link turns them into pointers as objects turn up, and AfterLoad checks the measures against
 * their systems, fills gaps and rebuilds the key, clef and dynamics chains. Those chains run along
 * the measures from left to right, each handing on what is in force. Spanners are also found
 * through a lazily built id index, so code that changes m_longChunks must update that index or
 * call LongChunksReplaced.
 */
#include "Score/Staff.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiScoreSync.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/InstrumentTemplates.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Rows of m_linkIds: Read fills them with the ids of the part, the measures and the spanners, and
// Link looks objects up in them. The part's row holds a single id.
enum { STAFF_ROW_PART = 0, STAFF_ROW_MEASURES = 1, STAFF_ROW_SPANNERS = 2, STAFF_ROW_COUNT = 3 };

CString LoadText(int nId)
{
    CString text;
    text.LoadString(nId);
    return text;
}

// The type of the clef the staff's first measure starts in, 0 for none.
int FirstClefType(const CStaff* pStaff)
{
    // GetMeasure gives null both for a staff without measures and for an empty first slot, so
    // either one counts as having no clef.
    const CMeasure* pFirst = pStaff->GetMeasure(0);
    const CClefChunk* pClef = pFirst != nullptr ? pFirst->GetStartClef() : nullptr;
    return pClef != nullptr ? pClef->GetType() : 0;
}

} // namespace

CStaff::CStaff(DWORD nId)
    : CScoreObject(MakeTag("staf"), nId)
{
}

CStaff::~CStaff()
{
    // The spanners move to a local list first, so the staff lists none of them any more while they
    // are being destroyed. Sorting by address brings equal pointers together, which std::unique
    // needs.
    std::vector<CLongChunkData*> spanners;
    spanners.swap(m_longChunks);
    // A data listed twice is destroyed once.
    std::sort(spanners.begin(), spanners.end());
    spanners.erase(std::unique(spanners.begin(), spanners.end()), spanners.end());
    for (CLongChunkData* pData : spanners)
        delete pData;
    // Measures are not destroyed here, only told that their staff is gone. One that already names
    // another staff, as after AbsorbStaff, is left alone.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetStaff() == this)
            pMeasure->SetStaff(nullptr);
    }
    // The MIDI track's events let go of the instruments that go with the staff.
    ReleaseStaffInstruments(this, m_voices, kVoices);
    for (CMidiInstrument*& pInstrument : m_voices) {
        if (pInstrument == nullptr)
            continue;
        // An instrument bound to another staff in the meantime keeps that binding.
        if (pInstrument->GetStaff() == this)
            pInstrument->BindStaff(nullptr, -1);
        // Only a free-standing instrument belongs to the staff; one that stands in a list is left
        // to that list.
        if (!pInstrument->IsInList())
            delete pInstrument;
        pInstrument = nullptr;
    }
}

// ------------------------------------------------------------ place in part

void CStaff::Init(CSystemManager* pManager, int nPosition, int nSystemCount)
{
    // All slots start empty and a negative count gives none. SyncMeasuresToSystems or
    // FillMissingMeasures puts measures into them later. SetVoiceInstrument lets go of any
    // instrument a voice had before.
    m_pSystemManager = pManager;
    m_nIndex = nPosition;
    m_measures.assign(size_t(std::max(nSystemCount, 0)), nullptr);
    for (int voice = 0; voice < kVoices; ++voice)
        SetVoiceInstrument(NewVoiceInstrument(), voice);
}

CPart* CStaff::GetPart() const
{
    // A staff reaches its part only through the system manager, so before Init or Link has set one
    // there is no part, and no score or templates either.
    return m_pSystemManager != nullptr ? m_pSystemManager->GetOwner() : nullptr;
}

int CStaff::GetIndexInPart() const
{
    // A staff that is not listed answers INT_MAX rather than -1, so callers must test for INT_MAX
    // before they do sums with the index.
    const int index = m_pSystemManager != nullptr ? m_pSystemManager->IndexOfStaff(this) : -1;
    return index >= 0 ? index : INT_MAX;
}

int CStaff::GetNormalIndex() const
{
    // An ossia staff has no place in the count of normal staves and answers -1, while INT_MAX
    // means that there is no system manager to ask.
    if (IsOssiaStaff())
        return -1;
    return m_pSystemManager != nullptr ? m_pSystemManager->NormalIndexOfStaff(this) : INT_MAX;
}

CStaff* CStaff::GetNextStaff() const
{
    const int index = GetIndexInPart();
    // The INT_MAX test does two jobs: it keeps index + 1 from overflowing, and it proves that
    // m_pSystemManager is set, since without a manager the index is INT_MAX.
    return index != INT_MAX ? m_pSystemManager->GetStaff(index + 1) : nullptr;
}

CStaff* CStaff::GetPrevStaff() const
{
    const int index = GetIndexInPart();
    return index != INT_MAX && index > 0 ? m_pSystemManager->GetStaff(index - 1) : nullptr;
}

DWORD* CStaff::GetIdCounter() const
{
    return m_pSystemManager != nullptr ? m_pSystemManager->GetIdCounter() : nullptr;
}

const CInstrumentTemplateSet* CStaff::GetTemplateSet() const
{
    const CPart* pPart = GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    return pScore != nullptr ? &pScore->GetInstrumentTemplates() : nullptr;
}

// ------------------------------------------------------- kind, names, flags

void CStaff::SetTemplate(int nTemplate)
{
    const CInstrumentTemplateSet* pSet = GetTemplateSet();
    // An index outside the set is ignored and the old one stays. The same happens to any index
    // while the staff has no score, so the staff must be in its part first.
    if (pSet != nullptr && nTemplate >= 0 && nTemplate < pSet->GetCount())
        m_nTemplate = nTemplate;
}

void CStaff::SetNames(const CString& strName, const CString& strAbbreviation)
{
    m_strName = strName;
    m_strAbbreviation = strAbbreviation;
}

CString CStaff::GetName() const
{
    // The order decides: an ossia staff shows its fixed text even if a name is stored, then comes
    // the staff's own name, and the template's name only when that is empty.
    if (m_nKind == KIND_OSSIA_ABOVE)
        return LoadText(IDS_OSSIA_TOP);
    if (IsOssiaStaff())
        return LoadText(IDS_OSSIA_BOTTOM);
    if (!m_strName.IsEmpty())
        return m_strName;
    const CInstrumentTemplateSet* pSet = GetTemplateSet();
    // The index is checked again here because Read stores m_nTemplate as it finds it, without the
    // range check of SetTemplate.
    if (pSet == nullptr || m_nTemplate < 0 || m_nTemplate >= pSet->GetCount())
        return CString();
    return CString(pSet->GetTemplate(m_nTemplate).name);
}

CString CStaff::GetAbbreviation() const
{
    if (IsOssiaStaff())
        return CString();
    if (!m_strAbbreviation.IsEmpty())
        return m_strAbbreviation;
    const CInstrumentTemplateSet* pSet = GetTemplateSet();
    if (pSet == nullptr || m_nTemplate < 0 || m_nTemplate >= pSet->GetCount())
        return CString();
    return CString(pSet->GetTemplate(m_nTemplate).abbreviation);
}

bool CStaff::IsPercussion() const
{
    // Only the clef the first measure starts in counts: a change to a percussion clef later in the
    // staff does not make it a percussion staff. IsTablature works the same way.
    return FirstClefType(this) == CClefChunk::TYPE_PERCUSSION;
}

bool CStaff::IsTablature() const
{
    return FirstClefType(this) == CClefChunk::TYPE_TABLATURE;
}

bool CStaff::IsInGroupWith(const CStaff* pOther) const
{
    // The group is marked by flags on its staves: one for membership, one for its first and one
    // for its last staff. A staff without any of them is in no group.
    if ((m_nFlags & (FLAG_GRAND_STAFF | FLAG_GRAND_STAFF_FIRST | FLAG_GRAND_STAFF_LAST)) == 0 || pOther == nullptr)
        return false;
    const int mine = GetIndexInPart();
    const int theirs = pOther->GetIndexInPart();
    // Compared with itself, a staff is in the group if it carries the membership flag. Without an
    // index on either side no walk is possible, and the answer is no.
    if (mine == INT_MAX || theirs == INT_MAX || pOther == this)
        return pOther == this && (m_nFlags & FLAG_GRAND_STAFF) != 0;
    const int step = theirs < mine ? -1 : 1;
    // Walking away from this staff must meet the other before the group ends.
    if ((m_nFlags & (step < 0 ? FLAG_GRAND_STAFF_FIRST : FLAG_GRAND_STAFF_LAST)) != 0)
        return false;
    const int edge = step < 0 ? FLAG_GRAND_STAFF_FIRST : FLAG_GRAND_STAFF_LAST;
    // With a group on staves 2 to 4, asking staff 2 about staff 4 goes down: staff 3 is neither
    // the other nor the last, so the walk goes on and meets staff 4. Asking staff 2 about staff 1
    // ends before the loop, as staff 2 is marked first.
    for (int i = mine + step;; i += step) {
        const CStaff* pStaff = m_pSystemManager->GetStaff(i);
        if (pStaff == nullptr)
            return true;
        // The other staff is tested before its flags, since the group's last staff carries the
        // edge flag and still belongs to it.
        if (pStaff == pOther)
            return true;
        if ((pStaff->m_nFlags & edge) != 0 || (pStaff->m_nFlags & FLAG_GRAND_STAFF) == 0)
            return false;
    }
}

int CStaff::CountOssiaAbove() const
{
    if (IsOssiaStaff())
        return -1;
    int count = 0;
    while (m_pSystemManager != nullptr) {
        // Goes up from the staff's own place while the neighbours are ossias of the kind above.
        // For staff 5 with such ossias at 4 and 3 it looks at 4, 3 and 2 and returns 2. It relies
        // on m_nIndex being the staff's current place in the manager.
        const CStaff* pAbove = m_pSystemManager->GetStaff(m_nIndex - count - 1);
        if (pAbove == nullptr || pAbove->GetOssiaKind() != KIND_OSSIA_ABOVE)
            break;
        ++count;
    }
    return count;
}

int CStaff::CountOssiaBelow() const
{
    if (IsOssiaStaff())
        return -1;
    int count = 0;
    while (m_pSystemManager != nullptr) {
        // The mirror of CountOssiaAbove: only ossias of the kind below count, so an ossia that
        // belongs above the next normal staff ends the run.
        const CStaff* pBelow = m_pSystemManager->GetStaff(m_nIndex + count + 1);
        if (pBelow == nullptr || pBelow->GetOssiaKind() != KIND_OSSIA_BELOW)
            break;
        ++count;
    }
    return count;
}

// ------------------------------------------------- voice instruments, drums

CMidiInstrument* CStaff::NewVoiceInstrument()
{
    // The document's instrument list joins here with the MIDI model; until
    // then every staff owns free-standing instruments.
    return new CMidiInstrument;
}

CMidiInstrument* CStaff::GetVoiceInstrument(int nVoice)
{
    if (nVoice < 0 || nVoice >= kVoices)
        return nullptr;
    // A missing instrument is made on first use, so null comes back only for a voice out of range.
    // This is why the reading and writing of voice blocks can use the result without a test.
    if (m_voices[nVoice] == nullptr)
        SetVoiceInstrument(NewVoiceInstrument(), nVoice);
    return m_voices[nVoice];
}

void CStaff::SetVoiceInstrument(CMidiInstrument* pInstrument, int nVoice)
{
    // The same pointer must return early: going on would delete a free-standing instrument and
    // then store it again.
    if (nVoice < 0 || nVoice >= kVoices || m_voices[nVoice] == pInstrument)
        return;
    if (CMidiInstrument* pOld = m_voices[nVoice]) {
        // The old instrument is unbound only if it still names this staff, and deleted only if no
        // list holds it. The staff takes over the new one on the same terms.
        if (pOld->GetStaff() == this)
            pOld->BindStaff(nullptr, -1);
        if (!pOld->IsInList())
            delete pOld;
    }
    m_voices[nVoice] = pInstrument;
    if (pInstrument != nullptr)
        pInstrument->BindStaff(this, nVoice);
}

void CStaff::SetVoiceProgram(int nVoice, int nProgram)
{
    if (CMidiInstrument* pInstrument = GetVoiceInstrument(nVoice))
        pInstrument->SetProgram(nProgram);
}

int CStaff::GetVoiceProgramByte(int nVoice)
{
    CMidiInstrument* pInstrument = GetVoiceInstrument(nVoice);
    // A voice out of range answers like an instrument without a program of its own. Asking for a
    // valid voice may create its instrument, so this method is not const.
    return pInstrument != nullptr ? pInstrument->GetProgramByte() : CMidiInstrument::kFollowProgram;
}

// ------------------------------------------------------------------ measures

CMeasure* CStaff::GetMeasure(int nSystemIndex) const
{
    // Null means either an index out of range or an empty slot; callers that must tell them apart
    // compare with GetMeasureCount.
    return nSystemIndex >= 0 && nSystemIndex < GetMeasureCount() ? m_measures[size_t(nSystemIndex)] : nullptr;
}

void CStaff::SetMeasure(int nSystemIndex, CMeasure* pMeasure)
{
    if (nSystemIndex < 0)
        return;
    // Setting beyond the end fills the gap with empty slots: with 3 slots, setting index 5 makes
    // 6, of which 3 and 4 are empty.
    if (nSystemIndex >= GetMeasureCount())
        m_measures.resize(size_t(nSystemIndex) + 1, nullptr);
    // The former measure in the slot is neither destroyed nor told; whoever replaces it has to
    // deal with it.
    m_measures[size_t(nSystemIndex)] = pMeasure;
    if (pMeasure != nullptr)
        pMeasure->SetStaff(this);
}

void CStaff::InsertMeasure(int nSystemIndex, CMeasure* pMeasure)
{
    if (pMeasure != nullptr)
        pMeasure->SetStaff(this);
    // An index out of range goes to the nearer end: with 4 slots, 9 appends and -1 inserts in
    // front. Every measure behind the place moves up one slot, so the systems must gain a column
    // at the same place to stay in step.
    const size_t at = size_t(std::clamp(nSystemIndex, 0, GetMeasureCount()));
    m_measures.insert(m_measures.begin() + std::ptrdiff_t(at), pMeasure);
}

CMeasure* CStaff::TakeMeasure(int nSystemIndex, bool bKeepSlot)
{
    CMeasure* pMeasure = GetMeasure(nSystemIndex);
    if (nSystemIndex >= 0 && nSystemIndex < GetMeasureCount())
        m_measures[size_t(nSystemIndex)] = nullptr;
    // Closing the slot removes every empty slot of the staff, not just this one, so the measures
    // behind may move by more than one place. With bKeepSlot all the others stay where they are.
    if (!bKeepSlot)
        std::erase(m_measures, nullptr);
    // The measure still names this staff as its own, and the caller now has charge of it.
    return pMeasure;
}

int CStaff::GetMeasureIndex(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    // The system's own index is the usual answer; the search covers a
    // measure that is not where its system says.
    const int stored = pMeasure->GetSystemIndex();
    // The stored index may be out of range or stale; GetMeasure answers null for the first, and
    // the comparison catches the second.
    if (GetMeasure(stored) == pMeasure)
        return stored;
    const auto found = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return found == m_measures.end() ? -1 : int(found - m_measures.begin());
}

CMeasure* CStaff::FindMeasureById(DWORD nId) const
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetId() == nId)
            return pMeasure;
    }
    return nullptr;
}

int CombineDivisions(int nFirst, int nSecond)
{
    // The least common multiple lets both divisions fall on whole steps: 4 and 6 give 12. Values
    // below 1 count as 1, and the work is done in long long since two large ints can multiply past
    // INT_MAX.
    const long long multiple = std::lcm(static_cast<long long>(std::max(1, nFirst)),
                                        static_cast<long long>(std::max(1, nSecond)));
    // A multiple too large for an int is given up and the first value kept, so the result then
    // depends on the order of the arguments.
    return multiple > INT_MAX ? std::max(1, nFirst) : int(multiple);
}

CMeasure* CStaff::GetNextMeasure(const CMeasure* pMeasure) const
{
    const int index = GetMeasureIndex(pMeasure);
    // Null, or a measure this staff does not hold, gives the first measure, so a walk can start
    // from null.
    return index < 0 ? GetMeasure(0) : GetMeasure(index + 1);
}

CMeasure* CStaff::GetPrevMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return GetMeasure(0);
    const int index = GetMeasureIndex(pMeasure);
    // The first measure and a measure not in this staff both have no predecessor; only null gives
    // the first measure.
    return index <= 0 ? nullptr : GetMeasure(index - 1);
}

int CStaff::GetDivisions() const
{
    int divisions = 1;
    for (const CMeasure* pMeasure : m_measures) {
        // Folds the measures one by one: divisions of 4, 6 and 8 go from 1 to 4, 12 and 24. A
        // staff without measures has 1.
        if (pMeasure != nullptr)
            divisions = CombineDivisions(divisions, pMeasure->GetDivisionsLcm());
    }
    return divisions;
}

void CStaff::SyncMeasuresToSystems()
{
    if (m_pSystemManager == nullptr)
        return;
    // Slots beyond the last system are cut off without touching the measures they held, and new
    // ones start empty for the loop below.
    m_measures.resize(size_t(m_pSystemManager->GetSystemCount()), nullptr);
    for (int i = 0; i < GetMeasureCount(); ++i) {
        // The pointer is not stored here: the loop leaves it to AttachToStaff to place the new
        // measure in its system and this staff.
        if (m_measures[size_t(i)] == nullptr)
            (new CMeasure(m_pSystemManager->NewObjectId()))->AttachToStaff(m_pSystemManager->GetSystem(i), this);
    }
}

void CStaff::AbsorbStaff(CStaff* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    for (CMeasure*& pMeasure : pOther->m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetStaff(this);
        // Empty slots are taken over too, so the other staff's measures keep their distances from
        // one another behind this staff's last slot.
        m_measures.push_back(pMeasure);
        pMeasure = nullptr;
    }
    std::vector<CLongChunkData*> spanners;
    // The list is emptied as the spanners move, because a staff's destructor deletes what it
    // lists: listed in both, a spanner would be destroyed twice.
    spanners.swap(pOther->m_longChunks);
    pOther->LongChunksReplaced();
    for (CLongChunkData* pData : spanners) {
        m_longChunks.push_back(pData);
        pData->SetStaffPointer(this);
    }
    // The new spanners went into the list without being added to the id index, so the index is
    // dropped and built again at the next lookup.
    LongChunksReplaced();
}

void CStaff::FillMissingMeasures()
{
    if (m_pSystemManager == nullptr)
        return;
    // A damaged record may list fewer measures than the part has systems:
    // the missing entries are filled as empty ones are, so that the staff
    // holds the measure every column keeps for it.
    if (m_measures.size() < m_pSystemManager->GetSystems().size())
        m_measures.resize(m_pSystemManager->GetSystems().size(), nullptr);
    // Entries of existing systems are filled (the system's measure, or a
    // new one); empty entries beyond the systems are removed. Each pass
    // fills or removes at least one entry, so the loop ends.
    for (size_t i = 0; i < m_measures.size();) {
        if (m_measures[i] != nullptr) {
            ++i;
            continue;
        }
        CSystem* pSystem = m_pSystemManager->GetSystem(int(i));
        if (pSystem == nullptr) {
            TakeMeasure(int(i), false);
            continue;
        }
        if (CMeasure* pMeasure = pSystem->GetMeasure(m_nIndex)) {
            // A measure that already stands in another slot must not be put into this one as well,
            // or the staff would hold it twice.
            if (GetMeasureIndex(pMeasure) < 0) {
                // The index stays where it is after filling a slot; the next pass finds it filled
                // and moves on. After a removal it stays too, as the next entry has moved into its
                // place.
                SetMeasure(int(i), pMeasure);
                continue;
            }
        }
        if (pSystem->GetMeasure(m_nIndex) == nullptr && m_nIndex >= 0) {
            auto* pMeasure = new CMeasure(m_pSystemManager->NewObjectId());
            if (pSystem->GetMeasureCount() <= m_nIndex)
                pSystem->SetMeasure(m_nIndex, nullptr);
            // The new measure goes both into the system's column and into the staff's slot;
            // AfterLoad keeps a measure only when the two agree.
            pSystem->SetMeasure(m_nIndex, pMeasure);
            SetMeasure(int(i), pMeasure);
            continue;
        }
        // The system's measure stands elsewhere along this staff: the entry
        // cannot be filled and goes.
        TakeMeasure(int(i), false);
    }
}

// ------------------------------------------------------------- spanner data

bool CStaff::AttachLongChunkData(CLongChunkData* pData)
{
    if (pData == nullptr)
        return false;
    // A spanner leaves its former staff first: two staves listing it would both delete it.
    // RemoveLongChunkData also clears its staff pointer, which is set again below.
    if (pData->GetStaff() != nullptr && pData->GetStaff() != this)
        pData->GetStaff()->RemoveLongChunkData(pData);
    m_longChunks.push_back(pData);
    // Only an index that has been built is kept up to date; otherwise the next FindLongChunkData
    // collects this spanner with the rest.
    if (m_bLongChunkIdsBuilt)
        m_longChunkIds.emplace(pData->GetId(), pData);
    pData->SetStaffPointer(this);
    return true;
}

void CStaff::RemoveLongChunkData(CLongChunkData* pData)
{
    // Takes out every listing of the data but does not destroy it: from here on the caller owns
    // it.
    std::erase(m_longChunks, pData);
    if (pData != nullptr && m_bLongChunkIdsBuilt) {
        // Another spanner listed under the same id takes its place.
        const auto found = m_longChunkIds.find(pData->GetId());
        // The index entry is touched only if it leads to this very data; one that leads to another
        // spanner with the same id is still right.
        if (found != m_longChunkIds.end() && found->second == pData) {
            const auto other = std::find_if(m_longChunks.begin(), m_longChunks.end(), [pData](const CLongChunkData* p) {
                return p->GetId() == pData->GetId();
            });
            if (other != m_longChunks.end())
                found->second = *other;
            else
                m_longChunkIds.erase(found);
        }
    }
    if (pData != nullptr && pData->GetStaff() == this)
        pData->SetStaffPointer(nullptr);
}

int CStaff::IndexOfLongChunkData(const CLongChunkData* pData) const
{
    const auto found = std::find(m_longChunks.begin(), m_longChunks.end(), pData);
    return found != m_longChunks.end() ? int(found - m_longChunks.begin()) : -1;
}

void CStaff::MoveLongChunkData(CLongChunkData* pData, int nIndex)
{
    const int index = IndexOfLongChunkData(pData);
    if (index < 0 || nIndex < 0 || index == nIndex)
        return;
    // The new index counts in the list without the moved spanner: in A, B, C, D, moving A to 2
    // gives B, C, A, D. An index past the end puts it last. The id index needs no change, and
    // Write saves the spanners in this order.
    m_longChunks.erase(m_longChunks.begin() + index);
    m_longChunks.insert(m_longChunks.begin() + std::min(nIndex, int(m_longChunks.size())), pData);
}

CLongChunkData* CStaff::FindLongChunkData(DWORD nId) const
{
    // The index is stale once the epoch of CScoreObject differs from the one it was built in, as
    // ids kept as keys may have changed since. It is then built anew, which this const method can
    // do because the index is only a cache.
    if (!m_bLongChunkIdsBuilt || m_nLongChunkIdsEpoch != CScoreObject::GetIdEpoch()) {
        m_longChunkIds.clear();
        for (CLongChunkData* pData : m_longChunks)
            m_longChunkIds.emplace(pData->GetId(), pData);
        m_bLongChunkIdsBuilt = true;
        m_nLongChunkIdsEpoch = CScoreObject::GetIdEpoch();
    }
    const auto found = m_longChunkIds.find(nId);
    return found != m_longChunkIds.end() ? found->second : nullptr;
}

void CStaff::LongChunksReplaced()
{
    // To be called after m_longChunks has been changed directly. Dropping costs nothing when no
    // index was built, so repeated calls while a staff is linked stay cheap.
    if (m_bLongChunkIdsBuilt) {
        m_bLongChunkIdsBuilt = false;
        m_longChunkIds.clear();
    }
}

void CStaff::RecalcLongChunks()
{
    // A recalculation may destroy nothing but pieces, so the list stands;
    // a copy keeps the walk safe all the same.
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners)
        pData->Recalc();
}

void CStaff::RecalcAndPurgeLongChunks(CTransaction* pTransaction)
{
    // Removing an incomplete spanner changes m_longChunks, so the walk goes over a copy.
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners) {
        if (FindLongChunkData(pData->GetId()) != pData)
            continue;
        pData->Recalc();
        // Judged only after Recalc, so that the answer rests on the spanner's present state.
        if (!pData->IsComplete()) {
            // Without a transaction an incomplete spanner is removed at once.
            if (pTransaction == nullptr)
                pData->Remove(nullptr);
            else
                pData->DeleteUndoable(pTransaction, 0);
        }
    }
}

void CStaff::DissolveSingleStemBeamsUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners) {
        auto* pBeam = dynamic_cast<CBeamChunkData*>(pData);
        // The count of exactly one also guarantees that front() has a stem to give. Beams in the
        // middle of replacing their stem are passed over, as having a single stem is only passing
        // there.
        if (pBeam != nullptr && pBeam->GetStemCount() == 1 && !pBeam->IsReplacingStem())
            pTransaction->Execute(new COpLongChunkDeassociate(pBeam, pBeam->GetStems().front()));
    }
}

void CStaff::RehomeLongChunks(CTransaction* pTransaction)
{
    // Rehoming can move a spanner to another staff, which takes it out of this list during the
    // walk; hence the copy.
    const std::vector<CLongChunkData*> spanners = m_longChunks;
    for (CLongChunkData* pData : spanners) {
        if (FindLongChunkData(pData->GetId()) == pData)
            pData->RehomeUndoable(pTransaction);
    }
}

void CStaff::AfterChangeLongChunks()
{
    // This walk uses the list itself, so AfterChange must not add or remove spanners of this
    // staff.
    for (CLongChunkData* pData : m_longChunks)
        pData->AfterChange();
}

// -------------------------------------------------------------------- upkeep

void CStaff::UpdateClefContexts()
{
    // While tracking is off, changes leave the clef contexts as they are; ResumeContextTracking
    // then brings them up to date in one pass.
    if (!m_bContextTracking)
        return;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->SetStartClef(nullptr);
            pMeasure->SetEndClef(nullptr);
        }
    }
    RefreshClefChain();
}

void CStaff::UpdateDynamicsContexts()
{
    // A measure whose marks in force stay the same is left in its marks'
    // lists: taking every measure out of them first cost a search of a
    // mark's list per measure, for every mark added or moved.
    if (!m_bDynamicsTracking)
        return;
    // Starts with no mark in force and passes each measure's result to the next one present; empty
    // slots do not break the chain.
    CDynaSymbolChunk* pCurrent = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pCurrent = pMeasure->SetStartDynamicsAndRefresh(pCurrent);
    }
}

void CStaff::ResumeDynamicsTracking()
{
    // The flag has to be set first, since UpdateDynamicsContexts returns at once while it is off.
    m_bDynamicsTracking = true;
    UpdateDynamicsContexts();
}

void CStaff::RelinkKeySignatures()
{
    // The keys are linked before any measure is refreshed, so that each refresh sees the key now
    // in force.
    LinkKeySignatureChain();
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->RefreshClefContext();
    }
}

void CStaff::RelinkKeySignaturesAfterAdding(CKeySignatureChunk* pNew)
{
    // Refreshing every measure made an import with a key change every few
    // measures quadratic in the staff's length.
    LinkKeySignatureChain();
    // The list is read after linking, when it holds the measures the new key has taken over. The
    // key must already be owned by a measure of this staff, or the walk would not have met it.
    for (CMeasure* pMeasure : pNew->GetGovernedMeasures())
        pMeasure->RefreshClefContext();
}

void CStaff::LinkKeySignatureChain()
{
    // With key A in measure 1 governing 1 to 8 and a new key B in measure 5, the walk keeps 2 to 4
    // under A, links A and B at 5, and hands 6 to 8 to B. These three form one entry for A in the
    // list of leaving measures.
    CKeySignatureChunk* pCurrent = nullptr;
    // The measures a key takes over leave their former key's list after the
    // walk, each run of them in one pass: one at a time, each moved the rest
    // of that list, and a key inserted early in a long staff cost the square
    // of the staff's length. A former key keeps its own first measure, so
    // the owners the walk asks for stay as they were.
    std::vector<std::pair<CKeySignatureChunk*, std::vector<CMeasure*>>> leaving;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        // A measure that owns its key starts a new stretch. The others take the key carried so
        // far, and measures ahead of the first key are left as they are.
        if (pKey != nullptr && pKey->GetOwner() == pMeasure) {
            if (pCurrent != nullptr)
                pCurrent->SetNext(pKey);
            pKey->SetPrevious(pCurrent);
            pCurrent = pKey;
        } else if (pCurrent != nullptr && pKey != pCurrent) {
            if (pKey != nullptr) {
                // Measures leaving the same key follow each other, so comparing with the last
                // entry is enough to group them.
                if (leaving.empty() || leaving.back().first != pKey)
                    leaving.emplace_back(pKey, std::vector<CMeasure*>());
                leaving.back().second.push_back(pMeasure);
                // Cleared before the new key is attached, so the measure no longer points to a key
                // whose list it leaves only after the walk.
                pMeasure->SetKeySignaturePointer(nullptr);
            }
            pCurrent->AttachToMeasure(pMeasure);
        }
    }
    // The last key may still point to one that followed it earlier, so its link is ended.
    if (pCurrent != nullptr)
        pCurrent->SetNext(nullptr);
    // An emptied key is owned by nobody.
    for (auto& [pKey, measures] : leaving)
        pKey->DetachFromMeasures(measures, true);
}

void CStaff::RefreshClefChain()
{
    // The first measure keeps the clef it starts in; the others take the
    // clef their predecessor ends in.
    bool bFirst = true;
    CClefChunk* pCarried = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        // Empty slots are skipped before bFirst is cleared, so the first measure here is the first
        // one present, whatever its slot.
        if (bFirst)
            pCarried = pMeasure->GetStartClef();
        bFirst = false;
        pCarried = pMeasure->SetStartClefAndRefresh(pCarried);
    }
}

void CStaff::ResumeContextTracking()
{
    // Set before the update, which does nothing while the flag is off.
    m_bContextTracking = true;
    UpdateClefContexts();
}

// -------------------------------------------------------------------- record

void CStaff::SetSelected(bool bSelected)
{
    CScoreObject::SetSelected(bSelected);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetSelected(bSelected);
    }
    for (CLongChunkData* pData : m_longChunks)
        pData->SetSelected(bSelected);
}

bool CStaff::CommitSelection()
{
    // The staff counts as selected if any measure or spanner is. Measures are only asked, so their
    // own selection must be settled before; spanners are committed here, all of them, which is why
    // the loop does not stop at the first hit.
    m_bSelected = 0;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->IsSelected())
            m_bSelected = 1;
    }
    for (CLongChunkData* pData : m_longChunks) {
        if (pData->CommitSelection())
            m_bSelected = 1;
    }
    return IsSelected();
}

void CStaff::EnsureLinkLists()
{
    m_linkIds.resize(STAFF_ROW_COUNT);
    // The part's row is kept at exactly one id, so Read can write its first cell without a test.
    m_linkIds[STAFF_ROW_PART].resize(1, 0);
}

DWORD CStaff::GetPartLinkId() const
{
    return m_linkIds.empty() || m_linkIds[STAFF_ROW_PART].empty() ? 0 : DWORD(m_linkIds[STAFF_ROW_PART][0]);
}

void CStaff::ReadVoiceBlock(CRozReader* pReader, int nVoice)
{
    CMidiInstrument* pInstrument = GetVoiceInstrument(nVoice);
    const int version = pReader->GetVersion();
    pInstrument->SetPort(int(ReadScalar<DWORD>(pReader)));
    pInstrument->SetChannel(ReadScalar<BYTE>(pReader));
    pInstrument->SetChannelLocked(ReadScalar<BYTE>(pReader) != 0);
    // Negative values survive the unsigned field: -12 is stored as 4294967284 and the cast to int
    // gives -12 again.
    const int transposition = int(ReadScalar<DWORD>(pReader));
    // The value for following is not passed on as a transposition, and the instrument stays as it
    // was; the same goes for the program below.
    if (transposition != CMidiInstrument::kFollowTransposition)
        pInstrument->SetTransposition(transposition);
    const int program = ReadScalar<BYTE>(pReader);
    if (program != CMidiInstrument::kFollowProgram)
        pInstrument->SetProgram(program);
    // Older records end the block here; reading on would take bytes of the next voice.
    if (version < kFirstMixerVersion)
        return;
    // Bit 1 stands for volume, bit 2 for pan. Records older than the presence byte hold both, so
    // the preset 3 makes the pan be read while the volume is read without a test.
    int presence = 3;
    if (version < kFirstPresenceVersion)
        pInstrument->SetVolume(ReadScalar<BYTE>(pReader));
    else {
        presence = ReadScalar<BYTE>(pReader);
        if ((presence & 1) != 0)
            pInstrument->SetVolume(ReadScalar<BYTE>(pReader));
    }
    if ((presence & 2) != 0)
        pInstrument->SetPan(ReadScalar<BYTE>(pReader));
    pInstrument->SetMute(ReadScalar<BYTE>(pReader) != 0);
    pInstrument->SetSolo(ReadScalar<BYTE>(pReader) != 0);
}

void CStaff::Read(CRozReader* pReader)
{
    // The fields are read in the order in which Write puts them down; a new field has to be added
    // to both and tested against the version here.
    EnsureLinkLists();
    m_linkIds[STAFF_ROW_PART][0] = int(ReadScalar<DWORD>(pReader));
    m_nIndex = int(ReadScalar<DWORD>(pReader));
    pReader->ReadCString(&m_strName, STREAM_ENCODING_UTF8);
    pReader->ReadCString(&m_strAbbreviation, STREAM_ENCODING_UTF8);
    m_nFlags = int(ReadScalar<DWORD>(pReader));
    m_nTemplate = int(ReadScalar<DWORD>(pReader));
    m_nKind = ReadScalar<BYTE>(pReader);
    if (pReader->GetVersion() >= kFirstVoiceVersion) {
        for (int voice = 0; voice < kVoices; ++voice)
            ReadVoiceBlock(pReader, voice);
    }
    // Older records carry no full map of their own, so the staff takes a copy of the one the
    // reader holds.
    if (pReader->GetVersion() >= CDrumSetMap::kFirstFullVersion)
        m_drumSetMap.Read(pReader);
    else
        m_drumSetMap = pReader->GetDrumSetMap();
    pReader->ReadIdVector(m_linkIds[STAFF_ROW_MEASURES]);
    // One empty slot per stored id, so that Link can put each measure at the place where its id
    // stands.
    m_measures.assign(m_linkIds[STAFF_ROW_MEASURES].size(), nullptr);
    pReader->ReadIdVector(m_linkIds[STAFF_ROW_SPANNERS]);
}

void CStaff::Link(CScoreObject* pObject)
{
    // A staff whose rows have not been set up has nothing to link.
    if (m_linkIds.size() < STAFF_ROW_COUNT)
        return;
    const DWORD tag = pObject->GetTag();
    const DWORD id = pObject->GetId();
    if (IsLongChunkDataTag(tag)) {
        auto* pData = dynamic_cast<CLongChunkData*>(pObject);
        const std::span<const int> row = m_linkIds[STAFF_ROW_SPANNERS];
        // FirstSlot gives the first place at which the row names the id, so a repeated id leads to
        // the same slot each time.
        const int slot = pData != nullptr ? m_spannerSlots.FirstSlot(row, id) : -1;
        if (slot < 0)
            return;
        // Only a data that names this staff, and that no other staff holds.
        const auto& rows = pData->GetLinkIds();
        if (rows.empty() || rows[0].empty() || DWORD(rows[0][0]) != m_nId)
            return;
        if (pData->GetStaff() != nullptr && pData->GetStaff() != this)
            return;
        // Link comes once for every time a row names the id: a data listed
        // twice would be saved twice, and the second copy drops on reopening.
        // The places are marked, as searching the list for every spanner made
        // linking a staff of many spanners quadratic.
        if (m_spannerListed.size() != row.size()) {
            // A size that differs from the row means the marks have not been set up for it yet;
            // spanners already listed are then marked first, so they are not added again.
            m_spannerListed.assign(row.size(), 0);
            for (const CLongChunkData* pListed : m_longChunks) {
                const int listed = m_spannerSlots.FirstSlot(row, pListed->GetId());
                if (listed >= 0)
                    m_spannerListed[size_t(listed)] = 1;
            }
        }
        if (m_spannerListed[size_t(slot)] == 0) {
            m_spannerListed[size_t(slot)] = 1;
            m_longChunks.push_back(pData);
            LongChunksReplaced();
        }
        pData->SetStaffPointer(this);
    } else if (tag == MakeTag("meas")) {
        auto* pMeasure = dynamic_cast<CMeasure*>(pObject);
        if (pMeasure == nullptr)
            return;
        // Only linking fills the slots of a staff being loaded, each with
        // the measure of the first naming of its id: a measure placed
        // already stands in its own slot, which stays as it is.
        const int slot = m_measureSlots.FirstSlot(m_linkIds[STAFF_ROW_MEASURES], id);
        // The measure's staff pointer is not set here: AfterLoad does that once the measure's
        // system has confirmed its place.
        if (slot >= 0 && size_t(slot) < m_measures.size() && m_measures[size_t(slot)] == nullptr)
            m_measures[size_t(slot)] = pMeasure;
    } else if (tag == MakeTag("part") && GetPartLinkId() == id) {
        if (auto* pPart = dynamic_cast<CPart*>(pObject)) {
            // The manager is taken only if it lists this staff in return. Otherwise the staff
            // stays without one, and DropIfIncomplete removes it.
            if (pPart->GetSystemManager()->IndexOfStaff(this) >= 0)
                m_pSystemManager = pPart->GetSystemManager();
        }
    }
}

void CStaff::AfterLoad()
{
    // These tables serve linking only. Swapping with an empty vector also gives back the memory of
    // the marks, which clear would keep.
    m_measureSlots.Clear();
    m_spannerSlots.Clear();
    std::vector<char>().swap(m_spannerListed);
    if (m_pSystemManager == nullptr)
        return;
    // A measure entry names the measure; the measure names its staff.
    for (size_t i = 0; i < m_measures.size(); ++i) {
        CMeasure* pMeasure = m_measures[i];
        if (pMeasure == nullptr)
            continue;
        CSystem* pSystem = pMeasure->GetSystem();
        // Only the measure of this staff in the column of that entry stands.
        if (pSystem == nullptr || pSystem->GetMeasure(m_nIndex) != pMeasure
            || m_pSystemManager->GetSystem(int(i)) != pSystem) {
            // A measure read before this staff has checked its staff
            // already: it must not go on naming one that lets go of it.
            if (pMeasure->GetStaff() == this)
                pMeasure->SetStaff(nullptr);
            // The slot is emptied but kept, so the later measures hold their columns and
            // FillMissingMeasures can fill it.
            m_measures[i] = nullptr;
        } else {
            pMeasure->SetStaff(this);
        }
    }
    // Gaps are filled before anything else is worked out, so the recalculation and the chains
    // below run over complete measures.
    FillMissingMeasures();
    RecalcLongChunks();
    // The clef pass refreshes every measure's context, the key's with it:
    // a large score is not refreshed twice.
    if (m_bContextTracking) {
        // The keys are linked first because the clef pass refreshes the measures with the key they
        // then have.
        LinkKeySignatureChain();
        UpdateClefContexts();
    } else {
        RelinkKeySignatures();
    }
    UpdateDynamicsContexts();
}

bool CStaff::DropIfIncomplete(CTransaction*)
{
    if (m_pSystemManager != nullptr && m_pSystemManager->IndexOfStaff(this) >= 0)
        return false;
    LOG(ERROR) << "Staff " << m_nId << " names part " << GetPartLinkId()
               << ", which does not list it: the staff is dropped";
    // After true the staff is gone, along with the spanners it listed, and the caller must not
    // touch it again.
    delete this;
    return true;
}

void CStaff::CollectObjects(CScoreObjectList* pList)
{
    for (CLongChunkData* pData : m_longChunks)
        pData->CollectObjects(pList);
    // The staff follows its spanners in the list. Its measures are not added here.
    pList->push_back(this);
}

void CStaff::WriteVoiceBlock(CRozWriter* pWriter, int nVoice)
{
    CMidiInstrument* pInstrument = GetVoiceInstrument(nVoice);
    WriteScalar<DWORD>(pWriter, DWORD(pInstrument->GetPort()));
    WriteScalar(pWriter, BYTE(pInstrument->GetChannel()));
    WriteScalar(pWriter, BYTE(pInstrument->IsChannelLocked() ? 1 : 0));
    WriteScalar<DWORD>(pWriter, DWORD(pInstrument->GetTranspositionValue()));
    WriteScalar(pWriter, BYTE(pInstrument->GetProgramByte()));
    // The flags tell ReadVoiceBlock which bytes follow: with only the pan set the byte is 2 and
    // the volume is left out. The order of all fields must match the reading side.
    const int presence = (pInstrument->IsVolumeSet() ? 1 : 0) | (pInstrument->IsPanSet() ? 2 : 0);
    WriteScalar(pWriter, BYTE(presence));
    if ((presence & 1) != 0)
        WriteScalar(pWriter, BYTE(pInstrument->GetVolume()));
    if ((presence & 2) != 0)
        WriteScalar(pWriter, BYTE(pInstrument->GetPan()));
    WriteScalar(pWriter, BYTE(pInstrument->IsOwnMuted() ? 1 : 0));
    WriteScalar(pWriter, BYTE(pInstrument->IsSolo() ? 1 : 0));
}

void CStaff::Write(CRozWriter* pWriter, bool bSelectionOnly)
{
    pWriter->BeginRecord(m_nTag, m_nId);
    const CPart* pPart = GetPart();
    // A staff not joined to a part writes the part id it was read with, so the reference is not
    // lost.
    WriteScalar<DWORD>(pWriter, pPart != nullptr ? pPart->GetId() : GetPartLinkId());
    WriteScalar<DWORD>(pWriter, DWORD(m_nIndex));
    pWriter->WriteCString(m_strName, STREAM_ENCODING_UTF8);
    pWriter->WriteCString(m_strAbbreviation, STREAM_ENCODING_UTF8);
    WriteScalar<DWORD>(pWriter, DWORD(m_nFlags));
    WriteScalar<DWORD>(pWriter, DWORD(m_nTemplate));
    WriteScalar(pWriter, BYTE(m_nKind));
    for (int voice = 0; voice < kVoices; ++voice)
        WriteVoiceBlock(pWriter, voice);
    m_drumSetMap.Write(pWriter);
    // The count is stored in two bytes, so at most 65535 entries are written, and the loop below
    // keeps to the same limit.
    const WORD count = WORD(std::min<size_t>(m_measures.size(), 0xFFFF));
    pWriter->WriteRaw(&count, 2);
    // An empty slot is written as id 0, which keeps the later measures at their places. The
    // measures themselves are not written here.
    for (size_t i = 0; i < count; ++i)
        WriteScalar<DWORD>(pWriter, m_measures[i] != nullptr ? m_measures[i]->GetId() : 0);
    std::vector<CLongChunkData*> written;
    for (CLongChunkData* pData : m_longChunks) {
        // With bSelectionOnly the unselected spanners are missing from both the id list and the
        // records, while the measure list is written in full.
        if (!bSelectionOnly || pData->IsSelected())
            written.push_back(pData);
    }
    const WORD spanners = WORD(std::min<size_t>(written.size(), 0xFFFF));
    pWriter->WriteRaw(&spanners, 2);
    for (size_t i = 0; i < spanners; ++i)
        WriteScalar<DWORD>(pWriter, written[i]->GetId());
    pWriter->EndRecord();
    // The spanners follow as records of their own once the staff's is closed. The loop uses the
    // same count as the id list, so each id named there has its record here.
    for (size_t i = 0; i < spanners; ++i)
        written[i]->Write(pWriter);
}

} // namespace qv
