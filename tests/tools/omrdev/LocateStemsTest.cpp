// The stem passes of symbol recognition on engraved pages whose truth is
// known: every stem of the truth should come back within a pixel of its x
// with its heads at their staff positions, solid or hollow as engraved, and
// strokes that carry no head (barlines, letters, parts of clefs) should be
// dropped; each beamed stem should carry as many beam lines as its note has
// flags in the truth, and no other stem any; a stem with flags and no beam
// should count its flags, and no other stem any. The figures of each page
// are printed; the networks' answers on the windows the passes cut are
// measured against the truth too.
#include "LocatedPage.h"
#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qv;

namespace {

IntRect BoxOf(const QJsonObject& symbol)
{
    const QJsonArray box = symbol.value("bbox").toArray();
    return {box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
}

// A head of the truth that hangs on a stem, with its position code.
struct TruthHead {
    IntRect stem;
    int notePos = 0;
    bool solid = false;
};

// A stem of the truth with its beam lines: as many as its note's duration
// has flags (eighth 1, sixteenth 2, ...) when no flag hangs on it, else 0.
struct TruthStem {
    IntRect stem;
    int beamLines = 0;
};

int FlagsOfDuration(const QString& type)
{
    static const char* const names[] = {"eighth", "16th", "32nd", "64th", "128th"};
    for (int i = 0; i < 5; ++i)
        if (type == names[i])
            return i + 1;
    return 0;
}

// A stem of the truth with the flags that hang on it (0 none), and whether
// they hang at its top (stem up).
struct FlagStem {
    IntRect stem;
    int flags = 0;
    bool up = false;
};

int FlagsOfClass(const QString& name)
{
    static const char* const kinds[] = {"flag_8th", "flag_16th", "flag_32nd", "flag_64th"};
    for (int i = 0; i < 4; ++i)
        if (name.startsWith(kinds[i]))
            return i + 1;
    return 0;
}

bool Touch(const IntRect& a, const IntRect& b)
{
    return a.left <= b.right + 2 && a.right >= b.left - 2 && a.top <= b.bottom + 2 && a.bottom >= b.top - 2;
}

struct Truth {
    std::vector<IntRect> stems;
    std::vector<FlagStem> flagStems; // every stem, flagged or not
    std::vector<TruthHead> heads;
    std::vector<IntRect> headBoxes; // every head, on a stem or not
    std::vector<IntRect> noteStems; // the stems that carry a head (not those of tablature)
    std::vector<TruthStem> beamStems; // of those, with their beam lines
};

Truth ReadTruth(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const QJsonObject page = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray staves = page.value("staves").toArray();
    const QJsonArray symbols = page.value("symbols").toArray();
    Truth truth;
    QHash<QString, IntRect> stemOfRef;
    std::vector<IntRect> flags;
    std::vector<FlagStem> flagSymbols;
    for (const QJsonValue& v : symbols) {
        const QString name = v.toObject().value("class").toString();
        if (!name.startsWith("flag"))
            continue;
        flags.push_back(BoxOf(v.toObject()));
        flagSymbols.push_back({flags.back(), FlagsOfClass(name), name.endsWith("_up")});
    }
    for (const QJsonValue& v : symbols) {
        const QJsonObject symbol = v.toObject();
        if (symbol.value("class").toString() != "stem")
            continue;
        truth.stems.push_back(BoxOf(symbol));
        stemOfRef.insert(symbol.value("ref").toString(), truth.stems.back());
        FlagStem flagStem{truth.stems.back(), 0, false};
        for (const FlagStem& f : flagSymbols)
            if (Touch(f.stem, flagStem.stem) && f.flags > flagStem.flags)
                flagStem = {flagStem.stem, f.flags, f.up};
        truth.flagStems.push_back(flagStem);
    }
    for (const QJsonValue& v : symbols) {
        const QJsonObject symbol = v.toObject();
        // The heads of a chord are named after its stem: e31-1, e31-2.
        const QString ref = symbol.value("ref").toString().section('-', 0, 0);
        if (!symbol.value("class").toString().startsWith("notehead"))
            continue;
        truth.headBoxes.push_back(BoxOf(symbol));
        if (!stemOfRef.contains(ref))
            continue;
        // staff_position counts half spaces down from the top line.
        const int lines = staves[symbol.value("staff").toInt()].toObject().value("lines").toInt();
        truth.heads.push_back({stemOfRef.value(ref), 126 + 2 * lines - symbol.value("staff_position").toInt(),
                               symbol.value("class").toString() == "notehead_filled"});
        const IntRect stem = truth.heads.back().stem;
        if (std::find(truth.noteStems.begin(), truth.noteStems.end(), stem) != truth.noteStems.end())
            continue;
        truth.noteStems.push_back(stem);
        const bool flagged = std::any_of(flags.begin(), flags.end(), [&](const IntRect& f) {
            return f.left <= stem.right + 2 && f.right >= stem.left - 2 && f.top <= stem.bottom + 2 &&
                   f.bottom >= stem.top - 2;
        });
        const int flagCount = FlagsOfDuration(symbol.value("duration").toObject().value("type").toString());
        truth.beamStems.push_back({stem, flagged ? 0 : flagCount});
    }
    return truth;
}

// The same stem: its left edge within a pixel, half its rows shared.
bool SameStem(const IntRect& found, const IntRect& truth)
{
    const int shared = std::min(found.bottom, truth.bottom) - std::max(found.top, truth.top);
    return std::abs(found.left - truth.left) <= 1 && 2 * shared >= truth.Height();
}

struct Figures {
    int truth = 0, found = 0, truthMatched = 0, foundMatched = 0;
    int heads = 0, headsExact = 0;
    int kindRight = 0; // of the exact heads, those read solid or hollow as the truth has them
    int extraHeads = 0; // on a true stem, at a position where the truth has none
    int beamed = 0, beamedRight = 0;       // truth stems with beam lines, found with as many
    int unbeamed = 0, unbeamedWithLines = 0; // found truth stems without, found with some
    int flagged[3][2] = {};      // truth stems with 1, 2, 3 flags, down and up, found
    int flaggedRight[3][2] = {}; // of those, with as many flags counted
    int unflagged = 0, unflaggedWithFlags = 0; // found truth stems without flags, with some counted
    int flagsAsked = 0, flagsAnsweredRight = 0; // the flag network, on the windows of true flags
    int asked = 0, answeredRight = 0;         // the stem-middle network
    int headsAsked = 0, headsAnsweredRight = 0; // the notehead networks
};

// dir/name-g4.tif with its truth dir/name.json.
Figures MeasurePage(const std::string& dir, const std::string& name)
{
    Figures f;
    TiffPage tiff;
    std::string error;
    EXPECT_TRUE(ReadTiffPage(dir + "/" + name + "-g4.tif", 0, tiff, error)) << error;
    PageContext ctx;
    EXPECT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits)));
    EXPECT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_TRUE(ctx.GetBarlines());
    EXPECT_TRUE(ctx.AllocateWorkBuffers());
    EXPECT_TRUE(ctx.StartEngine());

    const Truth pageTruth = ReadTruth(dir + "/" + name + ".json");
    const std::vector<IntRect>& truth = pageTruth.stems;
    CPageLocator locator(&ctx.runImage, &ctx.staffTable);
    locator.SetEngine(ctx.engine);
    locator.SetClassifyLog([&](LocNet net, const glyphon::SymbolBox& w, int code) {
        // A window is a stem's (a head's) when its middle lies on a stem (a
        // head) of the truth.
        const int x = w.x + w.width / 2, y = w.y + w.height / 2;
        if (net == LocNet::Flag) {
            // Asked on a true flag, the network should give its count.
            for (const FlagStem& t : pageTruth.flagStems)
                if (t.flags > 0 && x >= t.stem.left - 2 && x <= t.stem.right + 2 && y >= t.stem.top &&
                    y < t.stem.bottom) {
                    ++f.flagsAsked;
                    f.flagsAnsweredRight += code == 201 + t.flags;
                    break;
                }
            return;
        }
        if (net != LocNet::StemMiddle) {
            const bool onHead = std::any_of(pageTruth.headBoxes.begin(), pageTruth.headBoxes.end(),
                                            [&](const IntRect& t) {
                                                return x >= t.left && x < t.right && y >= t.top && y < t.bottom;
                                            });
            ++f.headsAsked;
            f.headsAnsweredRight += (code != kCodeNoHead) == onHead;
            return;
        }
        const bool onStem = std::any_of(truth.begin(), truth.end(), [&](const IntRect& t) {
            return x >= t.left - 1 && x <= t.right && y >= t.top && y < t.bottom;
        });
        ++f.asked;
        f.answeredRight += (code == kCodeStemMiddle) == onStem;
    });
    ctx.LocateStems(locator);

    std::vector<IntRect> found;
    std::vector<const CLocStem*> stems;
    for (int i = 0; i < locator.StaveCount(); ++i)
        for (int n = 0; n < locator.GetStave(i)->StemCount(); ++n) {
            stems.push_back(&locator.GetStave(i)->GetStem(n));
            found.push_back(stems.back()->StemRect);
        }
    // A head is exact when the stem found for its stem holds a head at its position.
    f.heads = int(pageTruth.heads.size());
    for (const TruthHead& head : pageTruth.heads)
        for (const CLocStem* stem : stems) {
            if (!SameStem(stem->StemRect, head.stem) || !stem->HasNotePos(head.notePos))
                continue;
            ++f.headsExact;
            for (int i = 0; i < stem->NoteCount; ++i)
                f.kindRight += stem->Notes[i].NotePos == head.notePos && (stem->Notes[i].Solid != 0) == head.solid;
            break;
        }
    for (const CLocStem* stem : stems)
        for (int i = 0; i < stem->NoteCount; ++i) {
            const int pos = stem->Notes[i].NotePos;
            const bool trueStem = std::any_of(truth.begin(), truth.end(),
                                              [&](const IntRect& t) { return SameStem(stem->StemRect, t); });
            f.extraHeads += trueStem && std::none_of(pageTruth.heads.begin(), pageTruth.heads.end(),
                                                     [&](const TruthHead& head) {
                                                         return SameStem(stem->StemRect, head.stem) &&
                                                                head.notePos == pos;
                                                     });
        }
    for (const TruthStem& t : pageTruth.beamStems) {
        const auto it = std::find_if(stems.begin(), stems.end(),
                                     [&](const CLocStem* stem) { return SameStem(stem->StemRect, t.stem); });
        if (it == stems.end())
            continue;
        const EndSummary& end = (*it)->Ends[(*it)->Ends[0].HasLines() ? 0 : 1];
        const int lines = std::max(end.leftCount, end.rightCount);
        if (t.beamLines > 0) {
            ++f.beamed;
            f.beamedRight += lines == t.beamLines;
        } else {
            ++f.unbeamed;
            f.unbeamedWithLines += lines > 0;
        }
    }
    for (const FlagStem& t : pageTruth.flagStems) {
        const auto it = std::find_if(stems.begin(), stems.end(),
                                     [&](const CLocStem* stem) { return SameStem(stem->StemRect, t.stem); });
        if (it == stems.end())
            continue;
        if (t.flags == 0) {
            ++f.unflagged;
            f.unflaggedWithFlags += (*it)->FlagCount > 0;
        } else if (t.flags <= 3) {
            ++f.flagged[t.flags - 1][t.up];
            f.flaggedRight[t.flags - 1][t.up] += (*it)->FlagCount == t.flags;
        }
    }
    f.truth = int(pageTruth.noteStems.size());
    f.found = int(found.size());
    for (const IntRect& t : pageTruth.noteStems)
        f.truthMatched += std::any_of(found.begin(), found.end(), [&](const IntRect& s) { return SameStem(s, t); });
    for (const IntRect& s : found)
        f.foundMatched += std::any_of(truth.begin(), truth.end(), [&](const IntRect& t) { return SameStem(s, t); });
    std::printf("%s: %d stems with heads in the truth, %d found within 1 px (%.1f %%); %d stems found, %d of them true "
                "(%.1f %%); %d heads on stems, %d at their position on their stem (%.1f %%, %d of them solid or hollow as they are), %d more heads on true "
                "stems; stem-middle network "
                "%d of %d right, notehead networks %d of %d; beamed stems found %d, with their beam lines %d (%.1f %%); "
                "stems without beams found %d, with beam lines %d\n",
                name.c_str(), f.truth, f.truthMatched, 100.0 * f.truthMatched / std::max(f.truth, 1), f.found,
                f.foundMatched, 100.0 * f.foundMatched / std::max(f.found, 1), f.heads, f.headsExact,
                100.0 * f.headsExact / std::max(f.heads, 1), f.kindRight, f.extraHeads, f.answeredRight, f.asked, f.headsAnsweredRight,
                f.headsAsked, f.beamed, f.beamedRight, 100.0 * f.beamedRight / std::max(f.beamed, 1), f.unbeamed,
                f.unbeamedWithLines);
    std::printf("%s: flagged stems found (down/up) eighths %d/%d, sixteenths %d/%d, thirty-seconds %d/%d; with "
                "their flags counted %d/%d, %d/%d, %d/%d; stems without flags found %d, with flags %d; flag network "
                "%d of %d right\n",
                name.c_str(), f.flagged[0][0], f.flagged[0][1], f.flagged[1][0], f.flagged[1][1], f.flagged[2][0],
                f.flagged[2][1], f.flaggedRight[0][0], f.flaggedRight[0][1], f.flaggedRight[1][0],
                f.flaggedRight[1][1], f.flaggedRight[2][0], f.flaggedRight[2][1], f.unflagged, f.unflaggedWithFlags,
                f.flagsAnsweredRight, f.flagsAsked);
    locator.ClearPage();
    return f;
}

