// CSystem: one measure column of a part, one bar across all its staves. It
// owns one measure per staff, in the staff order of the part's system
// manager, refers to the barlines on its left and right (the barline
// between two columns is shared) and to the time signature in force, and
// carries the column's width, multi-measure rest count and the layout
// parameters a printed line takes from its first column.
#pragma once

#include "Score/ScoreObject.h"

#include <map>
#include <vector>

namespace qv {

class CBarlineChunk;
class CDC;
class CMeasure;
class CPart;
class CPasteAssociationsMap;
struct PasteOptions;
class CRozWriter;
class CScore;
class CScoreSelection;
class CStaff;
class CSystemManager;
class CTimeSignatureChunk;
class CTransaction;
class IPropertiesOwner;

class CSystem : public CScoreObject {
public:
    static constexpr int kDefaultWidth = 10668;
    static constexpr int kDefaultTempo = 120;
    // Layout parameters by index.
    enum LayoutParam {
        PARAM_LINE_SPACING = 0,
        PARAM_LINE_LEFT_INDENT = 1,
        PARAM_LINE_RIGHT_INDENT = 2,
        PARAM_LINE_OFFSET = 3,
        PARAM_SPACE_ABOVE = 4,
        PARAM_LOCK_TO_TIME_SIGNATURE = 5,
        PARAM_COUNT = 6
    };

    explicit CSystem(DWORD nId);
    // nMeasureCount empty measure slots, the manager and the index.
    CSystem(DWORD nId, int nMeasureCount, CSystemManager* pManager, int nIndex);
    // Lets go of the time signature and both barlines (a barline that then
    // borders nothing goes), and deletes the measures it owns.
    ~CSystem() override;

    // ---- place in the part
    CSystemManager* GetSystemManager() const { return m_pSystemManager; }
    void SetSystemManager(CSystemManager* pManager) { m_pSystemManager = pManager; }
    CPart* GetPart() const;
    CScore* GetScore() const;
    IPropertiesOwner* GetDocumentProperties() const;
    // The system's position in its part, kept by the system manager.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    bool IsFirst() const;
    // Through the barlines; without one, through the manager's list.
    CSystem* GetNext() const;
    CSystem* GetPrev() const;

    // ---- set-up of a new column
    // One new visible measure per staff (ids from the manager's counter),
    // each also entered into its staff at the index.
    void InitWithMeasures(CSystemManager* pManager, const std::vector<CStaff*>& staves, int nIndex, int nWidth);
    // The same for the first staff only, with the given measure id, index 0.
    void InitWithFirstMeasure(CSystemManager* pManager, const std::vector<CStaff*>& staves, DWORD nMeasureId,
                              int nWidth);
    // A new measure for every empty slot (one slot per staff must exist);
    // the number of staves.
    int CreateMissingMeasures();

    // ---- measure slots
    int GetMeasureCount() const { return int(m_measures.size()); }
    // Null when the index is outside the measure vector.
    CMeasure* GetMeasure(int nStaffIndex) const;
    // Stores the measure at the staff index (growing the vector); a measure
    // learns its system.
    void SetMeasure(int nStaffIndex, CMeasure* pMeasure);
    // Empties the slot and returns what it held.
    CMeasure* ReleaseMeasure(int nStaffIndex);
    // Inserts an empty slot at the index (at the end beyond it).
    void InsertMeasureSlot(int nStaffIndex);
    // After the staff list changed: the slots follow the staves again, each
    // measure at the place of its own staff. A measure whose staff is not
    // in the list is left out (not deleted) and returned in pOrphans.
    void ReorderMeasures(const std::vector<CStaff*>& staves, std::vector<CMeasure*>* pOrphans = nullptr);
    int IndexOfMeasure(const CMeasure* pMeasure) const;
    CMeasure* FindMeasureById(DWORD nId) const;
    // The measure of the next (higher index, the staff below) or previous
    // staff; with bShownOnly measures the layout left out are skipped.
    CMeasure* GetNextMeasureBelow(const CMeasure* pMeasure, bool bShownOnly) const;
    CMeasure* GetPrevMeasureAbove(const CMeasure* pMeasure, bool bShownOnly) const;
    CMeasure* FindFirstVisibleMeasure() const;
    CMeasure* FindLastVisibleMeasure() const;
    bool AllMeasuresHidden() const;

