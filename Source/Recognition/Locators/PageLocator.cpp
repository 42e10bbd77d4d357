/*
 * Runs one page's symbol location over staff workspaces, symbol managers and two stroke finders
 * that are reused from page to page. Per staff, the parameters are set, strokes are gathered
 * stretch by stretch and turned into stems; page-wide passes then measure stem widths, find beam
 * segments and analyse heads, each walking the workspaces from staff 0 to the first missing one.
 * Stems are named by staff and index, so removing one has to go through the locator to keep the
 * beams' references right. EmitPage hands the results to the score builder, and ClearPage empties
 * the managers and drops the workspaces before the next page.
 */
#include "Recognition/Locators/PageLocator.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Locators/Arpeggio.h"
#include "Recognition/Locators/BeadedBeamStems.h"
#include "Recognition/Locators/ChordDiagrams.h"
#include "Recognition/Locators/DynamicsRecognizer.h"
#include "Recognition/Locators/Fingerings.h"
#include "Recognition/Locators/GraceNotes.h"
#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/JumpSigns.h"
#include "Recognition/Locators/MeasureRepeat.h"
#include "Recognition/Locators/NoteGroupEmission.h"
#include "Recognition/Locators/PedalLine.h"
#include "Recognition/Locators/LocMgrBarline.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

