// The slope of the staves and the distance of their lines on a scanned page
// of printed music, found on narrow vertical strips of the middle of the page:
// the scan dialog turns the page level by the one and suggests a resolution
// from the other.
#pragma once

namespace qv {

struct ImageDesc;

// The skew angle in degrees (staves that fall to the right give a negative
// angle; 0 when no staves are found). The page is bilevel with its ink as
// clear bits, as a normalised copy holds it. nSpacing becomes 0 and then the
// most frequent gap between stave lines (with bWantSpacing) or the last gap
// seen; a null page leaves it as it was.
double DetectStaffSkew(const ImageDesc* pImage, bool bWantSpacing, int& nSpacing);

// The resolution that gives a stave space of 23 pixels, in tens of dpi from
// 150 to 600, for a page scanned at nXRes by nYRes dpi whose stave space is
// nSpacing pixels; nXRes when the space is unknown or already near 23.
int ResolutionForSpacing(int nSpacing, int nXRes, int nYRes);

// ResolutionForSpacing of the spacing DetectStaffSkew finds; 0 for a null page.
int SuggestScanResolution(const ImageDesc* pImage);

} // namespace qv
