// CStaff: one staff of a part, running through all its systems. It sees
// one measure per system (the systems own them), owns the spanner data
// whose ends lie in its measures, and carries how it is named and played:
// name and abbreviation (or an instrument template that supplies both),
// four voice instruments, a drum-set map and its grouping flags.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumSetMap.h"
#include "Score/ScoreObject.h"

#include <vector>

namespace qv {

class CDocument;
class CInstrumentTemplateSet;
class CLongChunkData;
class CMeasure;
class CMidiInstrument;
class CPart;
class CRozWriter;
class CSystemManager;
class CTransaction;

// String ids of the names of ossia staves.
inline constexpr int IDS_OSSIA_TOP = 63065;
inline constexpr int IDS_OSSIA_BOTTOM = 63066;
// Undo labels of staff steps.
inline constexpr int IDS_UNDO_DELETE_STAFF = 44004;
inline constexpr int IDS_UNDO_STAFF_DRUM_SET = 44160;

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
        FLAG_GRAND_STAFF = 0x100, FLAG_GRAND_STAFF_FIRST = 0x200, FLAG_GRAND_STAFF_LAST = 0x400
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
    // Ossia staves have fixed names; otherwise the own name, else the template's.
    CString GetName() const;
    CString GetAbbreviation() const;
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
    CLongChunkData* FindLongChunkData(DWORD nId) const;
    // Rebuilds the pieces of every spanner, in list order.
    void RecalcLongChunks();
    // Rebuilds every spanner and deletes those left incomplete (through
    // their deletion with a transaction, at once without one).
    void RefreshLongChunksUndoable(CTransaction* pTransaction);
    // A beam left with a single chord lets it go (through the atom), so
    // that the next refresh deletes the empty beam.
    void DissolveSingleStemBeamsUndoable(CTransaction* pTransaction);
    // After staves changed: spanners whose ends moved to another staff
    // follow them.
    void RehomeLongChunks(CTransaction* pTransaction);
    // Lays every spanner's pieces out again.
    void AfterChangeLongChunks();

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
    void UpdateDynamicsContexts();
    // Chains the key signatures along the measures: a measure's own key
    // signature follows the previous one; every other measure after it is
    // governed by the key signature in force. Measures before the first
    // key signature keep what they had.
    void RelinkKeySignatures();
    void SuspendContextTracking() { m_bContextTracking = false; }
    void ResumeContextTracking();

    // ---- editing
    // One step "Delete staff": the ossia staves of a normal staff, the
    // contents and measures, then the staff; undo restores it under its id
    // with its names, template, programs, flags and drum-set map.
    void DeleteUndoable(CTransaction* pTransaction);
    // Records the staff's settings as atoms that set the defaults of a new
    // staff, so that undo restores them.
    void ResetSettingsUndoable(CTransaction* pTransaction);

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
    CMidiInstrument* NewVoiceInstrument();
    void WriteVoiceBlock(CRozWriter* pWriter, int nVoice);
    void ReadVoiceBlock(CRozReader* pReader, int nVoice);

    // Chains the key signatures measure by measure, without refreshing the
    // measures' contexts.
    void LinkKeySignatureChain();
    bool m_bContextTracking = true;
    CSystemManager* m_pSystemManager = nullptr;
    int m_nIndex = 0;
    std::vector<CMeasure*> m_measures;
    std::vector<CLongChunkData*> m_longChunks;
    int m_nKind = KIND_NORMAL;
    int m_nTemplate = 0;
    CString m_strName;
    CString m_strAbbreviation;
    int m_nFlags = kDefaultFlags;
    CMidiInstrument* m_voices[kVoices] = {};
    CDrumSetMap m_drumSetMap;
};

} // namespace qv
