// CStaff: one staff of a part, running through all its systems. It sees
// one measure per system (the systems own them), owns the spanner data
// whose ends lie in its measures, and carries how it is named and played:
// name and abbreviation (or an instrument template that supplies both),
// four voice instruments, a drum-set map and its grouping flags.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumSetMap.h"
#include "Score/ScoreObject.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace qv {

class CChunk;
class CDocument;
class CDurationChunk;
class CMeasureChunk;
class CNoteChunk;
class CPasteAssociationsMap;
class CTupletChunkData;
class ILyricHyphenation;
class IProgress;
class CStemChunk;
class CVerticalEventChunk;
class CInstrumentTemplateSet;
class CKeySignatureChunk;
class CLongChunkData;
class CMeasure;
class CMidiInstrument;
class CMetaEvChunk;
class CPart;
class CRozWriter;
class CSystemManager;
class CTransaction;

// The least common multiple of two division counts; a multiple too large
// for an int keeps the first.
int CombineDivisions(int nFirst, int nSecond);

class CStaff : public CScoreObject {
public:
    // Staff kinds: a normal staff, or an ossia staff above or below its staff.
    enum { KIND_NORMAL = 0, KIND_OSSIA_ABOVE = 1, KIND_OSSIA_BELOW = 2 };
    // Grouping flags: three fields of member, first and last bits.
    enum {
        FLAG_BARLINE_GROUP = 0x1, FLAG_BARLINE_FIRST = 0x2, FLAG_BARLINE_LAST = 0x4,
        FLAG_BRACKET_GROUP = 0x10, FLAG_BRACKET_FIRST = 0x20, FLAG_BRACKET_LAST = 0x40,
        FLAG_GRAND_STAFF = 0x100, FLAG_GRAND_STAFF_FIRST = 0x200, FLAG_GRAND_STAFF_LAST = 0x400,
        // A thin square sub-bracket (a section inside a bracketed group);
        // files without one keep these bits clear.
        FLAG_SUB_BRACKET = 0x1000, FLAG_SUB_BRACKET_FIRST = 0x2000, FLAG_SUB_BRACKET_LAST = 0x4000,
        // A sub-bracket inside a sub-bracket (a section of a section), drawn
        // left of it; clear in files without one.
        FLAG_INNER_SUB_BRACKET = 0x10000, FLAG_INNER_SUB_BRACKET_FIRST = 0x20000,
        FLAG_INNER_SUB_BRACKET_LAST = 0x40000
    };
    static constexpr int kDefaultFlags = 7;
    static constexpr int kVoices = 4;
    // Version gates of the record: voice instruments, mute and solo with
    // volume and pan, the presence byte, the staff's own drum-set map.
    static constexpr int kFirstVoiceVersion = 521;
    static constexpr int kFirstMixerVersion = 527;
    static constexpr int kFirstPresenceVersion = 530;

    explicit CStaff(DWORD nId);
    // Destroys its spanner data, lets go of its measures (their systems own
    // them) and of its voice instruments (destroying those no list owns).
    ~CStaff() override;

    // ---- place in the part
    // Used by the system manager when it creates a staff: the manager, the
    // position and one empty measure entry per system; four voice instruments.
    void Init(CSystemManager* pManager, int nPosition, int nSystemCount);
    CSystemManager* GetSystemManager() const { return m_pSystemManager; }
    void SetSystemManager(CSystemManager* pManager) { m_pSystemManager = pManager; }
    CPart* GetPart() const;
    // The staff's position in its part, which is also the index of its
    // measure in every system.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    // The index in the manager's list (INT_MAX when absent).
    int GetIndexInPart() const;
    // Among the normal staves only; -1 for an ossia staff.
    int GetNormalIndex() const;
    CStaff* GetNextStaff() const;
    CStaff* GetPrevStaff() const;
    DWORD* GetIdCounter() const;
    const CInstrumentTemplateSet* GetTemplateSet() const;

