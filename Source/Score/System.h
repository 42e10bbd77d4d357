// CSystem: one measure column of a part, one bar across all its staves. It
// owns one measure per staff, in the staff order of the part's system
// manager, and carries the column's width, its time signature and the
// layout values the measures read their geometry from.
#pragma once

#include "Score/ScoreObject.h"

#include <vector>

namespace qv {

class CMeasure;
class CPart;
class CScore;
class CSystemManager;
class CTimeSignatureChunk;

class CSystem : public CScoreObject {
public:
    static constexpr int kDefaultWidth = 10668;

    explicit CSystem(DWORD nId);
    // Deletes the measures it owns.
    ~CSystem() override;

    CSystemManager* GetSystemManager() const { return m_pSystemManager; }
    void SetSystemManager(CSystemManager* pManager) { m_pSystemManager = pManager; }
    CPart* GetPart() const;
    CScore* GetScore() const;
    // The system's position in its part.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }

    int GetMeasureCount() const { return int(m_measures.size()); }
    // Null when the index is outside the measure vector.
    CMeasure* GetMeasure(int nStaffIndex) const;
    // Stores the measure at the staff index (growing the vector); a measure
    // learns its system.
    void SetMeasureAt(int nStaffIndex, CMeasure* pMeasure);
    int IndexOfMeasure(const CMeasure* pMeasure) const;
    // The measure of the next (higher index, the staff below) or previous
    // staff; with bShownOnly measures the layout left out are skipped.
    CMeasure* MeasureBelow(const CMeasure* pMeasure, bool bShownOnly) const;
    CMeasure* MeasureAbove(const CMeasure* pMeasure, bool bShownOnly) const;
    // The next and previous system of the part, null at the ends.
    CSystem* GetNext() const;
    CSystem* GetPrev() const;

    // Every measure of the column rebuilds its vertical events; the number of measures.
    int RebuildVerticalEventsAll();
    // The column length becomes the longest content of its measures.
    void UpdateColumnLength();
    int GetColumnLength() const { return m_nColumnLength; }

    // The time signature in force, or none.
    CTimeSignatureChunk* GetTimeSignature() const { return m_pTimeSignature; }
    void SetTimeSignature(CTimeSignatureChunk* pTimeSignature) { m_pTimeSignature = pTimeSignature; }

    // The column's stored width, and the layout's placement of its measure area.
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int nWidth) { m_nWidth = nWidth < 1 ? 1 : nWidth; }
    int GetLeftX() const { return m_nLeftX; }
    int GetRightX() const { return m_nRightX; }
    int GetRightInset() const { return m_nRightInset; }
    void SetMeasureArea(int nLeftX, int nRightX, int nRightInset);

private:
    CSystemManager* m_pSystemManager = nullptr;
    int m_nIndex = 0;
    std::vector<CMeasure*> m_measures;
    int m_nWidth = kDefaultWidth;
    int m_nLeftX = 0;
    int m_nRightX = kDefaultWidth;
    int m_nRightInset = 0;
    int m_nColumnLength = 0;
    CTimeSignatureChunk* m_pTimeSignature = nullptr;
};

} // namespace qv