// The stave's stem within three columns of x (by its middle) with a head
// on it; null where there is none.
const CLocStem* StemWithHeadNear(CLocStave& stave, int x)
{
    for (int n = 0; n < stave.StemCount(); ++n) {
        const CLocStem& stem = stave.GetStem(n);
        if (std::abs((stem.StemRect.left + stem.StemRect.right) / 2 - x) <= 3 && stem.NoteCount >= 1)
            return &stem;
    }
    return nullptr;
}

} // namespace

TEST(LocateStems, StemsOfEngravedPagesComeBackWithinAPixelWithTheirHeadsAndBeamLines)
{
    // Strokes without a head (barlines, letters, parts of clefs) are dropped.
    // The 200 dpi Verovio page loses half its staves to the stave finder,
    // and their stems with them. Beam lines at the stems' ends are traced,
    // so they are no longer read as heads, and each beamed stem counts the
    // lines of its beam (1 an eighth, 2 a sixteenth, ...).
    struct Page {
        const char* name;
        int minRecall;    // per cent of the truth's stems with heads found
        int minPrecision; // per cent of the found stems that are stems
        int minExact;     // per cent of the heads on stems at their position on their stem
        int maxExtra;     // heads more on true stems
        int minBeamed;    // per cent of the beamed stems found with as many beam lines as the truth
    };
    const Page pages[] = {
        {"s00101-verovio-p1-300dpi", 96, 94, 97, 0, 98},  {"s00102-verovio-p1-200dpi", 45, 93, 42, 5, 85},
        {"s00103-verovio-p1-300dpi", 98, 93, 99, 0, 98},  {"s00104-verovio-p1-400dpi", 95, 95, 95, 0, 95},
        {"s00105-lilypond-p1-300dpi", 99, 97, 99, 0, 89}, {"s00106-lilypond-p1-200dpi", 95, 93, 93, 0, 96},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const Figures f = MeasurePage(GOLDEN_PAGES_DIR, page.name);
        EXPECT_GE(100 * f.truthMatched, page.minRecall * f.truth);
        EXPECT_GE(100 * f.foundMatched, page.minPrecision * f.found);
        EXPECT_GE(100 * f.headsExact, page.minExact * f.heads);
        EXPECT_EQ(f.kindRight, f.headsExact);
        EXPECT_LE(f.extraHeads, page.maxExtra);
        EXPECT_GE(100 * f.beamedRight, page.minBeamed * f.beamed);
        EXPECT_EQ(f.unbeamedWithLines, 0); // no beam lines on quarters, halves or flagged notes
    }
}