    // ---- kind, names, flags
    int GetOssiaKind() const { return m_nKind; }
    void SetOssiaKind(int nKind) { m_nKind = nKind; }
    bool IsOssiaStaff() const { return m_nKind != KIND_NORMAL; }
    // The staves of a part are told apart by the clef their first measure
    // starts in.
    bool IsPercussion() const;
    bool IsTablature() const;
    // -1 for an ossia staff; else the number of ossia staves directly above
    // (kind 1) or below (kind 2) it.
    int CountOssiaAbove() const;
    int CountOssiaBelow() const;
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int nFlags) { m_nFlags = nFlags; }
    int GetTemplate() const { return m_nTemplate; }
    // Stored only with a manager and an index inside the template set.
    void SetTemplate(int nTemplate);
    const CString& GetOwnName() const { return m_strName; }
    const CString& GetOwnAbbreviation() const { return m_strAbbreviation; }
    void SetName(const CString& strName) { m_strName = strName; }
    void SetNames(const CString& strName, const CString& strAbbreviation);
    // The name of the group of staves this staff opens (a MusicXML part
    // group's name and abbreviation), printed beside the group's bracket or
    // brace: the group reaches down to the staff of id lastStaffId (0: no
    // group is named here). Kept while the program runs; the score file has
    // no field for it.
    struct GroupLabel {
        CString name;
        CString abbreviation;
        DWORD lastStaffId = 0;
    };
    const GroupLabel& GetGroupLabel() const { return m_groupLabel; }
    void SetGroupLabel(const GroupLabel& label) { m_groupLabel = label; }
    // Ossia staves have fixed names; otherwise the own name, else the template's.
    CString GetName() const;
    CString GetAbbreviation() const;
    // Keeps one track-name meta event with the staff's name at the start of
    // the staff (StaffTrackName.cpp): the first one found takes the name, a
    // missing one is made in the first measure, an ossia staff loses its
    // own. Through the transaction when given. The event, or null.
    CMetaEvChunk* UpdateTrackNameEvent(CTransaction* pTransaction);
    // The grand-staff group the pedal code asks about.
    bool IsInGroupWith(const CStaff* pOther) const;

    // ---- voice instruments and drums
    // The voice's instrument, created on first use.
    CMidiInstrument* GetVoiceInstrument(int nVoice);
    // Stores the instrument for the voice and binds it to this staff.
    void SetVoiceInstrument(CMidiInstrument* pInstrument, int nVoice);
    void SetVoiceProgram(int nVoice, int nProgram);
    int GetVoiceProgramByte(int nVoice);
    const CDrumSetMap& GetDrumSetMap() const { return m_drumSetMap; }
    void SetDrumSetMap(const CDrumSetMap& map) { m_drumSetMap = map; }

    // ---- measures
    int GetMeasureCount() const { return int(m_measures.size()); }
    // The staff's measure in the system of that index, null beyond the list.
    CMeasure* GetMeasure(int nSystemIndex) const;
    // Stores the measure at the system index (growing the list); a measure
    // learns its staff.
    void SetMeasure(int nSystemIndex, CMeasure* pMeasure);
    // Inserts the measure at min(index, count); a measure learns its staff.
    void InsertMeasure(int nSystemIndex, CMeasure* pMeasure);
    // Empties the entry and returns it; without bKeepSlot every empty entry
    // is then removed.
    CMeasure* TakeMeasure(int nSystemIndex, bool bKeepSlot);
    // Removes entry i alone: the entries after it move up one and keep
    // their empty ones (a deleted measure's), as a removed column needs.
    void RemoveMeasureSlot(int nSystemIndex)
    {
        if (nSystemIndex >= 0 && nSystemIndex < GetMeasureCount())
            m_measures.erase(m_measures.begin() + nSystemIndex);
    }
    // The measure's system index along the staff, or -1.
    int GetMeasureIndex(const CMeasure* pMeasure) const;
    // The staff's measure with the id, or null.
    CMeasure* FindMeasureById(DWORD nId) const;
    // The staff's measure after or before the given one (null at the end);
    // for null or a measure of another staff, the first measure
    // (GetPrevMeasure: null for one of another staff).
    CMeasure* GetNextMeasure(const CMeasure* pMeasure) const;
    CMeasure* GetPrevMeasure(const CMeasure* pMeasure) const;
    // The least common multiple of the divisions its measures need.
    int GetDivisions() const;
    // After columns were added in bulk: one entry per column of the part,
    // each empty one given a new measure in its column.
    void SyncMeasuresToSystems();
    // Appends the other staff's measures and takes its spanner data; the
    // other staff is left empty.
    void AbsorbStaff(CStaff* pOther);
    // After loading: every system has an entry, every entry whose system
    // exists holds a measure (the system's, or a new one), every empty
    // entry beyond the systems is gone.
    void FillMissingMeasures();

    // ---- spanner data
    const std::vector<CLongChunkData*>& GetLongChunks() const { return m_longChunks; }
    bool AttachLongChunkData(CLongChunkData* pData);
    void RemoveLongChunkData(CLongChunkData* pData);
    // The spanner's index in the list (-1 when not listed), and the move
    // that puts it at an index (the end when past it): undo brings a deleted
    // spanner back where it was listed, the order the file keeps.
    int IndexOfLongChunkData(const CLongChunkData* pData) const;
    void MoveLongChunkData(CLongChunkData* pData, int nIndex);
    CLongChunkData* FindLongChunkData(DWORD nId) const;
    // Rebuilds the pieces of every spanner, in list order.
    void RecalcLongChunks();
    // After staves changed: spanners whose ends moved to another staff
    // follow them.
    void RehomeLongChunks(CTransaction* pTransaction);
    // Lays every spanner's pieces out again.
    void AfterChangeLongChunks();
    void ClearMarkedLongChunks();

    // ---- upkeep
    // Walks the measures in order: each starts in the clef its predecessor
    // ends in, and works out its own end clef.
    void RefreshClefChain();
    // Works out the clefs in force afresh: every measure forgets its start
    // and end clef, then the walk above runs from a staff without clef.
    // Nothing while context tracking is suspended (clefs edited in bulk).
    void UpdateClefContexts();
    // Works out the dynamics marks in force afresh the same way (also while
    // context tracking is suspended): every measure starts under the mark
    // its predecessor ends under, and so do its vertical events.
    // Nothing while dynamics tracking is suspended.
    void UpdateDynamicsContexts();
    // Chains the key signatures along the measures: a measure's own key
    // signature follows the previous one; every other measure after it is
    // governed by the key signature in force. Measures before the first
    // key signature keep what they had.
    void RelinkKeySignatures();
    // The same after pNew was added: only the measures pNew now governs
    // change their key, so only they refresh their contexts.
    void RelinkKeySignaturesAfterAdding(CKeySignatureChunk* pNew);
    void SuspendContextTracking() { m_bContextTracking = false; }
    void ResumeContextTracking();
    // A bulk build (an import) adds dynamics marks and moves them many
    // times; working the staff's contexts out after each one made it
    // quadratic in the staff's length. Resuming works them out once.
    void SuspendDynamicsTracking() { m_bDynamicsTracking = false; }
    void ResumeDynamicsTracking();

    // ---- editing (StaffEditing.cpp); recorded with a recording
    // transaction, applied directly otherwise
    // One step "Delete staff": the ossia staves of a normal staff, the
    // spanner data, the measures, then the staff; the remaining staves close
    // their groups. Undo restores all of it under the same ids with names,
    // template, programs, flags and drum-set map.
    void DeleteUndoable(CTransaction* pTransaction);
    // Records the staff's settings as atoms that set the defaults of a new
    // staff, so that undo restores them.
    void ResetSettingsUndoable(CTransaction* pTransaction);
    // Empties the staff (and the ossia staves of a normal staff) and shows
    // every measure; the staves stay.
    void ClearUndoable(CTransaction* pTransaction);
    // A name or abbreviation equal to the template's is stored empty.
    void SetNamesUndoable(CTransaction* pTransaction, const CString& strName, const CString& strAbbreviation);
    // The template's program is stored as "follow the staff" (255).
    bool SetVoiceInstrumentUndoable(CTransaction* pTransaction, int nVoice, int nProgram);
    void SetTemplateUndoable(CTransaction* pTransaction, int nTemplate);
    void SetFlagsUndoable(CTransaction* pTransaction, int nFlags);
    // A level "Change Drum Set".
    void SetDrumSetUndoable(CTransaction* pTransaction, const CDrumSetMap& map);
    // A pan controller at the start of the first measure for every voice.
    void InsertPanControlUndoable(CTransaction* pTransaction, int nPan);
    // Five lines with a treble clef (a bass clef for a tablature of fewer
    // than six strings), the staff's height kept and the notes sounding as
    // before. Nothing without a first measure.
    void ConvertToNormalUndoable(CTransaction* pTransaction, IProgress* pProgress);
    // A percussion clef and no key signatures; nothing (no undo level) for
    // a percussion staff or one without measures.
    void ConvertToPercussionUndoable(CTransaction* pTransaction, IProgress* pProgress);
    // A tablature staff of n strings (2 to 256; nothing otherwise): the
    // measures spread the staff's height over n lines, a tablature clef
    // (tuned from the highest string down when a tuning is given) replaces
    // every clef and key, the chords become tablature chords that sound the
    // same, and the staff follows template 9 (six strings) or 13 with its
    // names and programs. A percussion staff, and with bReconvert a
    // tablature staff, is made normal first.
    void ConvertToTablatureUndoable(CTransaction* pTransaction, int nStrings, const std::vector<int>* pTuning,
                                    bool bReconvert, IProgress* pProgress);
    // Ossia staff number n above (numbered from the topmost) or below; the
    // one after the last (n equal to the count) is created with the spacing
    // of the reference staff's first measure. Null on an ossia staff, for n
    // beyond the count, or for a new one without reference measure.
    CStaff* GetOrCreateOssiaAboveUndoable(CTransaction* pTransaction, int n, CStaff* pReference);
    CStaff* GetOrCreateOssiaBelowUndoable(CTransaction* pTransaction, int n, CStaff* pReference);
    // On an ossia staff the measures holding an ossia range are shown, the
    // others emptied (clefs stay) and hidden; whether any holds one. A normal
    // staff answers true.
    bool UpdateOssiaVisibility(CTransaction* pTransaction);
    void HideAllMeasuresUndoable(CTransaction* pTransaction);
    void ShowAllMeasuresUndoable(CTransaction* pTransaction);
    // The hidden measures first..last are shown, with a whole rest each
    // when asked.
    void ShowMeasuresUndoable(CTransaction* pTransaction, int nFirst, int nLast, bool bWithRest);
    void SetLineSpacingUndoable(CTransaction* pTransaction, int nSpacing, int nFirst, int nLast);
    void SetLineLayoutUndoable(CTransaction* pTransaction, int nFirst, int nLast, int nLines, int nBase,
                               int nHiddenLines);
    // Space above, space below and line spacing of every measure.
    void SetSpacingUndoable(CTransaction* pTransaction, int nAbove, int nBelow, int nSpacing, bool bSkipEmpty);
    // Parameter 0, 1 or 2 of every measure, without undo.
    void SetMeasureParamAll(int nParam, int nValue);
    // The hidden measures before the first shown one take its spacing.
    void SpreadFirstShownSpacingUndoable(CTransaction* pTransaction);
    // On a staff whose first measure is hidden and starts without clef (or
    // key): the clef at the start of the first later measure that has one,
    // and the key of the hidden measures up to the first shown one, move
    // into the first measure.
    void MoveLeadingClefAndKeyUndoable(CTransaction* pTransaction);
    void DeleteAllLongChunksUndoable(CTransaction* pTransaction);
    void DeleteInvalidLongChunksUndoable(CTransaction* pTransaction);
    // Recalculates every spanner and deletes those left incomplete
    // (through their deletion with a transaction, at once without one).
    void RecalcAndPurgeLongChunks(CTransaction* pTransaction);
    // Without undo: every spanner and every chunk of measure i go to the
    // other staff (its measure i).
    void MoveContentTo(CStaff* pOther);
    // Without undo, for the clipboard's private score: the measures, the
    // spanner data and the staff are destroyed (collected in the list for
    // identity). StripIfEmpty only when every measure is empty.
    void StripForClipboard(CScoreObjectList* pRemoved);
    void StripIfEmpty(CScoreObjectList* pRemoved);
    // For the clipboard's private score: the spanners with a marker before
    // the staff's first vertical event or after its last one are deleted
    // with their markers (ClipboardTrim.cpp).
    void TrimSpannerEnds(CTransaction* pTransaction);
    // Pastes this clipboard staff into the target from system k on: a system
    // is made at k when the target has no measure there, and for every
    // measure of this staff a missing (or zero-width) system is made laid
    // out like the source's (existing ones too with option flags 4 and 5);
    // the measures and the time signatures that start there are pasted.
    // Then the spanners (given k and the value); unless spanners only, the
    // flags, template and names; the map records this staff as the target.
    // (StaffPaste.cpp)
    void PasteInto(CStaff* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap, const BYTE* pOptions,
                   IProgress* pProgress, int nSystemIndex, int nValue, bool bSpannersOnly);

    // ---- walks (StaffWalks.cpp): from just after (before) the chunk in
    // its measure on into the following (preceding) measures; without a
    // chunk from the first measure. Null at the staff's ends or at an empty
    // entry; a chunk of another staff's measure searches that measure, and
    // a forward walk then goes on at the first measure.
    CDurationChunk* FindNextVoiceChunk(const CChunk* pAfter, int nVoice) const;
    CDurationChunk* FindPrevVoiceChunk(const CChunk* pBefore, int nVoice) const;
    // Tag 0 matches any chunk.
    CMeasureChunk* FindNextChunkOfTag(const CChunk* pAfter, DWORD nTag) const;
    CMeasureChunk* FindPrevChunkOfTag(const CChunk* pBefore, DWORD nTag) const;
    CVerticalEventChunk* FindNextVerticalEvent(const CChunk* pAfter) const;
    CVerticalEventChunk* FindPrevVerticalEvent(const CChunk* pBefore) const;
    // Grace events are passed over.
    CVerticalEventChunk* FindNextMainEvent(const CChunk* pAfter) const;
    CVerticalEventChunk* FindPrevMainEvent(const CChunk* pBefore) const;

    // ---- queries over the measures
    bool UsesVoice(int nVoice) const;
    bool HasShownMeasure() const;
    CMeasure* GetFirstShownMeasure() const;
    bool HasLaidOutMeasure() const;
    // A pending-selected chunk of the tag (0: any), also in a vertical event.
    bool HasChunkSelected(DWORD nTag) const;
    // The smallest pitch position of the chunks of the tag; INT_MAX for none.
    int GetLowestPitchPosition(DWORD nTag, bool bSelectedOnly) const;
    // Entry p of the 256-byte table becomes 1 for every sounding pitch p.
    void MarkUsedPitches(BYTE* pTable) const;

    // ---- sweeps (StaffSweeps.cpp): one measure operation on every measure
    // in order, or one spanner operation on every spanner of a kind in list
    // order; those that answer make every call and answer whether any said
    // true. "Selected" means pending-selected.
    void SetDurationParamUndoable(CTransaction* pTransaction, int nIndex, int nValue, bool bStems, bool bRests);
    // Dynamics marks and tempo words of the subtype.
    void SetDynamicSymbolVolumeUndoable(CTransaction* pTransaction, int nVolume, int nSubtype);
    void SetTempoSymbolValueUndoable(CTransaction* pTransaction, int nValue, int nSubtype);
    bool DeleteRubatoMarksUndoable(CTransaction* pTransaction);
    // Events whose notes do not average velocity 85 are set to 85.
    bool ResetVelocitiesUndoable(CTransaction* pTransaction);
    // Tempo marks, or event velocities, of each measure drawn together by
    // the factor (0 < factor < 1).
    bool CompressTempoMarksUndoable(CTransaction* pTransaction, double fFactor);
    bool CompressVelocitiesUndoable(CTransaction* pTransaction, double fFactor);
    // Selected chords: default articulations (and their slurs go), hooks
    // toggled, one articulation changed, pitches moved.
    void ResetSelectedStemsUndoable(CTransaction* pTransaction);
    void ToggleSelectedStemFlagUndoable(CTransaction* pTransaction);
    void ChangeSelectedArticulationsUndoable(CTransaction* pTransaction, int nKind, bool bAbove);
    void ChangeSelectedPitchesUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift);
    // Every note of the staff's chords moves by steps on its staff.
    void ShiftAllNotesUndoable(CTransaction* pTransaction, int nSteps);
    // Note parameter 4 of the notes like the model (all without one).
    void SetNoteParamUndoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nValue);
    void SetSelectedNoteParamUndoable(CTransaction* pTransaction, int nValue);
    void RepairTiesUndoable(CTransaction* pTransaction);
    void PlaceVoices();
    void SetPitchPositionUndoable(CTransaction* pTransaction, DWORD nTag, bool bSelectedOnly, int nPosition);
    void RebuildVerticalEvents();
    // Every arpeggio's playback spread.
    void SetArpeggioPropertyUndoable(CTransaction* pTransaction, int nValue);
    // The pedal marks and steps of every measure refresh their copies in the
    // other staves of the staff's group (after the grouping changed).
    void UpdatePedals();
    // In every measure from the from measure (null: the first) to the to
    // measure (null: the last) the voice goes; nothing when either is
    // another staff's.
    void DeleteVoiceInRangeUndoable(CTransaction* pTransaction, CMeasure* pFrom, CMeasure* pTo, int nVoice);
    // The chunks of the listed voices are selected (the others deselected
    // first when asked), and the spanners of those voices or of all voices.
    void SelectVoices(const int* pVoices, int nCount, bool bDeselectOthers);
    // Accelerandos of the kind, crescendos and hairpins of subtype 1 or 2
    // equal to the kind, every slur, every trill, the tuplets of p:q.
    void SetAccelerandoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind);
    void SetCrescendoValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind);
    void SetHairpinValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd, int nKind);
    void SetSlurValuesUndoable(CTransaction* pTransaction, int nPercent, bool bOn);
    void SetTrillValueUndoable(CTransaction* pTransaction, int nSpeed);
    void SetTupletDataUndoable(CTransaction* pTransaction, int nActual, int nNormal, const CString& strText);
    // Without undo: every trill takes the chords between its markers
    // again, every tuplet its members, its ends at the beams it spans and
    // the height of its bracket.
    void RecalcTrillsAndTuplets();
    // The spanner markers that stand before the staff's first vertical
    // event move up to it, those after its last one back to it (a spanner
    // left with nothing between its ends goes); markers in the keep list
    // stay where they are.
    void TrimToContent(CTransaction* pTransaction, CScoreObjectList* pKeep);
    // Whether a selected chord was flipped; then the voices of the staff
    // are ordered again.
    bool FlipSelectedStemsUndoable(CTransaction* pTransaction);
    // In selected events the first two selected voices trade layers.
    void SwapSelectedVoicesUndoable(CTransaction* pTransaction);
    // Selected neighbouring events merge, or selected voices sharing an
    // event get events of their own; then the voices of the staff are
    // ordered again.
    void MergeVoicesUndoable(CTransaction* pTransaction);
    void SplitVoicesUndoable(CTransaction* pTransaction);
    void ClearSelectedPermanentVoicesUndoable(CTransaction* pTransaction);
    // A selected chord with an even number of notes in an event with a free
    // slot gives its lower half to a new chord of its value in that slot.
    void SplitSelectedChordsUndoable(CTransaction* pTransaction);
    // A tuplet p:q of the voice wherever the voice's rhythm (two characters
    // per chord or rest: 64 + duration code for a chord, 96 + code for a
    // rest, then the dots as a digit) matches the pattern, and the beam mode
    // allows it (0 one beam exactly over the run, 1 one beam beyond it, 2
    // some beamed, 3 none beamed, else always); a run that starts in a
    // tuplet of the voice gets none.
    void CreateTupletsByPatternUndoable(CTransaction* pTransaction, const CString& strPattern, int nActual,
                                        int nNormal, int nVoice, const CString& strText, int nBeamMode);
    // From the tuplet on, the tuplets p:q that follow measure by measure
    // (without a gap of a measure) are hidden or shown.
    void HideTupletRunUndoable(CTransaction* pTransaction, int nActual, int nNormal, CTupletChunkData* pTuplet,
                               bool bHidden);
    // Without undo, after recognition: every lyric line is gathered along
    // the staff, divided again by the hyphenation (none: as it is) and
    // given back syllable by syllable; "_" and "-" syllables stay out.
    void HyphenateLyrics(const ILyricHyphenation* pLexicon, IProgress* pProgress);

    // After a chunk left a measure: the clefs in force are chained again
    // (without forgetting the links first) while context tracking is on.
    void RechainClefContexts();
    // Clefs at a measure start that repeat the clef in force go.
    void RemoveRedundantClefsUndoable(CTransaction* pTransaction);
    // A key signature that repeats the previous one goes.
    void RemoveDuplicateKeySignaturesUndoable(CTransaction* pTransaction);
    // One clef of the first shown measure's start type (treble without one)
    // at the start, every other deleted.
    void ReplaceClefsUndoable(CTransaction* pTransaction);
    // One key signature with the values of the first shown measure's (none:
    // no accidentals) at the start, every other deleted.
    void ReplaceKeySignaturesUndoable(CTransaction* pTransaction);

    // ---- beaming the selection (chords and tablature chords)
    // Every selected chord leaves its beam; true when all of them had the
    // same beam (the selection was one beam).
    bool UnbeamSelectedUndoable(CTransaction* pTransaction);
    // One new beam over the selected unbeamed chords of the voice, an
    // eighth or shorter, whose stems point up exactly when bStemUp.
    void BeamSelectedUndoable(CTransaction* pTransaction, int nVoice, bool bStemUp);
    // A beam left with a single chord lets it go (through the atom), so
    // that the next purge deletes the empty beam.
    void DissolveSingleStemBeamsUndoable(CTransaction* pTransaction);

    // ---- record
    void SetSelected(bool bSelected) override;
    bool CommitSelection() override;
    void Read(CRozReader* pReader) override;
    void Link(CScoreObject* pObject) override;
    void AfterLoad() override;
    // A staff that no part holds (its part id names another part, or none)
    // cannot be placed: it is dropped with a logged error.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    // The spanner data, then the staff itself.
    void CollectObjects(CScoreObjectList* pList) override;
    // The 'staf' record, then its spanner data's records; with
    // bSelectionOnly only the selected spanner data.
    void Write(CRozWriter* pWriter, bool bSelectionOnly);
    // Three rows: the part (exactly one id), the measures, the spanner data.
    void EnsureLinkLists();
    // The part id of row 0 as stored.
    DWORD GetPartLinkId() const;

