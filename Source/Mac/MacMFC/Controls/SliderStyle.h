// The themed look of sliders. The theme builds the style sheet from five
// values whose meaning is its own; until a theme installs its builder,
// sliders keep Qt's look (an empty style sheet).
#pragma once

#include <QtCore/QString>

namespace qv {

using SliderStyleSheetBuilder = QString (*)(int a, int b, int c, int d, int e);

// Installed by the theme; null removes it.
void SetSliderStyleSheetBuilder(SliderStyleSheetBuilder pfnBuilder);
// The theme's style sheet for the five values, empty without a theme.
QString BuildSliderStyleSheet(int a, int b, int c, int d, int e);

} // namespace qv
