// omrdev: runs page analysis on TIFF pages and prints what it found.
//
//   omrdev staves PAGE.tif [--page N] [--json] [--no-deskew]
//   omrdev barlines PAGE.tif [--page N] [--json] [--no-deskew]
//   omrdev locate stems PAGE.tif [--page N] [--json] [--no-deskew] [--classify-log FILE]
//   omrdev locate beams PAGE.tif [--page N] [--json] [--no-deskew] [--classify-log FILE]
//   omrdev locate notes PAGE.tif [--page N] [--no-deskew] [--emit] [--out FILE.roz]
//   omrdev locate keys PAGE.tif [--page N] [--no-deskew]
//   omrdev locate curves PAGE.tif [--page N] [--no-deskew]
//   omrdev clefs PAGE.tif [--page N] [--json] [--no-deskew]
//   omrdev timesig PAGE.tif [--page N] [--json] [--no-deskew]
//   omrdev keysig PAGE.tif [--page N] [--json] [--no-deskew]
//   omrdev symbols PAGE.tif [--page N] [--json] [--no-deskew] [--pedals]
//   omrdev features GLYPH.png
//   omrdev classify GLYPH.png
//   omrdev ocr PAGE.tif [--engine 0|1|2|3] [--page N] [--no-deskew] [--json]
//   omrdev lexicon [--lang en|de] TOKEN...
//   omrdev chord WORD...
//   omrdev recognize PAGE.tif [PAGE.tif ...] [--page N] [--truth PAGE.json] [--out BASE] [--workers N]
//
// staves prints the staves of the page (page N, 1 the first): their lines,
// the breakpoints with the y of every line, spacing, thickness and split
// flags, and the systems (first and last staff of each). barlines runs the
// barline pass after the stave finder and prints, per staff, its barline
// cells (x, thin, thick, start, repeat dots) and, per system, the bracket
// and brace flags of its staves. locate stems runs the
// stem passes of symbol recognition after them and prints each staff's stem
// table, right to left, with the heads found on each stem from the top down
// (position code, solid or hollow) and the beam lines leaving its top and
// bottom end to the left and right; strokes on which no head is found are
// not stems and are left out. locate beams runs the same passes and prints,
// per stem, what hangs at its ends: the beam lines of each end (left/right
// counts, where the stack starts, one line's thickness), the beam segment
// traced there, the notes with an accidental, the flags and the ledger
// lines; then the page's beams with the stems each joins. --classify-log
// writes every classification the passes asked the networks for.
// locate notes prints the note groups with their dots and marks, or with
// --emit the chords the page score gets (LocateNotes.h). locate keys lists
// the key-signature manager's items of the page as the page score gets
// them, staff by staff from the left: flats (1, also for naturals alone) or
// sharps (0), the number of sharps or flats, the naturals before them,
// whether the item was checked against the others (a change inside a line,
// or a row the key recognisers found) and its box. locate curves
// lists the ties, slurs, hairpins and endings of the curve pass
// (LocateCurves.h).
// clefs and timesig run the same passes and then read what starts every
// staff: clefs prints each staff's clef code (1 treble, 2 bass, 3, 4, 5 C
// clefs on the second, middle and fourth line, 10 percussion, 11
// tablature, 12 C clef on the bottom line; 0x80 added for a clef inside a
// measure; 0 when no clef was found) with its box, timesig each staff's
// time signature (numerator/denominator, C for common time, ¢ for cut time;
// none when no time signature was found) with its box.
// As in recognition, a page whose staves are slanted is turned level about
// its centre and analysed once more; the coordinates printed are those of
// the turned page, and the turn is printed (deskew, in degrees, negative
// counter-clockwise). --no-deskew analyses the page as it is.
// features prints the 183 feature values of a glyph image (dark pixels are
// ink) as the text engine measures a character; classify prints what the
// text engine's classifiers make of it. ocr reads the page's text around
// its staves with the text engine the option names (0 own, 1 and 2
// Tesseract, 3 none) and prints the engine's dump, or its lines as JSON.
// recognize runs the program's recognition job over the pages and writes
// the score as ROZ and MusicXML (Recognize.h).
// lexicon shows what the word lists make of tokens as text recognition
// reads them, chord what the chord-name reader makes of words (TextWords.h).
// Exit status: 0 staves found, 3 the page holds no staff of five or more
// lines, 1 analysis failed, 2 usage or file error.
#include "GlyphFeatures.h"
#include "ClassifierSamples.h"
#include "LocateNotes.h"
#include "LocateCurves.h"
#include "PageText.h"
#include "TextWords.h"
#include "Recognize.h"
#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/SymbolCandidates.h"
#include "Recognition/PageAnalysis/TrillSign.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace qv;

namespace {

int PrintMessage(const char* text, const char* caption, UINT)
{
    std::fprintf(stderr, "omrdev: %s: %s\n", caption, text);
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: omrdev staves|barlines|clefs|timesig|keysig|symbols|\"locate stems\"|\"locate beams\" PAGE.tif\n"
                         "              [--page N] [--json] [--no-deskew] [--classify-log FILE] [--pedals]\n"
                         "       omrdev features|classify GLYPH.png\n"
                         "       omrdev ocr PAGE.tif [--engine 0|1|2|3] [--page N] [--no-deskew] [--json]\n"
                         "       omrdev lexicon [--lang en|de] TOKEN...\n"
                         "       omrdev chord WORD...\n");
    return 2;
}

