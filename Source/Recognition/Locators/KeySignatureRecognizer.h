// The key-signature recognisers: each walks every stave of the page from
// left to right and writes one candidate per row of sharps, flats or
// naturals that fits its clef's places, whatever clef the stave carries
// (a key may stand at a line's start or at a change inside it). Sharps and
// naturals are found as pairs of upright strokes by the black of narrow
// bands at the stave positions, flats by the extent of the strokes the stem
// passes left over; the symbol network confirms every sign. The key
// manager lets the candidates of all recognisers compete.
#pragma once

#include "Recognition/Locators/DarkBands.h"
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class CLocStave;
class CPageLocator;

// The stave positions (half spaces down from the top line) of a clef's seven
// sharps and seven flats in key order; kind 0 treble, 1 bass, 2 tenor, 3
// alto, 4 none (all -1), 5 soprano.
const std::array<int, 7>& KeySharpPositions(int clefKind);
const std::array<int, 7>& KeyFlatPositions(int clefKind);

// The look of one upright stroke of a sharp or natural: per stave position
// the black per mille of a two-column band there, at least (dark) or at
// most a threshold.
struct BandTemplate {
    struct Test {
        int position = 0;
        int threshold = 0;
        bool dark = false;
    };
    std::array<Test, 20> tests{};
    int count = 0;
    int centre = 0;
    // A full template takes no more tests.
    void Add(int position, int threshold, bool dark);
};

// The template of a stroke centred on position c for the C clefs and the
// naturals: dark at c (a space) or beside it (a line), light far off.
BandTemplate CClefTemplate(int c);

// The black pixels of every stave's band (four spaces above and below its
// lines) as running sums, so that the recognisers' many narrow rectangles
// are counted at once; built once a page and shared by all recognisers.
class KeyInkCounts {
public:
    void Build(const CPageLocator& locator);
    // The black pixels of columns left..right-1, rows top..bottom-1; -1 when
    // the rectangle does not lie inside the stave's band.
    int Count(int stave, int left, int top, int right, int bottom) const;

private:
    struct Band {
        int x0 = 0, y0 = 0, width = 0, height = 0;
        std::vector<int32_t> sums; // (height + 1) x (width + 1)
    };
    std::vector<Band> m_bands;
};

class KeySignatureRecognizer {
public:
    explicit KeySignatureRecognizer(CPageLocator* pLocator) : m_pLocator(pLocator) {}
    virtual ~KeySignatureRecognizer() = default;
    KeySignatureRecognizer(const KeySignatureRecognizer&) = delete;
    KeySignatureRecognizer& operator=(const KeySignatureRecognizer&) = delete;

    // Every stave of the page into the group (never beyond its capacity);
    // the number of records written.
    int RunAllStaves(KeyCandidateGroup& group);
    // One stave's candidates from record next on; the index after the last
    // one kept.
    virtual int ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next);
    // Counts to take the black from instead of the run image (its own stave
    // band by band); none by default.
    void SetInkCounts(const KeyInkCounts* pCounts) { m_pCounts = pCounts; }