namespace qv {

CPageLocator::CPageLocator(const CRunImage* pRuns, StaffTable* const* ppStaffTable)
    : m_pRuns(pRuns), m_ppStaffTable(ppStaffTable), m_firstStrokes(pRuns, this), m_secondStrokes(pRuns, this),
      m_trash(this), m_guitar(this), m_text(this), m_clefs(this), m_ossia(this)
{
    // The cutters are handed over here and not in the initialiser list because members are built
    // in declaration order: both stroke finders come before m_guitar and m_clefs, which do not
    // exist yet when the finders are constructed.
    m_firstStrokes.SetCutters(&m_guitar, &m_clefs);
    m_secondStrokes.SetCutters(&m_guitar, &m_clefs);
    ResetStaves();
}

// Defined here, where the managers' headers are included: the class header only forward-declares
// many of the types its unique_ptr members own, and deleting them needs the complete types.
CPageLocator::~CPageLocator() = default;

DynamicMarks& CPageLocator::Dynamics()
{
    // The object lives until the locator is destroyed; ClearPage empties it but does not delete
    // it, so a reference stays valid from page to page. The other accessors of this kind work the
    // same way.
    if (!m_pDynamics)
        m_pDynamics = std::make_unique<DynamicMarks>(this);
    return *m_pDynamics;
}

CLocMgrTimeSign& CPageLocator::TimeSigns()
{
    if (!m_pTimeSigns)
        m_pTimeSigns = std::make_unique<CLocMgrTimeSign>(this);
    return *m_pTimeSigns;
}

CLocMgrJumps& CPageLocator::Jumps()
{
    if (!m_pJumps)
        m_pJumps = std::make_unique<CLocMgrJumps>(this);
    return *m_pJumps;
}

FingeringCandidates& CPageLocator::FingeringDigits()
{
    // Unlike the managers, this list is built without a pointer to the locator.
    if (!m_pFingeringDigits)
        m_pFingeringDigits = std::make_unique<FingeringCandidates>();
    return *m_pFingeringDigits;
}

CLocMgrFingering& CPageLocator::Fingerings()
{
    if (!m_pFingerings)
        m_pFingerings = std::make_unique<CLocMgrFingering>(this);
    return *m_pFingerings;
}

CLocMgrGuitarChord& CPageLocator::GuitarChords()
{
    if (!m_pGuitarChords)
        m_pGuitarChords = std::make_unique<CLocMgrGuitarChord>(this);
    return *m_pGuitarChords;
}

CLocMgrGraceNotes& CPageLocator::GraceNotes()
{
    if (!m_pGraceNotes)
        m_pGraceNotes = std::make_unique<CLocMgrGraceNotes>(this);
    return *m_pGraceNotes;
}

CLocMgrMeasureRepeat& CPageLocator::MeasureRepeats()
{
    if (!m_pMeasureRepeats)
        m_pMeasureRepeats = std::make_unique<CLocMgrMeasureRepeat>(this);
    return *m_pMeasureRepeats;
}

CLocMgrLongPedal& CPageLocator::LongPedals()
{
    if (!m_pLongPedals)
        m_pLongPedals = std::make_unique<CLocMgrLongPedal>(this);
    return *m_pLongPedals;
}

ArpeggioList& CPageLocator::Arpeggios()
{
    if (!m_pArpeggios)
        m_pArpeggios = std::make_unique<ArpeggioList>(this);
    return *m_pArpeggios;
}

CLocMgrBarline& CPageLocator::Barlines()
{
    if (!m_pBarlines)
        m_pBarlines = std::make_unique<CLocMgrBarline>(this);
    return *m_pBarlines;
}

int CPageLocator::ClassifyStemMiddle(const glyphon::SymbolBox& window)
{
    // Without an engine the code is 0, and the log below is still called with it, so a log
    // callback must expect 0 as well as real network codes. The other Classify functions follow
    // the same steps with their own network.
    const int code = m_pEngine ? int(m_pEngine->ClassifyStemMiddle(window).code) : 0;
    if (m_log)
        m_log(LocNet::StemMiddle, window, code);
    return code;
}

int CPageLocator::ClassifyNotehead(const glyphon::SymbolBox& window)
{
    const int code = m_pEngine ? int(m_pEngine->ClassifyNotehead(window).code) : 0;
    if (m_log)
        m_log(LocNet::Notehead, window, code);
    return code;
}

int CPageLocator::ClassifySolidNotehead(const glyphon::SymbolBox& window)
{
    const int code = m_pEngine ? int(m_pEngine->ClassifySolidNotehead(window).code) : 0;
    if (m_log)
        m_log(LocNet::SolidNotehead, window, code);
    return code;
}

int CPageLocator::ClassifyFlag(const glyphon::SymbolBox& window)
{
    const int code = m_pEngine ? int(m_pEngine->ClassifyFlag(window).code) : 0;
    if (m_log)
        m_log(LocNet::Flag, window, code);
    return code;
}

int CPageLocator::ClassifyDot(const glyphon::SymbolBox& window)
{
    const int code = m_pEngine ? int(m_pEngine->ClassifyDot(window).code) : 0;
    if (m_log)
        m_log(LocNet::Dot, window, code);
    return code;
}

void CPageLocator::MeasureStemWidths()
{
    for (int i = 0; i < StaveCount(); ++i)
        m_staves[std::size_t(i)]->MeasureStemWidth();
}

void CPageLocator::MarkThinStemPage()
{
    // Works on the stems as they stand, so it has to run after the staves' stems are set up. A
    // page without any stems has wide == 0 and is marked thin too.
    int thin = 0, wide = 0;
    for (int i = 0; i < StaveCount(); ++i) {
        CLocStave& stave = *m_staves[std::size_t(i)];
        for (int n = 0; n < stave.StemCount(); ++n)
            ++(stave.GetStem(n).StemRect.Width() < 3 ? thin : wide);
    }
    // Integer thousandths: 3 thin and 6 wide stems give 500 and set the flag, 2 thin and 5 wide
    // give 400 and do not. The flag is only ever set here, not cleared.
    if (wide == 0 || thin * 1000 / wide >= 500)
        m_thinStems = 1;
}

int CPageLocator::MeasureLineInk(int, const StaffEntry& entry, int16_t* pProfile) const
{
    const int s = entry.lineSpacing;
    // A third of the space, rounded to the nearest pixel: s = 20 gives 43 / 6 = 7 rows.
    const int h = (2 * s + 3) / 6;
    const int lines = std::min<int>(entry.breakpoints[0].lineCount, kMaxStaveLines);
    if (m_pRuns == nullptr || s <= 0 || h <= 0)
        return 0;
    std::vector<int> inks;
    // Stopping a space short of the right end keeps each window inside the staff's x range; a
    // staff no wider than one space gets no window.
    for (int x = entry.left; x < entry.right - s; x += s) {
        StaveBreakpoint at;
        at.x = x + s / 2;
        // The line heights are taken at the window's middle column, so a sloping staff is followed
        // from window to window.
        StaffEntryLinesAtX(at, entry);
        for (int k = 0; k < std::min<int>(lines, at.lineCount); ++k) {
            // The window is centred on the line: with h = 7 it starts 3 rows above the line's y
            // and ends 3 rows below.
            const SizeRect window{x, at.lineY[k] - (h - 1) / 2, s, h};
            if (window.x >= 0 && window.x + s <= PageWidth() && window.y >= 0 && window.y + h <= PageHeight())
                inks.push_back(m_pRuns->RectProfile(window, pProfile));
        }
    }
    // No window fits: there is no median to take, and no ink to count.
    if (inks.empty())
        return 0;
    // nth_element only puts the middle value in place, which is all that is needed. For an even
    // count it is the upper of the two middle ones: 4 inks give index 2. A median keeps the few
    // windows with notes or gaps in them from shifting the result.
    std::nth_element(inks.begin(), inks.begin() + inks.size() / 2, inks.end());
    return inks[inks.size() / 2];
}

void CPageLocator::DetectBeamSegments()
{
    // The try encloses the whole loop, so an exception on one staff also leaves the staves after
    // it without segments from this pass.
    try {
        for (int i = 0; i < StaveCount(); ++i)
            m_staves[std::size_t(i)]->DetectStemBeams();
    } catch (const CLocExc&) {
        // The staves traced so far keep their segments.
    }
    // Runs even when the pass above was cut short, and over all the staves.
    if (m_beadedStrokes)
        for (int i = 0; i < StaveCount(); ++i)
            if (m_staves[std::size_t(i)])
                AddStemsFromHeadsToBeadedBeams(*m_staves[std::size_t(i)]);
}

void CPageLocator::AnalyseNotes()
{
    // As in DetectBeamSegments, the first exception ends the pass for the remaining staves too.
    try {
        for (int i = 0; i < StaveCount(); ++i)
            m_staves[std::size_t(i)]->AnalyseStemNotes();
    } catch (const CLocExc&) {
        // The staves analysed so far keep their heads.
    }
}

CLocStave* CPageLocator::ObtainStave(int i)
{
    // The unsigned comparison also turns away negative numbers, which become very large.
    if (unsigned(i) >= unsigned(kMaxLocStaves))
        throw CLocExc_BadNumStave(i);
    if (!m_staves[std::size_t(i)]) {
        m_staves[std::size_t(i)].reset(new (std::nothrow) CLocStave(this, i));
        if (!m_staves[std::size_t(i)])
            throw CLocExc_NoMemory();
        ++m_createdStaves;
    }
    return m_staves[std::size_t(i)].get();
}

CLocStave* CPageLocator::GetStave(int i) const
{
    if (unsigned(i) >= unsigned(kMaxLocStaves))
        throw CLocExc_BadNumStave(i);
    // Null for a number in range whose workspace was not created; callers have to check for it.
    return m_staves[std::size_t(i)].get();
}

int CPageLocator::StaveCount() const
{
    // Counting stops at the first gap: with staves 0, 1 and 3 created the result is 2, and loops
    // over StaveCount do not reach staff 3. Workspaces therefore have to be created from the top
    // without gaps.
    int n = 0;
    while (n < kMaxLocStaves && m_staves[std::size_t(n)])
        ++n;
    return n;
}

CLocStem& CPageLocator::StemOfStave(int i, int n)
{
    CLocStave* pStave = GetStave(i);
    if (pStave == nullptr)
        throw CLocExc_BadNumStave(i);
    return pStave->GetStem(n);
}

CLocStave* CPageLocator::FindStaveByParams(const StaveParams* pParams) const
{
    // Compares addresses, not contents: pParams must point to the parameters inside a workspace,
    // and a copy of them is not found.
    for (int i = 0; i < StaveCount(); ++i)
        if (&m_staves[std::size_t(i)]->Params() == pParams)
            return m_staves[std::size_t(i)].get();
    return nullptr;
}

int CPageLocator::StavesOverlapping(const SizeRect& r, int32_t* pOut) const
{
    // pOut needs room for one index per staff, up to kMaxLocStaves; the indices come out in
    // ascending order.
    int written = 0;
    for (int i = 0; i < StaveCount() && written < kMaxLocStaves; ++i)
        if (m_staves[std::size_t(i)]->RectOverlapsStaff(r))
            pOut[written++] = i;
    return written;
}

CLocStave* CPageLocator::NearestStave(const IntRect& r, int* pIndex) const
{
    const int n = StaveCount();
    if (n == 0)
        return nullptr;
    const int middle = (r.top + r.bottom) / 2;
    int best = INT_MAX;
    // Stands when the distance never grows, which means the last staff is the nearest. Centres at
    // 100, 300 and 500 with a middle of 200 give distances 100, 100 and 300: the third is a step
    // away, so staff 1, the lower of the tied two, is taken.
    int found = n - 1;
    for (int i = 0; i < n; ++i) {
        const StaveParams& params = m_staves[std::size_t(i)]->Params();
        const int centre = StaveStartPoint(params).y + params.staffHeight / 2;
        const int d = std::abs(centre - middle);
        // The staves run top to bottom: the first step away ends the search,
        // and an equal distance goes on to the lower staff.
        if (best < d) {
            found = i - 1;
            break;
        }
        best = d;
    }
    if (pIndex)
        *pIndex = found;
    return m_staves[std::size_t(found)].get();
}

CLocStave* CPageLocator::ObtainNearestStave(const IntRect& r, int* pIndex)
{
    int index = -1;
    if (NearestStave(r, &index) == nullptr)
        return nullptr;
    if (pIndex)
        *pIndex = index;
    return ObtainStave(index);
}

int CPageLocator::MidYBelowStave(int i, int x) const
{
    if (unsigned(i) >= unsigned(kMaxLocStaves))
        throw CLocExc_BadNumStave(i);
    if (unsigned(i + 1) >= unsigned(kMaxLocStaves))
        throw CLocExc_BadNumStave(i + 1);
    const StaffTable* pTable = Table();
    // Below the last staff, or where the table has no entry for the next one, the space reaches to
    // the bottom of the page.
    if (i == StaveCount() - 1 || pTable == nullptr || i + 1 >= std::min(pTable->staffCount, kMaxStaves))
        return PageHeight() - 1;
    StaveBreakpoint upper, lower;
    upper.x = lower.x = x;
    StaffEntryLinesAtX(upper, pTable->entries[i]);
    StaffEntryLinesAtX(lower, pTable->entries[i + 1]);
    // Clamped to at least 1 so that lineY[nUpper - 1] stays inside the array even when no lines
    // were reported at x.
    const int nUpper = std::clamp(upper.lineCount, 1, kMaxStaveLines);
    const int nLower = std::clamp(lower.lineCount, 1, kMaxStaveLines);
    int bottom = upper.lineY[nUpper - 1];
    // A staff of three lines or fewer is given one more space on the facing side, since its
    // symbols reach beyond its few lines. With a one-line staff at 200, a spacing of 20 and a
    // five-line staff starting at 300, the result is (220 + 300) / 2 = 260 instead of 250.
    if (nUpper <= 3)
        bottom += upper.pageSpacing;
    int top = lower.lineY[0];
    if (nLower <= 3)
        top -= lower.pageSpacing;
    return (bottom + top) / 2;
}

std::array<int32_t, 2>& CPageLocator::StaveBeamDefaults(int i)
{
    if (unsigned(i) >= unsigned(kMaxLocStaves))
        throw CLocExc_BadNumStave(i);
    return m_beamDefaults[std::size_t(i)];
}

void CPageLocator::RemoveStem(int i, int n)
{
    // The staff is looked up before anything changes, so a bad number throws with the beams'
    // references untouched.
    CLocStave* pStave = GetStave(i);
    if (pStave == nullptr)
        throw CLocExc_BadNumStave(i);
    // The beams first: their references name stems by index.
    m_beams.StemRemoved(i, n);
    pStave->RemoveStem(n);
}

void CPageLocator::ResetStaves()
{
    for (std::size_t i = 0; i < m_staves.size(); ++i) {
        m_staves[i].reset();
        // The beam defaults are kept by staff number outside the workspaces, so they have to be
        // put back separately; {1, 1} is the starting pair for each staff.
        m_beamDefaults[i] = {1, 1};
    }
    m_createdStaves = 0;
}

void CPageLocator::SetUpStaveParams(int nStaff, const StaffEntry* pEntry, const PageBitmapInfo* pPage, int e1, int e2,
                                    int nLineInk)
{
    // The qualification is needed: inside the class the plain name finds this member and hides the
    // free function. e1 and e2 are narrowed to 8 bits, so values above 255 would wrap.
    qv::SetUpStaveParams(ObtainStave(nStaff)->Params(), pEntry, pPage, uint8_t(e1), uint8_t(e2), nLineInk);
}

void CPageLocator::FindStrokes(int nStaff, const StaffStretch& stretch, const StaffEntry* pAbove,
                               const StaffEntry* pEntry, const StaffEntry* pBelow, int16_t* pProfile,
                               int16_t* pScratch)
{
    m_firstStrokes.SetStaff(nStaff);
    m_firstStrokes.SetUp(pAbove, pEntry, pBelow, pProfile, pScratch, stretch, -1);
    m_secondStrokes.SetStaff(nStaff);
    // Both finders get the same stretch and buffers, one after the other; only the width limit
    // differs. pEntry is dereferenced for it and must not be null, while pAbove and pBelow may be.
    m_secondStrokes.SetUp(pAbove, pEntry, pBelow, pProfile, pScratch, stretch,
                          CLocStrokeScan::DefaultWidthMax(*pEntry) + 2);
}

void CPageLocator::SetUpStaveStems(int nStaff, int16_t** ppWorkBuffers)
{
    m_firstStrokes.SetStaff(nStaff);
    m_secondStrokes.SetStaff(nStaff);
    // Strokes lying within others are dropped from both lists once all the stretches are in,
    // before the stems are made from them.
    m_firstStrokes.RemoveContained();
    m_secondStrokes.RemoveContained();
    try {
        // ObtainStave is inside the try as well, so a bad staff number or a lack of memory is also
        // swallowed here and does not reach the caller.
        ObtainStave(nStaff)->SetUpStems(ppWorkBuffers, m_firstStrokes.Strokes(), m_secondStrokes.Strokes());
    } catch (const CLocExc&) {
        // The staff keeps the stems it has.
    }
}

int CPageLocator::PageWidth() const
{
    return m_pRuns ? m_pRuns->Width() : 0;
}

int CPageLocator::PageHeight() const
{
    return m_pRuns ? m_pRuns->Height() : 0;
}

void CPageLocator::ClipToPage(SizeRect& r) const
{
    if (r.x < 0)
        r.x = 0;
    if (r.x + r.width > PageWidth())
        r.width = PageWidth() - r.x;
    if (r.y < 0)
        r.y = 0;
    if (r.y + r.height > PageHeight())
        r.height = PageHeight() - r.y;
    if (r.width <= 0 || r.height <= 0)
        r = SizeRect{};
}

void CPageLocator::ClipRectToPage(IntRect& r) const
{
    r.left = std::max(r.left, 0);
    r.right = std::min(r.right, PageWidth());
    r.top = std::max(r.top, 0);
    r.bottom = std::min(r.bottom, PageHeight());
    // Also catches a rectangle wholly off the page: on a page 800 wide, left 900 and right 950
    // become 900 and 800, which is empty.
    if (r.left >= r.right || r.top >= r.bottom)
        r = IntRect{};
}

bool CPageLocator::RectInPage(const SizeRect& r) const
{
    // Tests the last pixel covered, so x = 790 with width 10 fits a page 800 wide. Without a run
    // image the page measures 0 by 0 and nothing fits.
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.x + r.width - 1 < PageWidth() && r.y >= 0 &&
           r.y + r.height - 1 < PageHeight();
}

bool CPageLocator::RectsOverlapHalf(const IntRect& a, const IntRect& b)
{
    // Measured against the smaller of the two areas, so a small box inside a large one counts as
    // overlapping. The 64-bit type keeps the product with 1000 below from overflowing.
    const int64_t smaller = std::min(int64_t(a.Width()) * a.Height(), int64_t(b.Width()) * b.Height());
    if (smaller <= 0)
        return false;
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0)
        return false;
    // True from exactly half upwards: boxes of 10 x 10 and 20 x 20 sharing 5 x 10 give 50 * 1000 /
    // 100 = 500.
    return w * h * 1000 / smaller > 499;
}

