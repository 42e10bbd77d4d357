// OttavaLocator: octave marks (an 8, or the g some fonts' 8 reads as,
// followed by a dashed line ending in a hook) in the bands above and below
// each staff of a page. Rows of small ink blobs of one size are the dashes;
// the text at a row's start is read, and rows whose text starts with 8 or g
// become marks, which the score builder turns into ottava spanners. Other
// locators ask whether a rectangle lies on a found mark, so that its 8va is
// not read again as a text or a tuplet.
//
// It belongs to one page locator and so to one recognition thread.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/ocr/OcrResults.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace glyphon {
class Glyphon;
}

namespace qv {

class IProgress;
class CRunImage;
class CScoreBuilder;
struct PageImages;
struct StaffEntry;
struct StaffTable;

struct OttavaMark {
    std::vector<IntRect> blobs; // the dashes, left to right
    IntRect rect;
    int staff = 0;     // -1: to be removed
    int direction = 0; // +1 above its staff (the hook points down), -1 below, 0 undecided
};

class OttavaLocator {
public:
    // The words read in a page rectangle, in reading order.
    using AreaReader = std::function<OcrSymbolList(const IntRect&)>;
    // A reader that makes a text engine of the page's symbol engine for each
    // rectangle and reads it as an area. The page and engine must outlive it.
    static AreaReader TextEngineReader(glyphon::Glyphon* pEngine, const PageImages& page);

    // The run image belongs to the page recogniser and outlives the locator.
    explicit OttavaLocator(const CRunImage* pRuns);

    // How the text at a dashed row's start is read (none: no row is read,
    // so no mark is found).
    void SetAreaReader(AreaReader reader) { m_reader = std::move(reader); }

    // Searches the bands of every staff, then settles marks found twice or
    // on the wrong side. progress may be null; a cancel keeps what was found.
    void RunOttavaLocator(const StaffTable& table, IProgress* pProgress);
    bool OverlapsOttavaMark(const IntRect& r) const;
    // Every mark as an ottava spanner on its staff.
    void EmitOttavaMarks(CScoreBuilder& builder, int nCursor) const;
    void ClearOttavaLocator();
    const std::vector<OttavaMark>& Marks() const { return m_marks; }

private:
    // The staff's top line as the locator follows it: from its left end at
    // its slope; its bottom line one staff height lower.
    struct StaffLine {
        const StaffEntry* entry = nullptr;
        int height = 0;
        double slope = 0;
        int TopAt(int x) const;
    };
    void SearchBand(int nStaff, int left, int top, int right, int bottom);
    void GroupBlobs(int nSpacing, std::vector<std::vector<IntRect>>* pClusters) const;
    void ReadClusters(int nStaff, const std::vector<std::vector<IntRect>>& clusters);
    int Direction(const std::vector<IntRect>& cluster, int nSpacing) const;
    void ResolveMarks();

    const CRunImage* m_pRuns;
    AreaReader m_reader;
    std::vector<StaffLine> m_staves;
    std::vector<IntRect> m_blobs;
    std::vector<OttavaMark> m_marks;
    std::vector<uint8_t> m_band;
    std::vector<int> m_fillStack;
};

} // namespace qv