    // ---- barlines
    CBarlineChunk* GetLeftBarline() const { return m_pLeftBarline; }
    CBarlineChunk* GetRightBarline() const { return m_pRightBarline; }
    // The barline on that side lets go of this system first (and goes when
    // it then borders nothing); the new one is stored. Call through
    // CBarlineChunk::SetSystem, which records the system on its side too.
    void SetBarline(bool bLeft, CBarlineChunk* pBarline, CTransaction* pTransaction);
    void ClearBarline(bool bLeft, CTransaction* pTransaction);
    // The pointer alone (the barline's own bookkeeping).
    void ClearBarlinePointer(bool bLeft);
    void SetBarlinePointer(bool bLeft, CBarlineChunk* pBarline) { (bLeft ? m_pLeftBarline : m_pRightBarline) = pBarline; }
    // The number shown at the left barline (the system's measure number).
    int GetMeasureNumber() const;
    // A new page begins with this column.
    bool IsLineBreakForced() const;
    // A new line begins with this column: a new page or a line break.
    bool IsNewLineForced() const;
    bool IsKeptWithPrevious() const;
    // The width of this column and of the following ones kept on its line.
    int GetGroupWidth() const;

    // ---- time signature
    CTimeSignatureChunk* GetTimeSignature() const { return m_pTimeSignature; }
    void SetTimeSignature(CTimeSignatureChunk* pTimeSignature) { m_pTimeSignature = pTimeSignature; }
    // The time signature starts at this column (the previous one has another).
    bool OwnsTimeSignature() const;

    // ---- tidying a recognised column (SystemRecognition.cpp)
    // The chunks of the shown measures counted by tag (a key signature a
    // measure starts counts as 'kysg'), and 'tmsg' once when the column
    // owns its time signature.
    void CountByTag(std::map<DWORD, int>* pCounts) const;
    // Whether a measure carries the repeat-last-measure mark.
    bool HasRepeatLastMeasure() const;
    // The key signatures the measures start, and the time signature the
    // column owns, set again as they are and shown.
    void ReapplyKeySignaturesUndoable(CTransaction* pTransaction);
    void ReapplyTimeSignatureUndoable(CTransaction* pTransaction);
    // Every measure's tidying after recognition (CMeasure::JoinOffsetVoices).
    void NormalizeAfterRecognitionUndoable(CTransaction* pTransaction);

    // ---- width and layout parameters
    int GetWidth() const { return m_nWidth; }
    // Width and justified width; below 1 counts as 1.
    void SetWidth(int nWidth);
    int GetJustifiedWidth() const { return m_nJustifiedWidth; }
    void SetJustification(double fFactor);
    void ResizeUndoable(CTransaction* pTransaction, int nWidth);
    // Parameters 0 to 5 (5 as 0 or 1); other indices read 0 and are ignored.
    int GetLayoutParam(int nIndex) const;
    void SetLayoutParam(int nIndex, int nValue);
    void SetLayoutParamUndoable(CTransaction* pTransaction, int nIndex, int nValue);
    // The other system takes each measure's distances and staff space and
    // the line parameters 0 to 3, and 4 (the space above) unless kept.
    void CopyLayoutTo(CSystem* pOther, CTransaction* pTransaction, bool bKeepSpaceAbove) const;
    // The layout's placement of the measure area.
    int GetLeftX() const { return m_nLeftX; }
    int GetRightX() const { return m_nRightX; }
    int GetRightInset() const { return m_nRightInset; }
    void SetMeasureArea(int nLeftX, int nRightX, int nRightInset);
    int GetStartTempo() const { return m_nStartTempo; }
    void SetStartTempo(int nTempo) { m_nStartTempo = nTempo; }

    // ---- measure numbers a file gives
    // The number an imported file gives the measure (kCountedNumber: counted
    // on from the one before), and whether the file leaves it uncounted (an
    // implicit measure: a pickup, or the second half of a bar split by a
    // repeat), which then shows no number. For the page only: a ROZ file has
    // no field for them, and a score saved and opened again is counted.
    static constexpr int kCountedNumber = -1;
    int GetGivenNumber() const { return m_nGivenNumber; }
    void SetGivenNumber(int nNumber) { m_nGivenNumber = nNumber; }
    bool IsUncounted() const { return m_bUncounted; }
    void SetUncounted(bool bUncounted) { m_bUncounted = bUncounted; }

    // ---- multi-measure rest and playback
    int GetMultiRest() const { return m_nMultiRest; }
    // Stores the count and renumbers the part's measures.
    void SetMultiRest(int nCount);
    // One nested step: with a count other than 0 the column's vertical
    // events are deleted first.
    void SetMultiRestUndoable(CTransaction* pTransaction, int nCount);
    // False when the document plays all measures as written.
    bool IsLockedToTimeSignature() const;
    // The MIDI column takes the lock in force (IsLockedToTimeSignature):
    // locked it lasts its time signature's bars, else its longest measure.
    // Whether that changed the column.
    bool UpdateMidiLock();

