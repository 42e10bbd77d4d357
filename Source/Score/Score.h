// CScore: the root of one score's object tree. Each score document owns one;
// the score owns its parts in order and holds the score-wide settings that a
// score file stores in its 'scor' record (title, composer, default tempo,
// output levels, the recognised-layout flag) and the change counter that the
// editing context and the page drawing compare with their own copies.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumPatternList.h"
#include "Score/ETextStyleMgr.h"
#include "Score/InstrumentTemplates.h"
#include "Score/ScoreObject.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace qv {

class CBitmap;
class CDrawContext;
class CMidi;
class CNewScoreInfo;
class ILyricHyphenation;
class CRect;
class ILayoutViewState;
class CPageTemplate;
class CPageTemplates;
class CPart;
class IProgress;
class CRozReader;
class CRozWriter;
class CScorePage;
class CTransaction;
struct CRecordPools;
class IPropertiesOwner;
class IScoreDocument;
struct StaffSetup;
struct SystemTemplateTable;

class CScore : public CScoreObject {
public:
    // Settings of GetParam and SetParam.
    enum { PARAM_RECOGNISED_LAYOUT = 0 };
    // The view mode whose parts are laid out as one long line each.
    static constexpr int kLongViewMode = 3;
    static constexpr int kOutputSlots = 32;

    CScore();
    ~CScore() override;

    // The owning document, or none (a score under construction).
    IScoreDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(IScoreDocument* pDocument) { m_pDocument = pDocument; }
    // The document's property set and object-id counter; null without a document.
    IPropertiesOwner* GetDocumentProperties() const;
    DWORD* GetIdCounter() const;

    // Parts, in score order; each part's index equals its position.
    int GetPartCount() const { return int(m_parts.size()); }
    CPart* GetPart(int nIndex) const;
    // Appends the part (the score owns it from now on).
    void AddPart(CPart* pPart);
    // Removes and deletes the part at the index; the drum part is cleared
    // when it is that part. Nothing is laid out again.
    void RemovePart(int nIndex);
    // Takes the part at the index out of the score without deleting it; the
    // caller owns it. Null for a bad index.
    CPart* DetachPart(int nIndex);
    // A new part with one staff and one column (its measure and both
    // barlines) under the given ids, inserted before the position (at the
    // end for the part count); every part is laid out again. Null for a
    // position outside 0 .. part count.
    CPart* InsertNewPart(int nPosition, DWORD nPartId, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId,
                         DWORD nLeftBarlineId, DWORD nRightBarlineId);
    // One undo step "Insert part"; the new part, or null.
    CPart* InsertPartUndoable(CTransaction* pTransaction, int nPosition);
    // One undo step "Delete part": the part is emptied through atoms, then
    // removed; undo brings it back under the same ids.
    void DeletePartUndoable(CPart* pPart, CTransaction* pTransaction);
    CPart* FindPartById(DWORD nId) const;
    int IndexOfPart(const CPart* pPart) const;
    CPart* FirstSelectedPart() const;
    // Commits the selection of every part; the number of parts now selected.
    int CommitPartSelection();
    CPart* GetDrumPart() const { return m_pDrumPart; }
    void SetDrumPart(CPart* pPart) { m_pDrumPart = pPart; }

    // The MIDI model paired with the score, or null.
    CMidi* GetMidi() const;
    // Nothing when the model already is the partner. With bLink the score
    // pairs itself with the model, which then attaches the score.
    void SetMidi(CMidi* pMidi, bool bLink);
    // The stored output levels become the model's device levels (its port
    // volumes), the stored drum pan and volume its percussion instrument's;
    // a saved score takes them back from there.
    void ApplyOutputLevels(CMidi* pMidi) const;

