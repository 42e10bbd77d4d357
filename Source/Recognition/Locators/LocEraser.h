// CLocEraser: takes recognised symbols off the 1-bit page so that later
// passes see only what is left, and draws the stave lines back afterwards.
// While protection is on, the strips that cover the stave lines are never
// erased, so a symbol erased across a line leaves the line whole.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <cstdint>
#include <vector>

namespace qv {

struct StaffTable;

class CLocEraser {
public:
    explicit CLocEraser(CRunImage* pRuns) : m_pRuns(pRuns) {}

    // The page (its description and bits: rows bottom-up, a 0 bit black)
    // and the strips over the first five lines of every staff, each line
    // segment between two breakpoints split in 2^rounds pieces, a tenth of
    // the line's thickness above and below; protection on.
    void Init(const PageBitmapInfo* pInfo, std::vector<uint8_t>* pBits, const StaffTable& table, int rounds);
    void Clear();
    bool IsInitialised() const { return m_bInitialised; }

    std::vector<uint8_t> CopyImage() const { return m_pBits != nullptr ? *m_pBits : std::vector<uint8_t>(); }
    // Installs another page of the same size and hands back the one it held.
    std::vector<uint8_t> SwapImage(std::vector<uint8_t> bits);
    void SetProtectionOff(bool bOff) { m_bProtectionOff = bOff; }

    // Pixels [a, b) of row y white, but for the protected strips.
    void EraseRowSpan(int y, int a, int b);
    void EraseRect(const IntRect& r);
    // The quadrilateral between the columns x1 and x2 whose top edge runs
    // from (x1, top1) to (x2, top2) and bottom edge from (x1, bottom1) to
    // (x2, bottom2): a beam between two stems.
    void EraseBand(int x1, int top1, int bottom1, int x2, int top2, int bottom2);
    // Every strip black again.
    void RedrawLines();
    // The rectangle's pixels as they are in saved (a CopyImage).
    void RestoreRect(const IntRect& r, const std::vector<uint8_t>& saved);
    // The run image built again from the current bits.
    bool RebuildRunImage();

    const std::vector<IntRect>& Strips() const { return m_strips; }
    int ChunkWidth() const { return m_chunk; }

private:
    void SetPixel(int x, int y, bool black);

    CRunImage* m_pRuns;
    const PageBitmapInfo* m_pInfo = nullptr;
    std::vector<uint8_t>* m_pBits = nullptr;
    std::vector<IntRect> m_strips; // rows top to bottom both included, columns [left, right)
    // The strips on row y are m_rowStrips[m_rowFirst[y] .. m_rowFirst[y + 1]).
    std::vector<int> m_rowFirst;
    std::vector<int> m_rowStrips;
    int m_chunk = 0xFFFF;
    bool m_bInitialised = false;
    bool m_bProtectionOff = false;
};

} // namespace qv