    // ---- musical time
    // Every measure of the column rebuilds its vertical events; the number of slots.
    int RebuildVerticalEvents();
    // Rebuilds the times of every measure, then spaces the column over all
    // its staves (CColumnSpacer), widening it only when the document does
    // not constrain measure widths. False when it was left unchanged.
    bool RespaceUndoable(CTransaction* pTransaction);
    // The content duration becomes the longest content of its measures.
    void UpdateContentDuration();
    // One measure's content went from nPrevious to nNow long: the same as
    // UpdateContentDuration, going over every measure only when the longest
    // may have got shorter or the measures changed since.
    void MeasureContentChanged(int nPrevious, int nNow);
    // Every measure of the column gets the rhythm error; their number.
    int MarkRhythmErrors();
    // Whether one of the measures of the first staves (above staff n) has one.
    bool AnyRhythmErrorAbove(int nStaffIndex) const;
    int GetContentDuration() const { return m_nContentDuration; }

    // ---- removal
    // The barline between this column and the next is being removed: each
    // measure takes in the other column's measure of its staff (both
    // squeezed by the columns' widths so that everything keeps its place on
    // the page, unless bKeepPositions), and multi-measure rests count their
    // bars together, unless music stands in the column.
    void JoinWith(CSystem* pOther, CTransaction* pTransaction, bool bKeepPositions);
    // Records the layout parameters, multi-measure rest, width and contents
    // of the column, deletes its measures and then the column with its left
    // barline; undo restores it under the same ids.
    void DeleteUndoable(CTransaction* pTransaction);
    // Empties the column through atoms that undo restores (its width, the
    // barline types, its own time signature, every chunk), leaving its
    // removal to the caller.
    void ClearForDeletionUndoable(CTransaction* pTransaction);
    // Records the column's settings as atoms that set a new column's values.
    void ResetSettingsUndoable(CTransaction* pTransaction);
    // Takes the system out of its part (the barline of the flag's side goes,
    // the other is kept by the neighbour) and deletes it.
    void Delete(bool bDropLeftBarline, CScoreObjectList* pRemoved = nullptr);

    // ---- column editing (SystemEditing.cpp)
    // Splits the column at x layout units from its left edge (a barline is
    // inserted there): a new column follows with what stands at or after x,
    // the width beyond x, the format of this one and, when x lies in the
    // left half, the multi-measure rest. Null, and nothing changed, unless x
    // falls strictly inside the measure area.
    CSystem* SplitUndoable(int x, CTransaction* pTransaction);
    // The time signature, key signatures and clefs that start this column
    // move to the other column where it starts none of its own.
    void HandOverStartTo(CTransaction* pTransaction, CSystem* pOther);
    // Every measure i copies its format to the other column's measure i;
    // the other column takes layout parameters 0 to 3 (4 too unless bPartial).
    void CopyFormatTo(CSystem* pOther, CTransaction* pTransaction, bool bPartial);
    // Layout parameters 0 to 4, the width and every measure's spacing
    // scaled by percent / 100.
    void ScaleUndoable(CTransaction* pTransaction, int nPercent);
    // Split systems: the k-th visible measure on a normal staff moves to
    // normal staff pTargets[k] through measure exchanges (the ossia staves
    // of the staves concerned exchange theirs too); nothing when nCount is
    // not the number of visible measures on normal staves. With the scope
    // kRelinkFollowingColumns the following columns are relinked as well.
    static constexpr int kRelinkFollowingColumns = 8;
    void RelinkMeasuresUndoable(const int* pTargets, int nCount, CTransaction* pTransaction, int nScope);
    // The measures of the ossia staves of two normal staves change places
    // along with theirs; a staff that lacks an ossia staff the other has
    // gets one.
    static void SwapOssiaMeasuresUndoable(CTransaction* pTransaction, CStaff* pStaffA, CSystem* pColumnA,
                                          CStaff* pStaffB, CSystem* pColumnB);
    // The measures of the column's first nCount normal staves take a new
    // order: normal staff k receives the measure that stood on normal staff
    // pOrder[k], through measure exchanges; with bWithOssias the measures of
    // their ossia staves move along. False, and nothing changed, unless
    // pOrder is a permutation of 0 .. nCount - 1 over existing staves.
    bool ApplyStaffOrder(const int* pOrder, int nCount, CTransaction* pTransaction, bool bWithOssias);
    // Two printed lines showing different staves of the same bars become
    // one: this column's visible measures move onto the staves after the
    // target's last visible measure (new staves where the part has none),
    // and this column is deleted. False when nothing was merged.
    bool MergeInto(CSystem* pTarget, CTransaction* pTransaction);
    // Every measure on a normal staff is made visible.
    void ShowAllMeasuresUndoable(CTransaction* pTransaction);
    // Every measure receives a whole rest in the first voice at its middle.
    void AddHalfMeasureEventsUndoable(CTransaction* pTransaction);
    // Every measure holds nothing but clefs, meta events and spanner parts,
    // and no time signature starts here.
    bool IsEmpty() const;

