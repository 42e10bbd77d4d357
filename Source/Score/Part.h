// CPart: one part of a score, a block of staves laid out on pages of its
// own. It owns its system manager (staves, systems and the measure grid),
// its page templates and the list of page images it was recognised from,
// and stores a name and four header parameters. It reads and writes its
// 'part' record (followed by everything below it), links its staves and
// systems after a load, and copies itself through an in-memory stream.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/PageImageList.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/ScoreObject.h"
#include "Score/SystemManager.h"

#include <memory>
#include <vector>

namespace qv {

class CBarlineChunk;
class ILyricHyphenation;
class CBitmap;
class CDrawContext;
class CLongChunkData;
class CRect;
class ILayoutViewState;
class CPasteAssociationsMap;
class IProgress;
struct PasteOptions;
class CRozWriter;
class CScorePage;
class CScore;
class CStaff;
class CSystem;
class CSystemLayout;
class CTransaction;

// Layout units the first page reserves for the title and composer lines.
inline constexpr int PART_TITLE_AREA = 4572;
inline constexpr int PART_COMPOSER_AREA = 3048;

// One staff of a new part: its first clef and key (fifths, negative for
// flats), instrument template and grouping flags.
struct NewPartStaff {
    int nClef = 1;
    int nKey = 0;
    int nTemplate = 0;
    int nBracketFlags = 7;
};

// What the score unification ("Unify Signatures") is asked to do.
struct UnifyScoreOptions {
    bool bKeySignatures = false;
    // Key signatures from each staff's first shown measure; otherwise each
    // column takes the key of its topmost shown measure.
    bool bKeysFromFirstMeasure = true;
    bool bTimeSignatures = false;
    bool bClefs = false;
    // The clefs are parsed for changes: only the ones that restate the clef
    // in force go, real changes stay; otherwise one clef per staff remains.
    bool bParseClefChanges = false;
};

// What the new-score and insert-part dialogs ask for a new part.
struct NewPartDescription {
    CString strName;
    bool bShowTitle = false;
    bool bShowComposer = false;
    int nLines = 1;
    int nSystemsPerLine = 1;
    // The line spacing is (B - A) x 127 / 2, the space above and below
    // each staff A x 0.5 / 10 x 127, the staff space D / 10 x 127.
    int nSpacingA = 0;
    int nSpacingB = 0;
    int nLineDistance = 0;
    bool bClefAndKey = true;
    // 1 a keyboard part, 10 percussion (one clef, no keys).
    int nKind = 0;
    std::vector<NewPartStaff> staves;
};

class CPart : public CScoreObject {
public:
    // Header parameters of GetParam and SetParam.
    enum { PARAM_SHOW_TITLE = 0, PARAM_SHOW_COMPOSER = 1, PARAM_TITLE_OFFSET = 2, PARAM_COMPOSER_OFFSET = 3 };
    // Files older than this store no title and composer offsets.
    static constexpr int kFirstOffsetVersion = 523;

    explicit CPart(DWORD nId);
    ~CPart() override;

    CScore* GetScore() const { return m_pScore; }
    void SetScore(CScore* pScore) { m_pScore = pScore; }
    // The part's position in its score's list of parts.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    // The grid of the part's staves and systems.
    CSystemManager* GetSystemManager() { return &m_systemManager; }
    const CSystemManager* GetSystemManager() const { return &m_systemManager; }

    // ---- attaching to a score (the manager is bound to the score's counter)
    // For a load: the manager is sized from the stored id lists.
    void AttachForLoad(CScore* pScore);
    // No staves, no systems.
    void AttachEmpty(CScore* pScore);
    // One staff and one narrow column, ids from the counter.
    void AttachForRecognition(CScore* pScore);
    // One staff, one column with its measure and both barlines, given ids.
    void AttachWithIds(CScore* pScore, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId, DWORD nLeftBarlineId,
                       DWORD nRightBarlineId);

    // ---- name and header parameters
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    // 0 and 1 are flags (0 or 1), 2 and 3 offsets; others read 0 and change nothing.
    int GetParam(int nParam) const;
    void SetParam(int nParam, int nValue);
    CPageTemplates& GetPageTemplates() { return m_pageTemplates; }
    const CPageTemplates& GetPageTemplates() const { return m_pageTemplates; }
    void SetPageTemplates(const CPageTemplates& templates) { m_pageTemplates = templates; }
    CPageImageList& GetPageImages() { return m_pageImages; }
    const CPageImageList& GetPageImages() const { return m_pageImages; }
    bool HasPageImages() const { return !m_pageImages.IsEmpty(); }

