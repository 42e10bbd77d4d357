#include "Recognition/Locators/PageDispatch.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/DynamicsRecognizer.h"
#include "Recognition/Locators/LocEraser.h"
#include "Recognition/Locators/LocMgrBarline.h"
#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/LocSymbol.h"
#include "Recognition/Locators/MeasureRepeat.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/SymbolDispatcher.h"
#include "Recognition/Locators/WholeNoteRecognizer.h"
#include "Recognition/PageContext.h"
#include "Recognition/RestRecognizer.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

namespace {

IntRect FromCRect(const CRect& r)
{
    return IntRect{r.left, r.top, r.right, r.bottom};
}

// The page's bits as they were, whatever leaves the pass.
class PageBitsGuard {
public:
    PageBitsGuard(CLocEraser& eraser, std::vector<uint8_t> original)
        : m_eraser(eraser), m_original(std::move(original))
    {
    }
    ~PageBitsGuard()
    {
        if (m_erased) {
            m_eraser.SwapImage(std::move(m_original));
            m_eraser.RebuildRunImage();
        }
    }
    PageBitsGuard(const PageBitsGuard&) = delete;
    PageBitsGuard& operator=(const PageBitsGuard&) = delete;
    // Between the erased page and the page as it was.
    void Swap()
    {
        m_original = m_eraser.SwapImage(std::move(m_original));
        m_eraser.RebuildRunImage();
        m_erased = !m_erased;
    }
    void MarkErased() { m_erased = true; }

private:
    CLocEraser& m_eraser;
    std::vector<uint8_t> m_original;
    bool m_erased = false;
};

} // namespace

