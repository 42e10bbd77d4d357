// The editing state between one pane of the score view and the score: the
// current part, page, system and staff line, the drawing context through
// which the score's pages are placed and painted at the pane's scale, the
// graphic entry under the mouse and the selection. Pixel points of the view
// (scroll position and rulers already taken off) become layout units here.
//
// The context keeps a copy of the score's change counter: whenever the two
// differ, the next query or paint takes the pages again (Sync). Feedback
// that is painted over the score (the highlighted entry, the selection) is
// drawn on the device context the view hands out during its paint, so it
// is never painted outside a paint event. GUI thread only.
#pragma once

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/LayoutViewState.h"

#include <QtCore/QSize>

#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

class QPainter;

namespace qv {

class CExpressionChunk;
class CGuitarChordChunk;
class CArpeggioChunk;
class CProgramChangeChunk;
class CBarlineChunk;
class CBitmap;
class CChunk;
class CKeySignatureChunk;
class CTimeSignatureChunk;
class CTrillChunkData;
class CTupletChunkData;
class CSlurChunkData;
class CTempoMarkChunk;
class CTempoSymbolChunk;
class CTabulatureNoteChunk;
class CDrumSetMap;
class CStaff;
class CStemChunk;
class CLongChunkData;
class CLongChunk;
class CDurationChunk;
class CDC;
class CDragFeedback;
class CMeasure;
class CPart;
class IProgress;
class CRuler;
class IScoreEditView;
class CScore;
class CScorePage;
class CScoreSelection;
class CStaffLine;
class CSystemLayout;
class CSystemManager;
class CTextEditor;
class CTransaction;
class MarkTools;
class NoteRestTools;
class SignatureTools;
class TextTools;
class SpannerTools;
class StructureTools;
struct ChunkGraphicEntry;
class CMeasure;
class CNoteChunk;
class CSelectionRect;
class CStemChunk;
class CVerticalEventChunk;

// A point as the view passes it: in pixels of the desk and in layout units.
struct ScorePointerRecord {
    CPoint pixel{};
    CPoint point{};
};

// A click in Insert mode as the palette's tool takes it.
struct PaletteClick {
    ScorePointerRecord point;
    bool bPrimary = true; // the left button
    bool bHidden = false; // the hidden mode: what is inserted is hidden
    int nTool = 0;        // the palette's main tool
};

// What Format Score applies (the dialog's choices and values; lengths in
// the user's unit, inches or centimetres by application property 48).
struct FormatScoreChoices {
    bool bSetupIndents = false;
    bool bSetMeasures = false;
    bool bSetupSpacing = false;
    bool bScaleScore = false;
    bool bApplyPunctuation = false;
    double dIndent = 0.0;
    int nMeasuresPerSystem = 0;
    double dBetweenSystems = 0.0;
    double dOverStaff = 0.0;
    double dBelowStaff = 0.0;
    int nScalePercent = 100;
    // The percentage that fits the largest printable area of the score.
    int nFitPercent = 100;
};

class ScoreContext : public ILayoutViewState {
public:
    // Undo labels and string ids of the context's steps.
    static constexpr int IDS_UNDO_DELETE_SELECTION = 44043;
    static constexpr int IDS_UNDO_FORMAT_SCORE = 44166;
    static constexpr int IDS_PLEASE_WAIT = 63056;
    // What the text editor edits (m_textEditKind).
    enum TextEditKind {
        TEXT_EDIT_NONE = 0,
        TEXT_EDIT_NEW_TEXT = 1,
        TEXT_EDIT_TEXT = 2,
        TEXT_EDIT_FIRST_LYRIC = 3, // lyric line 1; line n is kind n + 2
        TEXT_EDIT_LAST_LYRIC = 12,
        TEXT_EDIT_NEW_REHEARSAL = 14,
        TEXT_EDIT_REHEARSAL = 15
    };
    // Asks the user for the Format Score choices: 1 OK, 2 Cancel, 10 the
    // page setup first (the layout dialogs' Format Score dialog answers it).
    using FormatScorePrompt = std::function<int(FormatScoreChoices&)>;

    ScoreContext(CScore* pScore, CTransaction* pTransaction, IScoreEditView* pView);
    ~ScoreContext() override;
    ScoreContext(const ScoreContext&) = delete;
    ScoreContext& operator=(const ScoreContext&) = delete;

