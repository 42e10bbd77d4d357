// CSystemManager: the grid of one part, its staves top to bottom and its
// systems (measure columns) left to right. System i holds one measure per
// staff; staff j sees the same measure in slot i of its own vector. The
// systems own the measures, the manager owns staves and systems, and the
// barline between two systems is one object shared by both.
//
// Structural edits keep the grid, the indices, the shared barlines and the
// measure numbers consistent at the end of every operation.
#pragma once

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/LayoutChangeLog.h"
#include "Score/ScoreObject.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

class CBarlineChunk;
class CDC;
class CDynaSymbolChunk;
class ILyricHyphenation;
class CLongChunkData;
class CMeasure;
class CMeasureChunk;
class CPart;
class CPasteAssociationsMap;
class CRozWriter;
struct PasteOptions;
class CStaff;
class CPageTemplates;
class IProgress;
class CScorePage;
class CScoreSelection;
class CSystem;
class CTransaction;
class IPropertiesOwner;

// Where measure numbers stand (PROP_MEASURE_NUMBERS): 0 nowhere, 1 at the start
// of each line, 2 at every barline, 3 at every bar whose number is a multiple
// of PROP_MEASURE_NUMBER_INTERVAL, 5 when it is not set. The interval is not
// declared with the document's settings: a declared setting is written into
// every saved file, and files keep their bytes.
inline constexpr int kMeasureNumbersAtLineStarts = 1;
inline constexpr int kMeasureNumbersEveryBar = 2;
inline constexpr int kMeasureNumbersEveryInterval = 3;
inline constexpr int kDefaultMeasureNumberInterval = 5;

// Where the lines of a part start (true at the index of each line's first
// system, and at 0), chosen over the whole part so that its lines are as
// evenly full as the page width `nAvailable` lets them be: the systems'
// stored widths and the first system's indents fill a line; a line starts at
// every forced break and never before a system kept with the previous one.
// In single-line mode one line holds everything.
std::vector<bool> ChooseLineStarts(const std::vector<CSystem*>& systems, long long nAvailable, bool bSingleLine);

class CSystemManager {
public:
    // A new part's single column is 10668 layout units wide (InitWithIds),
    // the column of a part made for recognition 100.
    static constexpr int kRecognitionWidth = 100;

    CSystemManager() = default;
    CSystemManager(const CSystemManager&) = delete;
    CSystemManager& operator=(const CSystemManager&) = delete;
    // Deletes the staves, then the systems (and with them their measures
    // and barlines).
    virtual ~CSystemManager();

    // ---- initialisation
    // Sets the owner and sizes both vectors (new slots null, surplus slots
    // dropped without deleting them); the slots are filled by SetStaffAt
    // and SetSystemAt.
    void Init(CPart* pOwner, int nStaffCount, int nSystemCount);
    // One normal staff and one narrow column, ids from the counter.
    void InitDefault(CPart* pOwner);
    // One normal staff and one column with its measure and both barlines,
    // all under the given ids.
    void InitWithIds(CPart* pOwner, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId, DWORD nLeftBarlineId,
                     DWORD nRightBarlineId);
    // The first column of a manager with one staff and no column.
    CSystem* CreateFirstSystem(DWORD nSystemId, DWORD nMeasureId, DWORD nLeftBarlineId, DWORD nRightBarlineId);
    // Store the object at the index, growing the vector when it is shorter;
    // the object learns its manager and its index.
    void SetStaffAt(int nIndex, CStaff* pStaff);
    void SetSystemAt(int nIndex, CSystem* pSystem);
    // After a load: drops empty staff and system slots, gives every column
    // its measures in staff order and a barline on each side, and numbers
    // the systems. Measures that no staff of the part claims stay out.
    void RepairAfterLoad();

