// The stem passes of symbol recognition on engraved pages whose truth is
// known: every stem of the truth should come back within a pixel of its x,
// and few strokes that are no stem should be taken for one. The figures of
// each page are printed; the stem-middle network's answers on the windows
// the passes cut are measured against the truth too.
#include "PageContext.h"
#include "TiffPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace qv;

namespace {

std::vector<IntRect> TruthStems(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    std::vector<IntRect> stems;
    const QJsonArray symbols = QJsonDocument::fromJson(file.readAll()).object().value("symbols").toArray();
    for (const QJsonValue& v : symbols) {
        const QJsonObject symbol = v.toObject();
        if (symbol.value("class").toString() != "stem")
            continue;
        const QJsonArray box = symbol.value("bbox").toArray();
        stems.push_back({box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()});
    }
    return stems;
}

// The same stem: its left edge within a pixel, half its rows shared.
bool SameStem(const IntRect& found, const IntRect& truth)
{
    const int shared = std::min(found.bottom, truth.bottom) - std::max(found.top, truth.top);
    return std::abs(found.left - truth.left) <= 1 && 2 * shared >= truth.Height();
}

struct Figures {
    int truth = 0, found = 0, truthMatched = 0, foundMatched = 0;
    int asked = 0, answeredRight = 0;
};

Figures MeasurePage(const std::string& name)
{
    Figures f;
    TiffPage tiff;
    std::string error;
    EXPECT_TRUE(ReadTiffPage(GOLDEN_PAGES_DIR + "/" + name + "-g4.tif", 0, tiff, error)) << error;
    PageContext ctx;
    EXPECT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits)));
    EXPECT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
    EXPECT_TRUE(ctx.GetBarlines());
    EXPECT_TRUE(ctx.AllocateWorkBuffers());
    EXPECT_TRUE(ctx.StartEngine());

    const std::vector<IntRect> truth = TruthStems(GOLDEN_PAGES_DIR + "/" + name + ".json");
    CPageLocator locator(&ctx.runImage, &ctx.staffTable);
    locator.SetEngine(ctx.engine);
    locator.SetClassifyLog([&](LocNet, const glyphon::SymbolBox& w, int code) {
        // A window is a stem's when its middle lies on a stem of the truth.
        const int x = w.x + w.width / 2, y = w.y + w.height / 2;
        const bool onStem = std::any_of(truth.begin(), truth.end(), [&](const IntRect& t) {
            return x >= t.left - 1 && x <= t.right && y >= t.top && y < t.bottom;
        });
        ++f.asked;
        f.answeredRight += (code == kCodeStemMiddle) == onStem;
    });
    ctx.LocateStems(locator);

    std::vector<IntRect> found;
    for (int i = 0; i < locator.StaveCount(); ++i)
        for (int n = 0; n < locator.GetStave(i)->StemCount(); ++n)
            found.push_back(locator.GetStave(i)->GetStem(n).StemRect);
    f.truth = int(truth.size());
    f.found = int(found.size());
    for (const IntRect& t : truth)
        f.truthMatched += std::any_of(found.begin(), found.end(), [&](const IntRect& s) { return SameStem(s, t); });
    for (const IntRect& s : found)
        f.foundMatched += std::any_of(truth.begin(), truth.end(), [&](const IntRect& t) { return SameStem(s, t); });
    std::printf("%s: %d stems of the truth, %d found within 1 px (%.1f %%); %d stems found, %d of them true "
                "(%.1f %%); stem-middle network %d of %d right\n",
                name.c_str(), f.truth, f.truthMatched, 100.0 * f.truthMatched / std::max(f.truth, 1), f.found,
                f.foundMatched, 100.0 * f.foundMatched / std::max(f.found, 1), f.answeredRight, f.asked);
    locator.ClearPage();
    return f;
}

} // namespace

TEST(LocateStems, StemsOfEngravedPagesComeBackWithinAPixel)
{
    // The stem table holds candidates until the heads are searched: barlines,
    // the strokes of clefs, accidentals, digits and letters stand in it too,
    // so only about half of it are stems. The 200 dpi Verovio page loses
    // half its staves to the stave finder, and their stems with them.
    struct Page {
        const char* name;
        int minRecall;    // per cent of the truth's stems found
        int minPrecision; // per cent of the found stems that are stems
    };
    const Page pages[] = {
        {"s00101-verovio-p1-300dpi", 95, 45},  {"s00102-verovio-p1-200dpi", 55, 52},
        {"s00103-verovio-p1-300dpi", 97, 28},  {"s00104-verovio-p1-400dpi", 96, 55},
        {"s00105-lilypond-p1-300dpi", 97, 64}, {"s00106-lilypond-p1-200dpi", 93, 32},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const Figures f = MeasurePage(page.name);
        EXPECT_GE(100 * f.truthMatched, page.minRecall * f.truth);
        EXPECT_GE(100 * f.foundMatched, page.minPrecision * f.found);
    }
}
