/*
 * Computes the size, margins and name of a printed page and decides which template a given page of
 * a part gets. A CPageTemplate fills its lengths from a built-in row, a paper kind, a pixel size
 * or a stream record, while CPageTemplates holds four variants, a list of page entries and the
 * mode that chooses between them. NextTemplate passes a running counter to GetPageTemplate, which
 * returns a copy, so changes to the result do not reach the set. Margin adjustments are stored
 * beside the margins and are added when an entry is fitted to the set's paper. Read, Write and
 * MinimumRecordSize describe one record layout and must change together.
 */
#include "Score/Pagging/PageTemplates.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Strings/StringTable.h"
#include "Score/RozStream.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// Letter and Legal come from inches, 8.5 * 9144 = 77724 and 11 * 9144 = 100584, and A4 from
// millimetres, 210 * 360 = 75600 and 297 * 360 = 106920. Legal has no width here because it shares
// Letter's.
constexpr int kLetterWidth = 77724;
constexpr int kLetterHeight = 100584;
constexpr int kA4Width = 75600;
constexpr int kA4Height = 106920;
constexpr int kLegalHeight = 128016;

constexpr int kDefaultMargin = 4572;
constexpr int kNarrowMargin = 6858;    // 0.75 in
constexpr int kHeaderMargin = 22860;   // 2.5 in
constexpr int kBindingMargin = 13716;  // 1.5 in

// Rows within a group of four built-in templates.
enum { ROW_HEADER_PAGE, ROW_CENTERED, ROW_LEFT, ROW_RIGHT };

// Gives 0 when there is no application object or it has no properties. Its callers read that 0 as
// inches, Letter paper and portrait.
int ApplicationInt(int nPropertyId)
{
    CWinApp* pApp = AfxGetApp();
    const IPropertiesOwner* pOwner = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    return pOwner != nullptr ? pOwner->GetLocalInt(PropertyId(nPropertyId)) : 0;
}

bool ApplicationUsesMillimetres()
{
    return ApplicationInt(PROP_DISPLAY_UNIT) != 0;
}

// value * numerator / denominator in 64 bits, kept within int.
int MulDivClamped(int nValue, int nNumerator, int nDenominator)
{
    // Widening comes before the multiplication so that the product cannot overflow. The division
    // drops the fraction: 2550 pixels at 300 per inch give 2550 * 9144 / 300 = 77724. The
    // denominator must not be 0.
    const long long result = static_cast<long long>(nValue) * nNumerator / nDenominator;
    return int(std::clamp<long long>(result, INT_MIN, INT_MAX));
}

// " (A4", " (Letter", " (Legal"; empty for other kinds.
const char* PaperKindOpening(int nPaperKind)
{
    // The bracket stays open so that GetDisplayName can still add the orientation; an empty result
    // tells it that the kind has no name to show.
    switch (nPaperKind) {
    case PAPER_LETTER: return " (Letter";
    case PAPER_A4: return " (A4";
    case PAPER_LEGAL: return " (Legal";
    default: return "";
    }
}

CString OrientationText(int nOrientation)
{
    return LoadStringText(nOrientation == ORIENTATION_LANDSCAPE ? IDS_LANDSCAPE : IDS_PORTRAIT);
}

bool HasOrientation(int nOrientation)
{
    // Tests both values because orientation can hold others: ORIENTATION_NONE is 2, and a stored
    // record can bring in any byte.
    return nOrientation == ORIENTATION_PORTRAIT || nOrientation == ORIENTATION_LANDSCAPE;
}

} // namespace

void GetPaperSize(int nPaperKind, int* pWidth, int* pHeight)
{
    switch (nPaperKind) {
    case PAPER_A4:
        *pWidth = kA4Width;
        *pHeight = kA4Height;
        break;
    case PAPER_LEGAL:
        *pWidth = kLetterWidth;
        *pHeight = kLegalHeight;
        break;
    // Custom and unknown kinds end here too, so SetPaper with PAPER_CUSTOM and a portrait or
    // landscape orientation replaces the current size with Letter's.
    default:
        *pWidth = kLetterWidth;
        *pHeight = kLetterHeight;
        break;
    }
}

// ------------------------------------------------------------ CPageTemplate

CPageTemplate::CPageTemplate()
{
    ResetToDefault();
}