    // ---- column passes over the measures (SystemPasses.cpp)
    // Selection flags: the chunks', the key signatures', the measures' own
    // (selected as a whole) and the time signature's.
    void ClearPendingDeep();
    // Marks of the measures and their chunks, the barlines (the left one on
    // the part's first column only) and the time signature.
    void ClearMarkedDeep();
    // A measure of the column is selected as a whole.
    bool HasSelectedMeasure() const;
    // The measures of normal staves selected as a whole are emptied;
    // whether any was.
    bool ClearSelectedMeasuresUndoable(CTransaction* pTransaction);
    // Every measure deletes its selected content (all of it, hiding the
    // measure, when it is selected as a whole).
    void DeleteSelectedContentUndoable(CTransaction* pTransaction);
    void NormalizeVoicesUndoable(CTransaction* pTransaction, bool bGraceOnly);
    void ClearMeasureSelection();
    // Vertical events holding a pending-selected voice, over the column.
    int CountPendingSelectedEvents() const;
    // Every measure's own key signature follows the reference measure's
    // (the first shown one, else the first): set to its values, deleted
    // when the reference owns none, made where the reference owns one.
    void UnifyKeySignaturesUndoable(CTransaction* pTransaction);
    // Texts of the style go back to style 0 (the style is being deleted);
    // the selected texts take the style.
    void TextPassUndoable(CTransaction* pTransaction, int nStyle);
    void TextStylePassUndoable(CTransaction* pTransaction, int nStyle);
    // Lyric line counts and text extents measured for drawing.
    void PrepareDrawing(CDC* pDC);
    void DeleteInvalidChunksUndoable(CTransaction* pTransaction);
    // Into the selection: the contents, or the measures themselves, of the
    // staff's measure (every measure for -1); the contents of the measures
    // selected as a whole.
    void CollectMeasureContents(CScoreSelection* pSelection, int nStaffIndex) const;
    void CollectMeasures(CScoreSelection* pSelection, int nStaffIndex) const;
    void CollectSelectedMeasureContents(CScoreSelection* pSelection) const;

    // ---- paste (SystemPaste.cpp)
    // Pastes this clipboard column into the target part at *pInsertIndex
    // (advanced by one) and returns the target column.
    CSystem* PasteInto(CSystemManager* pTarget, int* pInsertIndex, CTransaction* pTransaction,
                       CPasteAssociationsMap* pMap, PasteOptions* pOptions);
    // Deletes the column when it is empty; with bLeadingOrTrailingOnly only
    // when no column before it, or none after it, has content. The removed
    // objects go to the list. True when it was removed.
    static bool RemoveIfEmpty(CSystem* pSystem, CScoreObjectList* pRemoved, bool bLeadingOrTrailingOnly);
    // Before an empty column goes: the clef changes it carries are repeated
    // at the start of the following measures.
    static void CarryClefChangesForward(CSystem* pSystem, DWORD* pIdCounter);

    // ---- record
    void SetSelected(bool bSelected) override;
    bool CommitSelection() override;
    void Read(CRozReader* pReader) override;
    void Link(CScoreObject* pObject) override;
    void AfterLoad() override;
    bool MayDropIfIncomplete() const override { return false; }
    // The measures' objects, then the system itself.
    void CollectObjects(CScoreObjectList* pList) override;
    // The 'syst' record, then every measure's records.
    void Write(CRozWriter* pWriter, bool bSelectionOnly);
    // Four rows: measure ids, the part, the two barlines, the time signature.
    void PrepareLinkIds();

private:
    int m_nMultiRest = 0;
    int m_nGivenNumber = kCountedNumber;
    bool m_bUncounted = false;
    int m_nIndex = 0;
    int m_nStartTempo = kDefaultTempo;
    CSystemManager* m_pSystemManager = nullptr;
    std::vector<CMeasure*> m_measures;
    int m_nWidth = kDefaultWidth;
    int m_nJustifiedWidth = kDefaultWidth;
    int m_nLeftX = 0;
    int m_nRightX = kDefaultWidth;
    int m_nRightInset = 0;
    int m_nLineSpacing = 0;
    int m_nSpaceAbove = 0;
    bool m_bLockToTimeSignature = true;
    int m_nContentDuration = 0;
    // The measures changed since the content duration was last worked out
    // from all of them.
    bool m_bContentStale = true;
    int m_nLineLeftIndent = 0;
    int m_nLineRightIndent = 0;
    int m_nLineOffset = 0;
    CBarlineChunk* m_pLeftBarline = nullptr;
    CBarlineChunk* m_pRightBarline = nullptr;
    CTimeSignatureChunk* m_pTimeSignature = nullptr;
};

} // namespace qv
