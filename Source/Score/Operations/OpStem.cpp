/*
 * Fills and empties the voice slots of a vertical event, and changes a chord's stem height and
 * articulations and a rest's base pitch. The inserting and deleting atoms build each other from
 * voice, tag and duration code, so a chord comes back empty and its notes need atoms of their own.
 * The stem height and rest pitch atoms record an old and a new value and give their value atom
 * base a Store that writes one of them to the resolved target.
 */
#include "Score/Operations/OpStem.h"

#include "Score/Operations/OpDurationChunk.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

namespace qv {

namespace {

// The measure and the event: depth 1.
void OpStemSetEventPath(CScoreAtomOperation* pAtom, CVerticalEventChunk* pEvent)
{
    // A null event passes on a null measure and is not dereferenced.
    pAtom->SetPathFromChunk(pEvent != nullptr ? pEvent->GetMeasure() : nullptr, pEvent);
}

// Gives null when the child level is empty or holds another class, for example a rest where a
// CStemChunk is asked for; the callers take that as failure.
template <class T>
T* TargetChild(const CScoreTargetPath& path)
{
    return dynamic_cast<T*>(path.objects[TARGET_CHILD]);
}

} // namespace

// ------------------------------------------------------------ COpStemIns

COpStemIns::COpStemIns(CVerticalEventChunk* pEvent, int nVoice, DWORD nTag, int nDurationCode, DWORD nId)
    : m_nVoice(nVoice)
    , m_nDurationCode(nDurationCode)
    , m_nTag(nTag)
{
    OpStemSetEventPath(this, pEvent);
    // The id is filed at the child level although the path is resolved only down to the event: it
    // names the chunk that Apply will create.
    m_target.ids[TARGET_CHILD] = nId;
}

COperation* COpStemIns::CreateInverse()
{
    auto* pInverse = new COpStemDel();
    CopyTargetTo(pInverse);
    // The deletion needs the chunk itself, one level below the event.
    pInverse->SetChunkDepth(2);
    // After Apply this is the slot really taken, no longer the -1 that may have been asked for, so
    // the inverse should be built after it.
    pInverse->m_nVoice = m_nVoice;
    pInverse->m_nTag = m_nTag;
    pInverse->m_nDurationCode = m_nDurationCode;
    return pInverse;
}

bool COpStemIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pEvent = dynamic_cast<CVerticalEventChunk*>(m_target.objects[TARGET_CHUNK]);
    // The voice is written back: the inverse takes the chunk out of the
    // slot it really took.
    return pEvent != nullptr && ApplyTo(pEvent, &m_nVoice, m_nTag, m_nDurationCode, m_target.ids[TARGET_CHILD]);
}

// Builds the chunk for the tag, gives it the wanted voice and hands it to the event. The voice is
// set first because the event reads the wanted slot from the chunk as it files it.
bool COpStemIns::ApplyTo(CVerticalEventChunk* pEvent, int* pVoice, DWORD nTag, int nDurationCode, DWORD nId)
{
    CDurationChunk* pChunk = nullptr;
    if (nTag == TAG_CHORD)
        pChunk = new CStemChunk(nId, nDurationCode, 0);
    else if (nTag == TAG_REST)
        pChunk = new CRestChunk(nId, nDurationCode, 0);
    else if (nTag == TAG_TAB_CHORD)
        pChunk = new CTabulatureStemChunk(nId, nDurationCode, 0);
    else
        return false;
    pChunk->SetVoice(*pVoice);
    // Until the event accepts the chunk it belongs to this method, which deletes it when the slot
    // is refused.
    if (!pChunk->SetVerticalEvent(pEvent)) {
        delete pChunk;
        return false;
    }
    // The slot is read back from the event by id: with -1 on entry and slots 0 and 1 taken, the
    // voice becomes 2.
    if (CChunk* pFound = pEvent->FindChildById(nId))
        *pVoice = pFound->GetVoice();
    return true;
}

// ------------------------------------------------------------ COpStemDel

COpStemDel::COpStemDel(CDurationChunk* pChunk)
    : m_nVoice(pChunk->GetVoice())
    , m_nTag(pChunk->GetTag())
    , m_nDurationCode(pChunk->GetDurationCode())
{
    SetDurationChunkPath(this, pChunk);
}

COperation* COpStemDel::CreateInverse()
{
    auto* pInverse = new COpStemIns();
    CopyTargetTo(pInverse);
    // The chunk no longer exists when the insertion runs, so the path ends at the event and the
    // child id serves only to name the new chunk.
    pInverse->SetChunkDepth(1);
    pInverse->m_nVoice = m_nVoice;
    pInverse->m_nTag = m_nTag;
    pInverse->m_nDurationCode = m_nDurationCode;
    return pInverse;
}

bool COpStemDel::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pChunk = TargetChild<CDurationChunk>(m_target);
    return pChunk != nullptr && ApplyTo(pChunk);
}

bool COpStemDel::ApplyTo(CDurationChunk* pChunk)
{
    // This destroys the chunk, so pChunk must not be used after the call.
    pChunk->Detach(true);
    return true;
}

// --------------------------------------------------------- COpStemHeight

COpStemHeight::COpStemHeight(CStemChunk* pStem, int nHeight)
{
    m_newValue = nHeight;
    // The stored height: a chord without a stem keeps one too, and the file
    // saves it.
    m_oldValue = pStem->GetStoredStemHeight();
    SetDurationChunkPath(this, pStem);
    m_nMergeKey = MERGE_KEY_STEM_HEIGHT;
}

// Expects the target path to be resolved. A child that is not a chord gives false and nothing
// changes.
bool COpStemHeight::Store(int nHeight)
{
    auto* pStem = TargetChild<CStemChunk>(m_target);
    return pStem != nullptr && ApplyTo(pStem, nHeight);
}

bool COpStemHeight::ApplyTo(CStemChunk* pStem, int nHeight)
{
    pStem->SetStemHeight(nHeight);
    return true;
}

// ------------------------------------------------ COpStemArticulationChg

COpStemArticulationChg::COpStemArticulationChg(CStemChunk* pStem, const ArticulationSet& set)
    : m_new(set)
    , m_old(pStem->GetArticulations())
{
    SetDurationChunkPath(this, pStem);
}

COperation* COpStemArticulationChg::CreateInverse()
{
    auto* pInverse = new COpStemArticulationChg();
    CopyTargetTo(pInverse);
    // Both sets are complete, so exchanging them is enough; no single articulation has to be
    // compared.
    pInverse->m_new = m_old;
    pInverse->m_old = m_new;
    return pInverse;
}

bool COpStemArticulationChg::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pStem = TargetChild<CStemChunk>(m_target);
    if (pStem == nullptr)
        return false;
    pStem->SetArticulationRecord(m_new);
    return true;
}

// ------------------------------------------------------ COpRestBasePitch

COpRestBasePitch::COpRestBasePitch(CRestChunk* pRest, DWORD nPitch)
{
    m_newValue = nPitch;
    // Taken while the rest still has its old pitch, so the atom has to be built before the pitch
    // is changed.
    m_oldValue = pRest->GetBasePitch();
    SetDurationChunkPath(this, pRest);
    m_nMergeKey = MERGE_KEY_REST_BASE_PITCH;
}

bool COpRestBasePitch::Store(DWORD nPitch)
{
    auto* pRest = TargetChild<CRestChunk>(m_target);
    if (pRest == nullptr)
        return false;
    pRest->SetBasePitch(nPitch);
    return true;
}

} // namespace qv
