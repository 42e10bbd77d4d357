// Page templates: the paper, margins and name of one printed page, and the
// template set every part owns, from which the layout pass takes one
// template per page. A template is stored as a page-layout record inside the
// part record and in the page-layout library file.
//
// All lengths are layout units: 9144 to the inch, 360 to the millimetre.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <array>
#include <vector>

namespace qv {

class CRozReader;
class CRozWriter;

// Paper kinds of a template.
inline constexpr int PAPER_LETTER = 0;
inline constexpr int PAPER_A4 = 1;
inline constexpr int PAPER_LEGAL = 2;
inline constexpr int PAPER_CUSTOM = 3;
inline constexpr int PAPER_NONE = 4;
// Orientations of a template.
inline constexpr int ORIENTATION_PORTRAIT = 0;
inline constexpr int ORIENTATION_LANDSCAPE = 1;
inline constexpr int ORIENTATION_NONE = 2;
// The variant field of a template that was not set into a slot.
inline constexpr int PAGE_VARIANT_NONE = 5;

// Layout units per inch and per millimetre.
inline constexpr int LAYOUT_UNITS_PER_INCH = 9144;
inline constexpr int LAYOUT_UNITS_PER_MM = 360;

// Rows of the built-in template table: four groups of four per paper and
// orientation (A4, Letter, Legal portrait, then the same landscape), each
// group ordered Header Page, Centered, Left, Right.
inline constexpr int BUILT_IN_TEMPLATE_COUNT = 24;

// The portrait size of a paper kind (Letter for custom and unknown kinds).
void GetPaperSize(int nPaperKind, int* pWidth, int* pHeight);

class CPageTemplate {
public:
    // Part records of files older than this store 16-bit margins and no
    // top and bottom adjustments.
    static constexpr int kFirstAdjustedVersion = 518;
    // The first version that stores the left and right adjustments.
    static constexpr int kFirstSideAdjustedVersion = 578;

    // Letter paper with half-inch margins; paper kind, orientation and
    // variant "none given".
    CPageTemplate();

    // Equal in size, margins, adjustments, paper kind, orientation and name;
    // the variant slot is not compared.
    bool Equals(const CPageTemplate& other) const;

    // Size, margins, paper kind, orientation and variant back to the
    // defaults; the name and the adjustments stay.
    void ResetToDefault();
    // Size, margins, paper kind, orientation and name of a built-in row
    // (0 to 23); other rows change nothing.
    void SetBuiltIn(int nRow);
    // Kind and orientation; the size becomes the kind's portrait size for
    // orientation 0, its landscape size for 1, and stays for any other.
    void SetPaper(int nPaperKind, int nOrientation);
    // The size of a scanned page of w by h pixels at the resolution (dots
    // per inch); a resolution of 0 or less changes nothing.
    void SetSizeFromPixels(int nWidth, int nHeight, int nDpi);
    // The new height or width with the printable area kept and centred.
    void SetHeightCentred(int nHeight);
    void SetWidthCentred(int nWidth);
    // Adds each adjustment to its margin.
    void ApplyMarginAdjustments();
    // Size, margins and adjustments scaled by percent / 100; the paper
    // becomes custom.
    void Scale(int nPercent);

    // The name with paper and orientation, for lists: metric sizes when the
    // display unit is millimetres. The form without an argument reads the
    // application's display unit.
    CString GetDisplayName() const;
    CString GetDisplayName(bool bMetric) const;

    // The page-layout record. Inside a part record of a file older than
    // version 518 the margins are 16-bit and the top and bottom adjustments
    // are missing; the left and right adjustments come from version 578 on.
    // Missing fields keep their values.
    void Read(CRozReader* pReader, bool bInPartRecord);
    void Write(CRozWriter* pWriter) const;
    // The smallest number of bytes a record read this way can take.
    static int MinimumRecordSize(int nVersion, bool bInPartRecord);
    // The page record of old score files: eleven 16-bit values with lengths
    // in units of the record's resolution. A record with a resolution of 0
    // is refused: false, and the template keeps its values.
    bool ReadOldRecord(CRozReader* pReader);

