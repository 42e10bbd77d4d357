// A page of a TIFF file read and analysed as the omrdev commands that locate
// symbols need it.
#pragma once

#include <string>

namespace qv {

class PageContext;

// Page `page` (1 the first) of the TIFF file at path read into ctx, its
// staves found (the page turned level first with bDeskew) and its barlines;
// with bWorkBuffers the locators' work buffers made too. Recognition
// messages go to standard error from then on. 0 when all is done, else the
// commands' exit code with its line said: 2 the file or page cannot be read,
// 3 the page has no staff, 1 the analysis failed.
int AnalysePage(const std::string& path, int page, bool bDeskew, bool bWorkBuffers, PageContext& ctx);

} // namespace qv