bool CPageTemplate::Equals(const CPageTemplate& other) const
{
    return width == other.width && height == other.height && topMargin == other.topMargin &&
           bottomMargin == other.bottomMargin && leftMargin == other.leftMargin &&
           rightMargin == other.rightMargin && paperKind == other.paperKind && topAdjust == other.topAdjust &&
           bottomAdjust == other.bottomAdjust && leftAdjust == other.leftAdjust &&
           rightAdjust == other.rightAdjust && orientation == other.orientation && name == other.name;
}

void CPageTemplate::ResetToDefault()
{
    width = kLetterWidth;
    height = kLetterHeight;
    topMargin = bottomMargin = leftMargin = rightMargin = kDefaultMargin;
    paperKind = PAPER_NONE;
    orientation = ORIENTATION_NONE;
    variant = PAGE_VARIANT_NONE;
}

void CPageTemplate::SetBuiltIn(int nRow)
{
    if (nRow < 0 || nRow >= BUILT_IN_TEMPLATE_COUNT)
        return;
    // Groups of four: A4, Letter, Legal portrait, then the same landscape.
    static constexpr int kGroupPaper[3] = {PAPER_A4, PAPER_LETTER, PAPER_LEGAL};
    // Row 13, for example, is group 3 and row 1 in it: 3 % 3 = 0 picks A4, group 3 is landscape,
    // and row 1 is ROW_CENTERED.
    const int group = nRow / 4;
    const int kind = kGroupPaper[group % 3];
    const int rowInGroup = nRow % 4;
    SetPaper(kind, group < 3 ? ORIENTATION_PORTRAIT : ORIENTATION_LANDSCAPE);
    topMargin = rowInGroup == ROW_HEADER_PAGE ? kHeaderMargin : kNarrowMargin;
    // All three sides get the narrow margin first; the binding margin then replaces one of them.
    // Row 10 is Legal portrait with ROW_LEFT, so its left margin becomes 13716 and its right one
    // stays 6858.
    bottomMargin = leftMargin = rightMargin = kNarrowMargin;
    // The binding margin: on the right of a left page and on the left of a
    // right page, the other way round on Legal paper.
    const bool bLegal = kind == PAPER_LEGAL;
    if (rowInGroup == ROW_LEFT)
        (bLegal ? leftMargin : rightMargin) = kBindingMargin;
    else if (rowInGroup == ROW_RIGHT)
        (bLegal ? rightMargin : leftMargin) = kBindingMargin;
    // Relies on the four name strings having consecutive ids in the order of the ROW_ values. The
    // adjustments and the variant field are not touched.
    name = LoadStringText(IDS_DEFAULT_HEADER_PAGE + rowInGroup);
}

void CPageTemplate::SetPaper(int nPaperKind, int nOrientation)
{
    paperKind = nPaperKind;
    orientation = nOrientation;
    int portraitWidth = 0;
    int portraitHeight = 0;
    GetPaperSize(nPaperKind, &portraitWidth, &portraitHeight);
    // With any other orientation neither branch runs, so the size fetched above goes unused and
    // the present one stays.
    if (nOrientation == ORIENTATION_PORTRAIT) {
        width = portraitWidth;
        height = portraitHeight;
    } else if (nOrientation == ORIENTATION_LANDSCAPE) {
        width = portraitHeight;
        height = portraitWidth;
    }
}

void CPageTemplate::SetSizeFromPixels(int nWidth, int nHeight, int nDpi)
{
    if (nDpi <= 0)
        return;
    width = MulDivClamped(nWidth, LAYOUT_UNITS_PER_INCH, nDpi);
    height = MulDivClamped(nHeight, LAYOUT_UNITS_PER_INCH, nDpi);
}

void CPageTemplate::SetHeightCentred(int nHeight)
{
    // The printable height is height - topMargin - bottomMargin, and what is left of the new
    // height is halved. Letter with 4572 margins moved to 106920 gives (106920 + 9144 - 100584) /
    // 2 = 7740, and 91440 stays printable. The old height is needed here, so it is replaced last.
    // If the printable part is taller than the new page, the margins become negative.
    const long long margins = (static_cast<long long>(nHeight) + topMargin + bottomMargin - height) / 2;
    topMargin = bottomMargin = int(std::clamp<long long>(margins, INT_MIN, INT_MAX));
    height = nHeight;
}

void CPageTemplate::SetWidthCentred(int nWidth)
{
    // Works as SetHeightCentred does, on the other axis. Unequal side margins, such as a binding
    // margin, come out equal.
    const long long margins = (static_cast<long long>(nWidth) + leftMargin + rightMargin - width) / 2;
    leftMargin = rightMargin = int(std::clamp<long long>(margins, INT_MIN, INT_MAX));
    width = nWidth;
}

