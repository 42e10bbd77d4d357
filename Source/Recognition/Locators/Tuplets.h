// Tuplets of a page: a number (3, 5, 6, ...) over or under a group of notes,
// beside a beam or inside a bracket whose hooks point at the notes.
//
// CTuplet is one found tuplet: its two hooks (for a number over a beam,
// pseudo hooks filling the beam's band on both sides of the number), the
// number and where it stands, and how it was found. TupletNumberReader reads
// the number inside a search box from what the page already read (the text
// engine's symbols) and, failing that, from the ink of the box through the
// digit classifier. CTupletList holds the page's tuplets, merges bracket
// halves, drops duplicates and emits each tuplet once into the score
// builder. The searches (over beams, from bracket lines, beside digits)
// fill it; everything fails silently, a number that cannot be read dropping
// its tuplet.
#pragma once

#include "Recognition/Locators/ArcTracer.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <functional>
#include <vector>

namespace qv {

class CPageLocator;
class CRunImage;
class CScoreBuilder;
class CTextOcr;
struct StaffEntry;
struct StaffTable;

// How a tuplet was found; only the first three are emitted.
enum TupletOrigin { kTupletFromArc = 0, kTupletFromBracket = 1, kTupletOverBeam = 2, kTupletHalf = 3 };

struct CTuplet {
    int side = 0;  // -1 above the notes (hooks down), +1 below (hooks up)
    int staff = 0; // page staff index
    IntRect box;   // both hooks
    IntRect leftHook;
    IntRect rightHook;
    int number = 3;
    IntRect numberBox;
    int origin = kTupletHalf;
    // A half's line: its rows at its left and right ends (-1 unknown) and
    // its hook's length.
    int lineLeftRow = -1;
    int lineRightRow = -1;
    int hookLength = 0;
    // A number read over a beam: the rows between it and the beam.
    int beamGap = 0;

    bool HasBothHooks() const { return !leftHook.IsEmpty() && !rightHook.IsEmpty(); }
    // A hook widens the box to it: the outer edge on its side, the larger
    // vertical span.
    void SetLeftHook(const IntRect& r);
    void SetRightHook(const IntRect& r);
    // Numbers below 2 are taken as 3, the commonest group.
    void SetNumber(int n) { number = n < 2 ? 3 : n; }
    // r touches or overlaps the box, edges included.
    bool BoxIntersects(const IntRect& r) const;
    // Both hooks set and r inside the box widened by 10 pixels.
    bool BoxCovers(const IntRect& r) const;
    // The number box covers more than 649/1000 of r.
    bool NumberCovers(const IntRect& r) const;
};

// Reads a tuplet number in a search box.
class TupletNumberReader {
public:
    // The digit the classifier reads in a box of the page (left, top,
    // right, bottom), -1 when none.
    using DigitOcr = std::function<int(const IntRect&)>;

    // pPageText: the page's text engine with the lines it read, or null.
    // pTimeSignatures: the located time signatures' boxes, whose digits are
    // never a tuplet's, or null.
    TupletNumberReader(const CRunImage& runs, const CTextOcr* pPageText, DigitOcr ocr,
                       const std::vector<IntRect>* pTimeSignatures = nullptr);

    // The number 2..10 in the search box near the staff, -1 otherwise;
    // *pFound gets where it stands.
    int ReadNumber(const IntRect& search, const StaffEntry& staff, IntRect* pFound);
    // The same where a stave line may run through the digit and the number
    // must be nExpected (the count of a beam's notes): a digit misread with
    // the lines along its top and bottom is read again between them.
    int ReadNumberAcrossLine(const IntRect& search, const StaffEntry& staff, int nExpected, IntRect* pFound);
    // The number over or under a beam of nExpected notes: a digit off the
    // lines whose edge a scan joined to a line misreads with it, and is read
    // again without the line, taken where it then reads nExpected.
    int ReadNumberOfNotes(const IntRect& search, const StaffEntry& staff, int nExpected, IntRect* pFound);
    // The digit between a bracket's two halves: the ink of the gap's
    // columns, from the rows of the box outward over rows whose ink stays
    // inside those columns (a beam beyond runs on past them), across two
    // white rows at most (a scan parts a 5's flag from its bowl); -1 when
    // it reads none.
    int ReadNumberInGap(const IntRect& gap, const StaffEntry& staff, IntRect* pFound) const;
    // A digit (bOneDigit) or a number of one or two digits, -1 when none.
    int ReadDigit(const IntRect& search, const StaffEntry& staff, bool bOneDigit, IntRect* pFound,
                  std::vector<IntRect>* pTried);

    // The ink box around the search box's centre: rows outward from its
    // middle row while their ink (stave lines left out) stays within the
    // width limit; empty without ink.
    IntRect GrowDigitBox(const IntRect& search, const StaffEntry& staff, int nLimit) const;
    // A box straddling the top (bottom) line moved just above (below) it.
    bool MoveDigitBoxOffStaff(IntRect& r, const StaffEntry& staff) const;