TEST(LocateStems, FlagsOnStemsWithoutBeamsAreCounted)
{
    // Eighths, sixteenths and thirty-seconds, stems up and down, one page
    // by each engraver; and the flags of the six pages above.
    struct Page {
        std::string dir;
        const char* name;
    };
    const Page pages[] = {
        {OMRDEV_PAGES_DIR, "flags-verovio-300dpi"},     {OMRDEV_PAGES_DIR, "flags-lilypond-300dpi"},
        {GOLDEN_PAGES_DIR, "s00101-verovio-p1-300dpi"}, {GOLDEN_PAGES_DIR, "s00102-verovio-p1-200dpi"},
        {GOLDEN_PAGES_DIR, "s00103-verovio-p1-300dpi"}, {GOLDEN_PAGES_DIR, "s00104-verovio-p1-400dpi"},
        {GOLDEN_PAGES_DIR, "s00105-lilypond-p1-300dpi"}, {GOLDEN_PAGES_DIR, "s00106-lilypond-p1-200dpi"},
    };
    Figures all;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const Figures f = MeasurePage(page.dir, page.name);
        for (int k = 0; k < 3; ++k)
            for (int up = 0; up < 2; ++up) {
                all.flagged[k][up] += f.flagged[k][up];
                all.flaggedRight[k][up] += f.flaggedRight[k][up];
            }
        all.unflagged += f.unflagged;
        all.unflaggedWithFlags += f.unflaggedWithFlags;
        all.flagsAsked += f.flagsAsked;
        all.flagsAnsweredRight += f.flagsAnsweredRight;
    }
    std::printf("all pages: flagged stems found (down/up) %d/%d, %d/%d, %d/%d; counted right %d/%d, %d/%d, %d/%d; "
                "false flags %d of %d\n",
                all.flagged[0][0], all.flagged[0][1], all.flagged[1][0], all.flagged[1][1], all.flagged[2][0],
                all.flagged[2][1], all.flaggedRight[0][0], all.flaggedRight[0][1], all.flaggedRight[1][0],
                all.flaggedRight[1][1], all.flaggedRight[2][0], all.flaggedRight[2][1], all.unflaggedWithFlags,
                all.unflagged);
    // Every flag is located and shown to the network.
    int found = 0;
    for (int k = 0; k < 3; ++k)
        found += all.flagged[k][0] + all.flagged[k][1];
    EXPECT_GE(100 * all.flagsAsked, 98 * found);
    // The flag network reads the squares of eighths and sixteenths; most
    // thirty-seconds it reads as four flags, since its training squares sat
    // on the flags' true middle and the counter's square sits on a box three
    // spaces high from the stem's end (half a space off for their longer
    // flags).
    const char* const kinds[] = {"eighths", "sixteenths", "thirty-seconds"};
    const int minimum[3][2] = {{90, 80}, {90, 65}, {5, 20}};
    for (int k = 0; k < 3; ++k)
        for (int up = 0; up < 2; ++up) {
            SCOPED_TRACE(std::string(kinds[k]) + (up ? " up" : " down"));
            EXPECT_GE(all.flagged[k][up], 25);
            EXPECT_GE(100 * all.flaggedRight[k][up], minimum[k][up] * all.flagged[k][up]);
        }
    EXPECT_EQ(all.unflaggedWithFlags, 0);
}