using omrdev::JsonString;

const char* ResultName(PageContext::StaveResult result)
{
    switch (result) {
    case PageContext::StaveResult::Found:
        return "found";
    case PageContext::StaveResult::NoStaves:
        return "no-staves";
    default:
        return "failed";
    }
}

// The page's systems as first and last staff: a staff that joins the one
// below continues its system, as the score builder reads the table.
std::vector<std::pair<int, int>> SystemsOf(const StaffTable& table)
{
    std::vector<std::pair<int, int>> systems;
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    for (int first = 0; first < count;) {
        int last = first;
        while ((table.entries[last].systemFlags & kSystemJoinsBelow) != 0 && last + 1 < count)
            ++last;
        systems.emplace_back(first, last);
        first = last + 1;
    }
    return systems;
}

void PrintText(const std::string& path, int page, const PageContext& ctx, PageContext::StaveResult result)
{
    const int count = result == PageContext::StaveResult::Found ? ctx.staffTable->staffCount : 0;
    std::printf("%s page %d: %d x %d pixels, %d dpi\n", path.c_str(), page, ctx.info.width, ctx.info.height, ctx.dpi);
    if (result == PageContext::StaveResult::NoStaves) {
        std::printf("no staff of five or more lines: the page is not recognised\n");
        return;
    }
    if (result != PageContext::StaveResult::Found) {
        std::printf("page analysis failed\n");
        return;
    }
    std::printf("%d staves, page line spacing %d, skew %d, deskew %.4f degrees\n", count, ctx.pageLineSpacing,
                ctx.staffTable->skew, ctx.deskewDegrees);
    std::printf("systems:");
    for (const auto& [first, last] : SystemsOf(*ctx.staffTable))
        std::printf(first == last ? " %d" : " %d-%d", first, last);
    std::printf("\n");
    for (int i = 0; i < count; ++i) {
        const StaffEntry& e = ctx.staffTable->entries[i];
        std::printf("staff %d: %d lines, x %d to %d, spacing %d, thickness %d, split flags 0x%02x, top-line drift %d\n",
                    i, e.breakpoints[0].lineCount, e.left, e.right, e.lineSpacing, e.lineThickness, e.splitFlags,
                    e.topLineDrift);
        for (int k = 0; k < e.breakpointCount; ++k) {
            const StaveBreakpoint& b = e.breakpoints[k];
            std::printf("  x %5d:", b.x);
            for (int j = 0; j < b.lineCount; ++j)
                std::printf(" %d", b.lineY[j]);
            std::printf("\n");
        }
    }
}

void PrintJson(const std::string& path, int page, const PageContext& ctx, PageContext::StaveResult result)
{
    const int count = result == PageContext::StaveResult::Found ? ctx.staffTable->staffCount : 0;
    std::printf("{\"file\": %s, \"page\": %d, \"width\": %d, \"height\": %d, \"dpi\": %d, \"result\": \"%s\", "
                "\"deskew_degrees\": %.6f, \"skew\": %d, \"page_line_spacing\": %d, \"staves\": [",
                JsonString(path).c_str(), page, ctx.info.width, ctx.info.height, ctx.dpi, ResultName(result),
                ctx.deskewDegrees, count ? ctx.staffTable->skew : 0, ctx.pageLineSpacing);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& e = ctx.staffTable->entries[i];
        std::printf("%s\n {\"lines\": %d, \"left\": %d, \"right\": %d, \"spacing\": %d, \"thickness\": %d, "
                    "\"split_flags\": %d, \"top_line_drift\": %d, \"breakpoints\": [",
                    i ? "," : "", e.breakpoints[0].lineCount, e.left, e.right, e.lineSpacing, e.lineThickness,
                    e.splitFlags, e.topLineDrift);
        for (int k = 0; k < e.breakpointCount; ++k) {
            const StaveBreakpoint& b = e.breakpoints[k];
            std::printf("%s{\"x\": %d, \"y\": [", k ? ", " : "", b.x);
            for (int j = 0; j < b.lineCount; ++j)
                std::printf("%s%d", j ? ", " : "", b.lineY[j]);
            std::printf("]}");
        }
        std::printf("]}");
    }
    std::printf("], \"systems\": [");
    if (count > 0) {
        const char* separator = "";
        for (const auto& [first, last] : SystemsOf(*ctx.staffTable)) {
            std::printf("%s[%d, %d]", separator, first, last);
            separator = ", ";
        }
    }
    std::printf("]}\n");
}

// The words of a barline cell's kind, in bit order.
std::string KindWords(int kind)
{
    static const struct {
        int bit;
        const char* word;
    } words[] = {{kBarWeak, "weak"},   {kBarThin, "thin"},          {kBarThick, "thick"},
                 {kBarStart, "start"}, {kBarRepeatDots, "repeat"}, {kBarBracketLine, "bracket-line"}};
    std::string out;
    for (const auto& w : words)
        if (kind & w.bit)
            out += std::string(out.empty() ? "" : " ") + w.word;
    return out;
}

