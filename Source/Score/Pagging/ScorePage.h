// A score page: one printed page of one part as the layout pass produced it.
// Pages are rebuilt by every layout pass and never stored; the drawing context
// indexes its page entries by page.
#pragma once

namespace qv {

class CPart;

class CScorePage {
public:
    explicit CScorePage(int nPageIndex, CPart* pPart = nullptr) : m_nPageIndex(nPageIndex), m_pPart(pPart) {}
    CScorePage(const CScorePage&) = delete;
    CScorePage& operator=(const CScorePage&) = delete;

    int GetPageIndex() const { return m_nPageIndex; }
    CPart* GetPart() const { return m_pPart; }

    int m_nUsedHeight = 0;        // sum of the heights of the placed systems
    int m_nScorePageIndex = -1;   // index among all pages of the score, once that list is rebuilt
    int m_nTitleBand = 0;         // height reserved for the title line
    int m_nComposerBand = 0;      // height reserved for the composer line

private:
    int m_nPageIndex;
    CPart* m_pPart;
};

} // namespace qv
