// The page a MusicXML file was engraved for (its defaults: the scaling of
// tenths to millimetres, the page's size and margins) taken over by the
// imported part: its page templates get that paper and orientation, and
// every staff that size. A file without them keeps the program's paper and
// staff size.

#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Ids/PropertyIds.h"
#include "Score/Measure.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

using namespace musicxml;

namespace {

// A positive finite number of the element's text, else 0.
double PositiveValue(const CQVXmlElement* pElement)
{
    if (pElement == nullptr)
        return 0.0;
    const CString text = pElement->GetText();
    const double value = std::strtod(text.GetString(), nullptr);
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

// Staff spaces of a sane score: from a tenth of a millimetre to a
// centimetre. A file outside that is damaged and keeps the default.
constexpr double kLeastSpaceMm = 0.1;
constexpr double kLargestSpaceMm = 10.0;
// Pages from 5 cm to 2 m a side.
constexpr double kLeastPageMm = 50.0;
constexpr double kLargestPageMm = 2000.0;

// Each side of the staff distance and the systems' margin, in quarter spaces.
constexpr long long kImportStaffDistanceQuarters = 13;
constexpr long long kImportSystemMarginQuarters = 6;
// The height a staff takes at the closest an engraver sets a large score's
// staves (the staff and four spaces to the next), in quarter spaces.
constexpr long long kImportClosestStaffQuarters = 32;

// The page-number setting "every page but the first".
constexpr int kPageNumbersAfterTheFirst = 1;

// Whether two lengths in layout units agree within a millimetre.
bool SameLength(long long a, long long b)
{
    return std::llabs(a - b) <= LAYOUT_UNITS_PER_MM;
}

} // namespace

void CMusicXmlImporter::ReadDefaults(const CQVXmlElement* pDefaults)
{
    const CQVXmlElement* pScaling = FindFirstChild(pDefaults, "scaling");
    const double mm = pScaling != nullptr ? PositiveValue(FindFirstChild(pScaling, "millimeters")) : 0.0;
    const double tenths = pScaling != nullptr ? PositiveValue(FindFirstChild(pScaling, "tenths")) : 0.0;
    // Without a scaling the tenths of the page layout mean nothing.
    if (!(mm > 0.0 && tenths > 0.0))
        return;
    const double mmPerTenth = mm / tenths;
    // A staff space is ten tenths.
    if (const double space = 10.0 * mmPerTenth; space >= kLeastSpaceMm && space <= kLargestSpaceMm)
        m_nFileStaffSpace = int(std::lround(space * LAYOUT_UNITS_PER_MM));
    const CQVXmlElement* pPage = FindFirstChild(pDefaults, "page-layout");
    if (pPage == nullptr)
        return;
    const auto units = [mmPerTenth](double value) { return int(std::lround(value * mmPerTenth * LAYOUT_UNITS_PER_MM)); };
    const double width = PositiveValue(FindFirstChild(pPage, "page-width")) * mmPerTenth;
    const double height = PositiveValue(FindFirstChild(pPage, "page-height")) * mmPerTenth;
    if (width < kLeastPageMm || width > kLargestPageMm || height < kLeastPageMm || height > kLargestPageMm)
        return;
    FilePage page;
    page.width = int(std::lround(width * LAYOUT_UNITS_PER_MM));
    page.height = int(std::lround(height * LAYOUT_UNITS_PER_MM));
    // The margins of odd pages (or of both kinds) stand for every page.
    for (const CQVXmlElement* p = pPage->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
        CString type;
        if (!p->IsNamed("page-margins") || (p->GetAttribute("type", &type) && type == "even"))
            continue;
        const int left = units(PositiveValue(FindFirstChild(p, "left-margin")));
        const int right = units(PositiveValue(FindFirstChild(p, "right-margin")));
        const int top = units(PositiveValue(FindFirstChild(p, "top-margin")));
        const int bottom = units(PositiveValue(FindFirstChild(p, "bottom-margin")));
        // Margins that leave less than half the page are damaged.
        if ((long long)left + right <= page.width / 2 && (long long)top + bottom <= page.height / 2) {
            page.leftMargin = left;
            page.rightMargin = right;
            page.topMargin = top;
            page.bottomMargin = bottom;
            page.bMargins = true;
        }
        break;
    }
    m_filePage = page;
}

void CMusicXmlImporter::ApplyDefaults()
{
    // MusicXML has no setting for page numbers; an engraved score numbers
    // every page but the first (the program's default for its own scores
    // is none).
    if (IPropertiesOwner* pProperties = m_pScore->GetDocumentProperties())
        pProperties->SetLocalInt(PropertyId(PROP_PAGE_NUMBERS), kPageNumbersAfterTheFirst);
    ApplyFilePage();
    ApplyStaffSize();
}

void CMusicXmlImporter::ApplyFilePage()
{
    if (m_filePage.width <= 0)
        return;
    const FilePage& page = m_filePage;
    const bool bLandscape = page.width > page.height;
    // The paper the size names, in either orientation.
    int paper = PAPER_CUSTOM;
    for (const int kind : {PAPER_A4, PAPER_LETTER, PAPER_LEGAL}) {
        int w = 0;
        int h = 0;
        GetPaperSize(kind, &w, &h);
        if (bLandscape)
            std::swap(w, h);
        if (SameLength(w, page.width) && SameLength(h, page.height))
            paper = kind;
    }
    CPageTemplates& templates = m_pPart->GetPageTemplates();
    const auto fit = [&](CPageTemplate pageTemplate) {
        pageTemplate.width = page.width;
        pageTemplate.height = page.height;
        if (page.bMargins) {
            pageTemplate.leftMargin = page.leftMargin;
            pageTemplate.rightMargin = page.rightMargin;
            pageTemplate.topMargin = page.topMargin;
            pageTemplate.bottomMargin = page.bottomMargin;
        }
        pageTemplate.paperKind = paper;
        pageTemplate.orientation = bLandscape ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
        return pageTemplate;
    };
    if (!templates.GetPageList().empty()) {
        // The list has no setter of its entries: made again, fitted.
        std::vector<CPageTemplate> pages;
        for (const CPageTemplate& entry : templates.GetPageList())
            pages.push_back(fit(entry));
        const int mode = templates.GetMode();
        std::array<CPageTemplate, CPageTemplates::kVariantCount> variants;
        for (int slot = 0; slot < CPageTemplates::kVariantCount; ++slot)
            variants[size_t(slot)] = templates.GetTemplate(slot);
        templates = CPageTemplates();
        templates.SetMode(mode);
        for (int slot = 0; slot < CPageTemplates::kVariantCount; ++slot)
            templates.SetVariant(slot, variants[size_t(slot)]);
        templates.AppendAll(pages);
    }
    for (int slot = 0; slot < CPageTemplates::kVariantCount; ++slot)
        templates.SetVariant(slot, fit(templates.GetTemplate(slot)));
    templates.SetPaperKind(paper);
    templates.SetOrientation(bLandscape ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT);
}

void CMusicXmlImporter::ApplyStaffSize()
{
    // The staves stand an engraver's staff distance apart (6.5 spaces from
    // the bottom line of one to the top line of the next, half of it each
    // side), more where what they hold reaches further; the systems keep
    // 1.5 spaces more on either side. The program's defaults for drawn
    // scores (3.75 spaces a side, no system margin) had an orchestral
    // system fill a page by the gaps alone.
    CSystemManager* pManager = m_pPart->GetSystemManager();
    long long space = m_nFileStaffSpace > 0 ? m_nFileStaffSpace : CMeasure::kDefaultStaffSpace;
    // A system whose staves cannot stand on the first page at that size even
    // as close as engravers set them (four spaces from staff to staff) is set
    // smaller, as engravers choose a smaller staff for a large score: at the
    // file's size the 27 staves of an orchestra overran a Letter page.
    const CPageTemplate first = m_pPart->GetPageTemplates().GetPageTemplate(0);
    const long long printable = (long long)first.height - first.topMargin - first.bottomMargin
                                - (m_pPart->GetParam(CPart::PARAM_SHOW_TITLE) != 0 ? PART_TITLE_AREA : 0)
                                - (m_pPart->GetParam(CPart::PARAM_SHOW_COMPOSER) != 0 ? PART_COMPOSER_AREA : 0);
    const long long staves = pManager->GetStaffCount();
    const long long closest = space * (staves * kImportClosestStaffQuarters + 2 * kImportSystemMarginQuarters) / 4;
    if (staves > 1 && printable > 0 && closest > printable)
        space = std::max(1LL, space * printable / closest);
    const int distance = int(space * kImportStaffDistanceQuarters / 4);
    const int systemMargin = int(space * kImportSystemMarginQuarters / 4);
    for (int k = 0; k < pManager->GetStaffCount(); ++k) {
        CStaff* pStaff = pManager->GetStaff(k);
        for (int i = 0; pStaff != nullptr && i < pStaff->GetMeasureCount(); ++i) {
            CMeasure* pMeasure = pStaff->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            pMeasure->SetParam(CMeasure::PARAM_STAFF_SPACE, int(space));
            pMeasure->SetParam(CMeasure::PARAM_SPACE_ABOVE, distance);
            pMeasure->SetParam(CMeasure::PARAM_SPACE_BELOW, distance);
        }
    }
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        if (CSystem* pSystem = pManager->GetSystem(i))
            pSystem->SetLayoutParam(CSystem::PARAM_LINE_SPACING, systemMargin);
    }
}

} // namespace qv
