// CPageLocator: the working set of symbol location for one recognition
// worker. It holds the location managers (one per symbol kind), the two
// stroke finders and the workspaces of up to 64 staves, created when a
// locator first asks for a staff; it answers the page geometry the locators
// share and, at the end of a page, emits everything into the score builder
// and empties itself for the next page. It belongs to one worker thread and
// is never locked.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Locators/ArcTracer.h"
#include "Recognition/Locators/LocMgr.h"
#include "Recognition/Locators/LocMgrBeam.h"
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/MultiRest.h"
#include "Recognition/Locators/StrokeScan.h"
#include "Recognition/Locators/Tablature.h"
#include "Recognition/Locators/Tuplets.h"
#include "Recognition/PageAnalysis/OttavaLocator.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace glyphon {
class Glyphon;
}

namespace qv {

class CLocMgrLongPedal;
class CLocMgrBarline;
class ArpeggioList;
class CLocMgrMeasureRepeat;
class CLocStave;
class CLocStem;
class CRunImage;
class CScoreBuilder;
class DynamicMarks;
struct PageBitmapInfo;
struct StaffEntry;
struct StaffTable;
struct StaveParams;
class CLocMgrJumps;
class CLocMgrGuitarChord;
class CLocMgrGraceNotes;
class CLocMgrFingering;
class CLocMgrTimeSign;
class FingeringCandidates;

inline constexpr int kMaxLocStaves = 64;

// Which network a locator asked, for the classification log.
enum class LocNet { StemMiddle, Notehead, SolidNotehead, TimeSignNumber, SemicircleTimeSign, Flag, Dot };

class CPageLocator {
public:
    // The run image and the holder of the current staff table belong to the
    // page recogniser and outlive the page locator.
    CPageLocator(const CRunImage* pRuns, StaffTable* const* ppStaffTable);
    ~CPageLocator();
    CPageLocator(const CPageLocator&) = delete;
    CPageLocator& operator=(const CPageLocator&) = delete;

    // The page's classifier engine, set at the start of each page.
    void SetEngine(glyphon::Glyphon* pEngine) { m_pEngine = pEngine; }
    glyphon::Glyphon* Engine() const { return m_pEngine; }
    // Called with every classification a locator asks for (for measuring
    // the networks on real windows); none by default.
    using ClassifyLog = std::function<void(LocNet net, const glyphon::SymbolBox& window, int code)>;
    void SetClassifyLog(ClassifyLog log) { m_log = std::move(log); }
    // The stem-middle network's code for the window, 0 without an engine.
    int ClassifyStemMiddle(const glyphon::SymbolBox& window);
    // The notehead networks' codes (169 solid, 170 hollow, 171 none), 0
    // without an engine: NoteheadsNet confirms hollow heads measured on a
    // stem, SolidNoteheadsNet the heads of the second candidate list.
    int ClassifyNotehead(const glyphon::SymbolBox& window);
    int ClassifySolidNotehead(const glyphon::SymbolBox& window);
    // The flag network's code (202 one flag ... 206 five, 171 none), 0
    // without an engine.
    int ClassifyFlag(const glyphon::SymbolBox& window);
    // The dot network's code (15 a dot, 171 none), 0 without an engine.
    int ClassifyDot(const glyphon::SymbolBox& window);
    // Flags drawn as solid blocks (hymnal fonts) are counted by their height
    // instead of by the flag network; off unless the recognition options say so.
    void SetHymnalFlags(bool b) { m_hymnalFlags = b ? 1 : 0; }
    bool HymnalFlags() const { return m_hymnalFlags != 0; }

    const CRunImage& Runs() const { return *m_pRuns; }
    StaffTable* Table() const { return m_ppStaffTable ? *m_ppStaffTable : nullptr; }

    // ---- Staff workspaces (staff i: 0 the top staff of the page) ----------
    // Staff i's workspace, created when missing; CLocExc_BadNumStave(i)
    // outside 0..63, CLocExc_NoMemory when it cannot be made.
    CLocStave* ObtainStave(int i);
    // Staff i's workspace or null; CLocExc_BadNumStave(i) outside 0..63.
    CLocStave* GetStave(int i) const;
    // The workspaces from staff 0 up to the first missing one.
    int StaveCount() const;
    CLocStem& StemOfStave(int i, int n);
    CLocStave* FindStaveByParams(const StaveParams* pParams) const;
    // The staves whose band (top to bottom line) and x range r meets, at
    // most 64, into out; their number.
    int StavesOverlapping(const SizeRect& r, int32_t* pOut) const;
    // The staff whose vertical centre is nearest r's (the lower one on a
    // tie); null without staves.
    CLocStave* NearestStave(const IntRect& r, int* pIndex = nullptr) const;
    CLocStave* ObtainNearestStave(const IntRect& r, int* pIndex = nullptr);
    // The y halfway between staff i's bottom line and staff i + 1's top
    // line at column x; page height - 1 below the last staff.
    int MidYBelowStave(int i, int x) const;
    std::array<int32_t, 2>& StaveBeamDefaults(int i);
    // Stem n of staff i leaves the beams' references, then its table.
    void RemoveStem(int i, int n);
    void ResetStaves();
    bool ThinStemPage() const { return m_thinStems != 0; }
    void SetThinStemPage(bool b) { m_thinStems = b ? 1 : 0; }

