// CLocMgrKeySign: the key signatures of a page. A row of sharps or flats is
// an item with its accidental boxes; a row of naturals joins the signature
// that follows it within three spaces or stays alone as a cancellation (an
// item of naturals only, emitted as a key of no accidentals). Signatures
// read at the staves' starts come in without checks; those found inside a
// line compete where they overlap: the longer wins, a row of the other kind
// replaces what it overlaps.
#pragma once

#include "Recognition/Locators/LocMgr.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class KeyInkCounts;

// The most accidental boxes an item keeps, naturals and sharps or flats
// each.
inline constexpr int kMaxKeyBoxes = 8;
// Candidates a recogniser group may write on one page.
inline constexpr int kMaxKeyCandidates = 128;

struct KeySignatureItem : CLocMgr::TLocMgrData {
    KeySignatureItem(int nStaff, int nFlat);
    // Each added box is united into rect (the first replaces it); a full
    // list takes none.
    void AddAccidentalBox(const IntRect& r);
    void AddNaturalBox(const IntRect& r);

    int32_t flat = 0; // 1 for flats and for rows of naturals, 0 for sharps
    int32_t accidentalCount = 0;
    std::array<IntRect, kMaxKeyBoxes> accidentals{};
    int32_t recognised = 0; // 0 for a signature that came in without checks
    std::array<IntRect, kMaxKeyBoxes> naturals{};
    int32_t naturalCount = 0;

private:
    void AddKeyBox(std::array<IntRect, kMaxKeyBoxes>& boxes, int32_t& count, int32_t otherCount, const IntRect& r);
};

// One signature a recogniser found: stave, accidental (0 sharp, 1 flat, 2
// natural) and its boxes as (x, y, width, height).
struct KeySignatureCandidate {
    int32_t stave = 0;
    int32_t clefKind = 0;
    int32_t accidental = 0;
    SizeRect boxes[7] = {};
    int32_t count = 0;
};

// A group of candidates with its count; never more than kMaxKeyCandidates.
struct KeyCandidateGroup {
    std::array<KeySignatureCandidate, kMaxKeyCandidates> records{};
    int count = 0;
    // Appends unless the group is full; false then.
    bool Add(const KeySignatureCandidate& c);
    void RemoveAt(int i);
};

class CLocMgrKeySign : public CLocMgr {
public:
    using CLocMgr::CLocMgr;

    // Appends a signature without any test (boxes as left, top, right,
    // bottom; at most 8 taken).
    void AddExternal(int nStaff, int nFlat, int nCount, const IntRect* pBoxes);
    // Adds a recognised row of sharps or flats (boxes as x, y, width,
    // height) under the overlap rules; false when an overlapping signature
    // keeps its place.
    bool AddAccidentals(int nStaff, int nFlat, int nCount, const SizeRect* pBoxes);
    // Attaches a row of naturals to the signature that starts within three
    // spaces after it, or adds it alone; false when it overlaps a signature
    // by more than a quarter of the narrower width.
    bool AddNaturals(const KeySignatureCandidate& c);
    // Removes candidates that overlap others of the same stave by 150 per
    // mille of the narrower width: the longer stays, of two as long the one
    // further left.
    static void ResolveCandidates(KeyCandidateGroup* pGroups, int nGroups);
    // Whether a candidate's signs advance less than half a space each: a
    // chord's accidentals stacked in columns, not a key.
    static bool SignsCrowded(const KeySignatureCandidate& c, int space);
    // A key's signs are set evenly: a sign advancing half as far as the
    // signs before it, or less, is the last one's ink read again (a flat's
    // bowl read as the next flat down), and the row ends before it.
    static void KeepEvenlySetSigns(KeySignatureCandidate& c);
    // The recognisers' signatures of every stave of the page, whatever clef
    // it carries: the six groups (treble sharps, treble flats, bass sharps,
    // the other clefs' flats, the C clefs' sharps, naturals) resolved
    // against each other and added under the overlap rules.
    void Locate();
    // The flats of the bass, tenor, alto and soprano clefs into one group
    // (never beyond its capacity), their black counted from pCounts when
    // given.
    void RunFlatRecognisers(KeyCandidateGroup& group, const KeyInkCounts* pCounts = nullptr);
    // A signature the page's key reading gave (signs as left, top, right,
    // bottom): one at a staff's start comes in without checks; one inside
    // a line is added under the overlap rules, its naturals first.
    void AddPageKey(int nStaff, bool bChange, int nFlat, const std::vector<IntRect>& signs,
                    const std::vector<IntRect>& naturals);
    // A recognised row within two spaces of its staff's end is the
    // courtesy key of the next line, which shows it again at its start: it
    // goes.
    void DropCourtesyRows();
    // Stems lying inside an accidental box are the accidental's strokes:
    // they leave their stave's table.
    void RemoveStemsInside();
    // Recognised items of fewer than three signs that touch a stem (within
    // a space to their right) are accidentals of notes: they go.
    void DropShortNearStems();

    // The key chunk: its left edge after the first natural, kind 0x20 for
    // flats (and naturals alone), 0x80 for sharps, the accidental count.
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
    // The items of each staff from the left: the builder checks each key
    // against the one in force before it.
    void EmitAll(CScoreBuilder& builder, int nCursor) override;
    // Every sign's box, not the item's whole rectangle: the notes between
    // a row of naturals and its signature stay free.
    void MarkAreas(AreaMask& mask) const override;
    const KeySignatureItem& ItemAt(int i) const { return static_cast<const KeySignatureItem&>(GetAt(i)); }

    // A line's key whose signs start where two or more other staves of its
    // system, all reading more signs alike and no naturals, have their
    // second sign or a later one lost its first signs to the scan (a sharp
    // thinned to a natural): it takes the others' count, its lost signs at
    // their columns, and drops its naturals.
    void CompleteKeysBySystem();

private:
    void RemoveItem(int i) { RemoveAt(i); }
};

} // namespace qv
