// The symbol dispatcher over what a located golden page leaves: the rests
// the rest pass does not see (beside and under another voice) are added,
// each where the truth has a rest, and the page is given back as it was.
#include "LocatedPage.h"

#include "Recognition/Locators/PageDispatch.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

namespace {

std::vector<IntRect> TruthRests(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    std::vector<IntRect> rests;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value("symbols").toArray()) {
        const QJsonObject symbol = v.toObject();
        const QJsonArray b = symbol.value("bbox").toArray();
        if (symbol.value("class").toString().startsWith("rest"))
            rests.push_back(IntRect{b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()});
    }
    return rests;
}

std::vector<int16_t> Columns(const CRunImage& runs)
{
    std::vector<int16_t> profile(std::size_t(runs.Width()), 0);
    int16_t lo, hi, mean;
    runs.ColumnProfile(ShortRect{0, 0, int16_t(runs.Width()), int16_t(runs.Height())}, lo, hi, mean, profile.data());
    return profile;
}

} // namespace

TEST(LeftoverRests, RestsBesideAnotherVoiceAreAddedWhereTheTruthHasThemAndThePageIsGivenBack)
{
    const std::string base = std::string(GOLDEN_PAGES_DIR) + "/s00105-lilypond-p1-300dpi-scan";
    LocatedPage page(base + "-g4.tif");
    const std::vector<uint8_t> bits = page.ctx.bits;
    const std::vector<int16_t> columns = Columns(page.ctx.runImage);
    const std::vector<PageContext::LocatedSymbol> old = page.ctx.rests;

    const PageDispatchResult result = DispatchPageLeftovers(page.ctx, *page.locator, nullptr);

    EXPECT_GT(result.candidates, 0);
    EXPECT_TRUE(page.ctx.bits == bits) << "the page's bits are not as they were";
    EXPECT_TRUE(Columns(page.ctx.runImage) == columns) << "the run image is not the page's";
    ASSERT_GE(result.rests, 1);
    ASSERT_EQ(page.ctx.rests.size(), old.size() + std::size_t(result.rests));
    const std::vector<IntRect> truth = TruthRests(base + ".json");
    for (std::size_t n = old.size(); n < page.ctx.rests.size(); ++n) {
        const IntRect& r = page.ctx.rests[n].rect;
        SCOPED_TRACE(testing::Message() << "rest at " << r.left << "," << r.top);
        const bool inTruth = std::any_of(truth.begin(), truth.end(), [&](const IntRect& t) {
            const int w = std::min(t.right, r.right) - std::max(t.left, r.left);
            const int h = std::min(t.bottom, r.bottom) - std::max(t.top, r.top);
            return w > 0 && h > 0 && 2 * w * h >= std::min(t.Width() * t.Height(), r.Width() * r.Height());
        });
        EXPECT_TRUE(inTruth);
        for (const PageContext::LocatedSymbol& o : old)
            EXPECT_FALSE(o.rect.left < r.right && r.left < o.rect.right && o.rect.top < r.bottom && r.top < o.rect.bottom);
    }
}

// A piano page's second voice opens on a sixty-fourth rest under the first
// voice's quarter note: the rest hangs wholly below the staff, its middle
// more than two spaces off it, and the rest pass reads only ink on the
// staff. The dispatcher must take it, or the voice's notes all start a
// beat late.
TEST(LeftoverRests, ASixtyFourthRestHangingBelowTheStaffIsRead)
{
    struct Case {
        const char* engraver;
        IntRect truth;
    };
    for (const Case& c : {Case{"verovio", IntRect{515, 321, 553, 409}}, Case{"lilypond", IntRect{588, 354, 622, 451}}}) {
        SCOPED_TRACE(c.engraver);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/sixty-fourth-rest-under-a-note-" + c.engraver +
                         "-300dpi-g4.tif");
        DispatchPageLeftovers(page.ctx, *page.locator, nullptr);
        const auto rest = std::find_if(page.ctx.rests.begin(), page.ctx.rests.end(), [&](const auto& r) {
            return r.staff == 0 && IntRectOverlapArea(r.rect, c.truth) * 2 > c.truth.Width() * c.truth.Height();
        });
        ASSERT_NE(rest, page.ctx.rests.end());
        EXPECT_EQ(rest->first, 8); // its value: a sixty-fourth
    }
}

TEST(LeftoverRests, ASixtyFourthRestUnderAChordsAccidentalIsRead)
{
    // The first system of a generated piano page: bar 3 opens with a
    // sixty-fourth rest just left of a chord whose natural, over its ledger
    // lines, stands above the rest's top hook. The rest pass skipped every
    // run in the columns a note group takes, the natural's among them, and
    // the dispatcher read the rest's pieces as a quarter (LilyPond) or an
    // eighth rest (Verovio): every onset of the bar after it came late.
    struct Case {
        const char* engraver;
        IntRect truth;
    };
    for (const Case& c :
         {Case{"lilypond", IntRect{1597, 154, 1631, 250}}, Case{"verovio", IntRect{1582, 157, 1624, 254}}}) {
        SCOPED_TRACE(c.engraver);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/sixty-fourth-rest-under-an-accidental-" + c.engraver +
                         "-300dpi-g4.tif");
        const auto rest = std::find_if(page.ctx.rests.begin(), page.ctx.rests.end(), [&](const auto& r) {
            return r.staff == 0 && IntRectOverlapArea(r.rect, c.truth) * 2 > c.truth.Width() * c.truth.Height();
        });
        ASSERT_NE(rest, page.ctx.rests.end());
        EXPECT_EQ(rest->first, 8); // a sixty-fourth
    }
}
