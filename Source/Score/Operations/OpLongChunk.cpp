/*
 * Creates, deletes, binds and changes spanners such as slurs, ties, beams, tuplets and hairpins. A
 * spanner has three parts here: its data, which belongs to a staff, its start and end markers,
 * which stand in measures, and the chunks associated with it. Creation therefore runs data first,
 * then markers, and undo goes the other way. Atoms that edit the data find it by id through
 * ResolveData each time, because undo and redo may put a new object under the old id. Deletions
 * note the place of what they remove, so their inverses must be made after Apply.
 */
#include "Score/Operations/OpLongChunk.h"

#include "Score/Accelerando.h"
#include "Score/Arc.h"
#include "Score/Beam.h"
#include "Score/Crescendo.h"
#include "Score/DurationChunk.h"
#include "Score/Glissando.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Ossia.h"
#include "Score/Ottava.h"
#include "Score/Part.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Tremolo.h"
#include "Score/Tie.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"


namespace qv {

namespace {

// Takes the staff from a path that has been resolved at least that far; null if that level is
// empty or holds something else.
CStaff* OpLongChunkTargetStaff(const CScoreTargetPath& path)
{
    return dynamic_cast<CStaff*>(path.objects[TARGET_STAFF]);
}

} // namespace

// ------------------------------------------------------- CLongChunkDataAtom

CLongChunkDataAtom::CLongChunkDataAtom(CLongChunkData* pData)
{
    // Spanner data hangs on the staff and not in a measure, so the path ends there. The chunk
    // level merely carries the spanner's id, and depth 0 keeps path resolution from looking for a
    // measure chunk with that id.
    SetPathFromStaff(pData->GetStaff(), &m_target);
    m_target.ids[TARGET_CHUNK] = pData->GetId();
    m_target.objects[TARGET_CHUNK] = pData;
    m_nChunkDepth = 0;
}

// Finds the spanner by id in the resolved staff and does not use the pointer stored by the
// constructor, which may belong to an object deleted since. Null means that the path failed or the
// staff has no such spanner; derived atoms treat both as failure, except the deletion, which tells
// them apart.
CLongChunkData* CLongChunkDataAtom::ResolveData()
{
    if (!EnsureResolved())
        return nullptr;
    CStaff* pStaff = OpLongChunkTargetStaff(m_target);
    return pStaff != nullptr ? pStaff->FindLongChunkData(m_target.ids[TARGET_CHUNK]) : nullptr;
}

// ------------------------------------------------------- COpLongChunkCreate

COpLongChunkCreate::COpLongChunkCreate(CStaff* pStaff, DWORD nTag, DWORD nId, int nSubtype)
    : m_nTag(nTag)
    , m_nSubtype(nSubtype)
{
    SetPathFromStaff(pStaff, &m_target);
    // The id belongs to data still to be created. Apply uses it for the new object, so redo brings
    // the spanner back under the id that later atoms refer to.
    m_target.ids[TARGET_CHUNK] = nId;
    m_nChunkDepth = 0;
}

COperation* COpLongChunkCreate::CreateInverse()
{
    auto* pInverse = new COpLongChunkDel();
    CopyTargetTo(pInverse);
    pInverse->m_nTag = m_nTag;
    pInverse->m_nSubtype = m_nSubtype;
    // Carries the list index along, so that deleting and creating in turn do not lose the
    // spanner's place in the staff.
    pInverse->m_nIndex = m_nIndex;
    return pInverse;
}

bool COpLongChunkCreate::Apply()
{
    if (!EnsureResolved())
        return false;
    CStaff* pStaff = OpLongChunkTargetStaff(m_target);
    // CreateData also rejects a null staff, so pStaff may be used without a check below.
    if (!CreateData(pStaff, m_nTag, m_target.ids[TARGET_CHUNK], m_nSubtype))
        return false;
    // The new data is moved to the index noted when it was deleted, which keeps the staff's order
    // of spanners the same across delete and undo.
    pStaff->MoveLongChunkData(pStaff->FindLongChunkData(m_target.ids[TARGET_CHUNK]), m_nIndex);
    return true;
}

// Chooses the class by tag and hands the new object to the staff. Some classes also take the
// subtype; for the others, such as ties or slurs, it is ignored. A new kind of spanner needs a
// branch here, or neither its creation nor the undo of its deletion works.
bool COpLongChunkCreate::CreateData(CStaff* pStaff, DWORD nTag, DWORD nId, int nSubtype)
{
    if (pStaff == nullptr)
        return false;
    CLongChunkData* pData = nullptr;
    if (nTag == MakeTag("tup-"))
        pData = new CTupletChunkData(nId);
    else if (nTag == MakeTag("tie-"))
        pData = new CTieChunkData(nId);
    else if (nTag == MakeTag("slu-"))
        pData = new CSlurChunkData(nId);
    else if (nTag == MakeTag("bea-"))
        pData = new CBeamChunkData(nId);
    else if (nTag == TAG_ACCELERANDO)
        pData = new CAccelerandoChunkData(nId, nSubtype);
    else if (nTag == TAG_CRESCENDO)
        pData = new CCrescendoChunkData(nId, nSubtype);
    else if (nTag == TAG_HAIRPIN)
        pData = new CHairpinChunkData(nId, nSubtype);
    else if (nTag == TAG_OTTAVA)
        pData = new CAll8ChunkData(nId, nSubtype);
    else if (nTag == TAG_TRILL)
        pData = new CTrillChunkData(nId);
    else if (nTag == TAG_LONG_PEDAL)
        pData = new CLongPedalChunkData(nId, nSubtype);
    else if (nTag == TAG_LONG_TREMOLO)
        pData = new CLongTremoloChunkData(nId);
    else if (nTag == TAG_GLISSANDO)
        pData = new CGlissChunkData(nId);
    else if (nTag == TAG_OSSIA)
        pData = new COssiaChunkData(nId);
    // An unknown tag ends here, before the staff is touched.
    if (pData == nullptr)
        return false;
    // From here on the staff can find the data by its id, which Apply relies on right after this
    // call.
    pData->SetStaff(pStaff);
    return true;
}

// ---------------------------------------------------------- COpLongChunkDel

COpLongChunkDel::COpLongChunkDel(CLongChunkData* pData)
    : CLongChunkDataAtom(pData)
    , m_nTag(pData->GetTag())
    , m_nSubtype(pData->GetCreationParameter())
{
}

COperation* COpLongChunkDel::CreateInverse()
{
    auto* pInverse = new COpLongChunkCreate();
    CopyTargetTo(pInverse);
    pInverse->m_nTag = m_nTag;
    pInverse->m_nSubtype = m_nSubtype;
    // The index is set by Apply, so an inverse made earlier would not know the spanner's place.
    pInverse->m_nIndex = m_nIndex;
    return pInverse;
}

bool COpLongChunkDel::Apply()
{
    // Checked apart from ResolveData, which returns null in two cases: a path that cannot be
    // resolved is a failure, while a resolved staff without the spanner is not.
    if (!EnsureResolved())
        return false;
    // Already gone counts as done.
    if (CLongChunkData* pData = ResolveData()) {
        // The index has to be read before the removal, as the spanner is no longer in the list
        // afterwards.
        m_nIndex = pData->GetStaff() != nullptr ? pData->GetStaff()->IndexOfLongChunkData(pData) : -1;
        return ApplyTo(pData);
    }
    return true;
}

bool COpLongChunkDel::ApplyTo(CLongChunkData* pData)
{
    pData->Remove(nullptr);
    return true;
}

// ---------------------------------------------------- COpLongChunkEndCreate

COpLongChunkEndCreate::COpLongChunkEndCreate(CLongChunkData* pData, CMeasure* pMeasure, DWORD nTag, DWORD nId,
                                             int nPlace)
    : m_nTag(nTag)
    , m_nPlace(nPlace)
{
    // The path serves two objects: it leads to the measure that will hold the marker, and its
    // child level, which no marker uses, carries the spanner's id. Depth 0 makes resolving stop at
    // the measure, since the marker does not exist yet.
    SetPathFromMeasure(pMeasure, &m_target);
    m_target.ids[TARGET_CHUNK] = nId;
    SetTarget(TARGET_CHILD, pData);
    m_nChunkDepth = 0;
}

COperation* COpLongChunkEndCreate::CreateInverse()
{
    auto* pInverse = new COpLongChunkEndDel();
    CopyTargetTo(pInverse);
    // The deletion looks for the marker itself, so its path goes one level below the measure.
    pInverse->SetChunkDepth(1);
    pInverse->m_nTag = m_nTag;
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpLongChunkEndCreate::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    CStaff* pStaff = OpLongChunkTargetStaff(m_target);
    if (pMeasure == nullptr || pStaff == nullptr)
        return false;
    // The child level holds the spanner's id here and not that of something inside the marker.
    const DWORD dataId = m_target.ids[TARGET_CHILD];
    CLongChunkData* pData = pStaff->FindLongChunkData(dataId);
    // A spanner may stand on another staff of the part than its marker.
    if (pData == nullptr && pStaff->GetPart() != nullptr)
        pData = pStaff->GetPart()->FindLongChunkData(dataId);
    if (pData == nullptr || !ApplyTo(pData, pMeasure, m_nTag, m_target.ids[TARGET_CHUNK], m_nPlace))
        return false;
    // ApplyTo returns no pointer, so the marker is found again by its id. Its rank among chunks at
    // the same x can be set only now that it stands in the measure.
    pMeasure->SetRankAtPosition(dynamic_cast<CMeasureChunk*>(pMeasure->FindChunkById(m_target.ids[TARGET_CHUNK])),
                                m_nRank);
    return true;
}

bool COpLongChunkEndCreate::ApplyTo(CLongChunkData* pData, CMeasure* pMeasure, DWORD nTag, DWORD nId, int nPlace)
{
    // A marker must carry the start or the end tag of its own spanner; any other tag fails before
    // a marker is created.
    if (nTag != pData->GetStartTag() && nTag != pData->GetEndTag())
        return false;
    auto* pMarker = new CLongChunkEnd(nTag, nId);
    // The marker gets its spanner's id and its x before it enters the measure. Recalc comes last
    // because it needs the marker both placed and attached; it runs for each marker, so also while
    // the spanner has just one.
    pMarker->SetDataId(pData->GetId());
    pMarker->SetPosition(nPlace);
    pMarker->SetMeasure(pMeasure);
    pData->AttachEnd(pMarker);
    pData->Recalc();
    return true;
}

// Builds a whole spanner as three atoms of the transaction: the data on the staff of the start
// measure, then the start marker, then the end marker. The order matters, as each marker atom
// looks up the data by id when it is applied. Returns the data, or null if an argument or the
// staff is missing or the data could not be created.
CLongChunkData* CreateSpannerWithMarkersUndoable(CTransaction* pTransaction, CMeasure* pStartMeasure, int nStartX,
                                                 CMeasure* pEndMeasure, int nEndX, DWORD nDataTag, int nSubtype)
{
    CStaff* pStaff = pStartMeasure != nullptr ? pStartMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr || pEndMeasure == nullptr || pTransaction == nullptr)
        return nullptr;
    // Data and markers draw separate ids from the transaction; the data's id is kept because it is
    // the one way to find the object that the atom creates.
    const DWORD id = pTransaction->NewObjectId();
    if (!pTransaction->Execute(new COpLongChunkCreate(pStaff, nDataTag, id, nSubtype)))
        return nullptr;
    // The atom reports success but not the object, so the new data is fetched from the staff.
    CLongChunkData* pData = pStaff->FindLongChunkData(id);
    if (pData == nullptr)
        return nullptr;
    pTransaction->Execute(
        new COpLongChunkEndCreate(pData, pStartMeasure, pData->GetStartTag(), pTransaction->NewObjectId(), nStartX));
    pTransaction->Execute(
        new COpLongChunkEndCreate(pData, pEndMeasure, pData->GetEndTag(), pTransaction->NewObjectId(), nEndX));
    return pData;
}