void CPageTemplate::ApplyMarginAdjustments()
{
    // The adjustments are not cleared, so a second call would add them again. FitToPaper calls
    // this once, on its own copy.
    topMargin += topAdjust;
    bottomMargin += bottomAdjust;
    leftMargin += leftAdjust;
    rightMargin += rightAdjust;
}

void CPageTemplate::Scale(int nPercent)
{
    // Adjustments are scaled with the margins so that they keep their proportion to the page. At
    // 50 percent a width of 77724 becomes 38862.
    for (int* pValue : {&width, &height, &topMargin, &bottomMargin, &leftMargin, &rightMargin, &topAdjust,
                        &bottomAdjust, &leftAdjust, &rightAdjust})
        *pValue = MulDivClamped(*pValue, nPercent, 100);
    paperKind = PAPER_CUSTOM;
}

CString CPageTemplate::GetDisplayName() const
{
    return GetDisplayName(ApplicationUsesMillimetres());
}

CString CPageTemplate::GetDisplayName(bool bMetric) const
{
    CString text = name;
    // Tells whether a bracket was opened and still needs its orientation and closing sign. It is
    // cleared when there is neither paper nor orientation, and the name is then returned alone.
    bool bOpen = true;
    if (paperKind == PAPER_CUSTOM) {
        CString size;
        // Millimetres are whole numbers with the fraction dropped, inches have one decimal: 75600
        // by 106920 shows as 210 x 297 mm, and 77724 by 100584 as 8.5 x 11.0 in.
        if (bMetric)
            size.Format(" (%d x %d mm", width / LAYOUT_UNITS_PER_MM, height / LAYOUT_UNITS_PER_MM);
        else
            size.Format(" (%.1lf x %.1lf in.", double(width) / LAYOUT_UNITS_PER_INCH,
                        double(height) / LAYOUT_UNITS_PER_INCH);
        text += size;
    } else if (*PaperKindOpening(paperKind) != '\0') {
        text += PaperKindOpening(paperKind);
    } else if (HasOrientation(orientation)) {
        // No paper given: the orientation alone stands in the brackets.
        text += " (";
        text += OrientationText(orientation);
        text += ")";
        return text;
    } else {
        bOpen = false;
    }
    if (!bOpen)
        return text;
    if (HasOrientation(orientation)) {
        text += ", ";
        text += OrientationText(orientation);
    }
    text += ")";
    return text;
}

void CPageTemplate::Read(CRozReader* pReader, bool bInPartRecord)
{
    // Only part records have the short form. A record read with bInPartRecord false has 32-bit
    // margins and the top and bottom adjustments at any version.
    const bool bOldPartRecord = bInPartRecord && pReader->GetVersion() < kFirstAdjustedVersion;
    width = ReadScalar<int>(pReader);
    height = ReadScalar<int>(pReader);
    // The order top, bottom, left, right is that of the stream and must match Write. Short margins
    // are read as WORD, so they are never negative.
    for (int* pMargin : {&topMargin, &bottomMargin, &leftMargin, &rightMargin})
        *pMargin = bOldPartRecord ? ReadScalar<WORD>(pReader) : ReadScalar<int>(pReader);
    paperKind = ReadScalar<BYTE>(pReader);
    orientation = ReadScalar<BYTE>(pReader);
    pReader->ReadCString(&name, STREAM_ENCODING_UTF8);
    variant = ReadScalar<BYTE>(pReader);
    if (!bOldPartRecord) {
        topAdjust = ReadScalar<int>(pReader);
        bottomAdjust = ReadScalar<int>(pReader);
    }
    // This test does not depend on the kind of record. Versions 518 to 577 therefore have top and
    // bottom adjustments but no side ones.
    if (pReader->GetVersion() >= kFirstSideAdjustedVersion) {
        leftAdjust = ReadScalar<int>(pReader);
        rightAdjust = ReadScalar<int>(pReader);
    }
}

// Has no version test and writes the full layout, which Read follows only from version 578 on.
// Paper kind, orientation and variant are cut to one byte each.
void CPageTemplate::Write(CRozWriter* pWriter) const
{
    for (int value : {width, height, topMargin, bottomMargin, leftMargin, rightMargin})
        WriteScalar<int>(pWriter, value);
    WriteScalar(pWriter, BYTE(paperKind));
    WriteScalar(pWriter, BYTE(orientation));
    pWriter->WriteCString(name, STREAM_ENCODING_UTF8);
    WriteScalar(pWriter, BYTE(variant));
    for (int value : {topAdjust, bottomAdjust, leftAdjust, rightAdjust})
        WriteScalar<int>(pWriter, value);
}