    // ---- owner, counter, look-ups
    CPart* GetOwner() const { return m_pOwner; }
    void SetOwner(CPart* pOwner) { m_pOwner = pOwner; }
    IPropertiesOwner* GetDocumentProperties() const;
    // The document's object-id counter; without one the manager counts on
    // its own, so that what it creates still has ids of its own.
    DWORD* GetIdCounter() const;
    void SetIdCounter(DWORD* pCounter) { m_pIdCounter = pCounter; }
    DWORD NewObjectId();
    int GetStaffCount() const { return int(m_staves.size()); }
    int GetSystemCount() const { return int(m_systems.size()); }
    const std::vector<CStaff*>& GetStaves() const { return m_staves; }
    const std::vector<CSystem*>& GetSystems() const { return m_systems; }
    // Null for an index outside the vector.
    CStaff* GetStaff(int nIndex) const;
    CSystem* GetSystem(int nIndex) const;
    CSystem* GetFirstSystem() const { return GetSystem(0); }
    CSystem* GetLastSystem() const { return GetSystem(GetSystemCount() - 1); }
    // The position, or -1.
    int IndexOfStaff(const CStaff* pStaff) const;
    int IndexOfSystem(const CSystem* pSystem) const;
    CStaff* FindStaffById(DWORD nId) const;
    CSystem* FindSystemById(DWORD nId) const;
    // Normal staves only: their count, the n-th, and a staff's place among
    // them (0x7FFFFFFF for an ossia staff or one not in the part).
    int CountVisibleStaves() const;
    CStaff* FindVisibleStaff(int nIndex) const;
    int NormalIndexOfStaff(const CStaff* pStaff) const;
    bool HasSeveralStaves() const { return GetStaffCount() >= 2; }
    bool HasPercussionStaff() const;
    // The first staff; with bLaidOutOnly the first from the top that has a
    // measure with a staff line in the current layout.
    CStaff* GetFirstStaff(bool bLaidOutOnly) const;
    // The first staff's measure in the first column; with bLaidOutOnly the
    // first measure of that column, going down, that the layout shows.
    CMeasure* GetFirstMeasure(bool bLaidOutOnly) const;
    // One word per normal staff with bit v set when the staff uses voice v
    // (bits above 3 untouched); the number of normal staves.
    int GetVoiceUsage(WORD* pMasks) const;
    // 100 staves x 4 voices (ossia staves too), 1 where the voice is used.
    static constexpr int kVoiceUsageStaves = 100;
    void GetVoiceUsageTable(int* pTable) const;
    // The measure numbers of the first and last column (0 without columns).
    int GetFirstBarNumber() const;
    int GetLastBarNumber() const;
    // The column that shows measure n (a trailing multi-measure rest
    // covers its numbers), or null.
    CSystem* FindSystemByNumber(int nNumber) const;

    // ---- pages
    // The line and page breaker: the part's pages are thrown away and
    // rebuilt from the templates (their page counter reset first); the
    // systems are grouped into lines that fit the page width and the lines
    // stacked on pages. In single-line mode every system goes on one line of
    // one page made as wide as the systems and as high as that line.
    // With bKeepUnchanged the lines that hold no column changed since the
    // last build (the change log) are taken over from the former pages as
    // they were placed (CLineReuse).
    void BuildPageLayouts(std::vector<std::unique_ptr<CScorePage>>* pPages, CPageTemplates* pTemplates,
                          bool bSingleLine, bool bKeepUnchanged = false);
    // The columns changed since the pages were last built.
    CLayoutChangeLog& GetLayoutChanges() { return m_layoutChanges; }
    const CLayoutChangeLog& GetLayoutChanges() const { return m_layoutChanges; }
    // The indent the part's labels need on its first line and on the
    // others (CSystemLayout::MeasureLabelRoom), measured when the pages
    // are built.
    void ComputeLabelRooms();
    int GetLabelRoom(bool bFirstLine) const { return m_labelRooms[bFirstLine ? 0 : 1]; }
    // The widest group name of those lines, which the labels' room holds.
    int GetGroupLabelWidth(bool bFirstLine) const { return m_groupLabelWidths[bFirstLine ? 0 : 1]; }