private:
    // The list was changed other than by attaching or removing one spanner.
    void LongChunksReplaced();
    // The walk behind the Find functions: the finder searches one measure
    // from the given chunk (null: the whole measure).
    template <class Result, class Finder>
    Result* Walk(const CChunk* pFrom, bool bForward, Finder find) const;
    // Every chord of the staff: measures, events and voice slots in order.
    void ForEachStem(const std::function<void(CStemChunk*)>& visit) const;
    // Every chord and tablature chord, in the same order.
    void ForEachBeamable(const std::function<void(CDurationChunk*)>& visit) const;
    void ForEachMeasure(const std::function<void(CMeasure*)>& call) const;
    bool AnyMeasure(const std::function<bool(CMeasure*)>& call) const;
    template <class Data, class Call>
    void ForEachLongChunkOfTag(DWORD nTag, Call call) const;
    CStaff* GetOrCreateOssiaUndoable(CTransaction* pTransaction, int n, CStaff* pReference, bool bAbove);
    // Every clef goes; a clef of the type starts the first measure.
    void ReplaceStartClefUndoable(CTransaction* pTransaction, int nType);
    void DeleteKeySignaturesUndoable(CTransaction* pTransaction);
    // Every vertical event of the measure turns its chords into tablature
    // chords or back, from the pitches the notes recorded.
    static void ConvertMeasureVoicesUndoable(CMeasure* pMeasure, CTransaction* pTransaction, bool bToTablature);
    CMidiInstrument* NewVoiceInstrument();
    void WriteVoiceBlock(CRozWriter* pWriter, int nVoice);
    void ReadVoiceBlock(CRozReader* pReader, int nVoice);

    // Chains the key signatures measure by measure, without refreshing the
    // measures' contexts.
    void LinkKeySignatureChain();
    bool m_bContextTracking = true;
    bool m_bDynamicsTracking = true;
    CSystemManager* m_pSystemManager = nullptr;
    int m_nIndex = 0;
    std::vector<CMeasure*> m_measures;
    // Where the measures row names each measure, while linking.
    CLinkSlotIndex m_measureSlots;
    // Where the spanners row names each spanner, and which of those places
    // have their spanner in the list already, while linking.
    CLinkSlotIndex m_spannerSlots;
    std::vector<char> m_spannerListed;
    std::vector<CLongChunkData*> m_longChunks;
    // The list's spanners by id (the first listed of an id), for the
    // searches by id that every spanner edit makes: built on the first search
    // after the list was changed wholesale or ids were renumbered, kept up to
    // date by attaching and removing.
    mutable std::unordered_map<DWORD, CLongChunkData*> m_longChunkIds;
    mutable bool m_bLongChunkIdsBuilt = false;
    mutable unsigned m_nLongChunkIdsEpoch = 0;
    int m_nKind = KIND_NORMAL;
    int m_nTemplate = 0;
    CString m_strName;
    CString m_strAbbreviation;
    GroupLabel m_groupLabel;
    int m_nFlags = kDefaultFlags;
    CMidiInstrument* m_voices[kVoices] = {};
    CDrumSetMap m_drumSetMap;
};

} // namespace qv