// Systems as runs of staves: each staff joined to the one above continues
// the run.
std::vector<std::pair<int, int>> Systems(const StaffTable& table)
{
    std::vector<std::pair<int, int>> systems;
    for (int i = 0; i < table.staffCount; ++i) {
        if (i > 0 && (table.entries[i].systemFlags & kSystemJoinsAbove) != 0)
            systems.back().second = i;
        else
            systems.emplace_back(i, i);
    }
    return systems;
}

void PrintBarlinesText(const std::string& path, int page, const PageContext& ctx, PageContext::StaveResult result,
                       bool passed)
{
    std::printf("%s page %d: %d x %d pixels, %d dpi\n", path.c_str(), page, ctx.info.width, ctx.info.height, ctx.dpi);
    if (result == PageContext::StaveResult::NoStaves) {
        std::printf("no staff of five or more lines: the page is not recognised\n");
        return;
    }
    if (result != PageContext::StaveResult::Found || !passed) {
        std::printf("page analysis failed\n");
        return;
    }
    const StaffTable& table = *ctx.staffTable;
    std::printf("%d staves, deskew %.4f degrees\n", table.staffCount, ctx.deskewDegrees);
    int number = 0;
    for (const auto& [first, last] : Systems(table)) {
        std::printf("system %d: staves %d to %d\n", number++, first, last);
        for (int i = first; i <= last; ++i) {
            const StaffEntry& e = table.entries[i];
            const StaveBarlineList& list = ctx.onStaffBarlines->lists[i];
            std::printf("  staff %d: x %d to %d, column weight %d, bracket flags 0x%x, brace flags 0x%x, %d barlines\n",
                        i, e.left, e.right, e.lineThickness, e.bracketFlags, e.braceFlags,
                        std::max(list.Count() - 1, 0));
            for (int k = 1; k < list.Count(); ++k) {
                const BarlineCell& c = list.cells[k];
                std::printf("    x %5d  width %2d  y %d to %d  kind 0x%02x %s\n", c.left, c.right - c.left, c.top,
                            c.bottom, c.kind, KindWords(c.kind).c_str());
            }
        }
    }
}

void PrintBarlinesJson(const std::string& path, int page, const PageContext& ctx, PageContext::StaveResult result,
                       bool passed)
{
    const bool ok = result == PageContext::StaveResult::Found && passed;
    const char* name = result == PageContext::StaveResult::Found && !passed ? "failed" : ResultName(result);
    std::printf("{\"file\": %s, \"page\": %d, \"width\": %d, \"height\": %d, \"dpi\": %d, \"result\": \"%s\", "
                "\"deskew_degrees\": %.6f, \"staves\": [",
                JsonString(path).c_str(), page, ctx.info.width, ctx.info.height, ctx.dpi, name, ctx.deskewDegrees);
    const int count = ok ? ctx.staffTable->staffCount : 0;
    for (int i = 0; i < count; ++i) {
        const StaffEntry& e = ctx.staffTable->entries[i];
        const StaveBarlineList& list = ctx.onStaffBarlines->lists[i];
        const int middle = e.breakpointCount > 0 ? e.breakpointCount / 2 : 0;
        const StaveBreakpoint& b = e.breakpoints[middle];
        std::printf("%s\n {\"lines\": %d, \"left\": %d, \"right\": %d, \"top\": %d, \"bottom\": %d, "
                    "\"column_weight\": %d, \"system_flags\": %d, \"bracket_flags\": %d, \"brace_flags\": %d, "
                    "\"barlines\": [",
                    i ? "," : "", b.lineCount, e.left, e.right, b.lineCount ? b.lineY[0] : 0,
                    b.lineCount ? b.lineY[b.lineCount - 1] : 0, e.lineThickness, e.systemFlags, e.bracketFlags,
                    e.braceFlags);
        for (int k = 1; k < list.Count(); ++k) {
            const BarlineCell& c = list.cells[k];
            std::printf("%s{\"x\": %d, \"right\": %d, \"top\": %d, \"bottom\": %d, \"kind\": %d, \"thin\": %s, "
                        "\"thick\": %s, \"start\": %s, \"repeat\": %s}",
                        k > 1 ? ", " : "", c.left, c.right, c.top, c.bottom, c.kind,
                        (c.kind & kBarThin) ? "true" : "false", (c.kind & kBarThick) ? "true" : "false",
                        (c.kind & kBarStart) ? "true" : "false", (c.kind & kBarRepeatDots) ? "true" : "false");
        }
        std::printf("]}");
    }
    std::printf("], \"systems\": [");
    if (ok) {
        int number = 0;
        for (const auto& [first, last] : Systems(*ctx.staffTable)) {
            std::printf("%s\n {\"staves\": [", number++ ? "," : "");
            for (int i = first; i <= last; ++i)
                std::printf("%s%d", i > first ? ", " : "", i);
            std::printf("], \"brackets\": [");
            // One entry per joined pair: the pair's upper staff.
            bool any = false;
            for (int i = first; i < last; ++i)
                if (ctx.staffTable->entries[i].bracketFlags & kJoinsStaffBelow) {
                    std::printf("%s%d", any ? ", " : "", i);
                    any = true;
                }
            std::printf("], \"braces\": [");
            any = false;
            for (int i = first; i < last; ++i)
                if (ctx.staffTable->entries[i].braceFlags & kJoinsStaffBelow) {
                    std::printf("%s%d", any ? ", " : "", i);
                    any = true;
                }
            std::printf("]}");
        }
    }
    std::printf("]}\n");
}

