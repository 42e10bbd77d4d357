/*
 * Keeps the four control values of a slur or tie curve, storing them in the record and changing
 * them through undoable atoms. The edits of end pitch, side and curvature go through
 * SetPointUndoable, one atom per point. Curvature is derived from the stored end pitches, so these
 * must be set first.
 */
#include "Score/Arc.h"

#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"

#include <cstdlib>

namespace qv {

CArcChunkData::CArcChunkData(DWORD nTag, DWORD nId)
    : CLongChunkData(nTag, nId)
{
    m_points[1] = {1200, -256};
    m_points[2] = {1200, -256};
}

void CArcChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    for (ArcPoint& point : m_points) {
        // The values travel as unsigned words; the cast back to int restores a negative offset
        // such as -256.
        point.x = int(ReadScalar<DWORD>(pReader));
        point.y = int(ReadScalar<DWORD>(pReader));
    }
}

void CArcChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    for (const ArcPoint& point : m_points) {
        WriteScalar<DWORD>(pWriter, DWORD(point.x));
        WriteScalar<DWORD>(pWriter, DWORD(point.y));
    }
}

bool CArcChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction != nullptr && pTransaction->HasHistory()) {
        for (int i = 0; i < kPoints; ++i)
            pTransaction->Execute(new COpArcChangePoint(this, i, m_points[size_t(i)]));
    }
    return true;
}

bool CArcChunkData::SetPointUndoable(CTransaction* pTransaction, int nIndex, const ArcPoint& point)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpArcChangePoint(this, nIndex, point));
}

bool CArcChunkData::SetEndPitchUndoable(CTransaction* pTransaction, bool bStart, int nWord)
{
    const int index = bStart ? 0 : 3;
    // The stored x goes along unchanged, since at index 3 it is the length of the whole curve.
    return SetPointUndoable(pTransaction, index, {m_points[size_t(index)].x, nWord});
}

void CArcChunkData::SetCurveSideUndoable(CTransaction* pTransaction, bool bUp)
{
    for (int index : {1, 2}) {
        const ArcPoint& point = m_points[size_t(index)];
        const int height = std::abs(point.y);
        SetPointUndoable(pTransaction, index, {point.x, bUp ? height : -height});
    }
}

void CArcChunkData::AdjustCurvatureUndoable(CTransaction* pTransaction)
{
    const int a = m_points[0].y;
    const int b = m_points[3].y;
    const ArcPoint p1 = m_points[1];
    const ArcPoint p2 = m_points[2];
    // Ends less than 512 apart count as level. The difference is taken in 64 bits because it may
    // exceed an int.
    if (std::abs(static_cast<long long>(a) - b) < 512) {
        SetPointUndoable(pTransaction, 1, {p1.x, p1.y < 0 ? -512 : 512});
        SetPointUndoable(pTransaction, 2, {p2.x, p2.y < 0 ? -512 : 512});
    } else if (b < a) {
        // The sign of the first inner point decides the side of both. From 2048 down to 1024, a
        // curve bending down gets -1024 * 3 / 4 = -768 and -375; one bending up gets 375 and 768.
        if (p1.y < 0) {
            SetPointUndoable(pTransaction, 1, {p1.x, int((static_cast<long long>(b) - a) * 3 / 4)});
            SetPointUndoable(pTransaction, 2, {p2.x, -375});
        } else {
            SetPointUndoable(pTransaction, 2, {p2.x, int((static_cast<long long>(a) - b) * 3 / 4)});
            SetPointUndoable(pTransaction, 1, {p1.x, 375});
        }
    } else {
        // Mirrored for rising ends: 1024 to 2048 gives 768 and 375 bending up, -375 and -768
        // bending down.
        if (p1.y >= 0) {
            SetPointUndoable(pTransaction, 1, {p1.x, int((static_cast<long long>(b) - a) * 3 / 4)});
            SetPointUndoable(pTransaction, 2, {p2.x, 375});
        } else {
            SetPointUndoable(pTransaction, 2, {p2.x, int((static_cast<long long>(a) - b) * 3 / 4)});
            SetPointUndoable(pTransaction, 1, {p1.x, -375});
        }
    }
}

} // namespace qv