    // The change counter moves on every relayout and is never 0, so that a
    // copy of 0 always means "never synchronised".
    int GetChangeCounter() const { return m_nChangeCounter; }
    void MoveChangeCounter();
    void SetChangeCounter(int nValue) { m_nChangeCounter = nValue; }
    // Lays out the given part, or every part when null, and moves the counter.
    void RelayoutParts(CPart* pPart = nullptr);
    // The same after edits made only through the transaction's atoms (a
    // step done, undone or redone): the printed lines of no changed column
    // are kept as they were placed, and only the others are laid out and
    // placed again. Whatever changed otherwise (a setting, the view, a
    // direct change of the score) needs RelayoutParts.
    void RelayoutEdited(CPart* pPart = nullptr);
    // Page setup for every part (ScoreEditing.cpp): each part keeps its own
    // list of per-page templates and takes the new set's mode, paper,
    // orientation and variants, through its undoable change (nothing
    // without an open step), keeping its line breaks with bKeepSpacing;
    // one progress step per part.
    void ApplyPageTemplates(CTransaction* pTransaction, const CPageTemplates& templates, bool bKeepSpacing,
                            IProgress* pProgress);
    // Every staff of every part relinks its key signatures and works out
    // its clefs in force again (as a load ends).
    void CheckStaffContexts();
    // The passes that turn freshly recognised parts into a finished score
    // (RecognizedScoreFinish.cpp), without undo: every part finishes itself
    // (one progress step each), dynamics are copied to braced partner
    // staves, useless clefs go, hidden leading measures take the spacing of
    // the first shown one, a cut-time score gets its default tempo and the
    // chord symbols of each part one common height.
    void FinishRecognizedScore(const ILyricHyphenation* pWords, IProgress* pProgress);
    // A first column in 2/2 (or 2 over 0) sets the default tempo to half
    // note = 60; anything else is left alone.
    void ApplyCutTimeDefaultTempo(CTransaction* pTransaction);
    // Every part numbers its measures again from the document's first
    // measure number.
    void RenumberMeasures();
    // Every part's MIDI columns take their lock again (the document's
    // "Play all measures as written" changed); when one changed, the model
    // is built anew, so that its notes fill the columns' new lengths.
    void UpdateMidiLocks();

    // ---- whole-score edits (ScoreEditing.cpp): every part in order, each
    // through its system manager; those with a label open it around the
    // whole pass, those that answer say whether any part changed.
    // Spanners and symbols of the kind (subtype) get the values.
    void SetAccelerandoValuesUndoable(CTransaction* pTransaction, int nSubtype, int nBegin, int nEnd);
    void SetCrescendoPermillUndoable(CTransaction* pTransaction, int nType, int nBegin, int nEnd);
    void SetHairpinPermillUndoable(CTransaction* pTransaction, int nType, int nBegin, int nEnd);
    void SetDynamicSymbolsUndoable(CTransaction* pTransaction, int nValue, int nKind);
    void SetSlurPropertiesUndoable(CTransaction* pTransaction, int nPercent, bool bOn);
    void SetTempoPropertiesUndoable(CTransaction* pTransaction, int nValue, int nKind);
    void SetTrillPropertiesUndoable(CTransaction* pTransaction, int nValue);
    // Every stem (bStems) and rest (bRests) of every vertical event.
    void SetDurationParamUndoable(CTransaction* pTransaction, int nParam, int nValue, bool bStems, bool bRests);
    // Every tuplet of the numbers a and b takes the text.
    void SetTupletTextUndoable(CTransaction* pTransaction, int nActual, int nNormal, const CString& strText);
    // The tuplet just inserted goes onto every beamed group that matches the
    // pattern (the caller opens the step).
    void ApplyTupletToSimilarGroupsUndoable(CTransaction* pTransaction, const CString& strPattern, int nActual,
                                            int nNormal, int nVoice, const CString& strText, int nBeamMode);
    bool RemoveTempoRubatoUndoable(CTransaction* pTransaction);
    // Every vertical event whose mean note velocity is not 85 gets 85.
    bool ResetVelocitiesUndoable(CTransaction* pTransaction);
    // Only 0 < factor < 1 changes tempo marks.
    bool ScaleTempoMarksUndoable(CTransaction* pTransaction, double fFactor);
    bool ScaleVelocitiesUndoable(CTransaction* pTransaction, double fFactor);
    // Ossia staves that hold no ossia range any more are deleted.
    void DeleteEmptyOssiaStaves(CTransaction* pTransaction);
    // Texts of the style fall back to style 0 (before the style goes).
    void ResetTextStyleUndoable(CTransaction* pTransaction, int nStyle);
    // The pending-selected texts take the style.
    void SetSelectedTextsStyleUndoable(CTransaction* pTransaction, int nStyle);
    // The measures selected as a whole are emptied; whether any part had one.
    bool ClearSelectedMeasuresUndoable(CTransaction* pTransaction);
    // The columns holding a measure selected as a whole are spaced again.
    bool RespaceSelectedUndoable(CTransaction* pTransaction);
    // Every arpeggio gets the playback kind.
    void SetArpeggioKindUndoable(CTransaction* pTransaction, int nKind);
    // Marks of every part's contents, barlines and spanners go.
    void ClearMarks();
    // The selected content of every part goes (emptied columns with it),
    // then the pending selection flags.
    void DeleteSelectionUndoable(CTransaction* pTransaction);
    // Per part: the smallest pitch position among the selected chunks of
    // the tag goes to every chunk of the tag; whether any part had one.
    bool AlignPitchPositionsUndoable(CTransaction* pTransaction, DWORD nTag);
    // Every vertical event works out its voice placement again.
    void RefreshVerticalEvents();