// Adds up the fields Read would take. With a three-byte empty name, the largest form is 8 + 16 + 2
// + 3 + 1 + 8 + 8 = 46 bytes. CPageTemplates::Read limits its page count by this figure, so one
// that is too large would cut off valid pages.
int CPageTemplate::MinimumRecordSize(int nVersion, bool bInPartRecord)
{
    const bool bOldPartRecord = bInPartRecord && nVersion < kFirstAdjustedVersion;
    // Size, margins, paper kind, orientation, an empty name and the variant.
    int size = 8 + (bOldPartRecord ? 8 : 16) + 2 + (nVersion >= ROZ_FIRST_ENCODED_VERSION ? 3 : 2) + 1;
    if (!bOldPartRecord)
        size += 8;
    if (nVersion >= kFirstSideAdjustedVersion)
        size += 8;
    return size;
}

bool CPageTemplate::ReadOldRecord(CRozReader* pReader)
{
    int values[11] = {};
    // The whole record is read before the resolution is tested, so the reader stands behind it
    // even when it is refused.
    for (int& value : values)
        value = ReadScalar<WORD>(pReader);
    const int resolution = values[3];
    if (resolution == 0)
        return false;
    orientation = values[1];
    int* const lengths[] = {&width, &height, &topMargin, &bottomMargin, &leftMargin, &rightMargin};
    // Values 5 to 10 are the six lengths in the order of the array above. The largest product,
    // 65535 * 9144 = 599252040, still fits an int.
    for (int i = 0; i < 6; ++i)
        *lengths[i] = values[5 + i] * LAYOUT_UNITS_PER_INCH / resolution;
    return true;
}

CString GetPaperSizeText(const CPageTemplate& pageTemplate, bool bMetric)
{
    CString text;
    if (bMetric)
        text.Format("%.1lf x %.1lf mm", double(pageTemplate.width) / LAYOUT_UNITS_PER_MM,
                    double(pageTemplate.height) / LAYOUT_UNITS_PER_MM);
    else
        text.Format("%.1lf x %.1lf in.", double(pageTemplate.width) / LAYOUT_UNITS_PER_INCH,
                    double(pageTemplate.height) / LAYOUT_UNITS_PER_INCH);
    CString bracket;
    // Each named kind ends in a comma and a space, ready for the orientation; other kinds start
    // with the bare bracket, two characters long. The length test below tells the two apart.
    switch (pageTemplate.paperKind) {
    case PAPER_A4: bracket = " (A4, "; break;
    case PAPER_LETTER: bracket = " (Letter, "; break;
    case PAPER_LEGAL: bracket = " (Legal, "; break;
    default: bracket = " ("; break;
    }
    if (HasOrientation(pageTemplate.orientation)) {
        bracket += OrientationText(pageTemplate.orientation);
    } else if (bracket.GetLength() > 2) {
        // No orientation: the paper name alone, without its trailing comma.
        bracket = CString(std::string(bracket.GetString(), bracket.GetLength() - 2));
    }
    bracket += ")";
    // With neither a paper name nor an orientation the bracket is empty and is left out.
    if (bracket != " ()")
        text += bracket;
    return text;
}

CString GetPaperSizeText(const CPageTemplate& pageTemplate)
{
    return GetPaperSizeText(pageTemplate, ApplicationUsesMillimetres());
}

// ------------------------------------------------------------ CPageTemplates

CPageTemplates::CPageTemplates() = default;

CPageTemplates::~CPageTemplates() = default;

bool CPageTemplates::Equals(const CPageTemplates& other) const
{
    // The list sizes must match before the three-iterator std::equal below, which would otherwise
    // read past the end of a shorter list. The page counter is not compared.
    if (m_nMode != other.m_nMode || m_nPaperKind != other.m_nPaperKind || m_nOrientation != other.m_nOrientation ||
        m_pages.size() != other.m_pages.size())
        return false;
    const auto equal = [](const CPageTemplate& a, const CPageTemplate& b) { return a.Equals(b); };
    return std::equal(m_variants.begin(), m_variants.end(), other.m_variants.begin(), equal) &&
           std::equal(m_pages.begin(), m_pages.end(), other.m_pages.begin(), equal);
}