void CPageLocator::AddChordDiagram(int nStaff, const IntRect& r)
{
    for (int i = 0; i < m_guitar.GetCount(); ++i) {
        const IntRect& item = m_guitar.GetAt(i).rect;
        // The stored box is 3 pixels larger at the right and bottom than the one passed in, so
        // adding the same rectangle again gives differences of 0, 0, 3 and 3 and is dropped as a
        // duplicate.
        if (std::abs(item.left - r.left) < 5 && std::abs(item.right - r.right) < 5 &&
            std::abs(item.bottom - r.bottom) < 5 && std::abs(item.top - r.top) < 5)
            return;
    }
    m_guitar.AddValueItem(nStaff, IntRect{r.left, r.top, r.right + 3, r.bottom + 3}, 0);
}

bool CPageLocator::HitsChordDiagram(IntRect& r) const
{
    for (int i = 0; i < m_guitar.GetCount(); ++i) {
        const IntRect& item = m_guitar.GetAt(i).rect;
        // The raised top serves only the test: a diagram from 100 to 160 is hit from 90 down, but
        // r comes back with top 100. Touching edges count as a hit, and the first diagram in list
        // order wins.
        const int top = item.top - item.Height() / 6;
        if (r.bottom >= top && item.bottom >= r.top && item.right >= r.left && r.right >= item.left) {
            r = item;
            return true;
        }
    }
    return false;
}