// ------------------------------------------------------- COpLongChunkEndDel

COpLongChunkEndDel::COpLongChunkEndDel(CLongChunkEnd* pMarker)
    : m_nTag(pMarker->GetTag())
    , m_nPlace(pMarker->GetPosition())
{
    SetPathFromChunk(pMarker->GetMeasure(), pMarker);
    // The spanner's id goes into the child level. FindMarker needs it for its second search and
    // the inverse needs it to attach the new marker.
    SetTarget(TARGET_CHILD, pMarker->GetData());
}

COperation* COpLongChunkEndDel::CreateInverse()
{
    auto* pInverse = new COpLongChunkEndCreate();
    CopyTargetTo(pInverse);
    pInverse->SetChunkDepth(0);
    pInverse->m_nTag = m_nTag;
    pInverse->m_nPlace = m_nPlace;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

// Finds the marker in two ways: by its path, or, when that fails, through its spanner, whose start
// and end are compared with the marker's id. The second way also reaches a marker that no longer
// stands in the measure the path names. Null if neither finds it.
CLongChunkEnd* COpLongChunkEndDel::FindMarker()
{
    if (EnsureResolved())
        return dynamic_cast<CLongChunkEnd*>(m_target.objects[TARGET_CHUNK]);
    // The path resolves down to the staff before it fails at the chunk.
    CStaff* pStaff = OpLongChunkTargetStaff(m_target);
    if (pStaff == nullptr)
        return nullptr;
    // The spanner is sought in the path's staff first and then in the whole part, as in
    // COpLongChunkEndCreate::Apply.
    const DWORD dataId = m_target.ids[TARGET_CHILD];
    CLongChunkData* pData = pStaff->FindLongChunkData(dataId);
    if (pData == nullptr && pStaff->GetPart() != nullptr)
        pData = pStaff->GetPart()->FindLongChunkData(dataId);
    if (pData == nullptr)
        return nullptr;
    // Either end may be unset, so each is tested before its id is read.
    for (CChunk* pEnd : {pData->GetStart(), pData->GetEnd()}) {
        if (pEnd != nullptr && pEnd->GetId() == m_target.ids[TARGET_CHUNK])
            return dynamic_cast<CLongChunkEnd*>(pEnd);
    }
    return nullptr;
}

bool COpLongChunkEndDel::Apply()
{
    CLongChunkEnd* pMarker = FindMarker();
    if (pMarker == nullptr || pMarker->GetMeasure() == nullptr)
        return false;
    // Spanner and rank are taken from the marker before it is removed, as it is not touched again
    // afterwards. The rank reaches the inverse only if that is made after this point.
    CLongChunkData* pData = pMarker->GetData();
    m_nRank = pMarker->GetMeasure() != nullptr ? pMarker->GetMeasure()->GetRankAtPosition(pMarker) : -1;
    pMarker->RemoveFromMeasure(pMarker->GetMeasure(), true, nullptr);
    // Without the marker the spanner loses its pieces and coverage.
    if (pData != nullptr)
        pData->Recalc();
    return true;
}

// -------------------------------------------- COpLongChunkAssociate / Deassociate

COpLongChunkAssociate::COpLongChunkAssociate(CLongChunkData* pData, CChunk* pChunk)
    : m_nDataId(pData->GetId())
{
    SetPathFromBoundChunk(pChunk);
}

// Climbs from the bound chunk up to the measure and fills one path level at each step. The depth
// tells which level holds the bound chunk: 3 for a note, 2 for a chord or rest, 1 for a chunk
// standing directly in the measure. It stays 0 if the chunk is none of these.
void COpLongChunkAssociate::SetPathFromBoundChunk(CChunk* pChunk)
{
    m_nChunkDepth = 0;
    CChunk* pCurrent = pChunk;
    if (auto* pNote = dynamic_cast<CNoteBaseChunk*>(pCurrent)) {
        SetTarget(TARGET_GRANDCHILD, pNote);
        m_nChunkDepth = 3;
        // The climb goes on from the note's chord, so the next block fills the child level for
        // notes as well.
        pCurrent = pNote->GetStem();
    }
    if (auto* pStem = dynamic_cast<CDurationChunk*>(pCurrent)) {
        SetTarget(TARGET_CHILD, pStem);
        // Just the first level met sets the depth. For a note it is already 3 and must stay so, or
        // the atom would bind the chord in place of the note.
        if (m_nChunkDepth == 0)
            m_nChunkDepth = 2;
        pCurrent = pStem->GetVerticalEvent();
    }
    if (auto* pMeasureChunk = dynamic_cast<CMeasureChunk*>(pCurrent)) {
        SetTarget(TARGET_CHUNK, pMeasureChunk);
        if (m_nChunkDepth == 0)
            m_nChunkDepth = 1;
        // Fills the levels from the measure upwards, which completes the path.
        SetPathFromMeasure(pMeasureChunk->GetMeasure(), &m_target);
    }
}

// Delivers the spanner and the bound chunk, and succeeds only with both. The depth picks the
// chunk's level: depth 1 reads TARGET_CHUNK itself, depth 3 the level two below it, where the note
// was entered. The spanner is searched on the staff that the chunk's path names.
bool COpLongChunkAssociate::ResolveBound(CLongChunkData** ppData, CChunk** ppChunk)
{
    if (!EnsureResolved())
        return false;
    CStaff* pStaff = OpLongChunkTargetStaff(m_target);
    *ppData = pStaff != nullptr ? pStaff->FindLongChunkData(m_nDataId) : nullptr;
    *ppChunk = m_nChunkDepth > 0 ? dynamic_cast<CChunk*>(m_target.objects[TARGET_CHUNK + m_nChunkDepth - 1]) : nullptr;
    return *ppData != nullptr && *ppChunk != nullptr;
}

COperation* COpLongChunkAssociate::CreateInverse()
{
    auto* pInverse = new COpLongChunkDeassociate();
    CopyTargetTo(pInverse);
    // The spanner's id is not part of the path, so it has to be copied on its own.
    pInverse->m_nDataId = m_nDataId;
    return pInverse;
}

bool COpLongChunkAssociate::Apply()
{
    CLongChunkData* pData = nullptr;
    CChunk* pChunk = nullptr;
    return ResolveBound(&pData, &pChunk) && ApplyTo(pData, pChunk);
}

bool COpLongChunkAssociate::ApplyTo(CLongChunkData* pData, CChunk* pChunk)
{
    // The spanner decides whether it takes the chunk; its refusal becomes the failure of the atom.
    return pData->AssociateChunk(pChunk);
}

COpLongChunkDeassociate::COpLongChunkDeassociate(CLongChunkData* pData, CChunk* pChunk)
    : COpLongChunkAssociate(pData, pChunk)
{
}

COperation* COpLongChunkDeassociate::CreateInverse()
{
    auto* pInverse = new COpLongChunkAssociate();
    CopyTargetTo(pInverse);
    pInverse->m_nDataId = m_nDataId;
    return pInverse;
}

// Resolves spanner and chunk as the base class does, but ApplyTo means this class's own version
// here, which releases the chunk.
bool COpLongChunkDeassociate::Apply()
{
    CLongChunkData* pData = nullptr;
    CChunk* pChunk = nullptr;
    return ResolveBound(&pData, &pChunk) && ApplyTo(pData, pChunk);
}

bool COpLongChunkDeassociate::ApplyTo(CLongChunkData* pData, CChunk* pChunk)
{
    return pData->DeassociateChunk(pChunk);
}

// -------------------------------------------------- COpLongChunkChangeStaff

COpLongChunkChangeStaff::COpLongChunkChangeStaff(CLongChunkData* pData, CStaff* pDestination)
    : CLongChunkDataAtom(pData)
{
    // The destination path is made from a live staff, so it counts as resolved until ResetTarget
    // clears the mark.
    SetPathFromStaff(pDestination, &m_destination);
    m_bDestinationResolved = true;
}

// Exchanges the staffs at both ends of the move. For a spanner moved from staff A to staff B, the
// inverse looks for it on B and takes it to A. Part ids are exchanged too, since the two staffs
// may belong to different parts; the spanner's id stays the same.
COperation* COpLongChunkChangeStaff::CreateInverse()
{
    auto* pInverse = new COpLongChunkChangeStaff();
    CopyTargetTo(pInverse);
    pInverse->m_target.ids[TARGET_PART] = m_destination.ids[TARGET_PART];
    pInverse->m_target.ids[TARGET_STAFF] = m_destination.ids[TARGET_STAFF];
    pInverse->m_destination.ids[TARGET_PART] = m_target.ids[TARGET_PART];
    pInverse->m_destination.ids[TARGET_STAFF] = m_target.ids[TARGET_STAFF];
    return pInverse;
}

// This atom holds two paths, and both must be resolved again; otherwise the destination could keep
// pointing to a staff object that has been replaced.
void COpLongChunkChangeStaff::ResetTarget()
{
    CScoreAtomOperation::ResetTarget();
    m_bDestinationResolved = false;
}

bool COpLongChunkChangeStaff::Apply()
{
    CLongChunkData* pData = ResolveData();
    if (pData == nullptr)
        return false;
    // The destination is resolved before the spanner leaves its old staff, so a failure here
    // changes nothing.
    CStaff* pDestination = EnsurePathResolved(&m_destination, 0, &m_bDestinationResolved)
                               ? OpLongChunkTargetStaff(m_destination)
                               : nullptr;
    if (pDestination == nullptr)
        return false;
    // The old staff must let go first, because GetStaff names the new one after SetStaff. Once
    // moved, the spanner is no longer found through this atom's own target, but through that of
    // the inverse.
    if (CStaff* pOld = pData->GetStaff())
        pOld->RemoveLongChunkData(pData);
    pData->SetStaff(pDestination);
    return true;
}

// --------------------------------------------------------- COpHideLongChunk

COpHideLongChunk::COpHideLongChunk(CLongChunkData* pData, bool bHidden)
    : CLongChunkDataAtom(pData)
    , m_bNewHidden(bHidden)
    // The stored flag SetHidden sets: a tie answers IsHidden from its notes
    // too, and that answer taken as the old value lost a hidden tie's flag.
    , m_bOldHidden(pData->CLongChunkData::IsHidden())
{
}

COperation* COpHideLongChunk::CreateInverse()
{
    auto* pInverse = new COpHideLongChunk();
    CopyTargetTo(pInverse);
    pInverse->m_bNewHidden = m_bOldHidden;
    pInverse->m_bOldHidden = m_bNewHidden;
    return pInverse;
}

bool COpHideLongChunk::Apply()
{
    CLongChunkData* pData = ResolveData();
    if (pData == nullptr)
        return false;
    // Sets the stored flag, the same one that the constructor read as the old value.
    pData->SetHidden(m_bNewHidden);
    return true;
}

// -------------------------------------------------- COpLongChunkBasePitchEx

COpLongChunkBasePitchEx::COpLongChunkBasePitchEx(CLongChunkData* pData, int nValue)
    : CScoreValueAtom(pData)
{
    m_newValue = nValue;
    // The old value is read here, before any change, while Store later finds the spanner anew by
    // id and writes whichever value it is given.
    m_oldValue = pData->GetValue();
    m_nMergeKey = MERGE_KEY_LONG_CHUNK_BASE_PITCH;
}

bool COpLongChunkBasePitchEx::Store(int nValue)
{
    CLongChunkData* pData = ResolveData();
    if (pData == nullptr)
        return false;
    pData->SetValue(nValue);
    return true;
}

// ----------------------------------------------------- COpLongChunkProperty

COpLongChunkProperty::COpLongChunkProperty(CLongChunkData* pData, int nIndex, int nValue)
    : CScoreValueAtom(pData)
{
    // Index and values belong together: the old value is read from the same property that Store
    // will write.
    m_nIndex = nIndex;
    m_newValue = nValue;
    m_oldValue = pData->GetProperty(nIndex);
    m_nMergeKey = MERGE_KEY_LONG_CHUNK_PROPERTY;
}

bool COpLongChunkProperty::Store(int nValue)
{
    CLongChunkData* pData = ResolveData();
    if (pData == nullptr)
        return false;
    pData->SetProperty(m_nIndex, nValue);
    return true;
}

// -------------------------------------------------------- COpLongChunkVoice

COpLongChunkVoice::COpLongChunkVoice(CLongChunkData* pData, int nVoice)
    : CLongChunkDataAtom(pData)
    , m_nOldVoice(pData->GetVoice())
    , m_nNewVoice(nVoice)
{
}

COperation* COpLongChunkVoice::CreateInverse()
{
    auto* pInverse = new COpLongChunkVoice();
    CopyTargetTo(pInverse);
    pInverse->m_nNewVoice = m_nOldVoice;
    pInverse->m_nOldVoice = m_nNewVoice;
    return pInverse;
}

bool COpLongChunkVoice::Apply()
{
    CLongChunkData* pData = ResolveData();
    if (pData == nullptr)
        return false;
    pData->SetVoice(m_nNewVoice);
    // Follows the new voice, so that the spanner adapts to the value just set. As the inverse is
    // an atom of the same class, undo runs this step too.
    pData->AfterVoiceChange();
    return true;
}

// ------------------------------------------------- COpLongChunkUncommonName

COpLongChunkUncommonName::COpLongChunkUncommonName(CLongChunkData* pData, const CString& strName)
    : CLongChunkDataAtom(pData)
    , m_strOldName(pData->GetUncommonName())
    , m_strNewName(strName)
{
}

COperation* COpLongChunkUncommonName::CreateInverse()
{
    auto* pInverse = new COpLongChunkUncommonName();
    CopyTargetTo(pInverse);
    pInverse->m_strNewName = m_strOldName;
    pInverse->m_strOldName = m_strNewName;
    return pInverse;
}

// Replaces the whole name. Both strings are held by the atom, so undo does not depend on the
// spanner still knowing its old name.
bool COpLongChunkUncommonName::Apply()
{
    CLongChunkData* pData = ResolveData();
    if (pData == nullptr)
        return false;
    pData->SetUncommonName(m_strNewName);
    return true;
}

// -------------------------------------------------------- COpArcChangePoint

COpArcChangePoint::COpArcChangePoint(CArcChunkData* pData, int nIndex, const ArcPoint& point)
    : CScoreValueAtom(pData)
{
    m_nIndex = nIndex;
    m_newValue = point;
    // Just this one point is remembered, so undo leaves the arc's other points as they are.
    m_oldValue = pData->GetPoint(nIndex);
    m_nMergeKey = MERGE_KEY_LONG_CHUNK_POINT;
}

bool COpArcChangePoint::Store(const ArcPoint& point)
{
    // Null if the spanner is gone or is no arc; the point is not written then.
    auto* pData = dynamic_cast<CArcChunkData*>(ResolveData());
    return pData != nullptr && ApplyTo(pData, m_nIndex, point);
}

bool COpArcChangePoint::ApplyTo(CArcChunkData* pData, int nIndex, const ArcPoint& point)
{
    pData->SetPoint(nIndex, point);
    return true;
}

// ----------------------------------------------------------- COpBeamPitchEx

COpBeamPitchEx::COpBeamPitchEx(CBeamChunkData* pData, bool bStart, DWORD nWord)
    : CScoreValueAtom(pData)
{
    // The index tells the two ends of the beam apart, 1 for the start and 0 for the end, and Store
    // turns it back into the flag. The old word must come from the same end, or undo would give
    // one end the height of the other.
    m_nIndex = bStart ? 1 : 0;
    m_newValue = nWord;
    m_oldValue = bStart ? pData->GetStartPitch() : pData->GetEndPitch();
    m_nMergeKey = MERGE_KEY_LONG_CHUNK_POINT;
}

bool COpBeamPitchEx::Store(DWORD nWord)
{
    auto* pData = dynamic_cast<CBeamChunkData*>(ResolveData());
    return pData != nullptr && ApplyTo(pData, m_nIndex != 0, nWord);
}

bool COpBeamPitchEx::ApplyTo(CBeamChunkData* pData, bool bStart, DWORD nWord)
{
    if (bStart)
        pData->SetStartPitch(nWord);
    else
        pData->SetEndPitch(nWord);
    // Called once the new word is in place, for either end, so the beam reacts to undo and redo as
    // it does to the first change.
    pData->AfterChange();
    return true;
}

// ----------------------------------------------- COpSlurExtendDurationValue

COpSlurExtendDurationValue::COpSlurExtendDurationValue(CSlurChunkData* pData, int nPercent, bool bOn)
    : CLongChunkDataAtom(pData)
    , m_nNewPercent(nPercent)
    , m_bNewOn(bOn)
    , m_nOldPercent(pData->GetLegatoExtension())
    , m_bOldOn(!pData->IsLegatoExtensionOff())
{
}

// Percentage and switch are exchanged together. The spanner reports whether the extension is off,
// while the atom stores whether it is on, so the constructor negated the answer; the values here
// need no further turning.
COperation* COpSlurExtendDurationValue::CreateInverse()
{
    auto* pInverse = new COpSlurExtendDurationValue();
    CopyTargetTo(pInverse);
    pInverse->m_nNewPercent = m_nOldPercent;
    pInverse->m_bNewOn = m_bOldOn;
    pInverse->m_nOldPercent = m_nNewPercent;
    pInverse->m_bOldOn = m_bNewOn;
    return pInverse;
}

bool COpSlurExtendDurationValue::Apply()
{
    auto* pData = dynamic_cast<CSlurChunkData*>(ResolveData());
    if (pData == nullptr)
        return false;
    pData->SetLegatoExtension(m_nNewPercent, m_bNewOn);
    return true;
}

// --------------------------------------------------------- COpTupletSetData

COpTupletSetData::COpTupletSetData(CTupletChunkData* pData, int nActual, int nNormal, const CString& strText)
    : CLongChunkDataAtom(pData)
    , m_nNewActual(nActual)
    , m_nNewNormal(nNormal)
    , m_strNewText(strText)
    , m_nOldActual(pData->GetActualNotes())
    , m_nOldNormal(pData->GetNormalNotes())
    , m_strOldText(pData->GetText())
{
}

// Ratio and text form one state. After a change from 3:2 to 5:4, the inverse sets 3:2 together
// with the text that belonged to it.
COperation* COpTupletSetData::CreateInverse()
{
    auto* pInverse = new COpTupletSetData();
    CopyTargetTo(pInverse);
    pInverse->m_nNewActual = m_nOldActual;
    pInverse->m_nNewNormal = m_nOldNormal;
    pInverse->m_strNewText = m_strOldText;
    pInverse->m_nOldActual = m_nNewActual;
    pInverse->m_nOldNormal = m_nNewNormal;
    pInverse->m_strOldText = m_strNewText;
    return pInverse;
}

bool COpTupletSetData::Apply()
{
    auto* pData = dynamic_cast<CTupletChunkData*>(ResolveData());
    // SetRatio can refuse the numbers; the measures are then left as they are and the atom fails.
    if (pData == nullptr || !pData->SetRatio(m_nNewActual, m_nNewNormal, m_strNewText))
        return false;
    // The members' lengths follow the ratio.
    for (CDurationChunk* pMember : pData->GetMembers()) {
        // Members may stand in different measures, so each one's own measure is rebuilt; a member
        // without a measure is passed over. Leaving this out would keep the events laid out for
        // the old ratio, on undo as well.
        if (CMeasure* pMeasure = pMember->GetMeasure())
            pMeasure->RebuildVerticalEvents(0);
    }
    return true;
}

// ----------------------------------------------------------- COpTupletParam

COpTupletParam::COpTupletParam(CTupletChunkData* pData, int nIndex, DWORD nWord)
    : CLongChunkDataAtom(pData)
    , m_nIndex(nIndex)
    , m_nOldWord(pData->GetBracketPitch(nIndex))
    , m_nNewWord(nWord)
{
}

COperation* COpTupletParam::CreateInverse()
{
    auto* pInverse = new COpTupletParam();
    CopyTargetTo(pInverse);
    // The index is copied, not exchanged: both atoms write the same one of the bracket's words.
    pInverse->m_nIndex = m_nIndex;
    pInverse->m_nOldWord = m_nNewWord;
    pInverse->m_nNewWord = m_nOldWord;
    return pInverse;
}

bool COpTupletParam::Apply()
{
    auto* pData = dynamic_cast<CTupletChunkData*>(ResolveData());
    // The cast also turns away a spanner that is found under the id but is no tuplet.
    if (pData == nullptr)
        return false;
    pData->SetBracketPitch(m_nIndex, m_nNewWord);
    return true;
}

} // namespace qv
