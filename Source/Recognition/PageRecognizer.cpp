#include "Recognition/PageRecognizer.h"

#include "ImageEditor/ImageDesc.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageContext.h"

#include <cstdint>
#include <vector>

namespace qv {

bool CPageRecognizer::RecognizePage(const ImageDesc* pPage, const CString& strImagePath, int nImagePage,
                                    CScoreBuilder& builder)
{
    if (pPage == nullptr || pPage->dib == nullptr || GetImageType(pPage) != kImageBilevel)
        return false;
    const int nWidth = GetImageWidth(pPage);
    const int nHeight = GetImageHeight(pPage);
    // The library's rows are the page context's: bottom-up, 4-byte padded,
    // a set bit paper.
    const std::size_t nBytes = std::size_t(GetBytesPerRow(pPage)) * std::size_t(nHeight);
    std::vector<uint8_t> bits(pPage->bits, pPage->bits + nBytes);
    PageContext page;
    if (!page.SetPage(nWidth, nHeight, int(pPage->dib->biXPelsPerMeter), int(pPage->dib->biYPelsPerMeter),
                      std::move(bits)))
        return false;
    if (page.FindStavesDeskewed() != PageContext::StaveResult::Found || !page.GetBarlines() ||
        !page.AllocateWorkBuffers() || !page.StartEngine())
        return false;
    CPageLocator locator(&page.runImage, &page.staffTable);
    locator.SetEngine(page.engine);
    page.LocateStems(locator);
    page.LocateStaveStarts(locator);
    page.LocateRests(locator);
    const bool bEmitted = page.EmitPage(locator, builder, nImagePage, strImagePath);
    locator.ClearPage();
    return bEmitted;
}

} // namespace qv
