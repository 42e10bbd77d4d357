// Dynamics, pedal marks and measure repeats of generated pages
// (pages/dynamics-and-pedals.musicxml): found on the page and emitted into
// the page score once each, with their kinds.
#include "Recognition/PageContext.h"
#include "LocatedPage.h"
#include "TurnedTruth.h"
#include "TiffPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/DynamicsRecognizer.h"
#include "Recognition/Locators/MeasureRepeat.h"
#include "Recognition/Locators/PedalLine.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/DynaSymbol.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace dynamics_page {

// The score's dynamics level of each truth class, and the pedal marks'.
const std::map<QString, int>& TruthKinds()
{
    static const std::map<QString, int> kinds = {
        {"dynamic_pp", 4},  {"dynamic_p", 5},  {"dynamic_mp", 6}, {"dynamic_mf", 7}, {"dynamic_f", 8},
        {"dynamic_ff", 9},  {"dynamic_fp", 15}, {"dynamic_sf", 11}, {"dynamic_ppp", 3}, {"dynamic_fff", 10},
        {"dynamic_sfz", 12}, {"glyph_E650", 100}, {"glyph_E655", 101}};
    return kinds;
}

struct TruthMark {
    IntRect box;
    int kind = 0;
};

std::vector<TruthMark> ReadTruthMarks(const std::string& path, std::vector<IntRect>* pRepeats)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    std::vector<TruthMark> marks;
    pRepeats->clear();
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value("symbols").toArray()) {
        const QJsonObject symbol = v.toObject();
        const QJsonArray b = symbol.value("bbox").toArray();
        QString name = symbol.value("class").toString();
        // LilyPond's truth names both pedal glyphs alike; the star is the
        // square one; the dot after Ped. is a piece of its own.
        if (name == "unknown_SustainPedal") {
            const int w = b[2].toInt() - b[0].toInt(), h = b[3].toInt() - b[1].toInt();
            if (w < 12 || h < 12)
                continue;
            name = 3 * w > 4 * h ? "glyph_E650" : "glyph_E655";
        }
        if (name == "glyph_E500")
            pRepeats->push_back(IntRect{b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()});
        const auto kind = TruthKinds().find(name);
        if (kind != TruthKinds().end())
            marks.push_back({IntRect{b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()}, kind->second});
    }
    return marks;
}

using omrdev_test::LocatedPage;

bool Overlaps(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct Figures {
    int truth = 0, right = 0, wrongKind = 0, twice = 0, stray = 0;
};

// What the page score holds: its dynamics and pedal marks by kind (as the
// truth numbers them) and its measures marked as repeating the one before.
struct Emitted {
    std::map<int, int> kinds;
    int repeats = 0;
};

Emitted EmittedMarks(const CScoreBuilder& builder)
{
    Emitted e;
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
         pColumn = pColumn->GetNext())
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pColumn->GetMeasure(i);
            e.repeats += pMeasure->GetRepeatLast() ? 1 : 0;
            for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                if (const auto* pDynamic = dynamic_cast<const CDynaSymbolChunk*>(pChunk))
                    ++e.kinds[pDynamic->GetLevel()];
                else if (const auto* pPedal = dynamic_cast<const CPedalChunk*>(pChunk))
                    ++e.kinds[pPedal->IsPedalDown() ? 100 : 101];
            }
        }
    return e;
}

