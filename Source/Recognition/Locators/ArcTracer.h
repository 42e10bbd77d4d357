// CArcTracer: everything curved or bracket-shaped on one page. The curve
// pass (CurveLocator.cpp) scans each staff's band for long horizontal runs
// and hands them to the shape tests: endings (Endings.cpp), hairpins
// (Hairpins.cpp) and the arc tracing of ties and slurs from the run at a
// curve's apex (ArcTrace.cpp); the ties between noteheads that are too
// short for tracing are searched from the located notes (Ties.cpp). The
// records stay here until the page is emitted (EmitAll) and cleared.
//
// The tracer works on the unerased run image of the page, after the stems,
// beams and noteheads of every staff are known. It belongs to one page
// locator and one worker thread.
#pragma once

#include "Ids/ToolIds.h"
#include "Recognition/Locators/Endings.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/ocr/OcrResults.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace glyphon {
class Glyphon;
}

namespace qv {

class CArcTracer;
class CLocStave;
class CPageLocator;
struct CLocNote;
class CRunImage;
class CScoreBuilder;
struct PageImages;
struct StaffEntry;
struct StaffTable;

// Palette tools the arc records are kinds of.
inline constexpr int kArcTie = ID_TOOL_TIE;
inline constexpr int kArcSlur = ID_TOOL_LEGATO;
inline constexpr int kArcCrescendo = ID_TOOL_HAIRPIN_OPENING;
inline constexpr int kArcDiminuendo = ID_TOOL_HAIRPIN_CLOSING;

struct CurvePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CurvePoint&) const = default;
};

// A straight line through two points, for the tracer's continuations and a
// hairpin's two legs.
struct ArcLine {
    CurvePoint a;
    CurvePoint b;
    // The line's row at column x (b's row for a vertical line).
    int YAt(int x) const;
};

// One traced arc (tie or slur) or hairpin.
struct CArcheInfo {
    IntRect bounds;   // the apex run fitted to the stroke; a hairpin's wedge
    int32_t staff = 0;
    int32_t kind = kArcTie;
    ArcLine lineA;    // scratch; a hairpin's upper leg
    ArcLine lineB;    // a hairpin's lower leg
    int32_t emitted = 0;
    CurvePoint start;   // left end
    CurvePoint end;     // right end
    IntRect span;     // see UpdateSpanRect
    int32_t below = 0; // 1 for a cup: the curve lies below its ends

    bool IsHairpin() const { return kind == kArcCrescendo || kind == kArcDiminuendo; }
    // From the ends across, and from the apex to the lower (cap) or upper
    // (cup) end.
    void UpdateSpanRect();
    // Whether this new arc is the same curve as the recorded one, which may
    // take this one's values or grow by it.
    bool MergeInto(CArcheInfo& recorded) const;
};

// The steps of the curve pass and the emission that belong to tuplets,
// which are looked for over beams, at their brackets and at located
// digits. The pass calls them at their places when a tuplet finder is set
// (SetTupletSteps); without one, brackets are left to the arc tests.
class CArcTupletSteps {
public:
    virtual ~CArcTupletSteps() = default;
    // Before the staves are scanned.
    virtual void FindOverBeams(CArcTracer& tracer) = 0;
    // A run of the top-down scan, outside the staff, offered as a bracket
    // line; true when it became (part of) a tuplet.
    virtual bool FindBracket(CArcTracer& tracer, const IntRect& run) = 0;
    // After every staff was scanned and its ties searched.
    virtual void FindAtDigits(CArcTracer& tracer) = 0;
    // After the closed arcs are dropped: brackets still missing a hook.
    virtual void CompleteBrackets(CArcTracer& tracer) = 0;
    // Whether a traced arc is a tuplet's curved bracket (it is then taken as
    // the tuplet and not recorded as an arc).
    virtual bool ArcToTuplet(CArcTracer& tracer, const CArcheInfo& arc) = 0;
    // Whether a run lies inside a recorded bracket (the arc tracing skips it).
    virtual bool RunInBracket(const IntRect& run) const = 0;
    // Whether an arc's span was a tuplet's bracket (it is not emitted).
    virtual bool CoversArc(const IntRect& span) const = 0;
    // The page's tuplets into the builder.
    virtual void Emit(CScoreBuilder& builder, int nCursor) = 0;
    // A new page.
    virtual void Clear() = 0;
};

class CArcTracer {
public:
    // The run image belongs to the page recogniser, the tracer to the page
    // locator; both outlive the records.
    CArcTracer(const CRunImage* pRuns, CPageLocator* pLocator);
    ~CArcTracer();
    CArcTracer(const CArcTracer&) = delete;
    CArcTracer& operator=(const CArcTracer&) = delete;