    // ---- structure
    // A new empty staff (id 0 draws one) at min(index, count); no measures.
    CStaff* CreateStaff(DWORD nId, int nKind, int nIndex);
    // The staff through its atom, then a measure for it in every column.
    CStaff* InsertStaffUndoable(CTransaction* pTransaction, int nKind, int nIndex);
    // A measure for the staff in every column that lacks one.
    void CreateMissingStaffMeasures(int nStaffIndex, CTransaction* pTransaction);
    // A new empty column at min(index, count) with one new barline on the
    // side the flag chooses; no measures. Never the first column.
    CSystem* CreateSystem(DWORD nSystemId, DWORD nBarlineId, int nIndex, bool bNewBarlineLeft);
    // The column through its atom, then a measure for every staff.
    CSystem* InsertSystemUndoable(CTransaction* pTransaction, int nIndex, bool bNewBarlineLeft);
    // A complete column with new measures and barlines.
    CSystem* CreateSystemAt(int nIndex, int nWidth, int nBarlineKind);
    // Takes the staff out of the part and destroys it; its measures are
    // already gone from the columns.
    void RemoveStaff(CStaff* pStaff);
    // Takes the column out (the barline of the flag's side goes, the other
    // is kept by the neighbour); the system object is not destroyed.
    void RemoveSystem(CSystem* pSystem, bool bDropLeftBarline, CScoreObjectList* pRemoved);
    // Empties the part through atoms, down to what a new part holds: one
    // staff and one column with one empty measure and default settings.
    void ClearUndoable(CTransaction* pTransaction);
    // After measures moved between staves: every spanner whose two ends now
    // stand on one other staff moves there (each kind decides otherwise).
    void RehomeSpannersUndoable(CTransaction* pTransaction);
    // Deletes every chunk of the measure through its own undoable delete.
    static void DeleteMeasureContentsUndoable(CMeasure* pMeasure, CTransaction* pTransaction);
    // Deletes one chunk of a measure's list through its own undoable
    // delete; a vertical event's voices go first, each through its own, so
    // that undo brings the event back with them.
    static void DeleteChunkUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction);
    // The measure's own deletion (its key and a clef change carry on).
    static void DeleteMeasureUndoable(CMeasure* pMeasure, CTransaction* pTransaction);
    // Exchanges the measures of two cells (staff A at column a, staff B at b).
    void SwapMeasures(CStaff* pStaffA, int nSystemA, CStaff* pStaffB, int nSystemB);
    // Numbers: the first left barline holds the first measure number, each
    // right barline the running number (a multi-measure rest of k counts k).
    void RenumberSystems();
    // The same from column nFirst on, when the columns before it kept their
    // places and multi-measure rests: the count goes on from the number on
    // nFirst's left barline. (Renumbering the whole part each time a column
    // joins made an import quadratic in the number of columns.)
    void RenumberSystemsFrom(int nFirst);
    // A column without its own time signature takes the one in force.
    void RelinkTimeSignatures();
    // Each column's start tempo is the tempo of the latest tempo mark of the
    // column before it (the first of equal times), or that column's start
    // tempo when it has none.
    void PropagateTempo();

    // ---- paste (SystemManagerPaste.cpp)
    // Pastes every system of this clipboard part into the target part from
    // the index on, repairs the clefs at both seams when columns were
    // inserted, and lets the target part tidy its staff grouping.
    void PasteSystems(CSystemManager* pTarget, int nInsertIndex, CTransaction* pTransaction,
                      CPasteAssociationsMap* pMap, PasteOptions* pOptions);
    // The music before the pasted range F..L keeps its clef: a clef at the
    // start of F that only repeats it goes, and the measure after L gets
    // back the clef that was in force before the paste.
    void FixPasteClefs(CTransaction* pTransaction, CSystem* pFirst, CSystem* pLast);
    // Every multi-measure rest of k bars becomes k columns with a rest in
    // every measure.
    void ExpandMultiRests(CTransaction* pTransaction);

    // ---- whole-part passes
    void SetSelectedAll(bool bSelected);
    bool CommitSelectionAll();
    void CollectObjects(CScoreObjectList* pList);

    // ---- part-wide passes (SystemManagerPasses.cpp): one staff operation on
    // every staff, or one system operation on every system, in list order;
    // those that answer make every call and answer whether any said true.
    void SetDurationParamUndoable(CTransaction* pTransaction, int nIndex, int nValue, bool bStems, bool bRests);
    bool DeleteRubatoMarksUndoable(CTransaction* pTransaction);
    bool ResetVelocitiesUndoable(CTransaction* pTransaction);
    bool CompressTempoMarksUndoable(CTransaction* pTransaction, double fFactor);
    bool CompressVelocitiesUndoable(CTransaction* pTransaction, double fFactor);
    bool FlipSelectedStemsUndoable(CTransaction* pTransaction);
    void SetAccelerandoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind);
    void SetCrescendoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind);
    void SetHairpinValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind);
    void SetDynamicSymbolVolumeUndoable(CTransaction* pTransaction, int nVolume, int nSubtype);
    void SetSlurValuesUndoable(CTransaction* pTransaction, int nPercent, bool bOn);
    void SetTempoSymbolValueUndoable(CTransaction* pTransaction, int nValue, int nSubtype);
    void SetTrillValueUndoable(CTransaction* pTransaction, int nSpeed);
    void SetTupletDataUndoable(CTransaction* pTransaction, int nActual, int nNormal, const CString& strText);
    void CreateTupletsByPatternUndoable(CTransaction* pTransaction, const CString& strPattern, int nActual,
                                        int nNormal, int nVoice, const CString& strText, int nBeamMode);
    void ClearSelectedPermanentVoicesUndoable(CTransaction* pTransaction);
    void SplitSelectedChordsUndoable(CTransaction* pTransaction);
    void ResetSelectedStemsUndoable(CTransaction* pTransaction);
    void ToggleSelectedStemFlagUndoable(CTransaction* pTransaction);
    void ChangeSelectedArticulationsUndoable(CTransaction* pTransaction, int nKind, bool bAbove);
    void SetSelectedNoteParamUndoable(CTransaction* pTransaction, int nValue);
    void PlaceVoices();
    void SetArpeggioPropertyUndoable(CTransaction* pTransaction, int nValue);
    void UpdatePedals();
    // Every staff lays its spanners out again.
    void NotifyLongChunksChanged();
    void SwapSelectedVoicesUndoable(CTransaction* pTransaction);
    // With one pending-selected vertical event in the part, every staff
    // spreads its selected voices; with several, it merges the selected
    // events; with none nothing happens.
    void VoicePass(CTransaction* pTransaction);
    // With progress: one step per staff.
    void RemoveDuplicateKeySignaturesUndoable(CTransaction* pTransaction, IProgress* pProgress);
    void RemoveRedundantClefsUndoable(CTransaction* pTransaction, IProgress* pProgress);
    void ReplaceClefsUndoable(CTransaction* pTransaction);
    void ReplaceKeySignaturesUndoable(CTransaction* pTransaction);
    void MoveLeadingClefAndKeyUndoable(CTransaction* pTransaction);
    // Every staff chains its key signatures, then its clefs.
    void RelinkStaffContexts();
    // After loading, without undo: every staff's trills take their chords
    // again, its tuplets their members, their ends at the beams and the
    // heights of their brackets.
    void RecalcTrillsAndTuplets();
    // Entry 4 i + v of the table (of GetVoiceUsageTable) 0: voice v of staff
    // i < 100 is deleted throughout.
    void DeleteUnusedVoices(CTransaction* pTransaction, const int* pFlags);
    // A staff of template t takes map[t] where that differs.
    void ApplyStaffTemplates(CTransaction* pTransaction, const std::vector<int>& templateMap);
    // The first staff's spanner data with the id, or null.
    CLongChunkData* FindLongChunkData(DWORD nId) const;
    // INT_MAX when no staff has a chunk of the tag.
    int GetLowestPitchPosition(DWORD nTag, bool bSelectedOnly) const;
    // On every staff with selected chords: a selection that was one beam is
    // unbeamed, any other beamed (per voice and stem direction); beams left
    // with one chord dissolve.
    void AutoBeamSelected(CTransaction* pTransaction);
    void RebuildVerticalEvents();
    void RespaceUndoable(CTransaction* pTransaction);
    // Layout parameter 0 (line spacing) of every system.
    void SetLineSpacingAll(CTransaction* pTransaction, int nValue);
    // Without undo: every width becomes percent x width / 100, truncated.
    void ScaleSystemWidths(int nPercent);
    // Every other system takes the model's line spacing, and its measures
    // the layout values 0 to 3 of the model's measures the layout placed.
    void CopyLayoutFrom(CTransaction* pTransaction, CSystem* pModel);
    // One common time at the first system governs the part: the first
    // system without a time signature brings it in, own ones after the
    // first go.
    void UnifyTimeSignaturesUndoable(CTransaction* pTransaction);
    // Passes over the systems (the staves too where said): emptying the
    // measures selected as a whole, respacing the columns that hold one,
    // selection flags, marks (the spanners' too), text extents, invalid
    // chunks (and spanners), text styles, keys alike in every column.
    bool ClearSelectedMeasuresUndoable(CTransaction* pTransaction);
    bool RespaceSelectedUndoable(CTransaction* pTransaction);
    void ClearPendingDeep();
    void ClearMarkedAll();
    // Every MIDI column takes its column's lock again (after the document's
    // "Play all measures as written" changed); whether one changed.
    bool UpdateMidiLock();
    void PrepareDrawing(CDC* pDC);
    void DeleteInvalidChunksUndoable(CTransaction* pTransaction);
    void TextPassUndoable(CTransaction* pTransaction, int nStyle);
    void TextStylePassUndoable(CTransaction* pTransaction, int nStyle);
    void UnifyKeySignaturesUndoable(CTransaction* pTransaction);
    // Into the selection, over the systems first..last (-1: the first, the
    // last): the contents of the staff's measures (every staff for -1), or
    // the measures; and the contents of the measures selected as a whole.
    void CollectMeasureContents(CScoreSelection* pSelection, int nFirst, int nLast, int nStaffIndex);
    void CollectMeasures(CScoreSelection* pSelection, int nFirst, int nLast, int nStaffIndex);
    void CollectSelectedMeasureContents(CScoreSelection* pSelection);
    // The selected content of every column goes; a column left with every
    // measure hidden is deleted, or the part stripped when it is the only
    // one. Then the first column's voices are normalised.
    void DeleteSelectionUndoable(CTransaction* pTransaction);
    // Down to one staff and one empty column: spanners, contents, then the
    // staves and columns from the last on.
    void StripPart(CTransaction* pTransaction);

    // ---- recognised parts (RecognizedPartAssembly.cpp)
    // Appends every column of the other manager (whose slots are emptied;
    // its caller destroys it), pairing its staves with these: staves of
    // the same kind, percussion and tablature state match, walking from
    // the top or, with bFromBottom, from the bottom; a staff without a
    // partner gets a new one on the other side at its place. The barline
    // at the seam is this part's last one, carrying both sides' endings,
    // the larger repeat count and the other side's jumps. Direct changes.
    void AppendPartSystems(CSystemManager* pOther, bool bFromBottom);
    // The clean-up of a part that recognition built: percussion and
    // tablature staves found by their line counts (four-line staves are
    // tablature unless the recognition option makes them percussion),
    // every column tidied, columns holding only a clef, key or time change
    // merged away, unread endings numbered, repeated key signatures dropped,
    // voices normalised, ties, trills, tuplets and pedals refreshed, lyrics
    // divided by the word lists (none: as they are), tablature linked with
    // its notation staff. Through the transaction.
    void CompleteRecognisedPart(CTransaction* pTransaction, const ILyricHyphenation* pWords,
                                IProgress* pProgress);
    void MergeEmptyColumns(CTransaction* pTransaction);
    // Endings read with every bit set take the next number in their run.
    // Direct changes.
    void NumberEndings();
    // Adds the delta to the page-image index of every measure that has one.
    void ShiftImageIndices(int nDelta);
    // The texts of every measure take the mapped styles.
    void RemapTextStyles(CTransaction* pTransaction, const std::map<int, int>& styles);
    // An ossia staff directly above another one hands it its content.
    void MergeConsecutiveOssiaStaves();
    // Ossia staves in which no ossia range remains are deleted.
    void DeleteUnusedOssiaStaves(CTransaction* pTransaction);
    // The voice normalisation from every measure the layout shows in the
    // first column, each continuing along its staff.
    void NormalizeAllVoices(CTransaction* pTransaction);
    // A part of exactly two normal staves is braced (ossia staves between
    // them join the brace, others leave it).
    void BraceTwoStaffPart(CTransaction* pTransaction);
    // Pan 114 on the upper, 14 on the lower staff of a piano part.
    void SetPianoPans(CTransaction* pTransaction, CStaff* pUpper, CStaff* pLower);
    // Every staff's hidden leading measures take the spacing of its first
    // shown one.
    void CopyLeadingMeasureLayout(CTransaction* pTransaction);
    // The chunks of the tag (only the pending-selected ones) take the
    // smallest pitch position among them; false when there is none.
    bool AlignPitchPositions(CTransaction* pTransaction, DWORD nTag, bool bSelectedOnly);
    // Every chunk of the tag takes the smallest pitch position among the
    // selected ones; false when none is selected.
    bool AlignToSelectedPitchPosition(CTransaction* pTransaction, DWORD nTag);
    // Dynamics marks, crescendos and hairpins of a braced staff get hidden
    // copies on the partner staff of the brace (for playback).
    void CopyDynamicsToBracedStaves(CTransaction* pTransaction);
    void CopyDynamicToPartnerStaff(CTransaction* pTransaction, CDynaSymbolChunk* pSymbol);
    void CopyHairpinToPartnerStaff(CTransaction* pTransaction, CMeasureChunk* pStartMarker);
    // The hidden copy those made of a dynamics mark (the same place, level
    // and velocity) or of a hairpin or crescendo (its start marker: the same
    // kind, position and range), on a staff of the brace in the same
    // measure column; null when there is none.
    static CMeasureChunk* FindPartnerCopy(const CMeasureChunk* pOwn);

    // ---- record
    void WriteStaffIds(CRozWriter* pWriter) const;
    void WriteSystemIds(CRozWriter* pWriter) const;
    void WriteStaves(CRozWriter* pWriter, bool bSelectionOnly) const;
    void WriteSystems(CRozWriter* pWriter, bool bSelectionOnly) const;