    // ---- drawing (ScoreEditing.cpp)
    // Every page of every part joins the drawing context (after the
    // caller's Reset), and the context works out its text staff space.
    void LayoutInto(CDrawContext* pContext);
    // Every page of every part whose rectangle meets the clip (pixels).
    void DrawPages(CDrawContext* pContext, const ILayoutViewState* pState, const CRect& clip);
    // The scanned pages behind the pages of the first min(part count,
    // cache rows) parts; each row caches one part's bitmaps.
    void DrawPageImages(CDrawContext* pContext, const CRect& clip,
                        std::vector<std::vector<std::unique_ptr<CBitmap>>>* pCache);
    // Rebuilds the list of every part's pages, part by part, numbering them
    // through, and moves the counter.
    void CollectPages();
    int GetPageCount() const { return int(m_pages.size()); }
    CScorePage* GetScorePage(int nIndex) const;
    int GetViewMode() const { return m_nViewMode; }
    // The pools the layout takes its graphic entries, drag handles, overlay
    // points and staff entries from; they live as long as the score.
    CRecordPools* GetRecordPools() const { return m_pRecordPools.get(); }
    // Stores the mode and lays every part out for it (mode 3 lays each part
    // out as one long line).
    void SetViewMode(int nMode);

    // The default tempo: beat as a duration code (4 = quarter), its dots and
    // beats per minute.
    void GetDefaultTempo(int* pUnit, int* pDots, int* pRate) const;
    // The default tempo in quarter notes per minute.
    int GetDefaultTempoValue() const;
    // Stores the three values (the apply of the default-tempo atom).
    void SetDefaultTempo(int nUnit, int nDots, int nRate);
    // One undo step labelled "Set default tempo".
    void SetDefaultTempoUndoable(CTransaction* pTransaction, int nUnit, int nDots, int nRate);