const char* NetName(LocNet net)
{
    switch (net) {
    case LocNet::StemMiddle:
        return "stemMiddlesNet";
    case LocNet::Notehead:
        return "noteheadsNet";
    case LocNet::SolidNotehead:
        return "solidNoteheadsNet";
    case LocNet::TimeSignNumber:
        return "timeSignNumbersNet";
    case LocNet::Flag:
        return "flagNet";
    case LocNet::Dot:
        return "dotNet";
    default:
        return "semicircleTimeSignNet";
    }
}

// The page line and each staff's stems, one call of printStem a stem (n its
// index in the staff); the JSON form is left open after the staves' list.
void PrintStaffStems(const std::string& path, int page, const PageContext& ctx, CPageLocator& locator, bool json,
                     const std::function<void(CLocStem& stem, int n)>& printStem)
{
    const int count = locator.StaveCount();
    if (json)
        std::printf("{\"file\": %s, \"page\": %d, \"width\": %d, \"height\": %d, \"dpi\": %d, \"staves\": [",
                    JsonString(path).c_str(), page, ctx.info.width, ctx.info.height, ctx.dpi);
    else
        std::printf("%s page %d: %d x %d pixels, %d dpi, %d staves\n", path.c_str(), page, ctx.info.width,
                    ctx.info.height, ctx.dpi, count);
    for (int i = 0; i < count; ++i) {
        CLocStave& stave = *locator.GetStave(i);
        if (json)
            std::printf("%s\n {\"staff\": %d, \"stems\": [", i ? "," : "", i);
        else
            std::printf("staff %d: %d stems\n", i, stave.StemCount());
        for (int n = 0; n < stave.StemCount(); ++n)
            printStem(stave.GetStem(n), n);
        if (json)
            std::printf("]}");
    }
}

void PrintStems(const std::string& path, int page, const PageContext& ctx, CPageLocator& locator, bool json)
{
    PrintStaffStems(path, page, ctx, locator, json, [json](const CLocStem& stem, int n) {
        const IntRect& r = stem.StemRect;
        if (json) {
            std::printf("%s{\"left\": %d, \"top\": %d, \"right\": %d, \"bottom\": %d, \"heads\": [", n ? ", " : "",
                        r.left, r.top, r.right, r.bottom);
        } else {
            std::printf("  stem %3d: x %5d width %d, y %d to %d, %d heads", n, r.left, r.Width(), r.top, r.bottom,
                        stem.NoteCount);
        }
        for (int k = 0; k < stem.NoteCount; ++k) {
            const CLocNote& note = stem.NoteOrder[k] ? *stem.NoteOrder[k] : stem.Notes[k];
            if (json)
                std::printf("%s{\"pos\": %d, \"solid\": %s}", k ? ", " : "", note.NotePos,
                            note.Solid ? "true" : "false");
            else
                std::printf(" %d %s", note.NotePos, note.Solid ? "solid" : "hollow");
        }
        const EndSummary* ends = stem.Ends;
        if (json)
            std::printf("], \"beams\": [[%d, %d], [%d, %d]]}", ends[0].leftCount, ends[0].rightCount,
                        ends[1].leftCount, ends[1].rightCount);
        else if (ends[0].HasLines() || ends[1].HasLines())
            std::printf("; beam lines left/right: top %d/%d, bottom %d/%d\n", ends[0].leftCount,
                        ends[0].rightCount, ends[1].leftCount, ends[1].rightCount);
        else
            std::printf("\n");
    });
    if (json)
        std::printf("]}\n");
}

int AccidentalCount(const CLocStem& stem)
{
    int count = 0;
    for (int k = 0; k < stem.NoteCount; ++k)
        count += stem.Notes[k].AccidentalKind != -1 ? 1 : 0;
    return count;
}

