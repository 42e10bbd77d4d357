// Page templates: the paper, margins and name of one printed page
// (CPageTemplate), and the set of them a part lays its pages out with
// (CPageTemplates: four variant slots chosen by page index, or one template
// per page). Lengths are layout units, 9144 to the inch.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace qv {

class CRozReader;
class CRozWriter;

class CPageTemplate {
public:
    // Part records of files older than this store 16-bit margins and no adjustments.
    static constexpr int kFirstAdjustedVersion = 518;
    // The first version that stores the left and right adjustments.
    static constexpr int kFirstSideAdjustedVersion = 578;

    // Letter paper with half-inch margins; paper kind, orientation and
    // variant "none given".
    CPageTemplate() = default;

    // Every field but the variant, the name byte for byte.
    bool Equals(const CPageTemplate& other) const;

    // The page-layout record. Inside a part record of a file older than
    // 518 the margins are 16-bit and the top and bottom adjustments absent;
    // absent fields keep their values.
    void Read(CRozReader* pReader, bool bInPartRecord);
    void Write(CRozWriter* pWriter) const;

    int width = 77724;
    int height = 100584;
    int topMargin = 4572;
    int bottomMargin = 4572;
    int leftMargin = 4572;
    int rightMargin = 4572;
    int topAdjust = 0;
    int bottomAdjust = 0;
    int leftAdjust = 0;
    int rightAdjust = 0;
    int paperKind = 4;
    int orientation = 2;
    CString name;
    int variant = 5;
};

class CPageTemplates {
public:
    static constexpr int kVariantCount = 4;

    CPageTemplates() = default;

    bool Equals(const CPageTemplates& other) const;

    int GetMode() const { return m_nMode; }
    void SetMode(int nMode) { m_nMode = nMode; }
    int GetPaperKind() const { return m_nPaperKind; }
    int GetOrientation() const { return m_nOrientation; }
    // Slot 0 to 3 (others read slot 0).
    const CPageTemplate& GetTemplate(int nSlot) const;
    // Copies the template into the slot and marks it as that slot's.
    void SetVariant(int nSlot, const CPageTemplate& pageTemplate);
    int GetPageTemplateCount() const { return int(m_pages.size()); }
    const CPageTemplate& GetPageListEntry(int nIndex) const { return m_pages[size_t(nIndex)]; }
    void AddPageTemplate(const CPageTemplate& pageTemplate) { m_pages.push_back(pageTemplate); }

    // The block of a part record: mode, paper kind and orientation (16-bit
    // each), the four variants, a 32-bit count and the per-page templates.
    // A count larger than the bytes that remain could hold is cut to what
    // they can, so that a damaged count never sizes a huge list.
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;

private:
    std::vector<CPageTemplate> m_pages;
    CPageTemplate m_variants[kVariantCount];
    int m_nMode = 1;
    int m_nPaperKind = 0;
    int m_nOrientation = 0;
};

} // namespace qv
