// A page read and located as recognition runs it (staves, barlines, stems,
// what starts each staff, changes inside the lines, rests), ready to be
// emitted: the page tests of the locators start from it.
#pragma once

#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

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

} // namespace qv::omrdev_test