void CPageLocator::EmitPage(CScoreBuilder& builder, int nCursor)
{
    // The note groups come last, and EmitStaveNotes passes over stems already marked as emitted,
    // so a group is not written twice.
    m_clefs.EmitAll(builder, nCursor);
    m_beams.EmitAll(builder, nCursor);
    EmitStaveNotes(builder, nCursor);
}

void CPageLocator::EmitStaveNotes(CScoreBuilder& builder, int nCursor)
{
    for (int i = 0; i < StaveCount(); ++i) {
        if (!builder.SelectStave(nCursor, i))
            continue;
        CLocStave& stave = *m_staves[std::size_t(i)];
        for (int n = 0; n < stave.StemCount(); ++n) {
            CLocStem& stem = stave.GetStem(n);
            if (stem.Emitted || stem.NoteCount == 0)
                continue;
            // The try is inside the loop, unlike in the analysis passes, so a failing group costs
            // only itself.
            try {
                // The beams' count is read at the end they leave.
                EmitNoteGroup(stem, builder, nCursor, 0, stem.Ends[0].HasLines() ? 0 : 1);
            } catch (const CLocExc&) {
                // The next group goes on.
            }
        }
    }
}

void CPageLocator::ClearPage()
{
    // Managers made on demand are emptied only if they exist; asking for them through their
    // accessors would create them. The engine, the classification log and the hymnal and
    // beaded-stroke settings are not touched here and carry over until they are set again.
    m_trash.Clear();
    if (m_pJumps)
        m_pJumps->Clear();
    if (m_pGuitarChords)
        m_pGuitarChords->Clear();
    if (m_pGraceNotes)
        m_pGraceNotes->Clear();
    if (m_pFingeringDigits)
        m_pFingeringDigits->Clear();
    if (m_pFingerings)
        m_pFingerings->Clear();
    if (m_pTimeSigns)
        m_pTimeSigns->Clear();
    m_guitar.Clear();
    m_text.Clear();
    m_clefs.Clear();
    m_ossia.Clear();
    m_ottavas.ClearOttavaLocator();
    m_beams.Clear();
    m_keys.Clear();
    m_tuplets.Clear();
    m_multiRests.Clear();
    m_tablature.Clear();
    m_arcs.Clear();
    if (m_pDynamics)
        m_pDynamics->Clear();
    if (m_pMeasureRepeats)
        m_pMeasureRepeats->Clear();
    if (m_pLongPedals)
        m_pLongPedals->Clear();
    if (m_pArpeggios)
        m_pArpeggios->Clear();
    if (m_pBarlines)
        m_pBarlines->Clear();
    m_firstStrokes.Reset();
    m_secondStrokes.Reset();
    ResetStaves();
    m_thinStems = 0;
}