void CPageTemplates::SetDefaults()
{
    SetDefaults(ApplicationInt(PROP_DEFAULT_PAPER), ApplicationInt(PROP_DEFAULT_ORIENTATION));
}

void CPageTemplates::SetDefaults(int nPaperKind, int nOrientation)
{
    m_nMode = MODE_ONE_VARIANT;
    m_nPaperKind = nPaperKind;
    m_nOrientation = nOrientation;
    // Clears old adjustments too, which SetBuiltIn would leave in place. The page list and the
    // page counter stay as they are.
    m_variants.fill(CPageTemplate());
    // The first row of each paper's group among the built-in rows.
    int group = -1;
    switch (nPaperKind) {
    case PAPER_A4: group = 0; break;
    case PAPER_LETTER: group = 4; break;
    case PAPER_LEGAL: group = 8; break;
    default: break;
    }
    if (group < 0 || !HasOrientation(nOrientation))
        return;
    if (nOrientation == ORIENTATION_LANDSCAPE)
        group += 12;
    // Slots and rows are ordered differently: slot 0 is Centered and slot 1 Header Page. For Legal
    // landscape the group is 8 + 12 = 20, so slots 0 to 3 take rows 21, 20, 22 and 23.
    static constexpr int kRowOfSlot[kVariantCount] = {ROW_CENTERED, ROW_HEADER_PAGE, ROW_LEFT, ROW_RIGHT};
    for (int slot = 0; slot < kVariantCount; ++slot)
        m_variants[slot].SetBuiltIn(group + kRowOfSlot[slot]);
}

CPageTemplate CPageTemplates::NextTemplate()
{
    return GetPageTemplate(m_nPageCounter++);
}

const CPageTemplate* CPageTemplates::PageEntry(int nPageIndex) const
{
    if (m_pages.empty())
        return nullptr;
    // The list is known not to be empty here, so size() - 1 cannot wrap. With three entries page 7
    // takes entry 2, and a negative page takes entry 0.
    const size_t index = nPageIndex < 0 ? 0 : std::min(size_t(nPageIndex), m_pages.size() - 1);
    return &m_pages[index];
}

CPageTemplate CPageTemplates::GetPageTemplate(int nPageIndex) const
{
    switch (m_nMode) {
    case MODE_PAGE_LIST:
    case MODE_FITTED_LIST: {
        const CPageTemplate* pEntry = PageEntry(nPageIndex);
        if (pEntry == nullptr)
            return CPageTemplate();
        return m_nMode == MODE_PAGE_LIST ? *pEntry : FitToPaper(*pEntry);
    }
    case MODE_ONE_VARIANT:
        return m_variants[0];
    case MODE_FIRST_PAGE:
        return m_variants[nPageIndex == 0 ? 1 : 0];
    case MODE_FACING:
        return m_variants[nPageIndex % 2 == 0 ? 2 : 3];
    // The first page has a variant of its own, so the facing pair starts one page later than in
    // MODE_FACING: page 1 takes slot 2 and page 2 takes slot 3.
    case MODE_FIRST_FACING:
        if (nPageIndex == 0)
            return m_variants[1];
        return m_variants[nPageIndex % 2 != 0 ? 2 : 3];
    default:
        return CPageTemplate();
    }
}

CPageTemplate CPageTemplates::FitToPaper(CPageTemplate pageTemplate) const
{
    // Kinds other than A4 and Legal are fitted to Letter, in line with GetPaperSize, so that
    // SetPaper below sets the same size that the margins were centred for.
    const int shortSide = m_nPaperKind == PAPER_A4 ? kA4Width : kLetterWidth;
    const int longSide = m_nPaperKind == PAPER_A4 ? kA4Height : m_nPaperKind == PAPER_LEGAL ? kLegalHeight : kLetterHeight;
    if (m_nOrientation == ORIENTATION_LANDSCAPE) {
        pageTemplate.SetHeightCentred(shortSide);
        pageTemplate.SetWidthCentred(longSide);
    } else {
        pageTemplate.SetWidthCentred(shortSide);
        pageTemplate.SetHeightCentred(longSide);
    }
    pageTemplate.SetPaper(m_nPaperKind, m_nOrientation);
    // Must follow the centring, which overwrites both margins of a pair and would lose the
    // adjustments.
    pageTemplate.ApplyMarginAdjustments();
    return pageTemplate;
}

int CPageTemplates::Slot(int nSlot)
{
    return nSlot >= 0 && nSlot < kVariantCount ? nSlot : 0;
}