TEST(LocateStems, AStemEndingOnAThinStaveLineTakesNoBeamThere)
{
    // s01001 by LilyPond p1 at 200 dpi, the third staff (bars 13-20). Its
    // lines lie over two rows, and once the staff's first beams taught it
    // beams four rows thick, a run of two rows could start one: a stem
    // whose head touches a line took the line for a beam at that end, then
    // looked for its head only past that beam and found none. Each such
    // stem taught the staff a beam two rows thick, so the stems after it
    // went the same way: eight of the staff's 29 stems were lost with their
    // notes, and the beams of bar 16 with them.
    using qv::omrdev_test::LocatedPage;
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/stems-ending-on-thin-lines-lilypond-200dpi-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 1);
    CLocStave& stave = *page.locator->GetStave(0);
    // The truth's stems by their middle column; the beamed ones with the
    // end their beam leaves (0 the top, 1 the bottom).
    struct Stem {
        int x;
        int beamEnd; // -1 for a stem with no beam
    };
    const Stem stems[] = {
        {213, 1},   {275, 1},   {332, 1},   {392, 0},   {423, 0},   {455, 0},   {490, -1},  {539, -1},
        {595, -1},  {649, -1},  {698, 1},   {752, 1},   {804, 1},   {856, -1},  {891, -1},  {944, -1},
        {984, -1},  {1025, -1}, {1069, 1},  {1112, 1},  {1160, 1},  {1189, 1},  {1232, 1},  {1281, 1},
        {1331, -1}, {1417, -1}, {1461, 1},  {1501, 1},  {1543, 1},
    };
    for (const Stem& truth : stems) {
        SCOPED_TRACE("stem at x " + std::to_string(truth.x));
        const CLocStem* pFound = StemWithHeadNear(stave, truth.x);
        ASSERT_NE(pFound, nullptr);
        EXPECT_EQ(pFound->Ends[0].HasLines(), truth.beamEnd == 0);
        EXPECT_EQ(pFound->Ends[1].HasLines(), truth.beamEnd == 1);
    }
}

