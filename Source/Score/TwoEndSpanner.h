// Spanners bounded by two chunks of their staff instead of end markers: a
// tie and a glissando run between two notes, a two-chord tremolo between
// two chords. Each end points back to its spanner, in the way of its kind
// (a note's tie or glissando links, a chord's tremolo). What the kinds
// share stands here: the two ends and their ids in the record, the
// measures and line x the pieces run between, binding and unbinding
// through the association atoms, the move to the staff of the ends, and
// the ends of a pasted copy.
#pragma once

#include "Score/LongChunk.h"

namespace qv {

class CPasteAssociationsMap;

// TBase is the kind's spanner class (CLongChunkData, or CArcChunkData for
// a tie); TEnd the chunk class of its ends.
template <class TBase, class TEnd>
class CTwoEndSpannerData : public TBase {
public:
    CTwoEndSpannerData(DWORD nTag, DWORD nId)
        : TBase(nTag, nId)
    {
    }

    // Both ends exist and are selected.
    bool IsSelected() const override;
    // The body of the base, then the ids of the first and the second end.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The spanner rows, the third exactly two ids long (first, second end).
    void PrepareLinkIds() override;
    bool IsComplete() const override { return m_pFirstEnd != nullptr && m_pSecondEnd != nullptr; }
    // A chunk of the ends' class is bound (or, when it is an end, let go)
    // in the kind's way and the pieces are rebuilt; any other is refused.
    bool AssociateChunk(CChunk* pChunk) override;
    bool DeassociateChunk(CChunk* pChunk) override;
    // Ends on two staves delete the spanner; ends moved together to another
    // staff take it there.
    void RehomeUndoable(CTransaction* pTransaction) override;
    // The voice of the first end's chord (-1 without one).
    int GetVoice() const override;
    // The measures of the ends' chords (none unless both ends have a chord)
    // and the chords' x on the line.
    CMeasure* GetStartMeasure() const override;
    CMeasure* GetEndMeasure() const override;
    int GetStartLineX() const override;
    int GetEndLineX() const override;

protected:
    enum { ROW_ENDS = 2 };

    // The kind's binding: the chunk takes an end and learns its spanner;
    // the end lets it go and forgets it.
    virtual void BindEnd(TEnd* pEnd) = 0;
    virtual void UnbindEnd(TEnd* pEnd) = 0;
    // Lets go of both ends (the second first) through the association
    // atoms, then deletes the data: through its atom with an undo history,
    // at once without. The result of the deletion.
    bool ReleaseEndsAndDeleteUndoable(CTransaction* pTransaction);
    // For a paste: each end whose pasted copy the map holds is bound to
    // the copy of the spanner (an end without one stays empty, and the
    // staff's refresh removes the incomplete copy).
    void AssociatePastedEndsUndoable(CLongChunkData* pCopy, CTransaction* pTransaction,
                                     CPasteAssociationsMap* pMap) const;

    TEnd* m_pFirstEnd = nullptr;
    TEnd* m_pSecondEnd = nullptr;
};

} // namespace qv