PageDispatchResult DispatchPageLeftovers(PageContext& page, CPageLocator& locator, const CTextOcr* pText,
                                         FingeringCandidates* pFingerings)
{
    PageDispatchResult result;
    if (page.engine == nullptr || page.staffTable == nullptr || page.onStaffBarlines == nullptr ||
        !page.runImage.IsBuilt())
        return result;
    const StaffTable& table = *page.staffTable;
    const int staves = std::min(table.staffCount, kMaxStaves);

    // What the passes placed, taken off a copy of the page (the stave lines
    // stay).
    std::vector<IntRect> erased, groups, marks;
    std::vector<BeamSegment> beams;
    for (int i = 0; i < std::min(locator.StaveCount(), staves); ++i)
        if (CLocStave* pStave = locator.GetStave(i))
            for (int n = 0; n < pStave->StemCount(); ++n) {
                CLocStem& stem = pStave->GetStem(n);
                for (const IntRect& r : {stem.Bounds, stem.StemRect, stem.NotesRect, stem.NotesAccRect, stem.FlagsRect})
                    if (!r.IsEmpty())
                        groups.push_back(r);
                marks.push_back(stem.LedgerRect);
                marks.insert(marks.end(), std::begin(stem.MarkRects), std::end(stem.MarkRects));
                for (int k = 0; k < std::min(stem.NoteCount, kMaxStemNotes); ++k)
                    marks.insert(marks.end(), {stem.Notes[k].AccidentalRect, stem.Notes[k].DotRect});
                for (int end = 0; end < 2; ++end)
                    if (const BeamSegment& beam = stem.EndSegmentRaw(end); beam.valid != 0)
                        beams.push_back(beam);
            }
    erased = groups;
    erased.insert(erased.end(), marks.begin(), marks.end());
    auto eraseManager = [&](const CLocMgr& mgr) {
        for (int n = 0; n < mgr.GetCount(); ++n)
            erased.push_back(mgr.GetAt(n).rect);
    };
    // The barlines of the systems and every line piece page analysis found,
    // on the staves and between them.
    eraseManager(locator.Barlines());
    eraseManager(locator.Clefs());
    eraseManager(locator.Beams());
    eraseManager(locator.ChordDiagrams());
    eraseManager(locator.MeasureRepeats());
    for (int k = 0; k < DynamicMarks::kCount; ++k)
        eraseManager(locator.Dynamics().Mark(k));
    for (const std::vector<PageContext::LocatedSymbol>* list : {&page.keySignatures, &page.rests})
        for (const PageContext::LocatedSymbol& symbol : *list) {
            erased.push_back(symbol.rect);
            erased.insert(erased.end(), symbol.boxes.begin(), symbol.boxes.end());
            erased.insert(erased.end(), symbol.naturalBoxes.begin(), symbol.naturalBoxes.end());
        }
    const std::vector<TimeSignatureArea> times = locator.TimeSigns().Areas();
    for (const TimeSignatureArea& time : times)
        erased.push_back(time.rect);
    for (const std::vector<WholeNoteHit>& chord : page.wholeNoteChords)
        for (const WholeNoteHit& hit : chord)
            erased.push_back(hit.box);
    std::vector<FingeringWord> words;
    // The digits the text reader read as words of their own: a line of them
    // over the notes is the notes' fingerings.
    struct LoneDigit {
        IntRect box;
        int digit;
    };
    std::vector<LoneDigit> loneDigits;
    if (pText != nullptr) {
        for (const OcrLineInfo& line : pText->LinesInfo())
            erased.push_back(FromCRect(line.rcLine));
        for (const OcrSymbolList& line : pText->Lines())
            for (const OcrSymbol& word : line) {
                words.push_back({FromCRect(word.Rect), std::string(word.Recognized.GetString())});
                if (const char c = word.Recognized.GetLength() == 1 ? word.Recognized.GetString()[0] : 0;
                    c >= '0' && c <= '9')
                    loneDigits.push_back({FromCRect(word.Rect), c - '0'});
            }
    }

    CLocEraser eraser(&page.runImage);
    eraser.Init(&page.info, &page.bits, table, 3);
    PageBitsGuard guard(eraser, eraser.CopyImage());
    for (IntRect r : erased) {
        if (r.IsEmpty())
            continue;
        r = IntRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        locator.ClipRectToPage(r);
        if (!r.IsEmpty())
            eraser.EraseRect(r);
    }
    // A beam band from stem end to stem end, as thick as its stacked beams.
    for (const BeamSegment& beam : beams) {
        const int t = beam.thickness * std::max(1, int(beam.beamCount));
        const int x0 = std::min(beam.x0, beam.x1), x1 = std::max(beam.x0, beam.x1);
        const int y0 = beam.x0 <= beam.x1 ? beam.y0 : beam.y1, y1 = beam.x0 <= beam.x1 ? beam.y1 : beam.y0;
        if (x1 > x0)
            eraser.EraseBand(x0, std::min(y0, y0 + t) - 2, std::max(y0, y0 + t) + 2, x1, std::min(y1, y1 + t) - 2,
                             std::max(y1, y1 + t) + 2);
    }
    guard.MarkErased();
    eraser.RebuildRunImage();

    RestRecognizer restRecognizer(&page.runImage, page.staffTable, page.engine);
    // What opens a staff (its clef, key and time signature) holds no rest:
    // the rest pass reads only right of it, and a scan that wore a flat's
    // stem away leaves its bowl there, a rest's size and shape to the
    // network. A time signature the system's scan found opens the staff
    // where no note group stands before it.
    std::vector<int> starts(std::size_t(staves), 0);
    for (int i = 0; i < staves; ++i)
        starts[std::size_t(i)] = page.StartEnd(locator, i);
    for (const TimeSignatureArea& time : times) {
        if (time.staff < 0 || time.staff >= std::min(locator.StaveCount(), staves))
            continue;
        CLocStave& stave = *locator.GetStave(time.staff);
        bool opening = true;
        for (int n = 0; n < stave.StemCount() && opening; ++n)
            opening = stave.GetStem(n).StemRect.left >= time.rect.left;
        if (opening)
            starts[std::size_t(time.staff)] = std::max(starts[std::size_t(time.staff)], time.rect.right);
    }
    DispatchRecognizers rec;
    rec.rest = [&](const IntRect& a, int staff, IntRect* pRest, int* pValue, int* pCode) {
        const StaffEntry& entry = table.entries[staff];
        const int s = entry.lineSpacing;
        if (entry.breakpoints[0].lineCount != 5 || s < 4)
            return false;
        // Rests stand on the staff or a space or two off it, in the voice
        // above or below.
        const StaffSpan span = EntrySpanAt(entry, (a.left + a.right) / 2);
        const int middle = (a.top + a.bottom) / 2, centre = (a.left + a.right) / 2;
        // A rest of many hooks, over three spaces tall (a second voice's
        // sixty-fourth rest hangs wholly below the staff), has its middle
        // further off: it only has to reach within a space of the staff.
        const bool tall = a.Height() > 3 * s;
        const bool near = tall ? a.bottom >= span.top - s && a.top <= span.bottom + s
                               : middle >= span.top - 2 * s && middle <= span.bottom + 2 * s;
        if (centre < entry.left + s || centre <= starts[std::size_t(staff)] || centre > entry.right - s || !near ||
            a.Height() > 5 * s || a.Width() > 3 * s)
            return false;
        int symbol = 0, duration = kNoRestCode;
        const IntRect rest = restRecognizer.ClassifyWithNet(a, staff, &symbol, &duration);
        // Half rests to sixty-fourths; a sixty-fourth only where most of it
        // lies off the staff (a second voice's above or below it): on the
        // staff the rest pass reads them, and there the scraps of a clef or
        // a scan's broken stem pass the count of its four hooks.
        const int onStaff = std::min(rest.bottom, span.bottom + 1) - std::max(rest.top, span.top);
        if (rest.IsEmpty() || duration < 2 || duration > 8 || (duration == 8 && 2 * onStaff >= rest.Height()))
            return false;
        // What is left over once the notes are read is mostly not a rest,
        // and on a scan its specks, a dynamic's or a beam's scraps and the
        // pieces of a broken clef are named rests: a rest has its sign's size
        // and ink, and a tie's or slur's arc is no whole or half rest's block.
        if (!HasRestSize(rest, duration, s) || !restRecognizer.HasRestInk(rest, duration))
            return false;
        // Pieces tried together are one rest only where its stroke runs on
        // from one to the other: a tie's scrap between two lines and a
        // speck on the line below, a space of paper between them, read as
        // an eighth rest.
        if (duration >= 4 && !restRecognizer.InkRunsDown(rest))
            return false;
        // An accidental no note took reads as a quarter rest to the rest
        // network; the symbol network tells them apart.
        const std::shared_ptr<glyphon::SymbolData> sign =
            page.engine->ClassifyMusicalSymbol(glyphon::SymbolBox{rest.left, rest.top, rest.Width(), rest.Height()});
        if (sign && sign->code >= glyphon::code::Sharp && sign->code <= glyphon::code::DoubleSharp)
            return false;
        // What is left of an erased note group, or a rest already read, is
        // no new rest.
        const int64_t area = int64_t(rest.Width()) * rest.Height();
        for (const IntRect& g : groups)
            if (IntRectOverlapArea(g, rest) * 4 > area)
                return false;
        for (const PageContext::LocatedSymbol& other : page.rests)
            if (IntRectOverlapArea(other.rect, rest) > 0)
                return false;
        *pRest = rest;
        *pValue = duration;
        *pCode = symbol;
        return true;
    };
    rec.storeRest = [&](int staff, const IntRect& rest, int value, int) {
        page.rests.push_back({staff, rest, value, 0});
        ++result.rests;
    };
    // Fingerings stand over and under the staff, clear of its outer lines:
    // inside it, a scan's broken stems and ledger lines pass for ones and
    // fours, and a tablature staff's frets, on its lines too, are digits.
    auto InsideStaff = [&table](const IntRect& a, int staff) {
        const StaffEntry& entry = table.entries[staff];
        const StaffSpan span = EntrySpanAt(entry, (a.left + a.right) / 2);
        const int middle = (a.top + a.bottom) / 2, half = entry.lineSpacing / 2;
        return middle > span.top - half && middle < span.bottom + half;
    };
    if (pFingerings != nullptr && pText != nullptr) {
        glyphon::Glyphon* pEngine = page.engine;
        pFingerings->SetPage(int(page.info.width), int(page.info.height), staves,
                             [pEngine](const glyphon::SymbolBox& box) { return pEngine->ClassifySingleDigit(box); },
                             true, std::move(words));
        for (int n = 0; n < locator.Clefs().GetCount(); ++n)
            pFingerings->AddSignature(locator.Clefs().GetAt(n).staff, locator.Clefs().GetAt(n).rect.left,
                                      locator.Clefs().GetAt(n).rect.right);
        for (const PageContext::LocatedSymbol& key : page.keySignatures)
            pFingerings->AddSignature(key.staff, key.rect.left, key.rect.right);
        for (const TimeSignatureArea& time : times)
            pFingerings->AddSignature(time.staff, time.rect.left, time.rect.right);
        rec.fingering = [&](const IntRect& a, int staff) {
            if (InsideStaff(a, staff))
                return false;
            return pFingerings->Add(SizeRect{a.left, a.top, a.Width(), a.Height()}, staff,
                                    table.entries[staff].lineSpacing);
        };
    }
    rec.swapPage = [&guard] { guard.Swap(); };

    // Whole notes the probes of the whole-note pass missed, by the outline
    // of their heads. After a line's last barline, a few spaces holding no
    // note group are the next line's courtesy clef, key and time (as the
    // measures read them), and a clef's bowls pass for heads.
    auto courtesyFrom = [&](int staff) {
        const StaffEntry& entry = table.entries[staff];
        const StaveBarlineList& list = page.onStaffBarlines->lists[staff];
        int last = -1;
        for (int k = 1; k < std::min<int>(list.Count(), kBarlineCells); ++k)
            last = std::max<int>(last, list.cells[k].right);
        if (last < 0 || entry.right - last > 8 * entry.lineSpacing)
            return entry.right;
        if (CLocStave* pStave = staff < locator.StaveCount() ? locator.GetStave(staff) : nullptr)
            for (int n = 0; n < pStave->StemCount(); ++n)
                if (pStave->GetStem(n).NoteCount > 0 && pStave->GetStem(n).StemRect.left > last)
                    return entry.right;
        return last;
    };
    WholeNoteRecognizer wholeNotes(page.runImage, table, WholeNoteNetwork(*page.engine));
    rec.wholeNote = [&](const IntRect& a, int staff) {
        if (table.entries[staff].breakpoints[0].lineCount != 5 || !wholeNotes.Locate(a, staff))
            return false;
        const int courtesy = courtesyFrom(staff);
        // A head beside a chord of the probes, in its columns, joins it; a
        // head that chord holds is not read twice.
        std::vector<WholeNoteHit> chord;
        for (int k = 0; k < wholeNotes.GetCount(); ++k) {
            const WholeNoteRecognizer::Head& head = wholeNotes.HeadAt(k);
            if (head.box.right > courtesy)
                continue;
            std::vector<WholeNoteHit>* pColumn = nullptr;
            bool known = false;
            for (std::vector<WholeNoteHit>& other : page.wholeNoteChords)
                for (const WholeNoteHit& h : other) {
                    if (h.staff != staff)
                        continue;
                    known = known || IntRectOverlapArea(h.box, head.box) > 0;
                    const int shared = std::min(h.box.right, head.box.right) - std::max(h.box.left, head.box.left);
                    if (shared * 2 > head.box.Width())
                        pColumn = &other;
                }
            if (known)
                continue;
            if (pColumn == nullptr)
                chord.push_back({head.box, head.code, staff});
            else if (std::none_of(pColumn->begin(), pColumn->end(),
                                  [&](const WholeNoteHit& h) { return h.notePos == head.code; }))
                pColumn->push_back({head.box, head.code, staff});
        }
        if (!chord.empty()) {
            page.wholeNoteChords.push_back(std::move(chord));
            ++result.wholeNotes;
        }
        return true;
    };

    SymbolDispatcher dispatcher(page.runImage, table, std::move(rec),
                                dispatch::kStaffBands | dispatch::kGapBands | dispatch::kRests | dispatch::kWholeNotes |
                                    dispatch::kPairPass);
    dispatcher.SegmentBands();
    result.candidates = int(dispatcher.Candidates().size());
    dispatcher.Run();
    // The text lines' ink was erased before the page was cut, so a digit
    // the reader took for a word of its own comes to the digit test from
    // the reader's box, on the page as it was: kept when the digit network
    // reads the same digit there, and not twice.
    if (pFingerings != nullptr && pText != nullptr && !loneDigits.empty()) {
        guard.Swap();
        for (const LoneDigit& lone : loneDigits) {
            const IntRect& c = lone.box;
            const std::vector<FingeringCandidates::Record>& kept = pFingerings->Records();
            if (std::any_of(kept.begin(), kept.end(), [&c](const FingeringCandidates::Record& f) {
                    return IntRectOverlapArea(c, IntRect{f.x, f.y, f.x + f.width, f.y + f.height}) > 0;
                }))
                continue;
            const int staff = dispatcher.StaffOfRect(SymbolDispatcher::Candidate{
                int16_t(c.left), int16_t(c.top), int16_t(c.right - 1), int16_t(c.bottom - 1)});
            if (staff >= 0 && !InsideStaff(c, staff))
                pFingerings->Add(SizeRect{c.left, c.top, c.Width(), c.Height()}, staff,
                                 table.entries[staff].lineSpacing, lone.digit);
        }
    }
    return result;
}

} // namespace qv
