/*
 * Undoable edits to the chunks that stand in a measure's list: hiding, creating, deleting, moving,
 * shifting in pitch position and renaming them. An edit is built from live objects, changes the
 * score in Apply (or in Store, for the atoms on the value template), and gives its opposite
 * through CreateInverse. Creation and deletion are each other's inverses and hand place, tag,
 * event kind and rank back and forth. Rank, the number of chunks at the same place that stand
 * before this one, is read while an edit runs, so an inverse made before Apply would not carry it.
 */
#include "Score/Operations/OpMeasureChunk.h"

#include "Score/DynaSymbol.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/MidiChunk.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"

#include <algorithm>

namespace qv {

namespace {

// The kinds COpMeasureChunkIns creates: chunks that stand in a measure's
// list by themselves (clefs, guitar chords, spanner markers and the rest
// have atoms of their own).
constexpr DWORD kInsertableTags[] = {
    MakeTag("bend"), MakeTag("chpr"), MakeTag("ctrl"), MakeTag("fing"), MakeTag("kepr"), MakeTag("meta"),
    MakeTag("pchg"), MakeTag("ped^"), MakeTag("sysx"), MakeTag("temk"), MakeTag("temr"), MakeTag("text"),
    MakeTag("vert"),
};

// Null when the slot is empty or holds something other than a measure chunk, so callers test the
// result even after the path has resolved.
CMeasureChunk* TargetChunk(const CScoreTargetPath& path)
{
    return dynamic_cast<CMeasureChunk*>(path.objects[TARGET_CHUNK]);
}

} // namespace

// ----------------------------------------------------------- COpHideChunk

COpHideChunk::COpHideChunk(CMeasureChunk* pChunk, bool bHidden)
    : m_bNewHidden(bHidden)
    , m_bOldHidden(pChunk->IsHidden())
{
    // The old flag is the one the chunk had at construction; Apply does not read it again, so the
    // atom should be applied before anything else changes the flag.
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
}

COperation* COpHideChunk::CreateInverse()
{
    auto* pInverse = new COpHideChunk();
    // The path is copied because the inverse acts on the same chunk; the two flags then trade
    // places, so that undoing the undo hides or shows it again.
    CopyTargetTo(pInverse);
    pInverse->m_bNewHidden = m_bOldHidden;
    pInverse->m_bOldHidden = m_bNewHidden;
    return pInverse;
}

bool COpHideChunk::Apply()
{
    if (!EnsureResolved())
        return false;
    CMeasureChunk* pChunk = TargetChunk(m_target);
    if (pChunk == nullptr)
        return false;
    pChunk->SetHidden(m_bNewHidden);
    return true;
}

// ----------------------------------------------------- COpMeasureChunkIns

COpMeasureChunkIns::COpMeasureChunkIns(CMeasure* pMeasure, DWORD nTag, int nPlace, DWORD nId, int nEventKind)
    : m_nPlace(nPlace)
    , m_nTag(nTag)
    , m_nEventKind(nEventKind)
{
    SetPathFromMeasure(pMeasure, &m_target);
    m_target.ids[TARGET_CHUNK] = nId;
    // The id is stored for the chunk to come, but no such chunk exists yet. Depth 0 makes the path
    // end at the measure, otherwise resolving would fail.
    m_nChunkDepth = 0;
}

COperation* COpMeasureChunkIns::CreateInverse()
{
    auto* pInverse = new COpMeasureChunkDel();
    CopyTargetTo(pInverse);
    // The deletion has to find the chunk itself, so its path reaches one level further than the
    // insertion's.
    pInverse->SetChunkDepth(1);
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nTag = m_nTag;
    pInverse->m_nEventKind = m_nEventKind;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpMeasureChunkIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    if (pMeasure == nullptr || !CreateChunk(m_nTag, m_target.ids[TARGET_CHUNK], pMeasure, m_nPlace, m_nEventKind))
        return false;
    // CreateChunk reports just success, so the new chunk is looked up by its id. It must already
    // be in the measure, since its rank counts neighbours there: rank 2 puts it behind two chunks
    // at the same place.
    pMeasure->SetRankAtPosition(dynamic_cast<CMeasureChunk*>(pMeasure->FindChunkById(m_target.ids[TARGET_CHUNK])),
                                m_nRank);
    return true;
}

// Tags outside the list are turned away before the factory is asked, so a clef tag, for example,
// returns false with nothing created.
bool COpMeasureChunkIns::CreateChunk(DWORD nTag, DWORD nId, CMeasure* pMeasure, int nPlace, int nEventKind)
{
    if (pMeasure == nullptr
        || std::find(std::begin(kInsertableTags), std::end(kInsertableTags), nTag) == std::end(kInsertableTags))
        return false;
    // The MIDI event kinds ('meta', 'sysx') take their event kind word as
    // they join the factory's list.
    CScoreObject* pObject = CScoreObjectFactory::Instance().Create(nTag, nId);
    auto* pChunk = dynamic_cast<CMeasureChunk*>(pObject);
    if (pChunk == nullptr) {
        // An object of another class is not filed anywhere, so it is destroyed here; for a null
        // result the delete does nothing.
        delete pObject;
        return false;
    }
    if (auto* pMidiChunk = dynamic_cast<CMidiChunk*>(pChunk))
        pMidiChunk->SetCreationParameter(nEventKind);
    // The place is set before SetMeasure files the chunk, so that the chunk already has its
    // position when it joins the list.
    pChunk->SetPosition(nPlace);
    pChunk->SetMeasure(pMeasure);
    return true;
}

// ----------------------------------------------------- COpMeasureChunkDel

COpMeasureChunkDel::COpMeasureChunkDel(CMeasureChunk* pChunk)
    : m_nPlace(pChunk->GetPosition())
    , m_nTag(pChunk->GetTag())
    , m_nEventKind(pChunk->GetMidiEventKind())
{
    // Place, tag and event kind are copied while the chunk is alive, because Apply destroys it and
    // the inverse has nothing else to build from.
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
}

COperation* COpMeasureChunkDel::CreateInverse()
{
    auto* pInverse = new COpMeasureChunkIns();
    CopyTargetTo(pInverse);
    pInverse->SetChunkDepth(0);
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nTag = m_nTag;
    pInverse->m_nEventKind = m_nEventKind;
    // The rank is known once Apply has run; until then it is -1, and the re-created chunk would go
    // behind its neighbours.
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpMeasureChunkDel::Apply()
{
    if (!EnsureResolved())
        return false;
    CMeasureChunk* pChunk = TargetChunk(m_target);
    if (pChunk == nullptr || pChunk->GetMeasure() == nullptr)
        return false;
    // Must come before ApplyTo, after which the chunk is gone and can no longer be ranked.
    m_nRank = pChunk->GetMeasure()->GetRankAtPosition(pChunk);
    return ApplyTo(pChunk);
}

bool COpMeasureChunkDel::ApplyTo(CMeasureChunk* pChunk)
{
    // The true asks for the chunk to be destroyed as well as taken out, so callers must not touch
    // pChunk afterwards. COpMeasureChunkChangeMeasure passes false to keep it.
    return pChunk->RemoveFromMeasure(pChunk->GetMeasure(), true, nullptr);
}

// ---------------------------------------------------- COpMeasureChunkMove

COpMeasureChunkMove::COpMeasureChunkMove(CMeasureChunk* pChunk, int nPlace)
{
    m_newValue = nPlace;
    m_oldValue = pChunk->GetPosition();
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
    m_nMergeKey = MERGE_KEY_MEASURE_CHUNK_MOVE;
}

COperation* COpMeasureChunkMove::CreateInverse()
{
    // The base swaps the values and builds the object as this class, which is what makes the
    // static_cast valid. The rank is unknown to the base and is added here.
    auto* pInverse = static_cast<COpMeasureChunkMove*>(CScoreValueAtom::CreateInverse());
    pInverse->m_nNewRank = m_nOldRank;
    return pInverse;
}

bool COpMeasureChunkMove::Merge(CAtomOperation* pLater)
{
    const auto* pOther = dynamic_cast<const COpMeasureChunkMove*>(pLater);
    // The merged atom ends where the later move ended, so it takes that rank, while m_nOldRank
    // stays as it was. Moves from 10 to 20 and from 20 to 30 with rank 2 merge into one that
    // redoes to 30 behind two neighbours and undoes to the old spot at 10.
    const int rank = pOther != nullptr ? pOther->m_nNewRank : -1;
    if (!CScoreValueAtom::Merge(pLater))
        return false;
    m_nNewRank = rank;
    return true;
}

bool COpMeasureChunkMove::Store(int nPlace)
{
    CMeasureChunk* pChunk = TargetChunk(m_target);
    // Outside a measure there are no neighbours to rank among, so just the position changes.
    if (pChunk == nullptr || pChunk->GetMeasure() == nullptr)
        return pChunk != nullptr && ApplyTo(pChunk, nPlace);
    CMeasure* pMeasure = pChunk->GetMeasure();
    // Read before the move, while the chunk still stands among its old neighbours; the inverse
    // uses it as its new rank.
    m_nOldRank = pMeasure->GetRankAtPosition(pChunk);
    if (!ApplyTo(pChunk, nPlace))
        return false;
    // On the first run the rank is -1 and the sorted order stands. It is then recorded, so a redo
    // repeats it even if sorting alone would order equal places differently.
    if (m_nNewRank >= 0)
        pMeasure->SetRankAtPosition(pChunk, m_nNewRank);
    m_nNewRank = pMeasure->GetRankAtPosition(pChunk);
    return true;
}

bool COpMeasureChunkMove::ApplyTo(CMeasureChunk* pChunk, int nPlace)
{
    // The position comes first because the sort and the rebuilding steps after it work from the
    // chunk's new place.
    pChunk->SetPosition(nPlace);
    if (CMeasure* pMeasure = pChunk->GetMeasure()) {
        pMeasure->SortChunks();
        pMeasure->RefreshClefContext();
        pMeasure->RebuildVerticalEvents(0);
        // A moved dynamics mark may change what the following measures
        // start under; a moved event may pass one.
        if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL && pMeasure->GetStaff() != nullptr)
            pMeasure->GetStaff()->UpdateDynamicsContexts();
        else
            pMeasure->RefreshDynamics();
    }
    // A spanner's marker lays its spanner out again.
    if (pChunk->IsLongChunkEnd())
        pChunk->AfterMove();
    return true;
}

// ------------------------------------------- COpMeasureChunkChangeMeasure

COpMeasureChunkChangeMeasure::COpMeasureChunkChangeMeasure(CMeasureChunk* pChunk, CMeasure* pDestination)
{
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
    SetPathFromMeasure(pDestination, &m_destination);
    // The destination is a second path beside the base's own target, so its resolved flag is kept
    // by hand. It starts true because the path was just filled from a live measure.
    m_bDestinationResolved = true;
}

COperation* COpMeasureChunkChangeMeasure::CreateInverse()
{
    // The chunk now stands in the destination: the inverse's source path is
    // the destination with the chunk's id, its destination the old measure.
    auto* pInverse = new COpMeasureChunkChangeMeasure();
    CopyTargetTo(pInverse);
    // The copy stops short of the chunk slot: the chunk keeps its id when it changes measure, and
    // CopyTargetTo has already put that id there.
    std::copy(std::begin(m_destination.ids), std::begin(m_destination.ids) + TARGET_CHUNK,
              std::begin(pInverse->m_target.ids));
    std::copy(std::begin(m_target.ids), std::end(m_target.ids), std::begin(pInverse->m_destination.ids));
    pInverse->m_destination.ids[TARGET_CHUNK] = 0;
    // Known after Apply, like the other ranks. The inverse's destination flag stays false, so its
    // first Apply looks the old measure up by id.
    pInverse->m_nDestinationRank = m_nSourceRank;
    return pInverse;
}

void COpMeasureChunkChangeMeasure::ResetTarget()
{
    // Both paths must be dropped together; otherwise the next Apply could use a destination
    // pointer to a measure that has since been replaced.
    CScoreAtomOperation::ResetTarget();
    m_bDestinationResolved = false;
}

bool COpMeasureChunkChangeMeasure::Apply()
{
    if (!EnsureResolved())
        return false;
    if (!EnsurePathResolved(&m_destination, 0, &m_bDestinationResolved))
        return false;
    CMeasureChunk* pChunk = TargetChunk(m_target);
    auto* pSource = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    auto* pDestination = dynamic_cast<CMeasure*>(m_destination.objects[TARGET_MEASURE]);
    if (pChunk == nullptr || pSource == nullptr || pDestination == nullptr)
        return false;
    // The rank is read before the removal. The false in the next call keeps the chunk alive, since
    // the same object is filed in the destination straight after.
    m_nSourceRank = pSource->GetRankAtPosition(pChunk);
    pChunk->RemoveFromMeasure(pSource, false, nullptr);
    pChunk->SetMeasure(pDestination);
    pDestination->SetRankAtPosition(pChunk, m_nDestinationRank);
    if (pChunk->IsLongChunkEnd())
        pChunk->AfterMove();
    return true;
}

// ------------------------------------------ COpMeasureChunkSimplePosPitch

COpMeasureChunkSimplePosPitch::COpMeasureChunkSimplePosPitch(CMeasureChunk* pChunk, int nPitchPos)
{
    m_newValue = nPitchPos;
    m_oldValue = pChunk->GetPitchPos();
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
    m_nMergeKey = MERGE_KEY_PITCH_POSITION;
}

bool COpMeasureChunkSimplePosPitch::Store(int nPitchPos)
{
    // The constructor accepts any measure chunk, but the value can be stored just in this narrower
    // class; for others Store returns false and changes nothing.
    auto* pChunk = dynamic_cast<CMeasureSimplePosChunk*>(m_target.objects[TARGET_CHUNK]);
    if (pChunk == nullptr)
        return false;
    // A negative position keeps its bit pattern through the cast: -1 is passed as 0xFFFFFFFF.
    pChunk->SetPitchPos(DWORD(nPitchPos));
    return true;
}

// ----------------------------------------- COpMeasureChunkSetUncommonName

COpMeasureChunkSetUncommonName::COpMeasureChunkSetUncommonName(CMeasureChunk* pChunk, const CString& strName)
    : m_strNewName(strName)
    , m_strOldName(pChunk->GetUncommonName())
{
    // Both texts are held as members, so undo does not depend on the caller's string or on the
    // chunk object living on.
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
}

COperation* COpMeasureChunkSetUncommonName::CreateInverse()
{
    auto* pInverse = new COpMeasureChunkSetUncommonName();
    CopyTargetTo(pInverse);
    pInverse->m_strNewName = m_strOldName;
    pInverse->m_strOldName = m_strNewName;
    return pInverse;
}

bool COpMeasureChunkSetUncommonName::Apply()
{
    if (!EnsureResolved())
        return false;
    CMeasureChunk* pChunk = TargetChunk(m_target);
    if (pChunk == nullptr)
        return false;
    pChunk->SetUncommonName(m_strNewName);
    return true;
}

} // namespace qv