    // ---- pages
    // Rebuilds the part's printed lines and pages from its systems and page
    // templates; in single-line mode (the score's long view) on one line.
    // With bKeepUnchanged the lines of no changed column are kept as they
    // were (CSystemManager::BuildPageLayouts).
    void Layout(bool bSingleLine, bool bKeepUnchanged = false);
    int GetPageCount() const { return int(m_pages.size()); }
    // Every system, in order, rebuilds its times and spaces itself again.
    void RespaceSystems(CTransaction* pTransaction);
    CScorePage* GetPage(int nIndex) const;
    // The staff is cleared and hidden, one "Delete staff" step per printed
    // line, in every line from the one whose first column has the index on.
    void HideStaffFromUndoable(CTransaction* pTransaction, const CStaff* pStaff, int nFirstSystemIndex);
    // The printed line of any page that holds the system, or that shows the
    // measure number; null when none does.
    CSystemLayout* FindLayoutOfSystem(const CSystem* pSystem) const;
    CSystemLayout* FindSystemLayoutOfMeasure(int nMeasureNumber) const;
    // Every printed line gives the systems of its other columns the layout
    // of the system after it (see CSystemLayout::CopyLayoutParameters).
    void CopyLayoutParameters(CTransaction* pTransaction);

    // ---- look-ups (undo atoms find their targets through these)
    CStaff* FindStaffById(DWORD nId) const { return m_systemManager.FindStaffById(nId); }
    CSystem* FindSystemById(DWORD nId) const { return m_systemManager.FindSystemById(nId); }
    CBarlineChunk* FindBarlineById(DWORD nId) const;
    // The spanner data of the id on any staff of the part, or null.
    CLongChunkData* FindLongChunkData(DWORD nId) const;
    // The least common multiple of the staves' divisions (MusicXML export).
    int GetDivisions() const;

    // ---- structure (bodies of the staff atoms)
    // An empty staff with the id (0 draws one) at the index, an empty
    // measure slot for it in every column.
    CStaff* InsertStaff(int nIndex, DWORD nId, int nKind);
    // A staff with a measure in every column, as one nested step.
    CStaff* InsertStaffUndoable(CTransaction* pTransaction, int nKind, int nIndex);

    // Empties the part through atoms, resets its name, templates and header
    // parameters and removes it (COpPartDel); undo brings it back.
    void DeleteUndoable(CTransaction* pTransaction);

    // ---- part editing (PartEditing.cpp)
    // Through COpPartParam while a step is open, else directly.
    void SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue);
    // Always through COpPartName (nothing without an open step).
    void SetNameUndoable(CTransaction* pTransaction, const CString& strName);
    // Through COpPartPageTemplates; without an open step nothing changes.
    // With bKeepSpacing every printed line keeps its columns, resized in
    // their proportions to the new line width. One progress step per stage
    // (three) when a progress object is given.
    void SetPageTemplatesUndoable(CTransaction* pTransaction, const CPageTemplates& templates, bool bKeepSpacing,
                                  IProgress* pProgress);
    // Every grouping field (barline, bracket, grand staff) is made whole
    // again after staves went or came: a member staff opens its group where
    // the staff above is no member or closes its own, and closes it where
    // the staff below is no member or opens another; non-members carry no
    // ends. Changed staves get their flags in one level "Change bracketing".
    void RepairBracketsUndoable(CTransaction* pTransaction);
    // The first system gets the left indent, the others none; no right indents.
    void ResetSystemIndents(CTransaction* pTransaction, int nFirstIndent);
    // Every system gets the line spacing and each of its measures the space
    // above and below (keeping its staff space).
    void SetSystemLayout(CTransaction* pTransaction, int nLineSpacing, int nSpaceAbove, int nSpaceBelow);
    // Every measure gets the staff space (keeping its space above and below).
    void SetMeasureLayout(CTransaction* pTransaction, int nStaffSpace);
    // From system nFirst to nLast (clamped): each printed line holding the
    // next system gets its first n = max(1, nPerLine) systems at the line's
    // width / n, and the part is laid out again. Stops at a system on no line.
    void DistributeSystems(CTransaction* pTransaction, int nFirst, int nLast, int nPerLine);
    // Appends nLines printed lines of nPerLine systems each, formatted as the
    // last system.
    void AppendSystemLines(CTransaction* pTransaction, int nLines, int nPerLine);
    // Every system scales its layout parameters, width and measure
    // spacing, and (inside an open step) the page templates scale too.
    void ScaleUndoable(CTransaction* pTransaction, int nPercent);
    // A freshly inserted part (one staff, one column) takes the shape the
    // description asks for: its lines of columns, staves with templates
    // and grouping, a whole-note meter, clefs and keys, staff geometry and
    // the page templates; the columns are spread over their lines.
    static constexpr int kFirstLineIndent = 6705;
    static constexpr int kNewLineOffset = -4572;
    static constexpr int kKeyboardPart = 1;
    static constexpr int kPercussionPart = 10;
    void SetUpNewPart(CTransaction* pTransaction, const NewPartDescription& description,
                      const CPageTemplates& templates);
    // The score unification as one step "Unify Signatures" (progress: six
    // steps): clefs that restate the clef in force go, then the chosen
    // unifications of keys, meters and clefs; with a model system every
    // other system takes its line spacing and its measures' spacing.
    void UnifyScore(CTransaction* pTransaction, IProgress* pProgress, CSystem* pModel,
                    const UnifyScoreOptions& options);

