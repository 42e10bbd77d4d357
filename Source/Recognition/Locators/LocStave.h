// CLocStave: the workspace of one staff while its symbols are located: 256
// stem records kept right to left (the left edges of records 0, 1, 2, ...
// never increase), up to 256 extra strokes that are not stems yet, and the
// staff's StaveParams. Stems are named everywhere by (staff, stem index).
#pragma once

#include "Recognition/Locators/LocStem.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <cstdint>
#include <vector>

namespace qv {

class CPageLocator;
struct StaffEntry;
struct StrokeList;

inline constexpr int kMaxStaveStems = 256;
inline constexpr int kMaxExtraStrokes = 256;
// Symbol codes of the stem-middle classifier.
inline constexpr int kCodeStemMiddle = 191;

struct StaffSpan {
    int32_t top = 0;
    int32_t bottom = 0;
};

// The y of the staff's top and bottom line at column x.
StaffSpan EntrySpanAt(const StaffEntry& entry, int x);

// The typical head-and-stem span of the staff's solid heads (x, y, width,
// height): of the spans from each head to the far edge of its stem, the one
// whose width is nearest their mean width; all zero without solid heads.
SizeRect ReferenceSpan(CPageLocator& locator, const StaveParams& params);

class CLocStave {
public:
    CLocStave(CPageLocator* pLocator, int nStaff);
    CLocStave(const CLocStave&) = delete;
    CLocStave& operator=(const CLocStave&) = delete;

    // Record n (0 to 255, also beyond the count); CLocExc_BadNumStem(n)
    // otherwise.
    CLocStem& GetStem(int n);
    int StemCount() const { return m_stemCount; }
    // Copies the record into position a (0 to count) and moves the later
    // ones up; CLocExc_BadNumStem(a) outside that range or on a full table.
    void InsertStemAt(int a, const CLocStem& stem);
    // A copy of the stem of the neighbouring staff in right-to-left order,
    // both marked as shared candidates: the copy's index, or -1 (nothing
    // done) with 255 stems or more.
    int InsertSharedStem(CLocStem& stem);
    // Removes stem n (0 to count - 1) and resets the freed last record;
    // CLocExc_BadNumStem(n) otherwise.
    void RemoveStem(int n);

    // The stems from the first stroke list and the extra strokes from the
    // second: CLocExc_BadStaveParams when the staff is not set up,
    // CLocExc_NoEmptyStem when a 256th stem would be stored (255 at most
    // come from the list).
    void SetUpStems(int16_t** ppWorkBuffers, const StrokeList& first, const StrokeList& second);
    // Extra strokes no stem covers that the stem-middle classifier takes for
    // a stem become stems, in right-to-left order.
    void AddClassifiedStems();
    // The beam segments at both ends of every stem; a CLocExc gives up that
    // stem only.
    void DetectStemBeams();
    // The heads of every stem; a CLocExc gives up that stem only.
    void AnalyseStemNotes();
    // The median of the stems' widths into the parameters (kept without stems).
    void MeasureStemWidth();
    void CollectStems();

    // The head at a point: the first note, on the stems from the point
    // rightwards (up to 3 staff spaces past it), whose position code is the
    // point's; null when none.
    CLocNote* FindNoteByKey(int x, int y);
    // The index of the page system that holds the staff; -1 beyond them.
    int SystemIndex() const;

    bool RectWithinStaff(const IntRect& r, int nMargin) const;
    StaffSpan StaffSpanAt(int x) const;
    bool RectOverlapsStaff(const SizeRect& r) const;
    int DistanceToStaff(const SizeRect& r) const;

    StaveParams& Params() { return m_params; }
    const StaveParams& Params() const { return m_params; }
    int StaffIndex() const { return m_staff; }
    int ExtraStrokeCount() const { return m_extraCount; }
    const SizeRect& ExtraStroke(int i) const { return m_extra[i]; }
    const std::vector<CLocStem*>& StemList() const { return m_stemList; }
    CPageLocator* Locator() const { return m_pLocator; }

private:
    CLocStem m_stems[kMaxStaveStems];
    int32_t m_stemCount = 0;
    SizeRect m_extra[kMaxExtraStrokes];
    int32_t m_extraCount = 0;
    std::vector<CLocStem*> m_stemList;
    StaveParams m_params;
    CPageLocator* m_pLocator;
    int32_t m_staff;
};

} // namespace qv
