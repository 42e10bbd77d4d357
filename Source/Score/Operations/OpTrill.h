// A trill's accidental and its speed.
#pragma once

#include "Score/Operations/OpLongChunk.h"

namespace qv {

class CTrillChunkData;

class COpTrillChangeAccdt : public CLongChunkDataAtom {
public:
    COpTrillChangeAccdt(CTrillChunkData* pData, int nAccidental);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTrillChangeAccdt() = default;
    int m_nNewValue = 0;
    int m_nOldValue = 0;
};

// The whole speed word (a paste copies only its low six bits).
class COpTrillChangeValue : public CLongChunkDataAtom {
public:
    COpTrillChangeValue(CTrillChunkData* pData, int nSpeed);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTrillChangeValue() = default;
    int m_nNewValue = 0;
    int m_nOldValue = 0;
};

} // namespace qv