    // ---------------------------------------------------------- state
    // Takes the current page (clamped to the last), its part, system and
    // line, and registers every page with the drawing context; false when
    // the score has no page or the page no system.
    bool Sync();
    // Sync when the score's change counter moved since the last one.
    void EnsureSynced();
    bool IsStale() const;
    void SetScale(double dScale);
    double GetScale() const { return m_drawContext.GetScale(); }
    CDrawContext& GetDrawContext() { return m_drawContext; }
    CScore* GetScore() const { return m_pScore; }
    CTransaction* GetTransaction() const { return m_pTransaction; }
    // The palette's tool families, each editing at this context's line.
    NoteRestTools& Notes() const { return *m_pNotes; }
    SignatureTools& Signatures() const { return *m_pSignatures; }
    MarkTools& Marks() const { return *m_pMarks; }
    TextTools& Texts() const { return *m_pTexts; }
    StructureTools& Structure() const { return *m_pStructure; }
    SpannerTools& Spanners() const { return *m_pSpanners; }

    // ---------------------------------------------------------- queries
    int GetPartIndex();
    int GetPartCount() const;
    int GetPageNumber();
    int GetPageCount();
    // The paper of the current page; "?" without one.
    void GetPageSizeText(CString& text);
    void GetPageSize(CPoint& size);
    void GetPagePosition(CPoint& position, bool bInPixels);
    // The right-most and bottom-most page edges of the desk, in pixels.
    void GetExtent(int& cx, int& cy);
    CScorePage* GetCurrentPageObject() { return m_pPage; }
    CStaffLine* GetCurrentStaffLine() const { return m_pLine; }
    ChunkGraphicEntry* GetHotItem() const { return m_pHotItem; }
    CScoreSelection* GetSelection() const { return m_pSelection.get(); }

    // Pixel point of the view to layout units and back (truncated).
    CPoint ToLayout(CPoint pixel) const;
    int ToPixels(int nUnits) const { return m_drawContext.ToPixels(nUnits); }

    // ---------------------------------------------------------- drawing
    // The score's pages that meet the clip (main pane).
    void Draw(CDC* pDC, const CRect* pClip);
    // The pages with their scanned images (the image pane).
    void DrawPageImages(CDC* pDC, const CRect* pClip);
    void ClearPageImages();
    void RebuildPageImages();
    // Paints the entry's object highlighted on the device context the view
    // hands out (only while it paints); off asks for a repaint without it.
    void HighlightItem(ChunkGraphicEntry* pItem, bool bOn, bool bWithLine);
    void RedrawHotItem();
    // Moves the insertion mark (the grey note head of a note tool in Insert
    // mode) to the pixel point over the current staff line, or behind the
    // hot item; painted on the device context the view hands out.
    void UpdateInsertCursor(CPoint pixel);
    CDragFeedback* GetDragFeedback() const { return m_pDragFeedback.get(); }
    // The selection's entries painted selected.
    void DrawSelection();

    // ---------------------------------------------------------- input
    // Makes the line under the point current and the entry there the hot
    // item; whether the current line changed.
    bool PickAt(const ScorePointerRecord& record, bool bNearest, bool bFilter);
    // (ScoreContextMouse.cpp) The mouse of the score pane, pixel points of
    // the desk and the mouse flags (0x4 Shift, 0x8 Ctrl, 0x4000 Meta). A
    // press makes the page under it current, picks the line and entry under
    // it and acts by the palette's mode: Insert inserts, Nudge starts a
    // handle drag, Select and Zoom start a rubber band, Properties picks the
    // entry as the selection. Whether the views must show a change.
    bool OnLButtonDown(CPoint pixel, UINT nFlags);
    // Ends the drag of the press; every transaction level still open is
    // closed, whatever opened it.
    bool OnLButtonUp(CPoint pixel, UINT nFlags);
    // The right button inserts with the other side (stems, ties) or voice
    // slot, and selects everything in its rubber band in Select mode.
    bool OnRButtonDown(CPoint pixel, UINT nFlags);
    bool OnRButtonUp(CPoint pixel, UINT nFlags);
    // Hover highlights the entry under the pointer; a drag moves its handle
    // or the rubber band's corner.
    bool OnMouseMove(CPoint pixel, UINT nFlags);
    void OnMouseLeave();
    // The view's mouse timers: 2 scrolls the pane while a rubber band is
    // dragged beyond it, 4 repaints once after a right-button selection.
    static constexpr UINT_PTR kAutoScrollTimer = 2;
    static constexpr UINT_PTR kSelectionRepaintTimer = 4;
    static constexpr UINT kSelectionRepaintMs = 50;
    void OnTimer(UINT_PTR nId);
    // The drag from a press to its release.
    enum DragMode {
        DRAG_NONE = 0,
        DRAG_SELECT = 2,     // rubber band selecting the palette's kinds
        DRAG_SELECT_ALL = 3, // rubber band of the right button
        DRAG_SPANNER = 5,    // rubber band of a spanner tool
        DRAG_ZOOM = 6,
        DRAG_ZOOM_OUT = 7,
        DRAG_HANDLE = 8,
        DRAG_HANDLE_ALL_LINES = 9, // the same handle on every staff line of the part
        DRAG_VELOCITY = 10,        // drawing the velocity controller
        DRAG_TEMPO = 11            // drawing the tempo controller on the system's first line
    };
    // The tempo controller: marks on the events of the current staff line
    // between the two x values (relative to the line) take the amount of
    // the fine position; the marks there before go. Whether anything changed.
    bool DrawTempoCurve(int nFromX, int nFine, int nToX);
    int GetDragMode() const { return m_dragMode; }
    CSelectionRect* GetSelectionRect() const { return m_pSelectionRect.get(); }
    // The view shows the print preview: clicks edit nothing.
    bool IsPrintPreviewShown() const;
    // The document's playback runs: presses neither insert, delete, nudge
    // nor paste.
    bool IsPlaying() const;
    // What the last refused insertion told the status bar.
    const CString& GetStatusMessage() const { return m_strStatusMessage; }