    // The size of a tuplet's digit (of nCharacters digits side by side).
    static bool DigitSized(const IntRect& r, int nSpace, int nCharacters);

private:
    // A lone digit the page's text engine read over r (a letter within a
    // space beside it makes it a word's).
    int PageSymbolDigit(const IntRect& r, const StaffEntry& staff, IntRect* pFound) const;
    int OcrDigitIn(IntRect& r, const StaffEntry& staff) const;
    static bool CrossesLine(const IntRect& r, const StaffEntry& staff);
    // The text engine read a letter over most of r (a chord name's 7, a
    // lyric's o): no tuplet's digit.
    bool LetterOver(const IntRect& r) const;
    int ReadSecondDigit(const StaffEntry& staff, IntRect& r, int nValue, std::vector<IntRect>* pTried);
    // The black run through (x, y), or the nearer one beside a white x;
    // false when neither lies inside [from, to).
    bool RunNear(int x, int y, int from, int to, int* pStart, int* pEnd) const;

    const CRunImage& m_runs;
    const CTextOcr* m_pPageText;
    DigitOcr m_ocr;
    const std::vector<IntRect>* m_pTimeSignatures;
    bool m_bAcrossLine = false;
    int m_nExpected = -1;
};

class CTupletList {
public:
    void Clear() { m_tuplets.clear(); }
    int Count() const { return int(m_tuplets.size()); }
    const CTuplet& At(int i) const { return m_tuplets.at(std::size_t(i)); }
    void Append(const CTuplet& t) { m_tuplets.push_back(t); }
    // A half bracket: dropped when a recorded tuplet's box already touches
    // it; joined to a recorded opposite half on its side, level with it
    // within two beam thicknesses and less than three noteheads away, when
    // readBetween reads a number in the window between them (-1 for none);
    // else recorded as it is. A bracket piece beside a number read over
    // a beam of another staff or side first removes that reading.
    using NumberBetween = std::function<int(const IntRect& window, IntRect* pNumberBox)>;
    void AddTuplet(const CTuplet& candidate, int nBeam, int nHeadWidth, const NumberBetween& readBetween);
    bool IsDuplicate(int i) const;
    // Both hooks, not a lone half, not a duplicate.
    bool IsEmittable(int i) const;
    // The first emittable tuplet whose number covers r, or null.
    const CTuplet* FindTupletAt(const IntRect& r) const;
    // Brackets first, then numbers over beams, then arcs; each emittable
    // tuplet once, after the notes it groups.
    int EmitAll(CScoreBuilder& builder, int nCursor, const StaffTable& table) const;

private:
    std::vector<CTuplet> m_tuplets;
};

// The number window between two hooks (or beside a lone one, a wide).
IntRect TupletNumberWindow(const CTuplet& t, int a);

// The tuplet steps of the page's curve pass: the numbers over the beams
// before the staves are scanned, the bracket lines its band scan offers,
// the halves beside the digits the page's text engine read after the
// scan, the traced bows with a number inside them (a curved bracket), and
// the emission after the arcs, into and out of the locator's list. (Half
// brackets completed along their line are not looked for.)
class CTupletSteps : public CArcTupletSteps {
public:
    CTupletSteps(CPageLocator& locator, const CTextOcr* pPageText, TupletNumberReader::DigitOcr ocr,
                 std::vector<IntRect> timeSignatures);

    void FindOverBeams(CArcTracer& tracer) override;
    bool FindBracket(CArcTracer& tracer, const IntRect& run) override;
    void FindAtDigits(CArcTracer& tracer) override;
    void CompleteBrackets(CArcTracer&) override {}
    bool ArcToTuplet(CArcTracer& tracer, const CArcheInfo& arc) override;
    bool RunInBracket(const IntRect& run) const override;
    bool CoversArc(const IntRect& span) const override;
    void Emit(CScoreBuilder& builder, int nCursor) override;
    void Clear() override;

private:
    // A number read in an arc's bow that is no note's head, sign or dot
    // and has no bracket's line beside it.
    bool LoneNumber(const IntRect& r, int s) const;

    CPageLocator& m_locator;
    const CTextOcr* m_pPageText;
    std::vector<IntRect> m_timeSignatures;
    TupletNumberReader m_reader;
};

// One run of row nRow from nStart to nEnd (exclusive) of staff nStaff's band
// examined as a bracket or half of one.
void ExamineTupletBracket(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list, int nStaff, int nStart,
                          int nEnd, int nRow);

// Every straight thin line sloping across the rows of a staff's band (a
// bracket over a rising or falling group of notes, which leaves no long run
// on any row) examined as a bracket or a half of one.
void FindSlantedTupletBrackets(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list);

// A digit the page read, as a tuplet's number may be.
struct TupletDigit {
    IntRect box;
    int value = -1;
};

// Beside every digit 3, 5 or 6 of the list, the bracket's halves on its
// left and right: thin lines outside the staff ending in a hook, joined
// around the number.
void FindTupletsAtDigits(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list,
                         const std::vector<TupletDigit>& digits);

// Every beam of at least two stems whose band has a number 2..10 beside it
// on the side away from the notes (or off the staff, or among its stems)
// becomes a tuplet over the beam.
void FindTupletsOverBeams(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list);

} // namespace qv