    // ---- Stems of a staff -----------------------------------------------------
    // The staff's parameters (its workspace made when missing); e1 and e2 the
    // first mean widths of solid and hollow heads.
    void SetUpStaveParams(int nStaff, const StaffEntry* pEntry, const PageBitmapInfo* pPage, int e1, int e2,
                          int nLineInk);
    // Both stroke finders over one measure stretch of the staff (the second
    // accepting strokes 2 pixels wider); their lists grow over the staff's
    // stretches. pAbove and pBelow: the neighbouring staves, or null.
    void FindStrokes(int nStaff, const StaffStretch& stretch, const StaffEntry* pAbove, const StaffEntry* pEntry,
                     const StaffEntry* pBelow, int16_t* pProfile, int16_t* pScratch);
    // The page was turned level before its staves were found: both stroke
    // finders look for thin strokes the turn stepped aside.
    void SetPageTurned(bool bTurned)
    {
        m_firstStrokes.SetPageTurned(bTurned);
        m_secondStrokes.SetPageTurned(bTurned);
    }
    // The page's staves were read from the specks of their lines: both
    // stroke finders bridge the gaps between a thin stroke's beads, and the
    // signs of a key read later are beads as well.
    void SetBeadedStrokes(bool bBeaded)
    {
        m_beadedStrokes = bBeaded;
        m_firstStrokes.SetBeadedStrokes(bBeaded);
        m_secondStrokes.SetBeadedStrokes(bBeaded);
    }
    bool BeadedStrokes() const { return m_beadedStrokes; }
    // The staff's stems from the two stroke lists; a CLocExc leaves the
    // staff with what it has.
    void SetUpStaveStems(int nStaff, int16_t** ppWorkBuffers);
    // The median stem width of every staff.
    void MeasureStemWidths();
    // The ink of staff i's lines: the upper median of the black pixels in a
    // window a staff space wide and a third of a space high over each line,
    // every staff space along the staff; 0 when no window lies on the page
    // (a staff shorter than a space, or hanging off the page).
    int MeasureLineInk(int nStaff, const StaffEntry& entry, int16_t* pProfile) const;
    // Sets the thin-stem flag when stems narrower than 3 pixels are at least
    // half as many as the others (or no stem is wider); ClearPage clears it,
    // so that a page's stems never depend on the pages its worker did before.
    void MarkThinStemPage();
    // The beam segments at the ends of every stem of every staff; a CLocExc
    // ends the pass.
    void DetectBeamSegments();
    // The heads of every stem of every staff; a CLocExc ends the pass.
    void AnalyseNotes();

    // ---- Page geometry ------------------------------------------------------
    int PageWidth() const;
    int PageHeight() const;
    // r as (x, y, width, height) cut to the page; all zero when nothing is left.
    void ClipToPage(SizeRect& r) const;
    // r as (left, top, right, bottom) cut to the page; empty when nothing is left.
    void ClipRectToPage(IntRect& r) const;
    bool RectInPage(const SizeRect& r) const;
    static bool RectsOverlapHalf(const IntRect& a, const IntRect& b);
    // Whether r touches a located clef; r becomes the clef's box.
    bool HitsClef(IntRect& r) const { return m_clefs.HasOverlapping(r); }
    // A chord diagram (staff -1) unless one within 4 pixels on every edge
    // is there already.
    void AddChordDiagram(int nStaff, const IntRect& r);
    // Whether r touches a chord diagram, whose box reaches a sixth of its
    // height higher for this (the diagram's name sits above its grid); r
    // becomes the diagram's box as added.
    bool HitsChordDiagram(IntRect& r) const;

    // ---- Ossia staves ----------------------------------------------------------
    // Whether r, a region above staff d of the table, holds a small
    // five-line staff: five rows dark over seven tenths of r's width,
    // evenly spaced within a fifth. r's bottom is first raised by staff d's
    // space; a found staff's rectangle (its top and bottom line, widened to
    // its ink) comes back in r. It is inserted as entry d, the searched
    // staff and those below moving down one, and *pRight gets its right
    // edge; a table already holding 36 staves takes none.
    bool FindOssiaStaff(int d, IntRect& r, int* pRight);

    // ---- Page completion ----------------------------------------------------
    // Emits the managers into the builder through the cursor: clefs, then
    // the note groups.
    void EmitPage(CScoreBuilder& builder, int nCursor);
    // Every note group not emitted yet, staff by staff, with its stave
    // selected; a staff the builder has no stave for is skipped.
    void EmitStaveNotes(CScoreBuilder& builder, int nCursor);
    // Empties everything the page filled.
    void ClearPage();