    // ---------------------------------------------------------- palette insertion
    // (ScoreContextInsert.cpp) A click in Insert mode: the palette's tools
    // change the picked object or create one at the point, each change one
    // undo step. bPrimary: the left button (the right one flips stems and
    // takes the second voice slot of a tablature event).
    void InsertFromPalette(const ScorePointerRecord& click, bool bPrimary);
    // Keys and characters the context takes: an open text editor takes
    // them (Escape ends the edit); true when taken. nFlags bit 0: Shift.
    bool OnKeyDown(UINT nChar, UINT nFlags);
    bool OnChar(UINT nChar, UINT nFlags);
    bool IsEditingText() const { return m_pTextEditor != nullptr; }
    // Drops the selection (and its marks) when bDrop; always the rubber band.
    void ResetSelection(bool bDrop);
    // The selection goes, with the selected and marked flags of every part.
    void DropSelection();
    // A rubber band is being drawn (its press not yet released).
    bool IsDrawingRubberBand() const { return m_pSelectionRect != nullptr; }

    // ---------------------------------------------------------- commands
    // (ScoreContextCommands.cpp) Each edit is one undo step under its label;
    // without a current part or line they do nothing.
    // The objects of the current part's columns first..last (-1: no limit)
    // on the staff (-1: every staff) become the current selection, marked
    // selected in the score; null when nothing was found.
    CScoreSelection* SelectRange(int nFirst, int nLast, int nStaffIndex);
    // Whether any chord or measure of the score is marked selected.
    bool HasSelectedObjects() const;
    // The selected chords of the current part flip their stems; whether any did.
    bool FlipStems();
    // In every selected event of the current part the first two selected
    // chords or rests trade voices.
    void SwapStems();
    // Each selected chord of the current part with an even number of notes
    // gives its lower half to a new chord in a free voice of its event.
    void SplitVoices();
    // One selected event of the current part gives each selected voice an
    // event of its own; several selected events are merged into one.
    void AlignVertically();
    // The selected chords of the current part: one beam per voice and stem
    // direction, or, when they are all of one beam already, none; the
    // selection goes.
    void BeamNotes();
    // Every note of the current part moves by steps (staff positions, + up),
    // stems turning where chords cross the middle line; one undo step, then
    // the part is laid out again. False without a current part.
    bool ShiftPartNotes(int nSteps);
    // The selected chords of the current part hook their half beams on the
    // other side; the selection goes.
    void FlipHalfBeams();
    // The selected chords of the current part lose their articulations and
    // slurs; they stay selected.
    void DeleteArticulations();
    // The selected chords and rests of the current part give up their
    // permanent voice and the voices are ordered again; the selection goes.
    void RestoreDefaultVoices();
    // Every part re-spaces (re-beams) its selected columns; with nothing
    // selected the message to select first is shown and the score is left.
    bool ApplyAutoSpacing();
    bool ApplyAutoBeaming();
    // The controller curves of the whole score: velocities back to the
    // default, rubato marks removed, both pulled towards their mean by the
    // factor; whether anything changed.
    bool ResetVelocityCurve();
    bool ResetTempoCurve();
    bool NormalizeVelocity(double dFactor);
    bool NormalizeTempo(double dFactor);
    // After a whole-score edit: lays the parts out again and syncs when it
    // changed anything; answers the flag.
    bool RelayoutIfChanged(bool bChanged);
    // Display of the controller curves: low four bits the view (0 invisible,
    // 1 background, 2 filled, 3 line), high four the curve (0x10 velocity,
    // 0x20 tempo).
    int GetControllerFlags() const { return m_controllerFlags; }
    void SetControllerFlags(int nFlags) { m_controllerFlags = nFlags; }
    bool IsVelocityCurveShown() const { return m_bEditVelocity; }
    bool IsTempoCurveShown() const { return m_bEditTempo; }
    void SetCurvesShown(bool bVelocity, bool bTempo)
    {
        m_bEditVelocity = bVelocity;
        m_bEditTempo = bTempo;
    }
    int GetCurrentVoice() const { return m_voice; }
    void SetCurrentVoice(int nVoice) { m_voice = nVoice; }
    int GetPageIndex() const { return m_pageIndex; }

