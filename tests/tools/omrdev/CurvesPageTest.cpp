// Ties, slurs, hairpins and endings of the engraved truth pages: found by
// the curve pass where the truth has them, and emitted into the page score
// once each.
#include "LocatedPage.h"
#include "TiffPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/ArcTracer.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/OttavaLocator.h"
#include "Recognition/PageContext.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/PageTextReader.h"
#include "Score/Barline.h"
#include "Score/Crescendo.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qv;
using omrdev_test::LocatedPage;

namespace curves_page {

struct Truth {
    std::vector<IntRect> arcs;     // ties and slurs
    int ties = 0, slurs = 0;
    std::vector<IntRect> hairpins;
    std::vector<IntRect> endings;  // bracket lines and hooks
    std::set<int> endingNumbers;   // the digits printed under them
};

Truth ReadTruth(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    Truth t;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value("symbols").toArray()) {
        const QJsonObject symbol = v.toObject();
        const QJsonArray b = symbol.value("bbox").toArray();
        const IntRect box{b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()};
        const QString name = symbol.value("class").toString();
        if (name == "tie" || name == "slur") {
            t.arcs.push_back(box);
            ++(name == "tie" ? t.ties : t.slurs);
        }
        else if (name.startsWith("hairpin_"))
            t.hairpins.push_back(box);
        else if (name == "ending_bracket")
            t.endings.push_back(box);
        else if (name == "ending_number")
            t.endingNumbers.insert(symbol.value("text").toString().toInt());
    }
    return t;
}

// Intersection over union of two boxes.
double Iou(const IntRect& a, const IntRect& b)
{
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0)
        return 0;
    const double both = w * h;
    return both / (double(a.Width()) * a.Height() + double(b.Width()) * b.Height() - both);
}

// A traced arc's box from its ends and its apex.
IntRect ArcBox(const CArcheInfo& a)
{
    return {std::min(a.start.x, a.bounds.left), std::min({a.start.y, a.end.y, a.bounds.top}),
            std::max(a.end.x, a.bounds.right) + 1, std::max({a.start.y, a.end.y, a.bounds.bottom}) + 1};
}

struct Count {
    int truth = 0, found = 0, matched = 0, stray = 0;
    void Add(const Count& c)
    {
        truth += c.truth, found += c.found, matched += c.matched, stray += c.stray;
    }
};

// Truth boxes matched by found ones (half a box's width side by side for
// the ending brackets, whose truth splits line and hooks).
Count Match(const std::vector<IntRect>& truth, const std::vector<IntRect>& found, bool bBrackets)
{
    Count c;
    c.truth = int(truth.size());
    c.found = int(found.size());
    std::vector<bool> used(found.size(), false);
    for (const IntRect& t : truth) {
        bool hit = false;
        for (std::size_t k = 0; k < found.size(); ++k) {
            const IntRect& f = found[k];
            const bool same = bBrackets ? std::abs(f.top - t.top) < 8 && f.left <= t.right && t.left <= f.right
                                        : Iou(t, f) >= 0.25;
            if (same)
                hit = true, used[k] = true;
        }
        c.matched += hit ? 1 : 0;
    }
    c.stray = int(std::count(used.begin(), used.end(), false));
    return c;
}

// What the page score holds: notes tied on, slurs, hairpins and barlines
// that start or close an ending.
struct Emitted {
    int ties = 0, slurs = 0, hairpins = 0, endingStarts = 0, endingStops = 0;
    std::set<int> numbers;
};

Emitted EmittedCurves(const CScoreBuilder& builder)
{
    Emitted e;
    std::set<const CBarlineChunk*> barlines;
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
         pColumn = pColumn->GetNext()) {
        barlines.insert(pColumn->GetLeftBarline());
        barlines.insert(pColumn->GetRightBarline());
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks()) {
                if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk)) {
                    if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                        for (CNoteChunk* pNote : pStem->GetNotes()) {
                            // Each tie once, from the note it starts at.
                            const std::vector<CNoteChunk*> chain = pNote->GetTieChain();
                            e.ties += chain.size() > 1 && chain.back() != pNote ? 1 : 0;
                        }
                } else if (auto* pPiece = dynamic_cast<CLongChunk*>(pChunk); pPiece && pPiece->IsFirstPiece()) {
                    e.slurs += dynamic_cast<CSlurChunkData*>(pPiece->GetData()) != nullptr ? 1 : 0;
                    e.hairpins += dynamic_cast<CHairpinChunkData*>(pPiece->GetData()) != nullptr ? 1 : 0;
                }
            }
    }
    for (const CBarlineChunk* pBarline : barlines) {
        if (pBarline == nullptr)
            continue;
        for (int k = 0; k < 8; ++k)
            if (pBarline->GetEndingNumbers() & (1 << k))
                e.numbers.insert(k + 1);
        e.endingStarts += pBarline->GetEndingNumbers() != 0 ? 1 : 0;
        e.endingStops += pBarline->GetEndingStops() ? 1 : 0;
    }
    return e;
}

using omrdev_test::PageScore;

struct Figures {
    Count arcs, hairpins, endings;
    int numbersRead = 0, numbersTruth = 0;
    int ties = 0, tiesTruth = 0, slurs = 0, slursTruth = 0;
};