    CLocMgrTrash& Trash() { return m_trash; }
    CLocMgrGuitar& ChordDiagrams() { return m_guitar; }
    // The page's octave marks: found after the symbol passes, emitted with
    // the page; the text interpreter leaves their 8va alone.
    OttavaLocator& Ottavas() { return m_ottavas; }
    const OttavaLocator& Ottavas() const { return m_ottavas; }
    CLocMgrText& Texts() { return m_text; }
    CLocMgrClef& Clefs() { return m_clefs; }
    CLocMgrOssia& Ossias() { return m_ossia; }
    CLocMgrBeam& Beams() { return m_beams; }
    CLocMgrKeySign& Keys() { return m_keys; }
    // The page's tuplets, emitted after the notes they group.
    CTupletList& Tuplets() { return m_tuplets; }
    // The page's multi-measure rests, emitted last: each clears its column.
    CLocMgrMultiRests& MultiRests() { return m_multiRests; }
    // The tablature staves' frets, emitted as chords with the page.
    CTabReader& Tablature() { return m_tablature; }
    // The page's ties, slurs, hairpins and endings (the curve pass).
    CArcTracer& Arcs() { return m_arcs; }
    // The dynamic and pedal marks, and the measure repeat signs (made when
    // first asked for).
    DynamicMarks& Dynamics();
    CLocMgrMeasureRepeat& MeasureRepeats();
    // The pedal lines below the staves, each with its pedal changes.
    CLocMgrLongPedal& LongPedals();
    // The wavy lines left of chords (made when first asked for).
    ArpeggioList& Arpeggios();
    // The page's barlines: the systems' own, the line pieces page analysis
    // found, and the strokes that may be barlines (made when first asked
    // for).
    CLocMgrBarline& Barlines();
    // The segno and coda signs above the staves (made when first asked for).
    CLocMgrJumps& Jumps();
    // The chord diagrams read above the staves with their chord records,
    // emitted after the text has named them (made when first asked for).
    CLocMgrGuitarChord& GuitarChords();
    // The grace notes, emitted with the page's notes (made when first
    // asked for).
    CLocMgrGraceNotes& GraceNotes();
    // The digits the symbol dispatcher kept, and the fingerings made of
    // those no tuplet reads (both made when first asked for).
    FingeringCandidates& FingeringDigits();
    CLocMgrFingering& Fingerings();
    // The time signatures, one item a system and place (made when first
    // asked for).
    CLocMgrTimeSign& TimeSigns();
    CLocStrokeScan& FirstStrokeScan() { return m_firstStrokes; }
    CLocStrokeScan& SecondStrokeScan() { return m_secondStrokes; }

private:
    const CRunImage* m_pRuns;
    StaffTable* const* m_ppStaffTable;
    glyphon::Glyphon* m_pEngine = nullptr;
    int32_t m_createdStaves = 0;
    std::array<std::unique_ptr<CLocStave>, kMaxLocStaves> m_staves;
    uint8_t m_thinStems = 0;
    uint8_t m_hymnalFlags = 0;
    bool m_beadedStrokes = false;
    CLocStrokeScan m_firstStrokes;
    CLocStrokeScan m_secondStrokes;
    CLocMgrTrash m_trash;
    CLocMgrGuitar m_guitar;
    CLocMgrText m_text;
    CLocMgrClef m_clefs;
    CLocMgrOssia m_ossia;
    OttavaLocator m_ottavas{m_pRuns};
    CLocMgrBeam m_beams{this};
    CLocMgrKeySign m_keys{this};
    CTupletList m_tuplets;
    CLocMgrMultiRests m_multiRests{this};
    CTabReader m_tablature{m_pRuns};
    CArcTracer m_arcs{m_pRuns, this};
    std::unique_ptr<CLocMgrBarline> m_pBarlines;
    std::unique_ptr<DynamicMarks> m_pDynamics;
    std::unique_ptr<CLocMgrMeasureRepeat> m_pMeasureRepeats;
    std::unique_ptr<CLocMgrJumps> m_pJumps;
    std::unique_ptr<CLocMgrGuitarChord> m_pGuitarChords;
    std::unique_ptr<CLocMgrGraceNotes> m_pGraceNotes;
    std::unique_ptr<FingeringCandidates> m_pFingeringDigits;
    std::unique_ptr<CLocMgrFingering> m_pFingerings;
    std::unique_ptr<CLocMgrTimeSign> m_pTimeSigns;
    std::unique_ptr<CLocMgrLongPedal> m_pLongPedals;
    std::unique_ptr<ArpeggioList> m_pArpeggios;
    std::array<std::array<int32_t, 2>, kMaxLocStaves> m_beamDefaults{};
    ClassifyLog m_log;
};

} // namespace qv