    // ---------------------------------------------------------- navigation
    // (ScoreContextNavigation.cpp) Each move sets the current indices, takes
    // the pages again and scrolls both panes to the current system; a move
    // whose query says no does nothing.
    bool CanNextPage();
    bool CanNextPart();
    bool CanNextSystem();
    bool CanPrevPage();
    bool CanPrevPart();
    bool CanPrevSystem();
    bool CanRemovePart() const;
    bool IsCurrentLineOssia();
    // The current system shows more than one staff line that is not hidden.
    bool CanRemoveStaff();
    // Whether a regular staff above (below) the current one may be shown.
    bool CanShowStaffBeside(bool bAbove);
    void NextPage();
    void PrevPage();
    void NextPart();
    void PrevPart();
    void NextSystem();
    void PrevSystem();
    // The view's own page commands: the index moves (within the score's
    // pages) and the context takes the pages again at its next use.
    void NextPageIndex();
    void PrevPageIndex();
    // The Go To dialog's targets, numbered from 1.
    enum GoToTargetKind { GOTO_PART = 0, GOTO_PAGE = 1, GOTO_MEASURE = 2 };
    // The part's first page, the page, or the system that shows the measure
    // number in the current part; false, and nothing moves, without one.
    bool GoToTarget(int nTarget, int nNumber);
    // Go To (command 32876): the Go To dialog with the current part, page
    // and measure within the score's limits; on OK the chosen target.
    void GoTo();
    // The current part goes in one step "Delete part"; the part before it
    // (the new first part) becomes current. Nothing with a single part.
    void RemovePart();
    // Insert part before (after) the current part: the new score dialog for
    // a part, whose OK inserts it in one step "Insert part" and makes it the
    // current part.
    void InsertNewPart(bool bAfter);
    void ScrollToCurrentSystem();
    // The document's views take the score's extents again and repaint (the
    // navigating dialogs after a move or an applied change).
    void RefreshViews();

    // ---------------------------------------------------------- score header
    // (ScoreContextCommands.cpp) What the score header dialog shows and
    // gives back: the score's title and composer, the current part's name
    // and its two header flags (show title, show composer), and the fonts
    // and colours of the title and composer text styles (2 and 3).
    struct ScoreHeaderSettings {
        CString strTitle;
        CString strComposer;
        CString strPartName;
        bool bShowTitle = false;
        bool bShowComposer = false;
        LOGFONT titleFont{};
        COLORREF titleColor = 0;
        LOGFONT composerFont{};
        COLORREF composerColor = 0;
    };
    // Score Header (command 32888): the header dialog, on OK one step
    // "Change header"; the part is laid out again in every case.
    void EditScoreHeader();
    void FillScoreHeader(ScoreHeaderSettings& settings);
    void ApplyScoreHeader(const ScoreHeaderSettings& settings);
    // Automatic Drum Track (33174): the drum track dialog on a copy of the
    // score's pattern list, its OK one step "Change automatic drum track
    // pattern"; its Modify and New Pattern say in the status bar that they
    // are not available yet. Unify (32853): the unify dialog, on OK one step.
    void EditDrumTrack();
    void UnifyScore();
    // Bracketing (32945): the bracketing dialog on the current part's
    // staves, on OK one step "Change bracketing"; the part is laid out
    // again in every case.
    void EditBracketing();
    // Add empty pages (906): the dialog asks how many systems and how many
    // measures in each (it offers the current page's and line's counts);
    // on OK one step "Add empty pages" appends them to the current part,
    // the first of them beginning a new page.
    void AddEmptyPages();
    // Page Setup (32818): the page setup dialog on the current part's page
    // setup; its OK or Apply is one step "Page settings" for the part, or
    // for every part when the dialog says so, run as a task. With bSilent
    // recognised pages that still lie as recognised are centred on the
    // paper without showing the dialog. False after Apply (the caller does
    // not go on), true otherwise.
    bool EditPageSetup(bool bSilent);