// The marks of each page (clean and scan-like) against its truth: each
// mark located reaches the page score once as its kind, no truth mark is
// taken twice, and every measure repeat sign is found where it stands and
// none else. The figures add up in all.
void ScorePages(const std::string& dir, std::initializer_list<const char*> names, Figures& all)
{
    int repeatsTruth = 0, repeatsFound = 0;
    for (const char* name : names) {
        for (const char* variant : {"", "-scan"}) {
            const std::string base = dir + "/" + name + variant;
            SCOPED_TRACE(base);
            std::vector<IntRect> repeats;
            std::vector<TruthMark> truth = ReadTruthMarks(base + ".json", &repeats);
            const LocatedPage& page = omrdev_test::SharedLocatedPage(base + "-g4.tif");
            omrdev_test::TurnTruth(page.ctx, truth, &TruthMark::box);
            for (IntRect& r : repeats)
                r = omrdev_test::TurnedBox(page.ctx, r);
            // What the marks took, by kind.
            struct Found {
                IntRect box;
                int kind;
            };
            std::vector<Found> found;
            DynamicMarks& marks = page.locator->Dynamics();
            for (int m = 0; m < DynamicMarks::kCount; ++m) {
                CSymbol& mark = marks.Mark(m);
                const int kind = m == DynamicMarks::PEDAL_DOWN      ? 100
                                 : m == DynamicMarks::PEDAL_RELEASE ? 101
                                                                    : CDynamicSymbol::KindOfTool(mark.ToolId());
                for (int i = 0; i < mark.GetCount(); ++i)
                    found.push_back({mark.GetAt(i).rect, kind});
            }
            Figures f;
            f.truth = int(truth.size());
            std::vector<int> hits(found.size(), 0);
            for (const TruthMark& t : truth) {
                int matched = 0;
                bool right = false;
                for (std::size_t k = 0; k < found.size(); ++k)
                    if (Overlaps(t.box, found[k].box)) {
                        ++matched;
                        ++hits[k];
                        right = right || found[k].kind == t.kind;
                    }
                f.right += right ? 1 : 0;
                f.wrongKind += matched > 0 && !right ? 1 : 0;
                f.twice += matched > 1 ? 1 : 0;
                if (!right)
                    std::printf("  missed kind %d at (%d,%d)-(%d,%d)%s\n", t.kind, t.box.left, t.box.top,
                                t.box.right, t.box.bottom, matched ? " (as another kind)" : "");
            }
            for (std::size_t k = 0; k < found.size(); ++k)
                if (hits[k] == 0) {
                    ++f.stray;
                    std::printf("  stray kind %d at (%d,%d)-(%d,%d)\n", found[k].kind, found[k].box.left,
                                found[k].box.top, found[k].box.right, found[k].box.bottom);
                }
            const int repeatsHere = page.locator->MeasureRepeats().GetCount();
            // Each mark the page holds reaches the score once, as its kind.
            std::map<int, int> located;
            for (const Found& m : found)
                ++located[m.kind];
            const omrdev_test::EmittedPage& shared = omrdev_test::SharedEmittedPage(base + "-g4.tif");
            ASSERT_TRUE(shared.emitted);
            const Emitted emitted = EmittedMarks(*shared.score.pBuilder);
            EXPECT_EQ(emitted.kinds, located);
            EXPECT_EQ(emitted.repeats, repeatsHere);
            // Each sign printed is found where it stands, and none else.
            ASSERT_EQ(repeatsHere, int(repeats.size()));
            for (int i = 0; i < repeatsHere; ++i)
                EXPECT_TRUE(Overlaps(shared.page.locator->MeasureRepeats().GetAt(i).rect, repeats[std::size_t(i)]));
            EXPECT_EQ(f.twice, 0);
            std::printf("%s%s: %d of %d marks with their kind, %d of another kind, %d twice, %d stray; "
                        "measure repeats %d of %d\n",
                        name, variant, f.right, f.truth, f.wrongKind, f.twice, f.stray, repeatsHere, int(repeats.size()));
            all.truth += f.truth;
            all.right += f.right;
            all.wrongKind += f.wrongKind;
            all.twice += f.twice;
            all.stray += f.stray;
            repeatsTruth += int(repeats.size());
            repeatsFound += repeatsHere;
        }
    }
    std::printf("dynamics and pedal marks: %d of %d, %d of another kind, %d twice, %d stray; measure repeats %d of %d\n",
                all.right, all.truth, all.wrongKind, all.twice, all.stray, repeatsFound, repeatsTruth);
}

TEST(DynamicsPage, DynamicsPedalMarksAndMeasureRepeatsAreEmittedOnceWithTheirKinds)
{
    Figures all;
    ScorePages(OMRDEV_PAGES_DIR, {"dynamics-and-pedals-verovio-300dpi", "dynamics-and-pedals-lilypond-300dpi"}, all);
    EXPECT_GE(all.truth, 40);
    EXPECT_GE(all.right, 49);
    EXPECT_EQ(all.stray, 0);
}

// Five sfz beside an sf, an f and a p (pages/sforzandi.musicxml): each
// read as itself by both engravers.
TEST(DynamicsPage, EngravedSforzandiAreReadAsSfz)
{
    Figures all;
    ScorePages(OMRDEV_PAGES_DIR, {"sforzandi-verovio-300dpi", "sforzandi-lilypond-300dpi"}, all);
    EXPECT_EQ(all.truth, 32);
    // 29 now; without the sfz the pages give at most their 12 other marks.
    EXPECT_GE(all.right, 27);
    EXPECT_EQ(all.stray, 0);
}

