// Atoms that change the structure of a part: whole parts, staves and
// systems inserted and deleted, measures swapped, and the settings a part,
// a staff and a system keep. Insertions store the ids their caller drew,
// so that every redo re-creates the objects under the same ids; deletions
// keep no copy: the deleting routine first removes the contents with their
// own atoms, and the deletion stores only the ids of the bare skeleton.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumSetMap.h"
#include "Score/Operations/ScoreValueAtom.h"
#include "Score/Pagging/PageTemplates.h"

namespace qv {

class CPart;
class CStaff;
class CSystem;

// The merge key of successive width changes of one system.
inline constexpr int MERGE_KEY_SYSTEM_RESIZE = 2;

// ---------------------------------------------------------------- parts

// Inserts a part with one staff and one system (measure and both barlines)
// under stored ids at an index of the score. The ids stand in the path as
// plain storage: part, system, staff, measure, left and right barline.
class COpPartIns : public CScoreAtomOperation {
public:
    COpPartIns(int nIndex, DWORD nPartId, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId, DWORD nLeftBarlineId,
               DWORD nRightBarlineId);
    COperation* CreateInverse() override;
    bool Apply() override;
    bool IsSameTarget(const CAtomOperation* pOther) const override;

private:
    int m_nIndex;
};

// Removes the part at an index (emptied before by its deleting routine).
class COpPartDel : public CScoreAtomOperation {
public:
    COpPartDel(int nIndex, DWORD nPartId, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId, DWORD nLeftBarlineId,
               DWORD nRightBarlineId);
    COperation* CreateInverse() override;
    bool Apply() override;
    bool IsSameTarget(const CAtomOperation* pOther) const override;

private:
    int m_nIndex;
};

class COpPartName : public CScoreValueAtom<COpPartName, CString> {
public:
    COpPartName(CPart* pPart, const CString& strName);
    bool Store(const CString& strName);

private:
    friend class CScoreValueAtom<COpPartName, CString>;
    COpPartName() = default;
};

class COpPartPageTemplates : public CScoreValueAtom<COpPartPageTemplates, CPageTemplates> {
public:
    COpPartPageTemplates(CPart* pPart, const CPageTemplates& templates);
    bool Store(const CPageTemplates& templates);

private:
    friend class CScoreValueAtom<COpPartPageTemplates, CPageTemplates>;
    COpPartPageTemplates() = default;
};

class COpPartParam : public CScoreValueAtom<COpPartParam, int> {
public:
    COpPartParam(CPart* pPart, int nParam, int nValue);
    bool Store(int nValue);

private:
    friend class CScoreValueAtom<COpPartParam, int>;
    COpPartParam() = default;
};

// --------------------------------------------------------------- staves

// Creates an empty staff under a stored id at an index of the part.
class COpStaffIns : public CScoreAtomOperation {
public:
    COpStaffIns(CPart* pPart, int nIndex, DWORD nStaffId, int nKind);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpStaffDel;
    COpStaffIns() = default;
    DWORD m_nStaffId = 0;
    int m_nIndex = 0;
    int m_nKind = 0;
};

// Removes an emptied staff from its part.
class COpStaffDel : public CScoreAtomOperation {
public:
    explicit COpStaffDel(CStaff* pStaff);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpStaffIns;
    COpStaffDel() = default;
    int m_nIndex = 0;
    int m_nKind = 0;
};

class COpStaffBracketing : public CScoreValueAtom<COpStaffBracketing, int> {
public:
    COpStaffBracketing(CStaff* pStaff, int nFlags);
    bool Store(int nFlags);

private:
    friend class CScoreValueAtom<COpStaffBracketing, int>;
    COpStaffBracketing() = default;
};

class COpStaffDrumSet : public CScoreValueAtom<COpStaffDrumSet, CDrumSetMap> {
public:
    COpStaffDrumSet(CStaff* pStaff, const CDrumSetMap& map);
    bool Store(const CDrumSetMap& map);

private:
    friend class CScoreValueAtom<COpStaffDrumSet, CDrumSetMap>;
    COpStaffDrumSet() = default;
};

// The staff's own name and abbreviation (empty: the template's).
struct CStaffNames {
    CString name;
    CString abbreviation;
};

class COpStaffNameAbbr : public CScoreValueAtom<COpStaffNameAbbr, CStaffNames> {
public:
    COpStaffNameAbbr(CStaff* pStaff, const CString& strName, const CString& strAbbreviation);
    bool Store(const CStaffNames& names);

private:
    friend class CScoreValueAtom<COpStaffNameAbbr, CStaffNames>;
    COpStaffNameAbbr() = default;
};

class COpStaffTemplate : public CScoreValueAtom<COpStaffTemplate, int> {
public:
    COpStaffTemplate(CStaff* pStaff, int nTemplate);
    bool Store(int nTemplate);

private:
    friend class CScoreValueAtom<COpStaffTemplate, int>;
    COpStaffTemplate() = default;
};

// The program byte of one voice (255: the staff's program).
class COpStaffVoiceInstr : public CScoreValueAtom<COpStaffVoiceInstr, int> {
public:
    COpStaffVoiceInstr(CStaff* pStaff, int nVoice, int nProgram);
    bool Store(int nProgram);

private:
    friend class CScoreValueAtom<COpStaffVoiceInstr, int>;
    COpStaffVoiceInstr() = default;
};

// Exchanges the measures of two cells of one part; its own inverse.
class COpSwapMeasures : public CScoreAtomOperation {
public:
    COpSwapMeasures(CStaff* pStaff1, CSystem* pSystem1, CStaff* pStaff2, CSystem* pSystem2);
    COperation* CreateInverse() override;
    bool Apply() override;
    void ResetTarget() override;

private:
    COpSwapMeasures() = default;
    CScoreTargetPath m_second;
};

// -------------------------------------------------------------- systems

// Creates an empty column under a stored id, with one new barline (stored
// id) on the side the flag chooses.
class COpSystemIns : public CScoreAtomOperation {
public:
    COpSystemIns(CPart* pPart, DWORD nSystemId, DWORD nBarlineId, int nIndex, bool bBarlineLeft);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpSystemDel;
    COpSystemIns() = default;
    DWORD m_nSystemId = 0;
    DWORD m_nBarlineId = 0;
    int m_nIndex = 0;
    bool m_bBarlineLeft = false;
};

// Removes an emptied column and the barline on the flag's side.
class COpSystemDel : public CScoreAtomOperation {
public:
    COpSystemDel(CSystem* pSystem, bool bBarlineLeft);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpSystemIns;
    COpSystemDel() = default;
    DWORD m_nBarlineId = 0;
    int m_nIndex = 0;
    bool m_bBarlineLeft = false;
};

class COpSystemFavSysParam : public CScoreValueAtom<COpSystemFavSysParam, int> {
public:
    COpSystemFavSysParam(CSystem* pSystem, int nParam, int nValue);
    bool Store(int nValue);

private:
    friend class CScoreValueAtom<COpSystemFavSysParam, int>;
    COpSystemFavSysParam() = default;
};

// A column's width; successive changes of one column merge.
class COpSystemResize : public CScoreValueAtom<COpSystemResize, int> {
public:
    COpSystemResize(CSystem* pSystem, int nWidth);
    bool Store(int nWidth);

private:
    friend class CScoreValueAtom<COpSystemResize, int>;
    COpSystemResize() = default;
};

class COpSystemSetMultiRest : public CScoreValueAtom<COpSystemSetMultiRest, int> {
public:
    COpSystemSetMultiRest(CSystem* pSystem, int nCount);
    bool Store(int nCount);

private:
    friend class CScoreValueAtom<COpSystemSetMultiRest, int>;
    COpSystemSetMultiRest() = default;
};

} // namespace qv