    // ---------------------------------------------------------- structure
    // (ScoreContextStructure.cpp) The layout handshake after a change, the
    // questions the view and the drawing ask, and the rulers; the structure
    // edits themselves are StructureTools'.
    // The current part laid out again, then synced.
    void RecalcCurrentPart();
    // Every system layout of the current page drops its placement.
    void ClearPagePlacement();
    bool IsLastPage() const;
    bool IsEditingController() const;
    bool IsHiddenMode() const;
    bool IsNudgeMode() const;
    bool IsPropertiesMode() const;
    bool IsPrintPreview() const;
    // The markers of the rulers for the current page, system and staff
    // lines (the page margins in the print preview); none in the image pane.
    void UpdateRulers(CRuler* pVertical, CRuler* pHorizontal);
    // A finished drag of the marker to the value (layout units from the
    // page origin): one step "Change position" that moves the indent,
    // label offset, system top, staff distance, staff space (at least 2),
    // distance below or page margin the marker stands for.
    void ApplyRulerDrag(int nId, int nValue);
    // The top of staff line n of the current layout to y, the room above it
    // shared with the line before; inside the caller's step.
    void SetLineDistance(int nLineIndex, int y);
    // The current system's line nLine takes the staff space that puts its
    // bottom line at y (the room above it growing with the space).
    void SetLineBottom(int nLine, int y);

    // ---------------------------------------------------------- text editing
    // The in-place editor opened by the text tools (TextTools) and what it
    // edits.
    CTextEditor* GetTextEditor() const { return m_pTextEditor.get(); }
    int GetTextEditKind() const { return m_textEditKind; }
    // The view's timer that ends the fret entry.
    static constexpr UINT_PTR kDigitEntryTimer = 7;
    // The item becomes the hot item, its line, layout and page current.
    void MakeItemCurrent(ChunkGraphicEntry* pItem);
    // Makes the item's staff line current and scrolls the view to it.
    void ScrollToItem(ChunkGraphicEntry* pItem, bool bSamePartOnly, bool bFirstLine);

    // ---------------------------------------------------------- picked objects
    // (ScoreContextPicked.cpp) A press in Delete mode: the object under the
    // point (or the measure's repeat or multi-rest symbol) goes as the
    // palette's tool says.
    void DeleteAtPoint(const ScorePointerRecord& click);
    // The chord goes, its event too when left without voices.
    void DeleteNote(CStemChunk* pChord);
    // The barline of the entry goes; one at a system end asks first.
    void DeleteBarline(ChunkGraphicEntry* pItem);
    // The chord's or rest's dots change by the delta (0 to 6).
    void ChangeDots(CDurationChunk* pChunk, int nDelta);