    // ---- drawing (PartEditing.cpp)
    // Registers every page and its lines with the drawing context.
    void AddPagesToDrawing(CDrawContext* pContext);
    // Every page whose rectangle meets the clip (pixels) is drawn.
    void DrawPages(CDrawContext* pContext, const ILayoutViewState* pState, const CRect& clip);
    // Behind every page that meets the clip: its scanned image, made at the
    // drawing scale on first use and kept in the cache (one slot per
    // page-image entry), or the reason it is missing.
    void DrawPageImages(CDrawContext* pContext, const CRect& clip, std::vector<std::unique_ptr<CBitmap>>* pCache);

    // Pastes this clipboard part's systems into the target part's manager
    // at the index (see CSystemManager::PasteSystems).
    void PasteInto(CSystemManager* pTarget, int nInsertIndex, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                   PasteOptions* pOptions);

    // A deep copy with new ids from the target score's counter, not yet in
    // any score (the caller appends it).
    CPart* Clone(CScore* pTargetScore);
    // The part (with bSelectionOnly: its structure and selected content)
    // read back through an in-memory stream into new objects bound to the
    // target score but not in its list, linked and loaded under the ids of
    // this part; pObjects receives everything read. Null when nothing was.
    CPart* ReadCopy(CScore* pTargetScore, bool bSelectionOnly, CScoreObjectList* pObjects);

    // ---- finishing a recognised part (RecognizedScoreFinish.cpp)
    // Without undo: the manager's clean-up of what recognition built, then
    // instrument templates by the number of normal staves (the
    // application's defaults for one to four; "Part 1".. names for more),
    // piano staves panned and a two-staff part braced, consecutive ossia
    // staves merged, tablature staves named by their template (guitar for
    // six lines, else bass) and the voices normalised.
    void FinishRecognizedPart(const ILyricHyphenation* pWords, IProgress* pProgress);

    // ---- record
    void SetSelected(bool bSelected) override;
    bool CommitSelection() override;
    void Read(CRozReader* pReader) override;
    void Link(CScoreObject* pObject) override;
    // Repairs the grid of a damaged file, numbers the systems and chains
    // the time signatures.
    void AfterLoad() override;
    bool MayDropIfIncomplete() const override { return false; }
    void CollectObjects(CScoreObjectList* pList) override;
    // The 'part' record, then the staves, the first left barline and every
    // system with its measures and right barline.
    void Write(CRozWriter* pWriter, bool bSelectionOnly);
    // The fewest bytes the 'part' record of a part recognised from these
    // page images takes: each page's template and image entry as Write
    // stores them, which are known before any page is read. Above
    // ROZ_MAX_FIELD_LENGTH no score file can hold the part, whatever its
    // pages turn out to hold.
    static int LeastRecognizedRecordBytes(const std::vector<CString>& imagePaths);
    // Two rows: the staff ids and the system ids.
    void PrepareLinkIds();

private:
    void BindToScore(CScore* pScore);

    CScore* m_pScore = nullptr;
    CSystemManager m_systemManager;
    // Where the systems row names each system, while linking.
    CLinkSlotIndex m_systemSlots;
    int m_nIndex = 0;
    CString m_strName;
    bool m_bShowTitle = false;
    bool m_bShowComposer = false;
    int m_nTitleOffset = 0;
    int m_nComposerOffset = 0;
    CPageTemplates m_pageTemplates;
    CPageImageList m_pageImages;
    std::vector<std::unique_ptr<CScorePage>> m_pages;
};

} // namespace qv