protected:
    virtual void InitCandidate(KeySignatureCandidate&) {}
    // The column to search on from after a signature's first two signs, -1
    // when none starts at or after x.
    virtual int FindSignatureStart(CLocStave&, int, KeySignatureCandidate&) { return -1; }
    virtual void ExtendSignature(CLocStave&, KeySignatureCandidate&) {}

    // A fresh record of the stave: its index, then InitCandidate.
    void StartRecord(CLocStave& stave, KeySignatureCandidate& r);

    StaveLinesAt LinesAt(const CLocStave& stave, int x) const;
    static int Space(const CLocStave& stave);
    static int LeftEnd(const CLocStave& stave);
    static int RightEnd(const CLocStave& stave);
    // The black pixels of columns left..right-1, rows top..bottom-1.
    int Black(int left, int top, int right, int bottom) const;
    // The black per mille of the band of columns x and x + 1, rows
    // top..bottom-1, measured in its darker column: engravers draw a sharp's
    // or a natural's strokes a pixel wide at 300 dpi, and in both columns
    // such a stroke would read half as dark as the two-pixel strokes the
    // thresholds expect.
    int BandRatio(int x, int top, int bottom) const;
    // The symbol network's code for a box; 0 without an engine.
    int Classify(const SizeRect& box) const;

    int FindTemplateColumn(const CLocStave& stave, int x, int width, const BandTemplate& t) const;
    int RefineStrokeColumn(const CLocStave& stave, int x, int p) const;
    int FindSecondStroke(const CLocStave& stave, int x, int p) const;
    bool StrokePair(const CLocStave& stave, int x, int p, SizeRect& a, SizeRect& b) const;
    bool StrokesBalanced(const SizeRect& a, const SizeRect& b) const;
    bool BandIsLight(const CLocStave& stave, const SizeRect& a, const SizeRect& b, int p, int threshold,
                     int margin) const;
    SizeRect VerifySharp(const CLocStave& stave, const SizeRect& a, const SizeRect& b, int p) const;
    void FindStrokePair(const CLocStave& stave, int x, int width, const BandTemplate& left,
                        const BandTemplate& right, SizeRect& a, SizeRect& b) const;
    // The first stroke pair from column c to the stave's end, c moved on
    // past its left stroke; false when there is none.
    bool NextStrokePair(const CLocStave& stave, int& c, const BandTemplate& left, const BandTemplate& right,
                        SizeRect& a, SizeRect& b) const;

    CPageLocator* m_pLocator;
    const KeyInkCounts* m_pCounts = nullptr;
    int m_stave = 0;
};

// Treble and bass sharps: the first sharp's left stroke by its template,
// then the second sharp's, checked, classified and extended sharp by sharp.
class SharpSignatureRecognizer : public KeySignatureRecognizer {
public:
    using KeySignatureRecognizer::KeySignatureRecognizer;
    int ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next) override;

protected:
    virtual void BuildTemplates(std::array<BandTemplate, 7>&) const {}
    virtual std::array<int, 7> GetPositions() const { return {}; }
    virtual bool CheckPair(const CLocStave&, const SizeRect*, const SizeRect*) const { return true; }

private:
    void ExtendSharps(const CLocStave& stave, const SizeRect* pair1, const SizeRect* pair2,
                      KeySignatureCandidate& r, const std::array<BandTemplate, 7>& templates,
                      const std::array<int, 7>& positions) const;
};

class TrebleSharpSignatureRecognizer : public SharpSignatureRecognizer {
public:
    using SharpSignatureRecognizer::SharpSignatureRecognizer;

protected:
    void InitCandidate(KeySignatureCandidate& r) override;
    void BuildTemplates(std::array<BandTemplate, 7>& t) const override;
    std::array<int, 7> GetPositions() const override;
    bool CheckPair(const CLocStave& stave, const SizeRect* pair1, const SizeRect* pair2) const override;
};

class BassSharpSignatureRecognizer : public SharpSignatureRecognizer {
public:
    using SharpSignatureRecognizer::SharpSignatureRecognizer;

protected:
    void InitCandidate(KeySignatureCandidate& r) override;
    void BuildTemplates(std::array<BandTemplate, 7>& t) const override;
    std::array<int, 7> GetPositions() const override;
    bool CheckPair(const CLocStave& stave, const SizeRect* pair1, const SizeRect* pair2) const override;
};

// Sharps of the tenor, alto and soprano clefs, each sharp a pair of strokes
// found by one template per stroke; every record carries clef kind 2.
class CClefSharpSignatureRecognizer : public KeySignatureRecognizer {
public:
    using KeySignatureRecognizer::KeySignatureRecognizer;
    int ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next) override;

