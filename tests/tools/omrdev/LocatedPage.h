// A page read and located as recognition runs it (staves, barlines, stems,
// what starts each staff, changes inside the lines, rests), ready to be
// emitted: the page tests of the locators start from it; and the page score
// they emit it into.
#pragma once

#include "Shell/Quavermill4Doc.h"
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
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::omrdev_test {

struct LocatedPage {
    PageContext ctx;
    std::unique_ptr<CPageLocator> locator;

    // The steps that did not do what they should: a test reading a page
    // that another test located sees them too (SharedLocatedPage).
    std::string failed;

    explicit LocatedPage(const std::string& tifPath)
    {
        const auto done = [this](bool ok, const char* step) {
            if (!ok)
                failed += failed.empty() ? step : std::string(", ") + step;
            return ok;
        };
        TiffPage tiff;
        std::string error;
        EXPECT_TRUE(done(ReadTiffPage(tifPath, 0, tiff, error), "read")) << error;
        EXPECT_TRUE(done(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                                     std::move(tiff.bits)),
                         "page set"));
        const PageContext::StaveResult staves = ctx.FindStavesDeskewed();
        EXPECT_EQ(staves, PageContext::StaveResult::Found);
        done(staves == PageContext::StaveResult::Found, "staves found");
        EXPECT_TRUE(done(ctx.GetBarlines(), "barlines"));
        EXPECT_TRUE(done(ctx.AllocateWorkBuffers(), "work buffers"));
        EXPECT_TRUE(done(ctx.StartEngine(), "engine"));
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

// A page located and emitted into a page score of its own as page 1, as
// recognition emits it.
struct EmittedPage {
    LocatedPage page;
    PageScore score;
    bool emitted = false;

    explicit EmittedPage(const std::string& tifPath) : page(tifPath)
    {
        emitted = page.ctx.EmitPage(*page.locator, *score.pBuilder, 1);
    }
};

// Reading and locating a page is most of what a page test costs (some
// seconds a page under the sanitisers), and it reads the same every time:
// the pages many tests read are read once a program run. Each kind of
// page (located, emitted ...) is kept by its path until the run ends.
template <class Page>
class SharedPages : public ::testing::Environment {
public:
    // The page as the first test to ask read it. A test must only look at
    // it: one that changes a page (emits it, runs a pass again, edits what
    // was located) reads its own, or takes this one (Take).
    static const Page& Get(const std::string& tifPath)
    {
        std::unique_ptr<Page>& page = Pages()[tifPath];
        if (page == nullptr)
            page = std::make_unique<Page>(tifPath);
        return *page;
    }

    // The page for a test to change: no later test sees that test's
    // changes, but reads the page again.
    static std::unique_ptr<Page> Take(const std::string& tifPath)
    {
        auto found = Pages().find(tifPath);
        if (found == Pages().end())
            return std::make_unique<Page>(tifPath);
        std::unique_ptr<Page> page = std::move(found->second);
        Pages().erase(found);
        return page;
    }

    // The pages go with the run's last test, while the program's
    // application still stands (a document's score needs it).
    void TearDown() override { Pages().clear(); }

private:
    static std::map<std::string, std::unique_ptr<Page>>& Pages()
    {
        static_cast<void>(registered_);
        // Never destroyed at exit: the pages are gone by then, or the run
        // broke off and its application with it.
        static auto* pages = new std::map<std::string, std::unique_ptr<Page>>;
        return *pages;
    }

    static inline ::testing::Environment* const registered_ = ::testing::AddGlobalTestEnvironment(new SharedPages);
};

// The page as located, shared by the tests that only look at it; its
// location's failures count in every test that reads it.
inline const LocatedPage& SharedLocatedPage(const std::string& tifPath)
{
    const LocatedPage& page = SharedPages<LocatedPage>::Get(tifPath);
    EXPECT_EQ(page.failed, "") << tifPath;
    return page;
}

// The page for a test that changes what was located (runs a pass again,
// emits it): the shared one where another test located it and no test has
// taken it since, otherwise one read for it.
inline std::unique_ptr<LocatedPage> TakeLocatedPage(const std::string& tifPath)
{
    std::unique_ptr<LocatedPage> page = SharedPages<LocatedPage>::Take(tifPath);
    EXPECT_EQ(page->failed, "") << tifPath;
    return page;
}

inline const EmittedPage& SharedEmittedPage(const std::string& tifPath)
{
    const EmittedPage& page = SharedPages<EmittedPage>::Get(tifPath);
    EXPECT_EQ(page.page.failed, "") << tifPath;
    return page;
}

inline std::unique_ptr<EmittedPage> TakeEmittedPage(const std::string& tifPath)
{
    return SharedPages<EmittedPage>::Take(tifPath);
}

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