    // ---------------------------------------------------------- property dialogs
    // (ScoreContextProperties.cpp) A click in Properties mode: the dialog of
    // the picked object's kind; true when a dialog path was taken.
    // pDialogShown, when given, tells whether a dialog opened at all: the
    // expression and guitar-chord dialogs open and still answer false.
    bool EditPropertiesAt(const ScorePointerRecord& click, bool* pDialogShown = nullptr);
    // The dialogs that answer true: the picked object's, else a staff
    // handle's or a multi-measure rest's.
    bool EditPropertiesOf(const ScorePointerRecord& click, CChunk* pChunk);
    // What EditHairpin shows and stores: the default properties, the
    // defaults, the question and the title.
    struct HairpinSetup {
        int nStartProperty = 0;
        int nEndProperty = 0;
        int nStartDefault = 0;
        int nEndDefault = 0;
        int nQuestion = 0;
        int nTitle = 0;
    };
    void EditAccelerando();
    void EditHairpin(CLongChunk* pChunk, const HairpinSetup& setup);
    void EditDynamics();
    // A slur's legato extension (its own step), a tempo word's tempo and a
    // shown metronome mark's beat and speed, each one step.
    void EditSlurProperties(CSlurChunkData* pSlur);
    void EditTempoWordProperties(CTempoSymbolChunk* pWord);
    void EditTempoMark(CTempoMarkChunk* pMark);
    // Key and time signature, tuplet, trill and arpeggio under the Properties
    // tool; each accepted dialog is one step.
    void EditKeySignature(CKeySignatureChunk* pKey);
    void EditTimeSignature(CTimeSignatureChunk* pTime);
    void EditTupletProperties(CTupletChunkData* pTuplet);
    void EditTrill(CTrillChunkData* pTrill);
    void EditArpeggio(CArpeggioChunk* pArpeggio);
    // A click on the staff in a multi-measure rest's column: its count
    // dialog, OK one step "Properties" with the new count. False when the
    // click is not on such a rest.
    bool EditMultiRestAt(const ScorePointerRecord& click);
    // (ScoreContextProgramChange.cpp) The program-change tool: a mark at
    // the click (or the one there) and the event dialog on it, in one step
    // "Insert midi event"; Cancel leaves nothing.
    void InsertProgramChange(const ScorePointerRecord& click);
    // The Properties tool on a mark: the event dialog in a step "Properties".
    void EditProgramChangeProperties(CProgramChangeChunk* pMark);
    // A note head or rest: duration, dots, head type, half beam, ornament
    // accidentals and articulation playback in one step.
    void EditNoteProperties(CChunk* pClicked);
    // A barline and the measure column it closes, in one step.
    void EditBarline(CBarlineChunk* pBarline);
    // The staff dialog on the staff line at the point (from the context
    // menu; with bTablature preset to a six-string tablature); false when
    // no staff line is there.
    bool EditStaffPropertiesAt(CPoint pixel, bool bTablature);
    // pLine: the staff's printed line that was hit, null when none.
    void EditStaffProperties(CStaff* pStaff, CStaffLine* pLine, CMeasure* pHitMeasure, bool bTablature);
    // What the staff dialog applies: the staff and the hit line (null when
    // none), the choices, the staff type's lines, top line, hidden lines
    // and kind (0 melody, 1 percussion, 2 tablature), the scope (0 every
    // staff of the part, 1 the part, 2 from the hit line on, 3 the hit line).
    struct StaffPropertiesChoice {
        CStaff* pStaff = nullptr;
        CStaffLine* pLine = nullptr;
        CSystemLayout* pLayout = nullptr;
        int nLineDistance = 0;
        bool bVisibility = false;
        bool bShow = true;
        bool bApplyType = false;
        int nTypeLines = 5;
        int nTypeTopLine = 0;
        int nTypeHiddenLines = 0;
        int nTypeKind = 0;
        bool bConvertFingerings = true;
        bool bLineSpacing = false;
        int nMeasures = 0;
        int nScope = 1;
        int nCustomStrings = 0;
        std::vector<int> customTuning;
        const CDrumSetMap* pDrumSet = nullptr;
    };
    // One step "Staff properties".
    void ApplyStaffProperties(const StaffPropertiesChoice& choice, IProgress* pProgress);
    // Percussion Map (22446): the percussion map dialog on the first
    // percussion staff of the current part, told the line count of its
    // first measure with a clef; OK gives every percussion staff of the part
    // the edited map (and that staff's lines where theirs differ) in one
    // step "Staff properties", Cancel changes nothing.
    void EditDrumSet();
    void ApplyDrumSet(CStaff* pEdited, const CDrumSetMap& map, IProgress* pProgress);
    // The first percussion staff of the current part; null when none.
    CStaff* GetFirstPercussionStaff() const;
    // The current part's vertical events built again, then its layout.
    void RebuildEventsAndRelayout();

    // ---------------------------------------------------------- edit commands
    // Copy: the editor's selected text while one is open; otherwise the
    // selection of one part into the score clipboard and a picture of it
    // onto the system clipboard, then the selection is dropped.
    void Copy();
    // Cut: the editor's selected text; otherwise the copy (no picture) and
    // one step "Delete selection"; all parts are laid out again.
    void Cut();
    // Delete: the selection goes in one step "Delete selection" (the caller
    // lays the parts out again).
    void Erase();
    // The pixel rectangle of the laid-out score, drawn as for printing, onto
    // the system clipboard as a picture.
    void CopyPicture(const CRect* pRect);
    // The pixel rectangle the selection's entries cover (empty without).
    CRect GetSelectionExtent();
    // The selection as printed at the scale (device pixels per 100 layout
    // units; the view's own scale is kept): the size in pixels of the
    // region its entries cover and an eighth of an inch around it, empty
    // without a selection, and, with a
    // painter, that region drawn with its top-left corner at the painter's
    // origin over what the device holds. bCurves draws slurs and ties as
    // the device's own curves, as for a printer or a vector picture.
    QSize DrawSelection(double dScale, QPainter* pPainter, bool bCurves);
    // Pastes the score clipboard at a barline (whole columns) or at a
    // vertical event's place (one step "Paste"), then lays the part out
    // and syncs; false when nothing was pasted.
    bool PasteAtObject(CChunk* pChunk, bool bReplace);
    // A click in paste mode beside any barline or event: the clipboard goes
    // to the place under the click in the measure there (one step "Paste");
    // false, and no step, when no measure lies at the click.
    bool PasteAtPoint(const ScorePointerRecord& click, bool bReplace);
    // Undo and Redo of the document's history, then the score is laid out
    // again and the context synced; false when there was nothing to do.
    bool Undo();
    bool Redo();