TEST(LocateStems, AStemEndingOnALineAScanBlurredTakesNoBeamThere)
{
    // s01001 by LilyPond p1 at 200 dpi, scan-like: the seventh staff (bars
    // 45-48). The scan's blur draws the lines over three rows, a row more
    // than the staff's line weight allows a line, but under the four or
    // five of its beams: the F sharp's stem in bar 48, its head on
    // the top line, took the line for a beam at that end and lost its head,
    // and the bar's later notes were read a sixteenth early.
    using qv::omrdev_test::LocatedPage;
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/stems-ending-on-blurred-lines-lilypond-200dpi-scan-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 1);
    CLocStave& stave = *page.locator->GetStave(0);
    // The truth's stems by their middle column.
    const int stems[] = {224, 269, 306, 346, 377, 429, 479, 512, 541, 583, 620, 657, 697, 720, 760, 797, 850, 885,
                         909, 930, 951, 985, 1010, 1097, 1130, 1182, 1229, 1266, 1297, 1347, 1393, 1427, 1462, 1504,
                         1531, 1561};
    for (const int x : stems)
        EXPECT_NE(StemWithHeadNear(stave, x), nullptr) << "no stem with a head at x " << x;
}

TEST(LocateStems, AStaffWithMoreStrokesThanRoomForStemsKeepsTheStemsOfItsNotes)
{
    // s01001 by LilyPond p1 at 200 dpi, scan-like: the last staff (bars
    // 49-52) with the lyrics of the staff above over its chord names, and
    // its own under it. The letters' upright strokes and the stems came to
    // more strokes than the staff has room for stems, and the room was
    // filled in the scan's order: the strokes found last, the first bar's
    // five stems among them, were left out, and the bar's notes with them.
    using qv::omrdev_test::LocatedPage;
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/stems-among-lyrics-strokes-lilypond-200dpi-scan-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 1);
    CLocStave& stave = *page.locator->GetStave(0);
    // The truth's stems by their middle column.
    const int stems[] = {212, 276, 325, 358, 403, 444, 495, 548, 583, 622, 657, 683, 714, 764, 809, 856,
                         897, 929, 985, 1027, 1074, 1137, 1190, 1219, 1236, 1291, 1365, 1410, 1437, 1464, 1494, 1544};
    for (const int x : stems)
        EXPECT_NE(StemWithHeadNear(stave, x), nullptr) << "no stem with a head at x " << x;
}

