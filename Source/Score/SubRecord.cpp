/*
 * Reads, writes and merges an optional rectangle; Read and Write keep the same field order, and
 * both stop after a marker of -1.
 */
#include "Score/SubRecord.h"

#include "Score/RozStream.h"

#include <algorithm>

namespace qv {

void CSubRecord::Init()
{
    *this = CSubRecord{};
}

void CSubRecord::Read(CRozReader* pReader)
{
    pReader->ReadRaw(&marker, 2);
    if (marker == -1)
        return;
    pReader->ReadRaw(&left, 4);
    pReader->ReadRaw(&right, 4);
    pReader->ReadRaw(&top, 4);
    pReader->ReadRaw(&bottom, 4);
}

void CSubRecord::Write(CRozWriter* pWriter) const
{
    pWriter->WriteRaw(&marker, 2);
    if (marker == -1)
        return;
    pWriter->WriteRaw(&left, 4);
    pWriter->WriteRaw(&right, 4);
    pWriter->WriteRaw(&top, 4);
    pWriter->WriteRaw(&bottom, 4);
}

void CSubRecord::Merge(const CSubRecord& other)
{
    if (!other.IsPresent())
        return;
    if (!IsPresent()) {
        *this = other;
        return;
    }
    // The union takes the smaller left and top and the larger right and bottom: 10 to 40 joined
    // with 30 to 70 gives 10 to 70.
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

} // namespace qv