    // ---- the pass ------------------------------------------------------
    // Every staff of the table: its band's runs to the shape tests, then the
    // ties between its notes; closed arcs dropped at the end. Stave-parameter
    // exceptions go to the caller.
    void Run(const StaffTable& table);
    // How the text under an ending's line is read: the symbols found in a
    // page rectangle (none: no numbers are read).
    using AreaReader = std::function<OcrSymbolList(const IntRect&)>;
    void SetAreaReader(AreaReader reader) { m_reader = std::move(reader); }
    // How one digit (or two) cut out under the line is read as a number (-1
    // when nothing numeric is read); asked where the area gave no number.
    using NumberReader = std::function<int(const IntRect&)>;
    void SetNumberReader(NumberReader reader) { m_numberReader = std::move(reader); }
    // A reader that makes a text engine of the page's symbol engine for each
    // digit. The page and engine must outlive it.
    static NumberReader TextEngineNumberReader(glyphon::Glyphon* pEngine, const PageImages& page);
    void SetTupletSteps(CArcTupletSteps* pSteps) { m_pTuplets = pSteps; }
    CArcTupletSteps* TupletSteps() const { return m_pTuplets; }
    // The short-tie network's code (207 a tie below its notes, 208 above)
    // for a window; the page's engine when none is set.
    using TieClassifier = std::function<int(const SizeRect& window)>;
    void SetTieClassifier(TieClassifier classify) { m_tieClassifier = std::move(classify); }

    // ---- records -------------------------------------------------------
    const std::vector<std::unique_ptr<CArcheInfo>>& Arcs() const { return m_arcs; }
    const std::vector<std::unique_ptr<CEnding>>& Endings() const { return m_endings; }
    int AddArc(const CArcheInfo& arc);
    void Clear();

    // Ties and slurs (two sweeps, the second allowing slurs), hairpins, the
    // tuplets, then the endings, each once.
    void EmitAll(CScoreBuilder& builder, int nCursor);

    // The two heads of one position on neighbouring stems of the arc's
    // staff that lie nearest to its two ends (by the sum of the squared
    // distances), within the columns the arc spans and as much again on
    // either side and from its apex to three spaces past its ends.
    bool FindNotePair(const CArcheInfo& arc, IntRect& left, IntRect& right) const;
    // The note at the position on the nearest stem right of stem c that
    // has one; with chordWidth 0 or more only in the next chord (the stems
    // within chordWidth columns of the first note-carrying one).
    static const CLocNote* PartnerNote(CLocStave& stave, int c, int notePos, int chordWidth);
    // Whether a head of the arc's staff stands between its ends under its
    // bow: the arc passes over a chord, as a slur does and a tie never.
    bool SpansAChord(const CArcheInfo& arc) const;
    // Whether an arc's span is the bow of a fermata a note group holds.
    bool HitsFermata(const IntRect& span) const;

    // ---- the current staff (public for the tuplet steps) ---------------
    // Makes staff i current: its parameters and line model.
    void SelectStaff(int i);
    int CurrentStaff() const { return m_staff; }
    int StaffCount() const { return m_staffCount; }
    const StaveParams& Params() const { return m_params; }
    const CRunImage& Runs() const { return *m_pRuns; }
    CPageLocator* Locator() const { return m_pLocator; }
    int Space() const { return m_S; }
    int HeadWidth() const { return m_W; }
    int BeamThickness() const { return m_B; }
    int StaffHeight() const { return m_H; }
    int LineWeight() const { return m_Lw; }
    // Staff k's top and bottom line at column x (the current staff when k
    // is -1).
    int TopY(int x, int k = -1) const;
    int BottomY(int x, int k = -1) const;

    // ---- shape tests (one run or seed each; true when recorded) --------
    bool TraceCapArc(const IntRect& seed);
    bool TraceCupArc(const IntRect& seed);
    bool TraceThinCapArc(const IntRect& seed);
    bool TraceThinCupArc(const IntRect& seed);
    bool FindCrescendo(const IntRect& run);
    bool FindDiminuendo(const IntRect& run);
    bool FindEnding(const IntRect& run);
    void FindTies();
    bool ExamineRun(const IntRect& run, bool bTopDown);

    // The staff an arc near staff k belongs to: the neighbour it lies
    // closer to (side +1 a cup above k, -1 a cap below k).
    int ChooseArcStaff(int k, int side, int x, int y) const;

    // ---- tie search and line following (Ties.cpp) ----------------------
    struct ColumnRuns {
        std::vector<std::pair<int, int>> rows; // (first, last) top to bottom
        int column = 0;
    };
    // From a start column run, column by column in dir (±1), the point
    // where the line ends. mode 1: a curve above the notes, -1 below, 0 no
    // end test.
    CurvePoint FollowLineFromApex(int firstRow, int lastRow, int column, int dir, int mode);
    bool IsTieBetweenNotes(const SizeRect& left, const SizeRect& right, int dir, const SizeRect& apex, CurvePoint a,
                           CurvePoint b) const;
    // The y of a stave line of the current staff that lies at the rows
    // first..last of column x, or -1.
    int StaffLineNear(int first, int last, int x) const;
    // Whether the box meets a note-carrying stem's ends near its staff.
    bool OverlapsNoteOrStem(const SizeRect& box) const;

private:
    struct RowRun {
        int s = 0;
        int e = 0;
        bool black = false;
        int Length() const { return e - s; }
    };
    RowRun RunInRow(int x, int y) const;
    RowRun RunInColumn(int x, int y) const;
    bool Black(int x, int y) const;
    std::vector<std::pair<int, int>> ConnectedRuns(const std::vector<std::pair<int, int>>& rows, int x) const;