    // ---------------------------------------------------------- layout tasks
    // Format Score (command 32947): asks for the choices (bAgain: without
    // asking, the last choices with the fit percent) and applies them as a
    // task behind the progress dialog.
    void FormatScore(bool bAgain);
    void SetFormatScorePrompt(FormatScorePrompt prompt) { m_formatScorePrompt = std::move(prompt); }
    // The choices as the current part, system and line have them.
    void FillFormatScoreChoices(FormatScoreChoices& choices);
    // Applies the choices as a task (ApplyFormatScore), then lays the part
    // out again and syncs on the GUI thread.
    void RunFormatScore(const FormatScoreChoices& choices);
    // The task body: one step "Format score" of five progress steps.
    bool ApplyFormatScore(IProgress* pProgress, const FormatScoreChoices& choices);
    // Runs a body that changes the score as a task behind the progress
    // dialog: the hot item is put out first, the document is busy (its
    // views paint "Please Wait..." and read nothing of the score) and the
    // command registry refreshes no action until the body returns.
    bool RunLayoutTask(const std::function<bool(IProgress*)>& body);
    // Only the GUI thread paints (a task body may sync, never paint).
    static bool CanPaint();
    // The layout units of the unit lengths are shown in: 3600 (cm) or 9144 (in).
    static int GetUserUnitFactor();

    // ---------------------------------------------------------- ILayoutViewState
    // The palette manager's mode word and current tool (the first selected
    // main tool, 0 for none).
    int GetPaletteMode() const override;
    int GetPaletteTool() const override;
    bool IsLineActive(const CStaffLine* pLine) const override;
    bool IsRenderingForOutput() const { return m_renderForOutput; }
    const CStaffLine* GetCurrentLine() const override { return m_pLine; }
    const CSystemLayout* GetCurrentLayout() const override { return m_pSystem; }
    const CScorePage* GetCurrentPage() const override { return m_pPage; }
    void SyncWithScore() const override;

private:
    friend class ScoreToolFamily;
    bool IsMainPane() const;
    // Paints the entry's chunk with the flags on the context's device.
    void PaintItem(ChunkGraphicEntry* pItem, int nFlags);
    // Makes the page under a desk pixel point current; whether it changed.
    bool MakePageCurrentAt(CPoint pixel);
    // The selection's picked objects become the score's selection; the
    // number of parts that hold some.
    int CommitSelectionToScore();
    // The shared step of Copy and Cut: the selection of exactly one part
    // into the score clipboard.
    void CopySelectionToClipboard();
    // Relays out the current part (every part for bAll) and syncs.
    void RelayoutAndSync(bool bAll);
    // The desk's pixel rectangle drawn for output through the painter,
    // its top-left corner at the painter's origin.
    void DrawRegionForOutput(QPainter* pPainter, const CRect& region, bool bCurves);
    // Which selection marks of the part a selection edit clears after its
    // pass: none, the pending ones, or the pending and the Selected flags.
    enum class SelectionMarks { Keep, ClearPending, ClearSelected };
    // One step under the label: the pass over the current part's system
    // manager, then the marks; false, and nothing done, without a part.
    bool RunPartPass(int nLabel, SelectionMarks marks, const std::function<void(CSystemManager*)>& pass);
    // Mouse (ScoreContextMouse.cpp): the click record of a desk pixel point;
    // a press in Properties mode picks the hot item as the selection; a
    // handle drag's move; every open transaction level closed.
    ScorePointerRecord MakeClickRecord(CPoint pixel) const;
    bool SelectHotItem();
    bool DragHandle(const ScorePointerRecord& click, bool bAllLines);
    // The press that starts drawing a controller; false when it starts none.
    bool BeginControllerDrag(const ScorePointerRecord& click);
    bool DragController(const ScorePointerRecord& click);
    // A press of the voice tool: the chord or rest takes the chosen voice
    // and keeps it.
    void ChangeVoiceAt();
    // The Zoom tool's press: the band that its release zooms to.
    void StartZoomBand(const ScorePointerRecord& click);
    // The release of a spanner tool's rubber band: the band's objects of the
    // palette's kinds get the tool's spanner; whether anything was collected.
    bool InsertSpannerOfBand();
    // How far the pane scrolls for a band whose corner lies beyond it.
    CPoint AutoScrollStep() const;
    void EndOpenTransactions();
    // Insertion (ScoreContextInsert.cpp): the steps of a click and the
    // status-bar message of a refused one.
    void ToggleHiddenAt();
    // The picked chunk when it accepts the palette's mode and tool.
    CChunk* PickedChunkForTool() const;
    // The palette's main tools, each range to what its click does; whether
    // the click goes on to lay the part out again and repaint.
    struct PaletteRoute {
        int nFirst;
        int nLast;
        bool (*insert)(ScoreContext& context, const PaletteClick& click);
    };
    static std::span<const PaletteRoute> PaletteRoutes();
    // The text and rehearsal-mark tools open the editor on the picked text,
    // else a new one at the point; false when the click ends there.
    bool InsertTextTool(const PaletteClick& click);
    // A spanner tool starts a rubber band; the release makes the spanner.
    void StartSpannerBand(const PaletteClick& click);
    void ShowStatusMessage(const CString& strMessage);
    // Navigation: the common end of every move, whether the current part is
    // the last.
    void FinishMove();
    bool IsLastPart() const;