protected:
    int FindSignatureStart(CLocStave& stave, int x, KeySignatureCandidate& r) override;
    void ExtendSignature(CLocStave& stave, KeySignatureCandidate& r) override;
    bool SharpsCentred(const CLocStave& stave, const SizeRect& a1, const SizeRect& b1, const SizeRect& a2,
                       const SizeRect& b2) const;
    bool CheckPair(const CLocStave& stave, const SizeRect* pair1, const SizeRect* pair2) const;

private:
    const std::array<int, 7>* m_pPositions = nullptr;
};

// One test of a flat's stroke: whether it covers the band at a position or
// spans the position's row, and the answer expected.
struct StrokeTest {
    int position = 0;
    bool spans = false;
    bool expected = true;
};

// The tests of one flat's stroke: always, and also when it stands far
// (more than a space and a pixel) from the flat before it.
struct StrokeTestList {
    std::vector<StrokeTest> always;
    std::vector<StrokeTest> far;
};

// Flats of the bass, tenor, alto and soprano clefs, from the strokes no
// stem took, by their per-clef test tables.
class FlatSignatureRecognizer : public KeySignatureRecognizer {
public:
    FlatSignatureRecognizer(CPageLocator* pLocator, int clefKind);
    int ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next) override;

protected:
    void InitCandidate(KeySignatureCandidate& r) override;
    int FindSignatureStart(CLocStave& stave, int x, KeySignatureCandidate& r) override;
    void ExtendSignature(CLocStave& stave, KeySignatureCandidate& r) override;

    // The stave's left-over strokes from left to right.
    void TakeStrokes(const CLocStave& stave);
    bool StrokeCoversBand(const CLocStave& stave, const SizeRect& stroke, int p) const;
    bool StrokeSpansPosition(const CLocStave& stave, const SizeRect& stroke, int p) const;
    bool Passes(const CLocStave& stave, const SizeRect& stroke, const std::vector<StrokeTest>& tests) const;
    bool IsFar(const CLocStave& stave, const SizeRect* pPrevious, const SizeRect& stroke) const;
    SizeRect FindFlatStroke(const CLocStave& stave, int x, int width, const StrokeTestList& list,
                            const SizeRect* pPrevious, const SizeRect* pRange) const;
    SizeRect VerifyFlat(const CLocStave& stave, int p, const SizeRect& stroke, bool checkNeighbours) const;
    bool FlatHasBowl(const CLocStave& stave, int p, const SizeRect& candidate, const SizeRect& stroke) const;

    int m_clefKind;
    std::array<StrokeTestList, 7> m_tests;
    std::array<int, 7> m_positions{};
    std::vector<SizeRect> m_strokes;
};

// Treble flats: every left-over stroke is tried as a first flat.
class TrebleFlatSignatureRecognizer : public FlatSignatureRecognizer {
public:
    explicit TrebleFlatSignatureRecognizer(CPageLocator* pLocator);
    int ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next) override;
};

// Rows of naturals at the places of the treble, bass, tenor and alto keys,
// two naturals at least; the duplicates of one stave are reduced to one.
class NaturalSignatureRecognizer : public KeySignatureRecognizer {
public:
    using KeySignatureRecognizer::KeySignatureRecognizer;
    int ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next) override;
    // Of two overlapping records of one stave the one with fewer naturals
    // goes, or with as many the one whose boxes differ more in width; the
    // new end.
    static int RemoveDuplicateNaturals(KeyCandidateGroup& group, int first, int end);

private:
    int FindNaturalPair(const CLocStave& stave, int x, KeySignatureCandidate& r, const std::array<int, 7>& q) const;
    void ExtendNaturals(const CLocStave& stave, int x, const std::array<int, 7>& q, KeySignatureCandidate& r) const;
    bool NaturalsCentred(const CLocStave& stave, const SizeRect& a1, const SizeRect& b1, const SizeRect& a2,
                         const SizeRect& b2, const std::array<int, 7>& q) const;
    SizeRect VerifyNatural(const CLocStave& stave, const SizeRect& a, const SizeRect& b, int v) const;
};

} // namespace qv