    // ---- arc tracing (ArcTrace.cpp) ------------------------------------
    void GetTraceBand(CurvePoint p, int& bandTop, int& bandBottom) const;
    // A leg followed row by row from p, downwards (dy 1) or upwards (-1),
    // along its left (leftEdge) or right edge; false when p is white.
    bool TraceLeg(CurvePoint p, CurvePoint& out, int dy, bool leftEdge, bool first, int seedX);
    bool CrossJunction(CurvePoint p, CurvePoint& out, int dy, bool leftEdge, int seedX, bool first);
    // The ends of a seed's traced legs, the leg heights checked, the apex
    // fitted, the kind by the ends' heights; false for a flat stroke.
    bool ShapeArc(const IntRect& seed, bool cap, CurvePoint left, CurvePoint right, CArcheInfo& arc) const;
    bool TraceArc(const IntRect& seed, bool cap);
    bool TraceThinArc(const IntRect& seed, bool cap);
    bool ThinLeg(CurvePoint p, CurvePoint& out, int dy, bool leftEdge);
    bool ExtendEnd(CurvePoint seed, CurvePoint& out, int dy, bool leftward);
    IntRect FitSeedThickness(const IntRect& seed, bool cap) const;
    bool IsThinSeed(const IntRect& seed) const;
    bool IsFlatOrSolidArc(const CArcheInfo& arc) const;
    bool IsFlatOrSolidThinArc(const CArcheInfo& arc) const;
    bool EndShareTooBlack(const CArcheInfo& arc) const;
    bool HasNotePairAtEnds(const CArcheInfo& arc) const;
    bool IsThickArc(const CArcheInfo& arc) const;
    bool MergeIntoExistingArc(const CArcheInfo& arc);
    bool MergeThinArc(const CArcheInfo& arc);
    void TraceArcFromRun(const IntRect& run, bool bTopDown);
    void DropClosedArcs();

    // ---- arc end refinement (ArcEnds.cpp) -------------------------------
    // One column's rows [first, last] of a stroke followed column by column.
    struct ChainRecord {
        int first = 0;
        int last = -1;
        int column = 0;
    };
    struct RunChain {
        ChainRecord left;
        ChainRecord right;
    };
    // The traced ends moved onto the strokes that join them to the two
    // heads of one position the arc most likely joins (the seed's row, the
    // arc bending up when cap); unchanged where no such stroke is found.
    void RefineArcEnds(const IntRect& seed, CurvePoint& start, CurvePoint& end, bool cap) const;
    // A stroke followed from a column run in dir (+1 right, -1 left); true
    // when it ran into a stave line or grew a head's height tall, false
    // when it broke off or met the page's edge. Its columns go to visited.
    bool FollowRunChain(int first, int last, int column, int dir, RunChain& chain,
                        std::vector<ChainRecord>& visited) const;
    // The strokes of a window beside a head, its columns from the head's
    // side onwards in dir.
    void CollectRunChains(const IntRect& window, int dir, std::vector<RunChain>& chains) const;
    // Whether the stroke, shaped as the arc's end near it is, runs on
    // through connected ink from its end beside the head to the point p.
    bool ChainReachesEnd(const RunChain& chain, CurvePoint p, int dir, bool cap) const;

    // ---- hairpins (Hairpins.cpp) ---------------------------------------
    bool FollowLineDown(CurvePoint& p, CurvePoint ref, bool leftEdge) const;
    bool IsWedge(const CArcheInfo& arc, bool crescendo) const;
    bool HitsStaff(CArcheInfo& arc) const;

    // ---- ties (Ties.cpp) -----------------------------------------------
    void SearchTieRegion(const IntRect& left, const IntRect& right, int dir);
    void TestTieApex(const IntRect& left, const IntRect& right, int dir, const SizeRect& apex,
                     std::vector<std::pair<CurvePoint, CurvePoint>>& tested);
    int FindLineCrossingColumn(const std::vector<std::pair<int, int>>& rows, int column, int step,
                               std::vector<std::pair<int, int>>& out) const;

    // ---- endings (Endings.cpp) -----------------------------------------
    void ReadEndingNumbers(CEnding& ending) const;
    void ScanBand(const IntRect& band);

    const CRunImage* m_pRuns;
    CPageLocator* m_pLocator;
    AreaReader m_reader;
    NumberReader m_numberReader;
    CArcTupletSteps* m_pTuplets = nullptr;
    TieClassifier m_tieClassifier;
    const StaffTable* m_pTable = nullptr;
    StaveParams m_params;
    const StaffEntry* m_pEntry = nullptr;
    int m_staff = 0;
    int m_staffCount = 0;
    int m_S = 0, m_W = 0, m_B = 0, m_H = 0, m_Lw = 0;
    int m_minSpread = 0;
    int m_junctionDepth = 0; // legs resumed past stave lines, nested
    std::vector<std::unique_ptr<CArcheInfo>> m_arcs;
    std::vector<std::unique_ptr<CEnding>> m_endings;
};

} // namespace qv
