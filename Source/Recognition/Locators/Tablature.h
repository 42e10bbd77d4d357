// Tablature fret numbers: on every four- or six-line staff, the digits
// written on its lines between its barlines are found, read, joined into
// frets 10 to 19 where a 1 stands before another digit, and grouped into
// columns, each of which becomes one tablature chord with a note per fret.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <functional>
#include <utility>
#include <vector>

namespace qv {

class CRunImage;
class CScoreBuilder;
struct BarlineTable;
struct StaffTable;

struct CTabFret {
    IntRect rect;
    int staff = 0;
    int line = 0;   // 0 the staff's top line
    int value = -1; // -1 unread, or joined into the fret before it
    int space = 0;  // the staff's line spacing there
};

struct CTabColumn {
    IntRect rect; // all its frets
    int staff = 0;
    std::vector<CTabFret> frets;
    // The rhythm printed over the staff: the duration code of the stem
    // standing over the column (0 none read) and its dots.
    int code = 0;
    int dots = 0;
};

class CTabReader {
public:
    // The number the text engine reads in a box of the page, -1 for none.
    using NumberReader = std::function<int(const IntRect&)>;

    // The page locator is made before its page has a run image (a test may
    // never give it one), so the reader holds the pointer and reads it only
    // when it runs.
    explicit CTabReader(const CRunImage* pRuns) : m_pRuns(pRuns) {}

    // Staves whose start shows a treble, bass or C clef: a five-line staff
    // whose lines were found one short or one too many, never tablature.
    void SetPitchedStaves(std::vector<int> staves) { m_pitched = std::move(staves); }
    // The clefs' boxes, with their staves: a tablature clef's letters on
    // the lines are no frets.
    void SetClefBoxes(std::vector<std::pair<int, IntRect>> boxes) { m_clefs = std::move(boxes); }
    // The page's frets and their columns.
    void Run(const StaffTable& table, const BarlineTable& barlines, const NumberReader& read);
    // Candidates on the lines of each four- or six-line staff, measure by
    // measure between its barlines.
    void FindCandidates(const StaffTable& table, const BarlineTable& barlines);
    // The ink standing out of line j (row y) in the strip, as frets: the
    // digit's rows around the line, its columns out to any ink off the
    // line's own rows; not ink filling the strip edge to edge, running out
    // of it, or inside a clef.
    void ScanLine(const IntRect& strip, int y, int j, int staff);
    // Each fret's number; a box as wide as tall that reads as none is read
    // again as two, cut at its emptiest column (a 1 close to its 0).
    void ReadDigits(const NumberReader& read);
    // Unread frets go; a 1 with a digit just after it on its line (closer
    // than the wider of the two, or half a space for narrow digits) becomes
    // 10 and more.
    void JoinDigits();
    void GroupColumns();
    // The rhythm printed over a tablature staff: over each column a stem
    // (a short one a half note's), with a beam or flag for each halving
    // beside its top and a dot beside its foot.
    void ReadRhythm(const StaffTable& table);
    // r overlaps a fret by more than half of the smaller of the two.
    bool HitsFret(const IntRect& r) const;
    // One tablature chord a column, a note per fret (string 0 the lowest
    // line); the chords made.
    int Emit(CScoreBuilder& builder, int nCursor, const StaffTable& table) const;
    void Clear();

    const std::vector<CTabFret>& Frets() const { return m_frets; }
    const std::vector<CTabColumn>& Columns() const { return m_columns; }

private:
    const CRunImage& Runs() const { return *m_pRuns; }

    const CRunImage* m_pRuns;
    std::vector<CTabFret> m_frets;
    std::vector<CTabColumn> m_columns;
    std::vector<int> m_pitched;
    std::vector<std::pair<int, IntRect>> m_clefs;
};

} // namespace qv
