// The never-stored, never-drawn copies a pedal symbol (a pedal mark or a
// long pedal's step) keeps in the other staves of its staff group, so that
// their tracks get the pedal too. A copy is neither read nor written,
// drawn, placed, hit nor pasted; its owner makes and re-makes it, so its
// deletion is never recorded.
#pragma once

#include "Score/MeasureChunk.h"

#include <utility>
#include <vector>

namespace qv {

// TBase is the copy's chunk class; TOwner the symbol it copies, which
// forgets a copy destroyed on its own through ForgetVisitor.
template <class TBase, class TOwner>
class CPedalCopyChunk : public TBase {
public:
    template <class... TArgs>
    explicit CPedalCopyChunk(TOwner* pOwner, TArgs&&... args)
        : TBase(std::forward<TArgs>(args)...)
        , m_pOwner(pOwner)
    {
    }
    ~CPedalCopyChunk() override
    {
        if (m_pOwner != nullptr)
            m_pOwner->ForgetVisitor(this);
    }

    void Read(CRozReader*) override {}
    void Write(CRozWriter*, bool) override {}
    void Draw(CDrawContext*, ChunkGraphicEntry*, int, int) override {}
    void Place(CGraphicEntryPool*, int, int, std::vector<int>*, int) override {}
    int GetToolId(CDrawnItem*) override { return 0; }
    void InsertCopyUndoable(CMeasure*, CTransaction*, CPasteAssociationsMap*, const BYTE*, int) override {}
    // Leaves its measure at once, whatever the transaction.
    bool DeleteUndoable(CTransaction*) override
    {
        CMeasure* pMeasure = this->GetMeasure();
        if (pMeasure == nullptr || !this->RemoveFromMeasure(pMeasure, true, nullptr))
            delete this;
        return true;
    }

    TOwner* GetOwner() const { return m_pOwner; }
    void ClearOwner() { m_pOwner = nullptr; }

protected:
    TOwner* m_pOwner;
};

} // namespace qv
