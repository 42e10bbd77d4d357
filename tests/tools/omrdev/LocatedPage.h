// A page read and located as recognition runs it (staves, barlines, stems,
// what starts each staff, changes inside the lines, rests), ready to be
// emitted: the page tests of the locators start from it; and the page score
// they emit it into.
#pragma once

#include "Quavermill4Doc.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageContext.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Measure.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "TiffPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::omrdev_test {

struct LocatedPage {
    PageContext ctx;
    std::unique_ptr<CPageLocator> locator;

    explicit LocatedPage(const std::string& tifPath)
    {
        TiffPage tiff;
        std::string error;
        EXPECT_TRUE(ReadTiffPage(tifPath, 0, tiff, error)) << error;
        EXPECT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                                std::move(tiff.bits)));
        EXPECT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
        EXPECT_TRUE(ctx.GetBarlines());
        EXPECT_TRUE(ctx.AllocateWorkBuffers());
        EXPECT_TRUE(ctx.StartEngine());
        locator = std::make_unique<CPageLocator>(&ctx.runImage, &ctx.staffTable);
        locator->SetEngine(ctx.engine);
        ctx.LocateStems(*locator);
        ctx.LocateStaveStarts(*locator);
        ctx.LocateChanges(*locator);
        ctx.LocateRests(*locator);
    }
    ~LocatedPage() { locator->ClearPage(); }
    LocatedPage(const LocatedPage&) = delete;
    LocatedPage& operator=(const LocatedPage&) = delete;
};

// A page score as the recognition job makes one: the score belongs to a
// document, so the builder and the part's own first staff and column draw
// their ids from the document's one counter. A score without a document
// gave them two counters, and a file written from it named one id for two
// objects: read back, it lost a staff, or a column's chords and their beams.
struct PageScore {
    PageScore()
    {
        document.SetScore(pScore);
        pBuilder = std::make_unique<CScoreBuilder>(pScore);
        pBuilder->StartPart();
    }

    CQuavermill4Doc document;
    CScore* pScore = new CScore; // the document's
    std::unique_ptr<CScoreBuilder> pBuilder;
};

// Every chunk of the page score: the printed systems' first measure columns
// and those their barlines split off, left to right.
inline void ForEachPageChunk(const CScoreBuilder& builder, const std::function<void(CMeasureChunk*)>& fn)
{
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
         pColumn = pColumn->GetNext())
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                fn(pChunk);
}

// The time signatures the page score's columns own, (numerator,
// denominator) left to right.
inline std::vector<std::pair<int, int>> PageTimeSignatures(const CScoreBuilder& builder)
{
    std::vector<std::pair<int, int>> found;
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    for (const CSystem* p = printed.empty() ? nullptr : printed.front(); p != nullptr; p = p->GetNext())
        if (p->OwnsTimeSignature())
            found.emplace_back(p->GetTimeSignature()->GetNumerator(), p->GetTimeSignature()->GetDenominator());
    return found;
}

} // namespace qv::omrdev_test
