// Atoms that create and delete spanner data and their end markers, bind and
// unbind the chunks a spanner is bounded by, move a spanner to another
// staff and change its values. A spanner's data is no chunk of a measure:
// its atoms name part and staff and put the data's id at level 4 (chunk
// depth 0); Apply finds it with CStaff::FindLongChunkData. Marker atoms
// and binding atoms name the measure path down to their chunk.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Arc.h"
#include "Score/Operations/ScoreValueAtom.h"

namespace qv {

class CArcChunkData;
class CBeamChunkData;
class CChunk;
class CLongChunkData;
class CLongChunkEnd;
class CMeasure;
class CSlurChunkData;
class CStaff;
class CTransaction;
class CTupletChunkData;

// Merge keys of the spanner value atoms.
inline constexpr int MERGE_KEY_LONG_CHUNK_BASE_PITCH = 5;
inline constexpr int MERGE_KEY_LONG_CHUNK_POINT = 6;
inline constexpr int MERGE_KEY_LONG_CHUNK_PROPERTY = 7;

// The common part of the atoms whose target is a spanner data.
class CLongChunkDataAtom : public CScoreAtomOperation {
protected:
    CLongChunkDataAtom() = default;
    // Part and staff of the data's staff, the data's id at level 4.
    explicit CLongChunkDataAtom(CLongChunkData* pData);
    // Resolves the path and finds the data on the staff; null when either fails.
    CLongChunkData* ResolveData();
};

// Creates a spanner data of a kind on a staff, under an id.
class COpLongChunkCreate : public CScoreAtomOperation {
public:
    COpLongChunkCreate(CStaff* pStaff, DWORD nTag, DWORD nId, int nSubtype);
    COperation* CreateInverse() override;
    bool Apply() override;

    // Constructs the data of the tag and adds it to the staff; false for a
    // tag of no spanner kind.
    static bool CreateData(CStaff* pStaff, DWORD nTag, DWORD nId, int nSubtype);

private:
    friend class COpLongChunkDel;
    COpLongChunkCreate() = default;
    DWORD m_nTag = 0;
    int m_nSubtype = 0;
    // Undoing a deletion: the index the spanner had in its staff's list
    // (-1: the end, as a new spanner goes).
    int m_nIndex = -1;
};

// Removes a spanner data from its staff and destroys it; true also when it
// is already gone.
class COpLongChunkDel : public CLongChunkDataAtom {
public:
    explicit COpLongChunkDel(CLongChunkData* pData);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CLongChunkData* pData);

private:
    friend class COpLongChunkCreate;
    COpLongChunkDel() = default;
    DWORD m_nTag = 0;
    int m_nSubtype = 0;
    int m_nIndex = -1; // taken as the spanner goes
};

// Creates an end marker of a spanner in a measure, under an id.
class COpLongChunkEndCreate : public CScoreAtomOperation {
public:
    COpLongChunkEndCreate(CLongChunkData* pData, CMeasure* pMeasure, DWORD nTag, DWORD nId, int nPlace);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CLongChunkData* pData, CMeasure* pMeasure, DWORD nTag, DWORD nId, int nPlace);

private:
    friend class COpLongChunkEndDel;
    COpLongChunkEndCreate() = default;
    DWORD m_nTag = 0;
    int m_nPlace = 0;
    // Undoing a deletion: how many chunks at the place stood before the
    // marker (-1: after all of them, as a new marker goes).
    int m_nRank = -1;
};

// A spanner of the data tag and subtype on the start measure's staff, its
// start marker at x of the start measure and its end marker at x of the
// end measure (data, start and end ids drawn in that order), through the
// transaction's atoms. It opens no step; null without a staff or when the
// data cannot be made.
CLongChunkData* CreateSpannerWithMarkersUndoable(CTransaction* pTransaction, CMeasure* pStartMeasure, int nStartX,
                                                 CMeasure* pEndMeasure, int nEndX, DWORD nDataTag, int nSubtype);

// Takes an end marker out of its measure and destroys it. A marker that is
// no longer in the measure it was recorded in (a slur's coverage moved it)
// is found through its spanner.
class COpLongChunkEndDel : public CScoreAtomOperation {
public:
    explicit COpLongChunkEndDel(CLongChunkEnd* pMarker);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpLongChunkEndCreate;
    COpLongChunkEndDel() = default;
    int m_nRank = -1; // taken as the marker goes
    CLongChunkEnd* FindMarker();
    DWORD m_nTag = 0;
    int m_nPlace = 0;
};

// Binds a chunk (a beam's stem, a tie's note) to a spanner, or unbinds it.
class COpLongChunkAssociate : public CScoreAtomOperation {
public:
    COpLongChunkAssociate(CLongChunkData* pData, CChunk* pChunk);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CLongChunkData* pData, CChunk* pChunk);

protected:
    friend class COpLongChunkDeassociate;
    COpLongChunkAssociate() = default;
    // The path from the chunk up to its measure; the depth it reaches.
    void SetPathFromBoundChunk(CChunk* pChunk);
    // The bound chunk at the depth of the path, and the data; false when
    // either cannot be found.
    bool ResolveBound(CLongChunkData** ppData, CChunk** ppChunk);
    DWORD m_nDataId = 0;
};