bool CPageLocator::FindOssiaStaff(int d, IntRect& r, int* pRight)
{
    StaffTable* pTable = Table();
    if (pTable == nullptr || d < 0 || d >= std::min(pTable->staffCount, kMaxStaves))
        return false;
    const int a = pTable->entries[d].lineSpacing;
    // r is changed even when no staff is found, so a caller that needs the original region after a
    // false result has to keep a copy.
    r.bottom -= a;
    if (a <= 0 || r.top >= r.bottom)
        return false;
    const ShortRect band{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
    std::vector<int16_t> rows(std::size_t(r.Height()));
    int16_t low, high, mean;
    // Counts the black pixels of each row of the band, with one entry in rows for each row of r.
    m_pRuns->RowProfile(band, low, high, mean, rows.data());
    const int b = int(0.7 * (r.right - r.left));
    // The first test wants the region wide enough: with a space of 20, seven tenths of its width
    // must come to at least 100 pixels. The second gives up early when not even the darkest row
    // reaches b.
    if (b < 5 * a || high < b)
        return false;
    // The line rows from the top: a dark row more than a quarter space
    // below the last one taken starts the next line.
    int found[5];
    int lines = 0;
    // The distance keeps a thick line from being taken twice: with a = 20 and a line found at row
    // 10, the next can start at row 16 at the earliest.
    for (int y = 0; y < r.Height() && lines < 5; ++y)
        if (rows[std::size_t(y)] >= b && (lines == 0 || y > found[lines - 1] + a / 4))
            found[lines++] = y;
    if (lines < 5)
        return false;
    int gap = found[1] - found[0];
    for (int i = 2; i < 5; ++i) {
        const int spacing = found[i] - found[i - 1];
        // Each gap is compared with the one before it, not with the first: after a gap of 10 the
        // next may be 8 to 12. The last gap becomes the new staff's line spacing.
        if (std::abs(spacing - gap) > 0.2 * gap)
            return false;
        gap = spacing;
    }
    ShortRect staff{band.left, int16_t(r.top + found[0]), band.right, int16_t(r.top + found[4])};
    // Widens the box from the searched region to the ink of the lines, so the staff's ends may lie
    // outside the region passed in.
    m_pRuns->GrowRectSideways(staff);
    if (staff.right - staff.left < 5 * a)
        return false;
    // The table has 36 entries: with all of them in use there is no room
    // for one more staff.
    if (pTable->staffCount >= kMaxStaves)
        return false;
    // From here on r.top is the staff's first line; the line positions worked out below depend on
    // that.
    r = IntRect{staff.left, staff.top, staff.right, staff.bottom};
    *pRight = staff.right;
    // Copied from the back because the ranges overlap. Entries from d on move up by one, but the
    // workspaces in m_staves do not move with them, so staff numbers taken before this call no
    // longer match the table.
    std::copy_backward(pTable->entries + d, pTable->entries + pTable->staffCount,
                       pTable->entries + pTable->staffCount + 1);
    ++pTable->staffCount;
    StaffEntry& entry = pTable->entries[d];
    entry = StaffEntry{};
    entry.left = staff.left;
    entry.right = staff.right;
    entry.lineSpacing = gap;
    entry.lineThickness = 2;
    entry.breakpointCount = 2;
    entry.ossiaMark = 1;
    // Both breakpoints get the same line heights, so the new staff is taken as level from end to
    // end.
    for (int k = 0; k < 2; ++k) {
        StaveBreakpoint& point = entry.breakpoints[k];
        point.x = k == 0 ? staff.left : staff.right;
        point.lineCount = 5;
        for (int j = 0; j < 5; ++j)
            point.lineY[j] = r.top + found[j] - found[0];
    }
    // The ossia belongs to its staff's system and joins whatever that staff
    // joined above.
    entry.systemFlags = kSystemJoinsBelow;
    // The searched staff now sits at d + 1. If it joined the staff above, the ossia takes over
    // that link and the searched staff's own flag now refers to the ossia; otherwise the flag is
    // set so that the two are joined from both sides.
    StaffEntry& searched = pTable->entries[d + 1];
    if ((searched.systemFlags & kSystemJoinsAbove) != 0)
        entry.systemFlags |= kSystemJoinsAbove;
    else
        searched.systemFlags |= kSystemJoinsAbove;
    return true;
}

} // namespace qv