void PrintBeams(const std::string& path, int page, const PageContext& ctx, CPageLocator& locator, bool json)
{
    PrintStaffStems(path, page, ctx, locator, json, [json](CLocStem& stem, int n) {
        const IntRect& r = stem.StemRect;
        const IntRect& f = stem.FlagsRect;
        if (json) {
            std::printf("%s{\"left\": %d, \"top\": %d, \"right\": %d, \"bottom\": %d, \"ends\": [", n ? ", " : "",
                        r.left, r.top, r.right, r.bottom);
            for (int e = 0; e < 2; ++e) {
                const EndSummary& end = stem.Ends[e];
                const BeamSegment& seg = stem.EndSegmentRaw(e);
                std::printf("%s{\"left\": %d, \"right\": %d, \"stack_y\": %d, \"thickness\": %d, \"segment\": ",
                            e ? ", " : "", end.leftCount, end.rightCount, end.stackStartY, end.thickness);
                if (seg.valid)
                    std::printf("[%d, %d, %d, %d, %d, %d]}", seg.x0, seg.y0, seg.x1, seg.y1, seg.thickness,
                                seg.beamCount);
                else
                    std::printf("null}");
            }
            std::printf("], \"accidentals\": %d, \"flags\": %d, \"flag_box\": [%d, %d, %d, %d], \"ledger_lines\": %d}",
                        AccidentalCount(stem), stem.FlagCount, f.left, f.top, f.right, f.bottom, stem.LedgerCount);
            return;
        }
        std::printf("  stem %3d: x %5d, y %d to %d, %d heads", n, r.left, r.top, r.bottom, stem.NoteCount);
        for (int e = 0; e < 2; ++e) {
            const EndSummary& end = stem.Ends[e];
            const BeamSegment& seg = stem.EndSegmentRaw(e);
            if (end.HasLines())
                std::printf("; %s lines %d/%d from y %d, thickness %d", e ? "bottom" : "top", end.leftCount,
                            end.rightCount, end.stackStartY, std::abs(end.thickness));
            if (seg.valid)
                std::printf("; %s segment (%d,%d)-(%d,%d) thickness %d x %d", e ? "bottom" : "top", seg.x0,
                            seg.y0, seg.x1, seg.y1, std::abs(seg.thickness), seg.beamCount);
        }
        if (AccidentalCount(stem) > 0)
            std::printf("; %d accidentals", AccidentalCount(stem));
        if (stem.FlagCount > 0)
            std::printf("; %d flags at x %d to %d, y %d to %d", stem.FlagCount, f.left, f.right, f.top, f.bottom);
        if (stem.LedgerCount > 0)
            std::printf("; %d ledger lines", stem.LedgerCount);
        std::printf("\n");
    });
    const CLocMgrBeam& beams = locator.Beams();
    if (json)
        std::printf("], \"beams\": [");
    else
        std::printf("%d beams\n", beams.BeamCount());
    for (int b = 0; b < beams.BeamCount(); ++b) {
        const CLocBeamPage& beam = beams.Beam(b);
        const BeamSegment& line = beam.line;
        if (json)
            std::printf("%s\n {\"x0\": %d, \"y0\": %d, \"x1\": %d, \"y1\": %d, \"thickness\": %d, \"stems\": [",
                        b ? "," : "", line.x0, line.y0, line.x1, line.y1, line.thickness);
        else
            std::printf("  beam %d: (%d,%d)-(%d,%d) thickness %d, stems (staff, stem, end):", b, line.x0, line.y0,
                        line.x1, line.y1, std::abs(line.thickness));
        for (int k = 0; k < beam.stemCount; ++k) {
            const BeamStemRef& ref = beam.refs[std::size_t(k)];
            std::printf(json ? "%s[%d, %d, %d]" : "%s(%d, %d, %d)", k ? ", " : " ", ref.staff, ref.stem, ref.end);
        }
        std::printf(json ? "]}" : "\n");
    }
    if (json)
        std::printf("]}\n");
}

// Each staff's clef as the start of the staff was read: its code (0 for
// none) and box.
void PrintClefs(const std::string& path, int page, CPageLocator& locator, bool json)
{
    const int count = locator.StaveCount();
    if (json)
        std::printf("{\"file\": %s, \"page\": %d, \"clefs\": [", JsonString(path).c_str(), page);
    else
        std::printf("%s page %d: %d staves\n", path.c_str(), page, count);
    const CLocMgrClef& clefs = locator.Clefs();
    const char* separator = "";
    auto print = [&](int staff, int code, const IntRect& r) {
        if (json)
            std::printf("%s\n {\"staff\": %d, \"code\": %d, \"left\": %d, \"top\": %d, \"right\": %d, "
                        "\"bottom\": %d}",
                        separator, staff, code, r.left, r.top, r.right, r.bottom);
        else if (code == 0)
            std::printf("staff %d: clef 0\n", staff);
        else
            std::printf("staff %d: clef %d at (%d,%d)-(%d,%d)\n", staff, code, r.left, r.top, r.right, r.bottom);
        separator = ",";
    };
    for (int i = 0; i < count; ++i) {
        bool found = false;
        for (int n = 0; n < clefs.GetCount(); ++n)
            if (clefs.GetAt(n).staff == i) {
                print(i, clefs.CodeAt(n), clefs.GetAt(n).rect);
                found = true;
            }
        if (!found)
            print(i, 0, IntRect{});
    }
    if (json)
        std::printf("]}\n");
}