    int width;
    int height;
    int topMargin;
    int bottomMargin;
    int leftMargin;
    int rightMargin;
    int topAdjust = 0;
    int bottomAdjust = 0;
    int leftAdjust = 0;
    int rightAdjust = 0;
    int paperKind;
    int orientation;
    CString name;
    int variant;
};

// "210.0 x 297.0 mm (A4, Portrait)": the size of a page with its paper kind
// and orientation, as a page shows it; the form without the flag reads the
// application's display unit.
CString GetPaperSizeText(const CPageTemplate& pageTemplate, bool bMetric);
CString GetPaperSizeText(const CPageTemplate& pageTemplate);

class CPageTemplates {
public:
    // How a page index selects its template (see GetPageTemplate).
    enum {
        MODE_PAGE_LIST = 0,     // the page's own entry
        MODE_ONE_VARIANT = 1,   // variant 0 for every page
        MODE_FIRST_PAGE = 2,    // variant 1 first, variant 0 after
        MODE_FACING = 3,        // variant 2 on even pages, 3 on odd ones
        MODE_FIRST_FACING = 4,  // variant 1 first, then 2 on odd and 3 on even pages
        MODE_FITTED_LIST = 5,   // the page's own entry fitted to the set's paper
    };
    static constexpr int kVariantCount = 4;

    // Mode 1 on Letter portrait with four default variants and no pages;
    // a new part's set then takes SetDefaults.
    CPageTemplates();
    ~CPageTemplates();

    // Mode, paper, orientation, every variant and every page equal.
    bool Equals(const CPageTemplates& other) const;

    // Mode 1, the application's default paper and orientation, and the
    // variants Centered, Header Page, Left and Right of that paper. A paper
    // or orientation without built-in rows leaves default variants.
    void SetDefaults();
    void SetDefaults(int nPaperKind, int nOrientation);

    // The layout pass resets the counter once and then takes the next
    // template for every page it opens.
    void ResetPageCounter() { m_nPageCounter = 0; }
    CPageTemplate NextTemplate();
    int GetPageCounter() const { return m_nPageCounter; }

    // The template of page nPageIndex (0 = first page of the part) by the
    // mode. Modes 0 and 5 take the last entry for a page past the end, and a
    // default template when the list is empty.
    CPageTemplate GetPageTemplate(int nPageIndex) const;

    // The variant in slot 0 to 3 (any other slot reads slot 0).
    CPageTemplate& GetTemplate(int nSlot) { return m_variants[Slot(nSlot)]; }
    const CPageTemplate& GetTemplate(int nSlot) const { return m_variants[Slot(nSlot)]; }
    // Copies the template into the slot 0 to 3 and marks it as that slot's;
    // other slots change nothing.
    void SetVariant(int nSlot, const CPageTemplate& pageTemplate);

    const std::vector<CPageTemplate>& GetPageList() const { return m_pages; }
    int GetPageTemplateCount() const { return int(m_pages.size()); }
    const CPageTemplate& GetPageListEntry(int nIndex) const { return m_pages[size_t(nIndex)]; }
    void AddPageTemplate(const CPageTemplate& pageTemplate);
    void AppendAll(const std::vector<CPageTemplate>& templates);
    // Appends the template named "Recognized page n", n its place in the list.
    void AddRecognizedPage(CPageTemplate pageTemplate);

    // Adds delta to the matching adjustment of the page's entry, first
    // extending the list to that page with copies of its last entry. An
    // empty list changes nothing.
    void AdjustTopMargin(int nPageIndex, int nDelta);
    void AdjustBottomMargin(int nPageIndex, int nDelta);
    void AdjustLeftMargin(int nPageIndex, int nDelta);
    void AdjustRightMargin(int nPageIndex, int nDelta);
    // Scale on every page entry and every variant.
    void ScaleAll(int nPercent);

    int GetMode() const { return m_nMode; }
    void SetMode(int nMode) { m_nMode = nMode; }
    int GetPaperKind() const { return m_nPaperKind; }
    void SetPaperKind(int nPaperKind) { m_nPaperKind = nPaperKind; }
    int GetOrientation() const { return m_nOrientation; }
    void SetOrientation(int nOrientation) { m_nOrientation = nOrientation; }

    // The template-set block of a part record. A stored page count larger
    // than the bytes that remain could hold is cut to what they can hold.
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;

private:
    // The slot, or 0 for a slot outside 0 to 3.
    static int Slot(int nSlot);
    // The list entry for the page, the last one past the end; null when the
    // list is empty.
    const CPageTemplate* PageEntry(int nPageIndex) const;
    // The page's entry, after extending the list to it; null when empty.
    CPageTemplate* ExtendTo(int nPageIndex);
    CPageTemplate FitToPaper(CPageTemplate pageTemplate) const;

    std::vector<CPageTemplate> m_pages;
    std::array<CPageTemplate, kVariantCount> m_variants;
    int m_nPageCounter = 0;
    int m_nMode = MODE_ONE_VARIANT;
    int m_nPaperKind = PAPER_LETTER;
    int m_nOrientation = ORIENTATION_PORTRAIT;
};

} // namespace qv
