// A page recognised through the page context, as recognition runs it (staves,
// barlines, the stem passes with the beams and flags at the stems' ends),
// and emitted into a page score: the chords should carry the note values
// the truth gives their heads, beamed and flagged notes as well as the rest.
#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qv;

namespace {

enum class Kind { Plain, Beamed, Flagged };

// A head of the truth with the duration code of its note (2 whole, 3 half,
// 4 quarter, 5 eighth ...).
struct ValuedHead {
    IntRect box;
    int code = 0;
    Kind kind = Kind::Plain;
};

IntRect TruthBox(const QJsonObject& symbol)
{
    const QJsonArray box = symbol.value("bbox").toArray();
    return {box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
}

std::vector<ValuedHead> ReadHeads(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const QJsonArray symbols = QJsonDocument::fromJson(file.readAll()).object().value("symbols").toArray();
    static const char* const types[] = {"whole", "half", "quarter", "eighth", "16th", "32nd", "64th"};
    QStringList flagged; // the stems (refs) that carry a flag
    for (const QJsonValue& v : symbols)
        if (v.toObject().value("class").toString().startsWith("flag"))
            flagged << v.toObject().value("ref").toString();
    std::vector<ValuedHead> heads;
    for (const QJsonValue& v : symbols) {
        const QJsonObject symbol = v.toObject();
        if (!symbol.value("class").toString().startsWith("notehead") || symbol.value("grace").toBool())
            continue;
        const QString type = symbol.value("duration").toObject().value("type").toString();
        for (int i = 0; i < 7; ++i)
            if (type == types[i]) {
                const QString ref = symbol.value("ref").toString().section('-', 0, 0);
                const Kind kind = i < 3 ? Kind::Plain : flagged.contains(ref) ? Kind::Flagged : Kind::Beamed;
                heads.push_back({TruthBox(symbol), i + 2, kind});
            }
    }
    return heads;
}

// Emitted heads: the recognition rectangle of each note with its chord's code.
struct EmittedHead {
    IntRect box;
    int code = 0;
};

std::vector<EmittedHead> EmittedHeads(const CScoreBuilder& builder)
{
    std::vector<EmittedHead> heads;
    for (const CSystem* pColumn : builder.GetPageSystems())
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                    if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                        for (const CNoteChunk* pNote : pStem->GetNotes()) {
                            const CSubRecord& r = pNote->GetRecogRect();
                            heads.push_back({{r.left, r.top, r.right, r.bottom}, pStem->GetDurationCode()});
                        }
    return heads;
}

struct Counts {
    int found = 0, right = 0;
};

} // namespace

TEST(EmitPage, RecognisedChordsCarryTheNoteValuesOfTheirBeamsAndFlags)
{
    struct Page {
        std::string dir;
        const char* name;
        int minPlain, minBeamed, minFlagged; // per cent of the found heads with their value
    };
    const Page pages[] = {
        // Half the flagged notes of s00101 are thirty-seconds (see
        // LocateStems.FlagsOnStemsWithoutBeamsAreCounted), as are a third of
        // the flags page's.
        {GOLDEN_PAGES_DIR, "s00101-verovio-p1-300dpi", 100, 100, 50},
        {GOLDEN_PAGES_DIR, "s00103-verovio-p1-300dpi", 100, 100, 85},
        {GOLDEN_PAGES_DIR, "s00104-verovio-p1-400dpi", 100, 100, 100},
        {GOLDEN_PAGES_DIR, "s00105-lilypond-p1-300dpi", 100, 90, 80},
        {OMRDEV_PAGES_DIR, "flags-verovio-300dpi", 0, 0, 60},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        TiffPage tiff;
        std::string error;
        ASSERT_TRUE(ReadTiffPage(page.dir + "/" + page.name + "-g4.tif", 0, tiff, error)) << error;
        PageContext ctx;
        ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                                std::move(tiff.bits)));
        ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
        ASSERT_TRUE(ctx.GetBarlines());
        ASSERT_TRUE(ctx.AllocateWorkBuffers());
        ASSERT_TRUE(ctx.StartEngine());
        CPageLocator locator(&ctx.runImage, &ctx.staffTable);
        locator.SetEngine(ctx.engine);
        ctx.LocateStems(locator);

        CScore score;
        CScoreBuilder builder(&score);
        builder.StartPart();
        ASSERT_TRUE(ctx.EmitPage(locator, builder, 1));
        const std::vector<EmittedHead> emitted = EmittedHeads(builder);

        Counts counts[3];
        for (const ValuedHead& head : ReadHeads(page.dir + "/" + page.name + ".json")) {
            const int x = (head.box.left + head.box.right) / 2, y = (head.box.top + head.box.bottom) / 2;
            for (const EmittedHead& e : emitted)
                if (x >= e.box.left && x < e.box.right && y >= e.box.top && y < e.box.bottom) {
                    Counts& c = counts[int(head.kind)];
                    ++c.found;
                    c.right += e.code == head.code;
                    break;
                }
        }
        std::printf("%s: heads emitted with their note value: plain %d of %d, beamed %d of %d, flagged %d of %d\n",
                    page.name, counts[0].right, counts[0].found, counts[1].right, counts[1].found, counts[2].right,
                    counts[2].found);
        const int minimum[3] = {page.minPlain, page.minBeamed, page.minFlagged};
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(counts[k].found + (minimum[k] == 0), 0) << "kind " << k;
            EXPECT_GE(100 * counts[k].right, minimum[k] * counts[k].found) << "kind " << k;
        }
        locator.ClearPage();
    }
}
