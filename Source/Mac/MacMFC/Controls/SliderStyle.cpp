/*
 * Holds one program-wide pointer to the builder of slider style sheets and forwards requests to
 * it, returning an empty string while none is set.
 */
#include "Mac/MacMFC/Controls/SliderStyle.h"

namespace qv {

namespace {
SliderStyleSheetBuilder g_pfnSliderStyleSheetBuilder = nullptr;
} // namespace

void SetSliderStyleSheetBuilder(SliderStyleSheetBuilder pfnBuilder)
{
    g_pfnSliderStyleSheetBuilder = pfnBuilder;
}

QString BuildSliderStyleSheet(int a, int b, int c, int d, int e)
{
    return g_pfnSliderStyleSheetBuilder != nullptr ? g_pfnSliderStyleSheetBuilder(a, b, c, d, e) : QString();
}

} // namespace qv