// Each staff's time signatures, the one at its start first, then the
// changes inside the line: the numbers, or the sign of common or cut time
// (the box is asked of the network again: both read as numbers).
void PrintTimeSignatures(const std::string& path, int page, PageContext& ctx, int staffCount, bool json)
{
    if (json)
        std::printf("{\"file\": %s, \"page\": %d, \"time_signatures\": [", JsonString(path).c_str(), page);
    else
        std::printf("%s page %d: %d staves\n", path.c_str(), page, staffCount);
    const char* separator = "";
    for (int i = 0; i < staffCount; ++i) {
        bool any = false;
        for (const PageContext::LocatedSymbol& time : ctx.timeSignatures) {
            if (time.staff != i)
                continue;
            const IntRect& r = time.rect;
            glyphon::SymbolCode code = 0;
            if (ctx.engine != nullptr)
                code = ctx.engine->ClassifyMusicalSymbol(glyphon::SymbolBox{r.left, r.top, r.Width(), r.Height()})->code;
            const char* sign = code == glyphon::code::CommonTime ? "common" : code == glyphon::code::CutTime ? "cut" : "";
            if (json) {
                std::printf("%s\n {\"staff\": %d, \"numerator\": %d, \"denominator\": %d, \"sign\": \"%s\", "
                            "\"change\": %s, \"left\": %d, \"top\": %d, \"right\": %d, \"bottom\": %d}",
                            separator, i, time.first, time.count, sign, time.change ? "true" : "false", r.left, r.top,
                            r.right, r.bottom);
                separator = ",";
            } else {
                std::printf(any ? "; " : "staff %d: ", i);
                if (time.change)
                    std::printf("change ");
                if (*sign)
                    std::printf("%s (%d/%d)", code == glyphon::code::CommonTime ? "C" : "\u00a2", time.first,
                                time.count);
                else
                    std::printf("%d/%d", time.first, time.count);
                std::printf(" at (%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
            }
            any = true;
        }
        if (any && !json)
            std::printf("\n");
        if (!any && json) {
            std::printf("%s\n {\"staff\": %d, \"numerator\": 0, \"denominator\": 0}", separator, i);
            separator = ",";
        } else if (!any) {
            std::printf("staff %d: none\n", i);
        }
    }
    if (json)
        std::printf("]}\n");
}

// The key manager's items as the page's emission has them.
void PrintKeyItems(const std::string& path, int page, PageContext& ctx, CPageLocator& locator)
{
    CLocMgrKeySign& keys = locator.Keys();
    ctx.LocateKeys(locator);
    keys.Finalize();
    std::printf("%s page %d: %d staves, %d key items\n", path.c_str(), page, locator.StaveCount(), keys.GetCount());
    // Sorted right to left within a staff for emission: listed from the left.
    for (int staff = 0; staff < locator.StaveCount(); ++staff)
        for (int i = keys.GetCount() - 1; i >= 0; --i) {
            const KeySignatureItem& item = keys.ItemAt(i);
            if (item.staff != staff)
                continue;
            std::printf("staff %d: flat %d, count %d, naturals %d, %s at (%d,%d)-(%d,%d)\n", staff, item.flat,
                        item.accidentalCount, item.naturalCount, item.recognised ? "checked" : "unchecked",
                        item.rect.left, item.rect.top, item.rect.right, item.rect.bottom);
        }
}

// Each staff's key signatures, the start's first, then the changes inside
// the line: sharps or flats and their number (0 for naturals alone).
void PrintKeySignatures(const std::string& path, int page, PageContext& ctx, int staffCount, bool json)
{
    if (json)
        std::printf("{\"file\": %s, \"page\": %d, \"key_signatures\": [", JsonString(path).c_str(), page);
    else
        std::printf("%s page %d: %d staves\n", path.c_str(), page, staffCount);
    const char* separator = "";
    for (int i = 0; i < staffCount; ++i) {
        bool any = false;
        for (const PageContext::LocatedSymbol& key : ctx.keySignatures) {
            if (key.staff != i)
                continue;
            const char* kind = key.first == 128 ? "sharps" : key.first == 32 ? "flats" : "naturals";
            const IntRect& r = key.rect;
            if (json) {
                std::printf("%s\n {\"staff\": %d, \"kind\": \"%s\", \"count\": %d, \"change\": %s, "
                            "\"left\": %d, \"top\": %d, \"right\": %d, \"bottom\": %d}",
                            separator, i, kind, key.count, key.change ? "true" : "false", r.left, r.top, r.right,
                            r.bottom);
                separator = ",";
            } else {
                std::printf(any ? "; " : "staff %d: ", i);
                std::printf("%s%d %s at (%d,%d)-(%d,%d)", key.change ? "change " : "", key.count, kind, r.left, r.top,
                            r.right, r.bottom);
            }
            any = true;
        }
        if (any && !json)
            std::printf("\n");
        else if (!any && !json)
            std::printf("staff %d: none\n", i);
    }
    if (json)
        std::printf("]}\n");
}

// The last symbol pass: what the locators left unexplained, grown to single
// blobs, classified and sorted into rests, accidentals and pedal marks.
void PrintSymbols(const std::string& path, int page, PageContext& ctx, CPageLocator& locator, bool bPedals, bool json)
{
    std::vector<glyphon::SymbolBox> input;
    for (const PageContext::LocatedSymbol& box : ctx.UnexplainedBoxes(locator))
        input.push_back({box.rect.left, box.rect.top, box.rect.Width(), box.rect.Height()});
    const EngineImage image{ctx.engineImage.data(), ctx.info.width, ctx.info.height};
    SymbolCandidates candidates(
        image, *ctx.staffTable,
        [&](const glyphon::SymbolBox& box) {
            SymbolCandidates::Classified result{box, 0, 0};
            if (ctx.engine != nullptr)
                if (const auto data = ctx.engine->ClassifyMusicalSymbol(box)) {
                    result.code = data->code;
                    result.confidence = data->confidence;
                }
            return result;
        },
        bPedals);
    candidates.SelectCandidateBoxes(input);
    candidates.DispatchSymbols();
    auto boxText = [json](const glyphon::SymbolBox& b) {
        char text[80];
        std::snprintf(text, sizeof text, json ? "\"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d"
                                              : "(%d,%d) %dx%d", b.x, b.y, b.width, b.height);
        return std::string(text);
    };
    if (json) {
        std::printf("{\"file\": %s, \"page\": %d, \"components\": [", JsonString(path).c_str(), page);
        const char* separator = "";
        for (const glyphon::SymbolBox& b : candidates.ComponentBoxes()) {
            std::printf("%s\n {%s}", separator, boxText(b).c_str());
            separator = ",";
        }
        std::printf("],\n \"classified\": [");
        separator = "";
        for (const SymbolCandidates::Classified& r : candidates.AcceptedResults()) {
            std::printf("%s\n {%s, \"code\": %d, \"confidence\": %.3f}", separator, boxText(r.box).c_str(),
                        int(r.code), double(r.confidence));
            separator = ",";
        }
        const std::pair<const char*, const std::vector<SymbolCandidates::Accepted>*> lists[] = {
            {"rests", &candidates.Rests()}, {"accidentals", &candidates.Accidentals()}, {"pedals", &candidates.Pedals()}};
        for (const auto& [name, list] : lists) {
            std::printf("],\n \"%s\": [", name);
            separator = "";
            for (const SymbolCandidates::Accepted& a : *list) {
                std::printf("%s\n {\"staff\": %d, %s, \"code\": %d, \"kind\": %d}", separator, a.staff,
                            boxText(a.box).c_str(), int(a.code), a.kind);
                separator = ",";
            }
        }
        std::printf("]}\n");
        return;
    }
    std::printf("%s page %d: %zu component boxes, %zu classifiable, %zu accepted\n", path.c_str(), page,
                candidates.ComponentBoxes().size(), candidates.ClassifiableBoxes().size(),
                candidates.AcceptedResults().size());
    for (const glyphon::SymbolBox& b : candidates.ComponentBoxes())
        std::printf("box %s\n", boxText(b).c_str());
    for (const SymbolCandidates::Classified& r : candidates.AcceptedResults())
        std::printf("classified %s: code %d (%.2f)\n", boxText(r.box).c_str(), int(r.code), double(r.confidence));
    for (const SymbolCandidates::Accepted& a : candidates.Rests())
        std::printf("staff %d: rest %d at %s\n", a.staff, a.kind, boxText(a.box).c_str());
    for (const SymbolCandidates::Accepted& a : candidates.Accidentals())
        std::printf("staff %d: accidental %d at %s\n", a.staff, int(a.code), boxText(a.box).c_str());
    for (const SymbolCandidates::Accepted& a : candidates.Pedals())
        std::printf("staff %d: pedal %s at %s\n", a.staff, a.code == glyphon::code::PedalDown ? "down" : "release",
                    boxText(a.box).c_str());
    // What no rule placed may be a trill sign above a staff.
    TrillLocator trills(image, *ctx.staffTable, [&](const glyphon::SymbolBox& box) {
        return ctx.engine != nullptr && box.width > 0 ? ctx.engine->ClassifyTrill(box) : glyphon::SymbolData{};
    });
    for (const SymbolCandidates::Classified& r : candidates.UnhandledSymbols()) {
        const glyphon::SymbolData trill = trills.LocateTrill(r.box);
        if (trill.code == glyphon::code::Trill)
            std::printf("trill at %s (%.2f)\n", boxText(trill.box).c_str(), double(trill.confidence));
    }
}

enum class LocateOutput { Stems, Beams, Clefs, TimeSignatures, KeySignatures, KeyItems, Symbols };

// The symbol passes up to what the output needs, then the output; the
// classifications the locator asked for on the way go to the log file, one
// line each: network, window x y width height, code.
int Locate(const std::string& path, int page, PageContext& ctx, PageContext::StaveResult result, bool json,
           const std::string& classifyLog, LocateOutput output, bool pedals)
{
    if (result == PageContext::StaveResult::NoStaves) {
        std::printf("no staff of five or more lines: the page is not recognised\n");
        return 3;
    }
    if (result != PageContext::StaveResult::Found || !ctx.GetBarlines() || !ctx.AllocateWorkBuffers()) {
        std::printf("page analysis failed\n");
        return 1;
    }
    if (!ctx.StartEngine())
        std::fprintf(stderr, "omrdev: the classifier networks could not be loaded\n");
    CPageLocator locator(&ctx.runImage, &ctx.staffTable);
    locator.SetEngine(ctx.engine);
    std::FILE* log = nullptr;
    if (!classifyLog.empty()) {
        log = std::fopen(classifyLog.c_str(), "w");
        if (log == nullptr) {
            std::fprintf(stderr, "omrdev: cannot write %s\n", classifyLog.c_str());
            return 2;
        }
        locator.SetClassifyLog([log](LocNet net, const glyphon::SymbolBox& w, int code) {
            std::fprintf(log, "%s %d %d %d %d %d\n", NetName(net), w.x, w.y, w.width, w.height, code);
        });
    }
    ctx.LocateStems(locator);
    switch (output) {
    case LocateOutput::Stems:
        PrintStems(path, page, ctx, locator, json);
        break;
    case LocateOutput::Beams:
        PrintBeams(path, page, ctx, locator, json);
        break;
    case LocateOutput::Clefs:
        ctx.LocateStaveStarts(locator);
        ctx.LocateChanges(locator);
        PrintClefs(path, page, locator, json);
        break;
    case LocateOutput::TimeSignatures:
        ctx.LocateStaveStarts(locator);
        ctx.LocateChanges(locator);
        PrintTimeSignatures(path, page, ctx, locator.StaveCount(), json);
        break;
    case LocateOutput::KeySignatures:
        ctx.LocateStaveStarts(locator);
        ctx.LocateChanges(locator);
        PrintKeySignatures(path, page, ctx, locator.StaveCount(), json);
        break;
    case LocateOutput::KeyItems:
        ctx.LocateStaveStarts(locator);
        ctx.LocateChanges(locator);
        PrintKeyItems(path, page, ctx, locator);
        break;
    case LocateOutput::Symbols:
        ctx.LocateStaveStarts(locator);
        ctx.LocateChanges(locator);
        PrintSymbols(path, page, ctx, locator, pedals, json);
        break;
    }
    if (log)
        std::fclose(log);
    locator.ClearPage();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "features") == 0 || std::strcmp(argv[1], "classify") == 0))
        return omrdev::RunGlyphCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "ocr") == 0)
        return omrdev::RunOcrCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "lexicon") == 0)
        return omrdev::RunLexiconCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "chord") == 0)
        return omrdev::RunChordCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "recognize") == 0)
        return omrdev::RunRecognizeCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "jumpsigns") == 0)
        return omrdev::RunJumpSignsCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "gracenotes") == 0)
        return omrdev::RunGraceNotesCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "chorddiagrams") == 0)
        return omrdev::RunChordDiagramsCommand(argc, argv);
    const bool locate = argc >= 4 && std::strcmp(argv[1], "locate") == 0;
    if (locate && std::strcmp(argv[2], "notes") == 0)
        return omrdev::RunLocateNotesCommand(argc, argv);
    if (locate && std::strcmp(argv[2], "curves") == 0)
        return omrdev::RunLocateCurvesCommand(argc, argv);
    const bool beams = locate && std::strcmp(argv[2], "beams") == 0;
    const bool keyItems = locate && std::strcmp(argv[2], "keys") == 0;
    bool stems = locate && (beams || keyItems || std::strcmp(argv[2], "stems") == 0);
    if (stems) {
        ++argv;
        --argc;
    }
    LocateOutput output = beams ? LocateOutput::Beams : keyItems ? LocateOutput::KeyItems : LocateOutput::Stems;
    if (argc >= 2 && (std::strcmp(argv[1], "clefs") == 0 || std::strcmp(argv[1], "timesig") == 0 ||
                      std::strcmp(argv[1], "keysig") == 0 || std::strcmp(argv[1], "symbols") == 0)) {
        output = argv[1][0] == 'c'   ? LocateOutput::Clefs
                 : argv[1][0] == 't' ? LocateOutput::TimeSignatures
                 : argv[1][0] == 'k' ? LocateOutput::KeySignatures
                                     : LocateOutput::Symbols;
        stems = true;
    }
    if (argc < 3 || (!stems && std::strcmp(argv[1], "staves") != 0 && std::strcmp(argv[1], "barlines") != 0))
        return Usage();
    const bool barlines = std::strcmp(argv[1], "barlines") == 0;
    std::string classifyLog;
    std::string path;
    int page = 1;
    bool json = false;
    bool deskew = true;
    bool pedals = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "--pedals") == 0 && output == LocateOutput::Symbols) {
            pedals = true;
        } else if (std::strcmp(argv[i], "--classify-log") == 0 && i + 1 < argc && stems) {
            classifyLog = argv[++i];
        } else if (std::strcmp(argv[i], "--no-deskew") == 0) {
            deskew = false;
        } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            page = std::atoi(argv[++i]);
            if (page < 1)
                return Usage();
        } else if (argv[i][0] == '-' || !path.empty()) {
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (path.empty())
        return Usage();

    SetRecognitionMessageHandler(PrintMessage);
    TiffPage tiff;
    std::string error;
    if (!ReadTiffPage(path, page - 1, tiff, error, true)) {
        std::fprintf(stderr, "omrdev: %s\n", error.c_str());
        return 2;
    }
    PageContext ctx;
    if (!ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits))) {
        std::fprintf(stderr, "omrdev: the page cannot be analysed\n");
        return 2;
    }
    const PageContext::StaveResult result = deskew ? ctx.FindStavesDeskewed() : ctx.FindStaves();
    if (stems)
        return Locate(path, page, ctx, result, json, classifyLog, output, pedals);
    const bool passed = barlines && result == PageContext::StaveResult::Found ? ctx.GetBarlines() : true;
    if (barlines && json)
        PrintBarlinesJson(path, page, ctx, result, passed);
    else if (barlines)
        PrintBarlinesText(path, page, ctx, result, passed);
    else if (json)
        PrintJson(path, page, ctx, result);
    else
        PrintText(path, page, ctx, result);
    switch (result) {
    case PageContext::StaveResult::Found:
        return passed ? 0 : 1;
    case PageContext::StaveResult::NoStaves:
        return 3;
    default:
        return 1;
    }
}