void CPageTemplates::SetVariant(int nSlot, const CPageTemplate& pageTemplate)
{
    if (nSlot < 0 || nSlot >= kVariantCount)
        return;
    m_variants[size_t(nSlot)] = pageTemplate;
    m_variants[size_t(nSlot)].variant = nSlot;
}

void CPageTemplates::AddPageTemplate(const CPageTemplate& pageTemplate)
{
    m_pages.push_back(pageTemplate);
}

void CPageTemplates::AppendAll(const std::vector<CPageTemplate>& templates)
{
    // The argument must not be this set's own list, because vector::insert cannot take its range
    // from the vector it grows.
    m_pages.insert(m_pages.end(), templates.begin(), templates.end());
}

void CPageTemplates::AddRecognizedPage(CPageTemplate pageTemplate)
{
    // The number is taken before the page is added and counts every entry: with two pages in the
    // list the new one is number 3.
    pageTemplate.name.Format("Recognized page %i", int(m_pages.size()) + 1);
    m_pages.push_back(std::move(pageTemplate));
}

CPageTemplate* CPageTemplates::ExtendTo(int nPageIndex)
{
    if (m_pages.empty() || nPageIndex < 0)
        return nullptr;
    // With two entries and page 4, entries 2, 3 and 4 become copies of entry 1. The pages in
    // between thus keep the old values when the caller changes the last one. The returned pointer
    // holds only until the list grows again.
    while (m_pages.size() <= size_t(nPageIndex)) {
        const CPageTemplate last = m_pages.back();
        m_pages.push_back(last);
    }
    return &m_pages[size_t(nPageIndex)];
}

void CPageTemplates::AdjustTopMargin(int nPageIndex, int nDelta)
{
    // Deltas add up over calls. If the entry is the last one, later pages follow the change too,
    // since PageEntry falls back to it.
    if (CPageTemplate* pEntry = ExtendTo(nPageIndex))
        pEntry->topAdjust += nDelta;
}

void CPageTemplates::AdjustBottomMargin(int nPageIndex, int nDelta)
{
    if (CPageTemplate* pEntry = ExtendTo(nPageIndex))
        pEntry->bottomAdjust += nDelta;
}

void CPageTemplates::AdjustLeftMargin(int nPageIndex, int nDelta)
{
    if (CPageTemplate* pEntry = ExtendTo(nPageIndex))
        pEntry->leftAdjust += nDelta;
}

void CPageTemplates::AdjustRightMargin(int nPageIndex, int nDelta)
{
    if (CPageTemplate* pEntry = ExtendTo(nPageIndex))
        pEntry->rightAdjust += nDelta;
}

void CPageTemplates::ScaleAll(int nPercent)
{
    // Every entry becomes custom paper, but the set's own paper kind is not changed, so
    // MODE_FITTED_LIST still fits pages to that paper.
    for (CPageTemplate& page : m_pages)
        page.Scale(nPercent);
    for (CPageTemplate& variant : m_variants)
        variant.Scale(nPercent);
}

void CPageTemplates::Read(CRozReader* pReader)
{
    m_nMode = ReadScalar<WORD>(pReader);
    m_nPaperKind = ReadScalar<WORD>(pReader);
    m_nOrientation = ReadScalar<WORD>(pReader);
    // The four variants are stored without a count, so changing kVariantCount would shift
    // everything that follows in the record.
    for (CPageTemplate& variant : m_variants)
        variant.Read(pReader, true);
    // As a DWORD a negative count turns into a very large one, which the limit below then cuts
    // down.
    const DWORD stored = DWORD(ReadScalar<int>(pReader));
    // A damaged count must not make the list larger than the part record
    // could hold: entries read past it would take the next records' bytes,
    // and a list grown so is more than a part record can be written with.
    m_pages.resize(size_t(pReader->FitCount(stored, CPageTemplate::MinimumRecordSize(pReader->GetVersion(), true))));
    for (CPageTemplate& page : m_pages)
        page.Read(pReader, true);
}

void CPageTemplates::Write(CRozWriter* pWriter) const
{
    WriteScalar(pWriter, WORD(m_nMode));
    WriteScalar(pWriter, WORD(m_nPaperKind));
    WriteScalar(pWriter, WORD(m_nOrientation));
    for (const CPageTemplate& variant : m_variants)
        variant.Write(pWriter);
    WriteScalar<int>(pWriter, int(m_pages.size()));
    for (const CPageTemplate& page : m_pages)
        page.Write(pWriter);
}

} // namespace qv