class COpLongChunkDeassociate : public COpLongChunkAssociate {
public:
    COpLongChunkDeassociate(CLongChunkData* pData, CChunk* pChunk);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CLongChunkData* pData, CChunk* pChunk);

private:
    friend class COpLongChunkAssociate;
    COpLongChunkDeassociate() = default;
};

// Moves a spanner data to another staff.
class COpLongChunkChangeStaff : public CLongChunkDataAtom {
public:
    COpLongChunkChangeStaff(CLongChunkData* pData, CStaff* pDestination);
    COperation* CreateInverse() override;
    bool Apply() override;
    void ResetTarget() override;

private:
    COpLongChunkChangeStaff() = default;
    CScoreTargetPath m_destination;
    bool m_bDestinationResolved = false;
};

// The spanner's hidden flag.
class COpHideLongChunk : public CLongChunkDataAtom {
public:
    COpHideLongChunk(CLongChunkData* pData, bool bHidden);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpHideLongChunk() = default;
    bool m_bNewHidden = false;
    bool m_bOldHidden = false;
};

// The spanner's base value (its vertical position word).
class COpLongChunkBasePitchEx : public CScoreValueAtom<COpLongChunkBasePitchEx, int, CLongChunkDataAtom> {
public:
    COpLongChunkBasePitchEx(CLongChunkData* pData, int nValue);
    bool Store(int nValue);

private:
    friend class CScoreValueAtom<COpLongChunkBasePitchEx, int, CLongChunkDataAtom>;
    COpLongChunkBasePitchEx() = default;
};

// One property of the spanner by index.
class COpLongChunkProperty : public CScoreValueAtom<COpLongChunkProperty, int, CLongChunkDataAtom> {
public:
    COpLongChunkProperty(CLongChunkData* pData, int nIndex, int nValue);
    bool Store(int nValue);

private:
    friend class CScoreValueAtom<COpLongChunkProperty, int, CLongChunkDataAtom>;
    COpLongChunkProperty() = default;
};

// The voice the spanner covers; the kind refreshes after it.
class COpLongChunkVoice : public CLongChunkDataAtom {
public:
    COpLongChunkVoice(CLongChunkData* pData, int nVoice);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpLongChunkVoice() = default;
    int m_nOldVoice = -1;
    int m_nNewVoice = -1;
};

// The free text the spanner shows instead of its kind's standard word.
class COpLongChunkUncommonName : public CLongChunkDataAtom {
public:
    COpLongChunkUncommonName(CLongChunkData* pData, const CString& strName);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpLongChunkUncommonName() = default;
    CString m_strOldName;
    CString m_strNewName;
};

// One control point of an arc (slur or tie); successive changes of one
// point merge.
class COpArcChangePoint : public CScoreValueAtom<COpArcChangePoint, ArcPoint, CLongChunkDataAtom> {
public:
    COpArcChangePoint(CArcChunkData* pData, int nIndex, const ArcPoint& point);
    bool Store(const ArcPoint& point);

    static bool ApplyTo(CArcChunkData* pData, int nIndex, const ArcPoint& point);

private:
    friend class CScoreValueAtom<COpArcChangePoint, ArcPoint, CLongChunkDataAtom>;
    COpArcChangePoint() = default;
};

// One of a beam's two heights (start or end); successive changes of one
// end merge.
// The setting index is 1 for the start, 0 for the end.
class COpBeamPitchEx : public CScoreValueAtom<COpBeamPitchEx, DWORD, CLongChunkDataAtom> {
public:
    COpBeamPitchEx(CBeamChunkData* pData, bool bStart, DWORD nWord);
    bool Store(DWORD nWord);

    static bool ApplyTo(CBeamChunkData* pData, bool bStart, DWORD nWord);

private:
    friend class CScoreValueAtom<COpBeamPitchEx, DWORD, CLongChunkDataAtom>;
    COpBeamPitchEx() = default;
};

// A slur's legato extension: percent and on/off.
class COpSlurExtendDurationValue : public CLongChunkDataAtom {
public:
    COpSlurExtendDurationValue(CSlurChunkData* pData, int nPercent, bool bOn);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpSlurExtendDurationValue() = default;
    int m_nNewPercent = 0;
    bool m_bNewOn = true;
    int m_nOldPercent = 0;
    bool m_bOldOn = true;
};

// A tuplet's ratio and text.
class COpTupletSetData : public CLongChunkDataAtom {
public:
    COpTupletSetData(CTupletChunkData* pData, int nActual, int nNormal, const CString& strText);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTupletSetData() = default;
    int m_nNewActual = 3;
    int m_nNewNormal = 2;
    CString m_strNewText;
    int m_nOldActual = 3;
    int m_nOldNormal = 2;
    CString m_strOldText;
};

// One of a tuplet's two bracket heights.
class COpTupletParam : public CLongChunkDataAtom {
public:
    COpTupletParam(CTupletChunkData* pData, int nIndex, DWORD nWord);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTupletParam() = default;
    int m_nIndex = 0;
    DWORD m_nOldWord = 0;
    DWORD m_nNewWord = 0;
};

} // namespace qv