void ScorePage(const std::string& base, Figures& all)
{
    SCOPED_TRACE(base);
    const Truth truth = ReadTruth(base + ".json");
    LocatedPage page(base + "-g4.tif");
    PageTextReader text(page.ctx, nullptr);
    CArcTracer& tracer = page.locator->Arcs();
    tracer.SetAreaReader(OttavaLocator::TextEngineReader(page.ctx.engine, text.Images()));
    tracer.SetNumberReader(CArcTracer::TextEngineNumberReader(page.ctx.engine, text.Images()));
    tracer.Run(*page.ctx.staffTable);

    std::vector<IntRect> arcs, hairpins, endings;
    for (const auto& a : tracer.Arcs())
        (a->IsHairpin() ? hairpins : arcs).push_back(a->IsHairpin() ? a->bounds : ArcBox(*a));
    std::set<int> numbers;
    for (const auto& e : tracer.Endings()) {
        endings.push_back(e->box);
        for (int k = 0; k < 8; ++k)
            if (e->numbers & (1 << k))
                numbers.insert(k + 1);
    }
    const Figures f{Match(truth.arcs, arcs, false), Match(truth.hairpins, hairpins, false),
                    Match(truth.endings, endings, true)};
    int numbersRead = 0;
    for (int n : truth.endingNumbers)
        numbersRead += numbers.count(n) ? 1 : 0;
    // A number read that the page does not print is wrong.
    for (int n : numbers)
        EXPECT_TRUE(truth.endingNumbers.count(n)) << "ending number " << n;

    // Every arc that became a tie joins two notes once; every other arc is
    // at most one slur, every hairpin one wedge.
    PageScore score;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
    int ties = 0, slurs = 0, wedges = 0;
    for (const auto& a : tracer.Arcs()) {
        if (a->emitted != 1)
            continue;
        ties += a->kind == kArcTie ? 1 : 0;
        slurs += a->kind == kArcSlur ? 1 : 0;
        wedges += a->IsHairpin() ? 1 : 0;
    }
    const Emitted emitted = EmittedCurves(*score.pBuilder);
    EXPECT_EQ(emitted.ties, ties);
    EXPECT_EQ(emitted.slurs, slurs);
    EXPECT_EQ(emitted.hairpins, wedges);
    EXPECT_LE(ties + slurs, int(arcs.size()));
    // No slur is tied: a tie joins a note to the next chord only.
    EXPECT_LE(ties, truth.ties);
    EXPECT_EQ(emitted.numbers, numbers);
    std::printf("%s: arcs %d of %d (%d stray), emitted %d ties (%d printed) and %d slurs (%d printed); hairpins %d "
                "of %d (%d stray); ending pieces %d of %d (%d stray brackets), numbers %d of %d\n",
                base.substr(base.rfind('/') + 1).c_str(), f.arcs.matched, f.arcs.truth, f.arcs.stray, ties,
                truth.ties, slurs, truth.slurs,
                f.hairpins.matched, f.hairpins.truth, f.hairpins.stray, f.endings.matched, f.endings.truth,
                f.endings.stray, numbersRead, int(truth.endingNumbers.size()));
    all.arcs.Add(f.arcs);
    all.hairpins.Add(f.hairpins);
    all.endings.Add(f.endings);
    all.numbersRead += numbersRead;
    all.numbersTruth += int(truth.endingNumbers.size());
    all.ties += ties, all.tiesTruth += truth.ties, all.slurs += slurs, all.slursTruth += truth.slurs;
    // The first page: its seven ties between notes of one pitch (two of
    // them in chords, short between the heads), its three slurs, and two
    // fermatas whose bows are no slurs.
    if (base.find("s00101-verovio-p1-300dpi") != std::string::npos) {
        EXPECT_EQ(ties, truth.ties);
        EXPECT_EQ(slurs, truth.slurs);
    }
}

} // namespace curves_page

TEST(CurvesPage, TiesSlursHairpinsAndEndingsOfTheTruthPagesAreFoundAndEmittedOnce)
{
    using namespace curves_page;
    Figures all;
    for (const char* name : {"s00101-verovio-p1-300dpi", "s00102-verovio-p1-200dpi", "s00103-verovio-p1-300dpi",
                             "s00104-verovio-p1-400dpi", "s00105-lilypond-p1-300dpi", "s00106-lilypond-p1-200dpi"})
        ScorePage(std::string(GOLDEN_PAGES_DIR) + "/" + name, all);
    std::printf("clean pages: arcs %d of %d (%d stray), %d ties (%d printed), %d slurs (%d printed), hairpins %d of "
                "%d (%d stray), ending pieces %d of %d (%d stray), numbers %d of %d\n",
                all.arcs.matched, all.arcs.truth, all.arcs.stray, all.ties, all.tiesTruth, all.slurs, all.slursTruth,
                all.hairpins.matched, all.hairpins.truth,
                all.hairpins.stray, all.endings.matched, all.endings.truth, all.endings.stray, all.numbersRead,
                all.numbersTruth);
    EXPECT_GE(all.arcs.matched * 100, 75 * all.arcs.truth);
    EXPECT_LE(all.arcs.stray * 100, 20 * all.arcs.found);
    // Ties are what the page's notes sound as: most are read and hardly
    // any arc is taken for one that the page does not print.
    EXPECT_GE(all.ties * 100, 80 * all.tiesTruth);
    EXPECT_LE(all.ties, all.tiesTruth);
    EXPECT_LE(all.slurs, all.slursTruth);
    EXPECT_GE(all.hairpins.matched * 100, 60 * all.hairpins.truth);
    EXPECT_EQ(all.hairpins.stray, 0);
    EXPECT_GE(all.endings.matched, 4);
    EXPECT_EQ(all.endings.stray, 0);
}
