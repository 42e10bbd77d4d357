// Segno and coda signs above a staff, near the barline that opens a bar or
// near the staff's start. For each bar the ink in a window around the
// bar's left edge, above the staff, is cut into blobs by its column and row
// profiles; a blob of a sign's size is classified, and a segno or a coda
// becomes an item of the jump-sign manager, which emits it onto the
// barline nearest to it.
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <functional>
#include <vector>

namespace qv {

class CRunImage;
class CTextOcr;
class PageContext;
struct StaffEntry;

// Items: the staff, the sign's box and its kind, 'S' (segno) or 'C' (coda).
class CLocMgrJumps : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    struct TJumpData : TLocMgrData {
        char kind = 0;
    };
    void AddJump(int nStaff, const IntRect& r, char kind);
    char KindAt(int i) const { return static_cast<const TJumpData&>(GetAt(i)).kind; }
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
};

class JumpSignScanner {
public:
    // The kind of the ink in a blob (right and bottom exclusive): 'S', 'C',
    // or '0' for neither.
    using Classifier = std::function<char(const IntRect& blob)>;

    JumpSignScanner(const CRunImage& runs, CLocMgrJumps& jumps, Classifier classify);

    // The window around the left edge of band (the band above staff's bar:
    // left, top, right, bottom, its bottom at the top line). runningX is
    // the staff's scan so far (0 before its first bar): no column is
    // scanned twice.
    void ScanBar(const StaffEntry& entry, const ShortRect& band, int& runningX, int staff);
    // One blob of ink (left, top, right, bottom exclusive).
    void ClassifyBlob(const IntRect& blob, const StaffEntry& entry, int& runningX, int staff);

private:
    const CRunImage& m_runs;
    CLocMgrJumps& m_jumps;
    Classifier m_classify;
};

// Every bar of every five-line staff of the page, from the staff's start;
// classify defaults to the jump-sign classifier on the page's ink, which
// takes no blob lying mostly inside one of textBoxes (a capital's strokes
// may look like a sign's).
void LocateJumpSigns(const PageContext& page, CLocMgrJumps& jumps, JumpSignScanner::Classifier classify = {},
                     std::vector<IntRect> textBoxes = {});
// The boxes of the words of two characters or more that the page's engine
// read (none without one).
std::vector<IntRect> TextLineBoxes(const CTextOcr* pText);

} // namespace qv