    // Setting 0 is the recognised-layout flag; every other setting reads 0
    // and ignores writes.
    int GetParam(int nParam) const;
    void SetParam(int nParam, int nValue);
    // Executes the setting's atom in the caller's open step.
    void SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue);

    // The text styles: 0 to 5 the standard styles, 6 on the added ones.
    CETextStyleMgr& GetTextStyles() { return m_textStyles; }
    const CETextStyleMgr& GetTextStyles() const { return m_textStyles; }
    // One atom that scales the font height of every added style (6 on) by
    // the percentage, truncated toward zero.
    void ScaleTextStylesUndoable(CTransaction* pTransaction, int nPercent);
    // Merges the donor's styles into a copy of this table (an equal style is
    // reused, any other appended) and makes the copy the table in one atom,
    // none when nothing was appended; pMap receives donor index -> index
    // here (pasting from another score).
    void ChangeTextStylesUndoable(const CScore& donor, CTransaction* pTransaction, std::map<int, int>* pMap);

    // Replaces the voice and instrument templates by a copy.
    void SetInstrumentTemplates(const CInstrumentTemplateSet& templates) { m_instrumentTemplates = templates; }
    // As ChangeTextStylesUndoable for the templates (equal ones reused,
    // others appended while fewer than 256 exist); pMap receives one index
    // per donor template.
    void ChangeInstrumentTemplatesUndoable(const CScore& donor, CTransaction* pTransaction, std::vector<int>* pMap);
    // Takes copies of the other score's instrument templates and text styles.
    void CopyLibrariesFrom(const CScore& other);
    // The automatic drum track: which style plays over which measures (the
    // part that carries it is the drum part).
    CDrumPatternList& GetDrumPatternList() { return m_drumPatterns; }
    const CDrumPatternList& GetDrumPatternList() const { return m_drumPatterns; }
    // A copy of the track (its entries emptied for null) played by the part
    // (null: none).
    void SetDrumTrack(const CDrumPatternList* pTrack, CPart* pDrumPart);
    // The same as one step "Change automatic drum track pattern".
    void SetDrumTrackUndoable(CTransaction* pTransaction, const CDrumPatternList& track, CPart* pDrumPart);
    // The instrument templates the staves refer to by index.
    CInstrumentTemplateSet& GetInstrumentTemplates() { return m_instrumentTemplates; }
    const CInstrumentTemplateSet& GetInstrumentTemplates() const { return m_instrumentTemplates; }

    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const CString& strTitle) { m_strTitle = strTitle; }
    const CString& GetComposer() const { return m_strComposer; }
    void SetComposer(const CString& strComposer) { m_strComposer = strComposer; }
    // The first page's further texts: a subtitle under the title, the
    // lyricist opposite the composer, the rights at the foot of the page.
    const CString& GetSubtitle() const { return m_strSubtitle; }
    void SetSubtitle(const CString& strSubtitle) { m_strSubtitle = strSubtitle; }
    const CString& GetLyricist() const { return m_strLyricist; }
    void SetLyricist(const CString& strLyricist) { m_strLyricist = strLyricist; }
    const CString& GetRights() const { return m_strRights; }
    void SetRights(const CString& strRights) { m_strRights = strRights; }

    // Output levels of the 32 device slots, 0 to 0xFFFF each.
    std::array<DWORD, kOutputSlots>& GetFirstOutputLevels() { return m_firstOutputLevels; }
    std::array<DWORD, kOutputSlots>& GetSecondOutputLevels() { return m_secondOutputLevels; }

    // ---- new scores (NewScore.cpp)
    // Fills this new, empty score: from the chosen system type's template
    // (":/templates/" and its file) or, for the custom type, with one part
    // built to the system setup (a setup of one to three staves takes the
    // solo, piano or vocal-piano row instead). Then the dialog's title,
    // composer and tempo and the page templates apply. False for a type
    // with no row or a template that does not load, before any setting is
    // applied.
    bool CreateFromSystemTemplate(IScoreDocument* pDocument, const CPageTemplate& pageFormat,
                                  CNewScoreInfo settings, StaffSetup system, const CPageTemplates& pageTemplates,
                                  const SystemTemplateTable& table);
    // Inserts a part at the position (one step "Insert part" when the
    // transaction records) and sets it up from the settings and system
    // setup; every part is laid out again. The new part, or null.
    CPart* InsertTemplatePart(int nPosition, CTransaction* pTransaction, const CPageTemplate& pageFormat,
                              const CNewScoreInfo& settings, const StaffSetup& system,
                              const CPageTemplates& pageTemplates);

    // ---- score files
    // The header, the 'scor' record and every part with what it owns; with
    // bSelectedOnly only the selected parts and their selected content.
    // False when the writer failed (a record too long for its length field).
    bool Write(CRozWriter* pWriter, bool bSelectedOnly);
    // The body of the 'scor' record in the current form.
    void WriteBody(CRozWriter* pWriter) const;
    // The body as the reader's version stores it; *pDrumPartId receives the
    // id of the drum part (0 for none). False when the document-properties
    // block cannot be followed.
    bool ReadBody(CRozReader* pReader, DWORD* pDrumPartId);
    // Opens a loaded score file into this new, empty score: false without a
    // message for a file that is not a score file; "Incorrect file version"
    // for a version this program does not know; "File corrupted" for a file
    // whose records cannot be read or linked.
    bool OpenRoz(IScoreDocument* pDocument, CRozReader* pReader);
    // Reads the records behind the header and builds the linked score,
    // reporting its steps to the progress dialog when one is given.
    bool LoadFromRoz(CRozReader* pReader, IProgress* pProgress = nullptr);

    // The parts' objects, part by part; the score itself is not one of them.
    void CollectObjects(CScoreObjectList* pList) override;

private:
    IScoreDocument* m_pDocument = nullptr;
    CETextStyleMgr m_textStyles;
    std::array<DWORD, kOutputSlots> m_firstOutputLevels;
    std::array<DWORD, kOutputSlots> m_secondOutputLevels;
    CPart* m_pDrumPart = nullptr;
    std::vector<CPart*> m_parts;
    // Every part's pages, owned by the parts.
    std::vector<CScorePage*> m_pages;
    int m_nChangeCounter = 1;
    int m_nViewMode = 0;
    int m_nTempoUnit = 4;
    int m_nTempoDots = 0;
    int m_nTempoRate = 100;
    CString m_strTitle;
    CString m_strComposer;
    CString m_strSubtitle;
    CString m_strLyricist;
    CString m_strRights;
    bool m_bRecognisedLayout = false;
    // The drum track's pan and volume as the file gave them, for the
    // model's percussion instrument (ApplyOutputLevels).
    int m_nDrumPan = 64;
    int m_nDrumVolume = 100;
    CInstrumentTemplateSet m_instrumentTemplates;
    CDrumPatternList m_drumPatterns;
    // Outlives the parts, whose lines and chunks give their records back.
    std::unique_ptr<CRecordPools> m_pRecordPools;
};

// Duration of a note value from its code and dots, in the units where a
// quarter (code 4, or code 0) is 0x4000; each code below 4 doubles it, each
// above halves it, each dot adds half of the previous addition.
int DurationOfNoteValue(int nCode, int nDots);

} // namespace qv