    // Palette state as the editing operations read it: the mode word, the
    // current tool, a tool selected or pressed (selected and enabled).
    static DWORD PaletteModeWord();
    static int PaletteCurrentTool();
    static bool IsPaletteToolPressed(int nTool);
    static int FindSelectedPaletteTool(int nFirst, int nLast);
    // Re-beaming and re-spacing of the chunk's measure after an edit, as the
    // palette's mode asks.
    void RebeamAndRespace(CMeasure* pMeasure);
    // The document's choice that dynamics marks, hairpins and crescendos
    // belong to the staff they are put on only (else a grand staff's other
    // staff repeats them, hidden).
    bool DynamicsOnActiveStaffOnly() const;


    CScore* m_pScore;
    CTransaction* m_pTransaction;
    IScoreEditView* m_pView;
    CPart* m_pPart = nullptr;
    CScorePage* m_pPage = nullptr;
    CSystemLayout* m_pSystem = nullptr;
    CStaffLine* m_pLine = nullptr;
    ChunkGraphicEntry* m_pHotItem = nullptr;
    std::vector<std::vector<std::unique_ptr<CBitmap>>> m_pageImages;
    CDrawContext m_drawContext;
    unsigned m_partIndex = 0;
    int m_pageIndex = 0;
    int m_systemIndex = 0;
    int m_lineIndex = 0;
    int m_voice = 1; // 1 to 4; a new score starts on the first voice
    unsigned m_layoutStamp = 0;
    std::unique_ptr<CScoreSelection> m_pSelection;
    int m_controllerFlags = 0;
    bool m_bEditVelocity = false;
    bool m_bEditTempo = false;
    CPoint m_pressDevPoint{};
    CPoint m_pressPoint{};
    bool m_renderForOutput = false;
    std::unique_ptr<CTextEditor> m_pTextEditor;
    int m_textEditKind = TEXT_EDIT_NONE;
    std::unique_ptr<CScoreSelection> m_pPendingSelection;
    FormatScorePrompt m_formatScorePrompt;
    FormatScoreChoices m_lastFormatChoices;
    std::unique_ptr<CDragFeedback> m_pDragFeedback;
    int m_dragMode = DRAG_NONE;
    // A Select band started with Ctrl adds to the selection there was.
    bool m_bMergeSelection = false;
    // The dragged handle across relayouts: (object id, kind, number).
    std::tuple<unsigned, unsigned, unsigned> m_dragAnchor{};
    std::unique_ptr<CSelectionRect> m_pSelectionRect;
    CString m_strStatusMessage;
    std::unique_ptr<NoteRestTools> m_pNotes;
    std::unique_ptr<SignatureTools> m_pSignatures;
    std::unique_ptr<MarkTools> m_pMarks;
    std::unique_ptr<SpannerTools> m_pSpanners;
    std::unique_ptr<TextTools> m_pTexts;
    std::unique_ptr<StructureTools> m_pStructure;
};

} // namespace qv