TEST(LocateStems, AHeadUnderTheBottomLineKeepsItsStemOverTheStaffBelow)
{
    // s01004 by LilyPond p2 at 200 dpi, scan-like: the second and third
    // staves of the page (bar 31). A D eighth whose head hangs under the
    // upper staff's bottom line has its stem down into the gap, so the
    // staff below reads a copy of it too; that copy read the head a few
    // rows lower, as a G with ledger lines. The upper copy, without ledger
    // lines, was measured as far from its staff and given up: the lower
    // staff kept a G three octaves up, and its voices were read apart.
    using qv::omrdev_test::LocatedPage;
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                     "/head-under-the-bottom-line-over-a-lower-staff-lilypond-200dpi-scan-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 2);
    EXPECT_NE(StemWithHeadNear(*page.locator->GetStave(0), 1194), nullptr);
    // The lower staff's own chord stands at the same column, under the gap.
    CLocStave& lower = *page.locator->GetStave(1);
    for (int n = 0; n < lower.StemCount(); ++n) {
        const CLocStem& stem = lower.GetStem(n);
        EXPECT_FALSE(std::abs(stem.StemRect.left - 1193) <= 3 && stem.StemRect.bottom < 200)
            << "the lower staff took the stem at x " << stem.StemRect.left;
    }
}

TEST(LocateStems, AHeadAScanRanIntoTheHeadBesideItIsMeasuredAtAHeadsWidth)
{
    // s01004 by Verovio p1 at 200 dpi, scan-like: the upper staff of the
    // third system (bar 10). The quintuplet's first D, its stem down from
    // the head's left, stands so close to the next chord's C that the scan
    // ran the two heads into one blob, ink a head and a half wide and more
    // at the D's rows. Measured as one head it was too wide for any, the
    // stem kept no head, and the bar's first eighths were read as quarters.
    using qv::omrdev_test::LocatedPage;
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/head-a-scan-ran-into-the-next-head-verovio-200dpi-scan-g4.tif");
    ASSERT_GE(page.locator->StaveCount(), 1);
    EXPECT_NE(StemWithHeadNear(*page.locator->GetStave(0), 914), nullptr);
}
