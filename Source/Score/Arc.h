// CArcChunkData: the common base of slurs and ties, a spanner drawn as one
// cubic Bezier curve per printed piece. It holds the curve's four control
// values: P0.y and P3.y the pitch positions of the two ends, P1 and P2 the
// inner points relative to their ends (x a distance in layout units, y an
// offset in pitch-position units, negative bending down), P3.x the whole
// length. CArcChunk is the base of their pieces.
#pragma once

#include "Score/LongChunk.h"

#include <array>

namespace qv {

struct ArcPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ArcPoint&) const = default;
};

class CArcChunkData : public CLongChunkData {
public:
    static constexpr int kPoints = 4;

    CArcChunkData(DWORD nTag, DWORD nId);

    // The spanner body, then the eight point values.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Records the four points, so that undoing a later deletion restores the
    // shape (sets each point to itself without a history); true. The kinds
    // call it first and then delete.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;

    const ArcPoint& GetPoint(int nIndex) const { return m_points[size_t(nIndex & 3)]; }
    void SetPoint(int nIndex, const ArcPoint& point) { m_points[size_t(nIndex & 3)] = point; }
    // Always through the atom: nothing changes outside an open step.
    bool SetPointUndoable(CTransaction* pTransaction, int nIndex, const ArcPoint& point);
    // P0.y for the start, P3.y for the end.
    int GetEndPitch(bool bStart) const { return bStart ? m_points[0].y : m_points[3].y; }
    bool SetEndPitchUndoable(CTransaction* pTransaction, bool bStart, int nWord);
    bool IsCurvedDown() const { return m_points[1].y < 0; }
    // Both inner points to one side, keeping their heights.
    void SetCurveSideUndoable(CTransaction* pTransaction, bool bUp);
    // Fits the inner points to the heights of the two ends.
    void AdjustCurvatureUndoable(CTransaction* pTransaction);

protected:
    std::array<ArcPoint, kPoints> m_points{};
};

class CArcChunk : public CLongChunk {
public:
    using CLongChunk::CLongChunk;
};

} // namespace qv