private:
    // Sets the indices and right-barline numbers from column nFirst on, the
    // count starting at number.
    void NumberSystemsFrom(size_t nFirst, long long number);
    // Calls on every staff (system) by index, reading the list afresh.
    bool AnyStaff(const std::function<bool(CStaff*)>& call);
    void EachStaff(const std::function<void(CStaff*)>& call);
    void EachSystem(const std::function<void(CSystem*)>& call);
    // The systems from index first to last (-1: from the first, to the last).
    void EachSystemInRange(int nFirst, int nLast, const std::function<void(CSystem*)>& call);
    // With progress: one step after each staff.
    void EachStaffWithProgress(IProgress* pProgress, const std::function<void(CStaff*)>& call);
    // Every staff's index field equals its position, from staff nFirst on.
    void RenumberStaves(size_t nFirst = 0);
    // Every column rebuilds its measure slots against the staff order.
    void ReorderAllMeasures();
    CMeasure* NewMeasureIn(CSystem* pSystem, CStaff* pStaff, DWORD nId);
    // Makes the barline the system's left (or right) barline; whatever
    // either bordered on that side lets go, and nothing is destroyed.
    static void LinkBarlineKeepingOthers(CBarlineChunk* pBarline, CSystem* pSystem, bool bLeftOfSystem);
    // A new measure in the cell (its atom with history), shown as its
    // neighbour along the staff or in the column is.
    // The staves of both managers in top-to-bottom pairs (either side null
    // where a staff has no partner).
    std::vector<std::pair<CStaff*, CStaff*>> PairStaves(const CSystemManager* pOther, bool bFromBottom) const;
    CMeasure* CreateMeasureLikeNeighbour(CSystem* pSystem, CStaff* pStaff, CTransaction* pTransaction,
                                         bool bNeighbourAlongStaff);

    CPart* m_pOwner = nullptr;
    std::vector<CSystem*> m_systems;
    std::array<int, 2> m_labelRooms{};
    std::array<int, 2> m_groupLabelWidths{};
    CLayoutChangeLog m_layoutChanges;
    std::vector<CStaff*> m_staves;
    DWORD* m_pIdCounter = nullptr;
    DWORD m_nOwnCounter = 0;
};

} // namespace qv