// Each page prints one sf: LilyPond's, whose s has a spine as long as its
// top, and Verovio's on a scan, where the f's crossbar meets the s's top.
TEST(DynamicsPage, AnSfIsReadWhateverItsSsSpineAndWhereAScanJoinsItsLetters)
{
    for (const char* name :
         {"dynamics-and-pedals-lilypond-300dpi", "sforzandi-lilypond-300dpi", "dynamics-and-pedals-verovio-300dpi-scan"}) {
        SCOPED_TRACE(name);
        const LocatedPage& page = omrdev_test::SharedLocatedPage(std::string(OMRDEV_PAGES_DIR) + "/" + name + "-g4.tif");
        EXPECT_EQ(page.locator->Dynamics().Mark(DynamicMarks::SF).GetCount(), 1);
    }
}

// The engraved truth pages: their pp, mf, sfz ... are read, and the words,
// fingerings and slurs around the staves give no mark.
TEST(DynamicsPage, TruthPagesGiveTheirMarksAndNoStrayOnes)
{
    Figures all;
    ScorePages(GOLDEN_PAGES_DIR,
               {"s00101-verovio-p1-300dpi", "s00103-verovio-p1-300dpi", "s00104-verovio-p1-400dpi",
                "s00105-lilypond-p1-300dpi", "s00106-lilypond-p1-200dpi"},
               all);
    EXPECT_GE(all.right, 32);
    EXPECT_EQ(all.stray, 0);
}

// The pedal lines of each page, clean and scan-like: as many as it prints,
// each with its changes, and each emitted once into the page score as one
// pedal line whose steps are its press, its changes and its release.
void ExpectPedalLines(const std::string& dir, const char* name, const std::vector<int>& changesPerLine)
{
    for (const char* variant : {"", "-scan"}) {
        const std::string base = dir + "/" + name + variant;
        SCOPED_TRACE(base);
        const LocatedPage& page = omrdev_test::SharedLocatedPage(base + "-g4.tif");
        const CLocMgrLongPedal& lines = page.locator->LongPedals();
        std::vector<int> found;
        // Left to right, as the score holds them.
        std::vector<int> order;
        for (int i = 0; i < lines.GetCount(); ++i)
            order.push_back(i);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return lines.GetAt(a).rect.left < lines.GetAt(b).rect.left; });
        for (int i : order) {
            found.push_back(int(lines.ChangesAt(i).size()));
            std::printf("%s%s: pedal line (%d,%d)-(%d,%d), %d changes\n", name, variant, lines.GetAt(i).rect.left,
                        lines.GetAt(i).rect.top, lines.GetAt(i).rect.right, lines.GetAt(i).rect.bottom,
                        found.back());
        }
        EXPECT_EQ(found, changesPerLine);
        const omrdev_test::EmittedPage& shared = omrdev_test::SharedEmittedPage(base + "-g4.tif");
        ASSERT_TRUE(shared.emitted);
        std::vector<int> emitted;
        const CSystemManager* pManager = shared.score.pScore->GetPart(0)->GetSystemManager();
        for (int k = 0; k < pManager->GetStaffCount(); ++k)
            for (const CLongChunkData* pData : pManager->GetStaff(k)->GetLongChunks())
                if (const auto* pPedal = dynamic_cast<const CLongPedalChunkData*>(pData))
                    emitted.push_back(int(pPedal->GetSteps().size()) - 2);
        std::vector<int> expected = changesPerLine;
        std::sort(expected.begin(), expected.end());
        std::sort(emitted.begin(), emitted.end());
        EXPECT_EQ(emitted, expected);
    }
}

TEST(DynamicsPage, PedalLinesAreEmittedOnceWithTheirChanges)
{
    // One line held through a bar and a half, and one changed twice.
    ExpectPedalLines(OMRDEV_PAGES_DIR, "pedal-lines-verovio-300dpi", {1, 2});
    // A bracket with no change; LilyPond prints its pedals as marks.
    ExpectPedalLines(OMRDEV_PAGES_DIR, "dynamics-and-pedals-verovio-300dpi", {0});
    ExpectPedalLines(OMRDEV_PAGES_DIR, "dynamics-and-pedals-lilypond-300dpi", {});
    // The truth pages print none: their slurs, hairpins, tuplet brackets
    // and words' extenders are no pedal lines.
    for (const char* name : {"s00101-verovio-p1-300dpi", "s00103-verovio-p1-300dpi", "s00104-verovio-p1-400dpi",
                             "s00105-lilypond-p1-300dpi", "s00106-lilypond-p1-200dpi"})
        ExpectPedalLines(GOLDEN_PAGES_DIR, name, {});
}

} // namespace dynamics_page
