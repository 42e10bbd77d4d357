/*
 * Keeps a table of text styles, fills in the six standard ones, and finds, adds, merges and stores
 * styles. Styles are referred to by index, so new ones go to the end, and the insertion of the
 * rehearsal marks is the one step here that moves later records up. Styles made by size or name
 * start as a copy of record 0. Reading takes the stored count, drops a style that runs past its
 * record and then restores the standard positions; writing puts out the same fields in the same
 * order, so the two must change together.
 */
#include "Score/ETextStyleMgr.h"

#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/Strings/StringTable.h"
#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Score/RozStream.h"

#include <QtCore/QObject>

#include <algorithm>
#include <cstring>

namespace qv {

IMPLEMENT_DYNAMIC(CETextStyleMgr, CObject)

namespace {

constexpr char kStandardFace[] = "Times New Roman";
// One byte less than the field, which leaves room for the terminator: 63 of the 64 bytes.
constexpr int kNameTextLimit = TEXT_STYLE_NAME_SIZE - 1;
constexpr int kFaceTextLimit = LF_FACESIZE - 1;
constexpr WORD kFirstVersionWithRehearsalMarks = 586;

// The whole field is replaced: no byte of an earlier, longer text stays.
void SetField(char* pField, int nFieldSize, const CString& text)
{
    std::memset(pField, 0, size_t(nFieldSize));
    CopyTextToBuffer(text, pField, nFieldSize);
}

CString RehearsalMarksName()
{
    return CString(QObject::tr(" Rehearsal Marks"));
}

} // namespace

// The text comparisons stop at the terminator, so leftover bytes behind it do not make two styles
// differ. Two styles that differ just in weight count as equal, and a merge then keeps the one
// already in the table.
bool tagETextStyle::IsEqualStyle(const tagETextStyle& other) const
{
    return color == other.color && frameFlags == other.frameFlags && font.lfHeight == other.font.lfHeight
        && font.lfWidth == other.font.lfWidth && font.lfItalic == other.font.lfItalic
        && font.lfUnderline == other.font.lfUnderline
        && std::strncmp(name, other.name, sizeof(name)) == 0
        && std::strncmp(font.lfFaceName, other.font.lfFaceName, sizeof(font.lfFaceName)) == 0;
}

void tagETextStyle::TerminateTexts()
{
    name[sizeof(name) - 1] = '\0';
    font.lfFaceName[sizeof(font.lfFaceName) - 1] = '\0';
}

CETextStyleMgr::CETextStyleMgr()
{
    // The size comes first because SetDefaults does nothing on a table of fewer than six records.
    SetSize(TEXT_STYLE_STANDARD_COUNT);
    SetDefaults();
}

CETextStyleMgr::CETextStyleMgr(const CETextStyleMgr& other)
    : CArray<tagETextStyle>()
{
    *this = other;
}

CETextStyleMgr& CETextStyleMgr::operator=(const CETextStyleMgr& other)
{
    if (this == &other)
        return *this;
    SetSize(other.GetSize());
    // The record holds plain values and no pointers, so a byte copy is a full copy; a new field
    // that owns memory would break this, the library file and the zero filling.
    if (other.GetSize() > 0)
        std::memcpy(GetData(), other.GetData(), sizeof(tagETextStyle) * size_t(other.GetSize()));
    return *this;
}

CETextStyleMgr::~CETextStyleMgr() = default;

void CETextStyleMgr::SetDefaults()
{
    // The code below reaches index 5, so a shorter table is left as it is rather than grown.
    if (GetSize() < TEXT_STYLE_STANDARD_COUNT)
        return;
    struct Standard {
        StringId nName; // 0: the rehearsal-mark name, translated by Qt
        LONG lfHeight;
        BYTE lfCharSet;
    };
    // The rows stand in the order of the standard indices, because the loop uses its counter both
    // as row and as record index.
    static constexpr Standard kStandard[TEXT_STYLE_STANDARD_COUNT] = {
        {24580, -16, DEFAULT_CHARSET}, {24581, -13, DEFAULT_CHARSET}, {33209, -32, DEFAULT_CHARSET},
        {33208, -18, DEFAULT_CHARSET}, {33210, -12, DEFAULT_CHARSET}, {0, -16, ANSI_CHARSET}};
    for (int i = 0; i < TEXT_STYLE_STANDARD_COUNT; ++i) {
        tagETextStyle& style = ElementAt(i);
        const CString name = kStandard[i].nName != 0 ? LoadStringText(kStandard[i].nName) : RehearsalMarksName();
        SetField(style.name, sizeof(style.name), name);
        style.font.lfHeight = kStandard[i].lfHeight;
        style.font.lfCharSet = kStandard[i].lfCharSet;
        SetField(style.font.lfFaceName, sizeof(style.font.lfFaceName), kStandardFace);
    }
    ElementAt(TEXT_STYLE_LYRIC).color = kLyricScreenColour;
    // Weight and slant are set just for these three and the rehearsal marks; Default and Lyric
    // keep what they had, which is zero in a newly constructed table.
    for (int i : {TEXT_STYLE_TITLE, TEXT_STYLE_COMPOSER, TEXT_STYLE_PART_NAMES}) {
        ElementAt(i).font.lfWeight = FW_BOLD;
        ElementAt(i).font.lfItalic = 1;
        ElementAt(i).color = 0;
    }
    tagETextStyle& marks = ElementAt(TEXT_STYLE_REHEARSAL);
    marks.font.lfWeight = FW_BOLD;
    marks.font.lfItalic = 0;
    marks.color = 0;
    marks.frameFlags = TEXT_STYLE_FRAME;
}

const tagETextStyle* CETextStyleMgr::GetStyle(int nIndex) const
{
    if (GetSize() == 0)
        return nullptr;
    // In a table of six, the indices -1 and 99 both give record 0. The pointer leads into the
    // array's own storage, so it must not be used after the table has grown.
    return &GetAt(nIndex >= 0 && nIndex < GetSize() ? nIndex : 0);
}

int CETextStyleMgr::Add(const tagETextStyle& style)
{
    return int(CArray<tagETextStyle>::Add(style));
}

int CETextStyleMgr::FindEqual(const tagETextStyle& style) const
{
    for (int i = 0; i < GetSize(); ++i) {
        if (GetAt(i).IsEqualStyle(style))
            return i;
    }
    return -1;
}

// An index outside the source takes the source's record 0, as GetStyle does; -1 comes back just
// for an empty source. When the source is this same table the record finds itself or an equal one,
// so Add is not handed an element of the array it is growing.
int CETextStyleMgr::FindOrAdd(const CETextStyleMgr& source, int i)
{
    const tagETextStyle* pStyle = source.GetStyle(i);
    if (pStyle == nullptr)
        return -1;
    const int found = FindEqual(*pStyle);
    return found >= 0 ? found : Add(*pStyle);
}

void CETextStyleMgr::MergeStyles(const CETextStyleMgr& source, std::map<int, int>* pMap)
{
    // Equal source records end on one index: if records 6 and 7 are equal and new to a table of
    // six, 6 is appended as 6, and 7 then finds it, so both map to 6.
    for (int i = 0; i < source.GetSize(); ++i)
        (*pMap)[i] = FindOrAdd(source, i);
}

int CETextStyleMgr::FindByName(const CString& strName) const
{
    for (int i = 0; i < GetSize(); ++i) {
        if (std::strncmp(GetAt(i).name, strName.GetString(), sizeof(GetAt(i).name)) == 0)
            return i;
    }
    return -1;
}

int CETextStyleMgr::FindRecognitionStyle(int nSize, bool bItalic) const
{
    // The standard styles are passed over: Default has height -16 and no slant, yet a search for
    // 16 upright does not return 0, so recognised text does not depend on a standard style.
    for (int i = TEXT_STYLE_STANDARD_COUNT; i < GetSize(); ++i) {
        const tagETextStyle& style = GetAt(i);
        // Heights are stored negative: a size of 12 matches a stored -12.
        if (-style.font.lfHeight == nSize && (style.font.lfItalic != 0) == bItalic)
            return i;
    }
    return -1;
}

int CETextStyleMgr::AddRecognitionStyle(int nSize, bool bItalic)
{
    CString name;
    name.Format("Recognition %i", nSize);
    // The name carries the size but not the slant, so an upright and an italic style of size 12
    // are both "Recognition 12"; FindRecognitionStyle tells them apart by their fields. The null
    // weight keeps that of record 0.
    return AddCopyOfFirst(name, nSize, bItalic, nullptr);
}

int CETextStyleMgr::FindOrAddNamedStyle(const CString& strName, int nSize, bool bItalic, bool bBold)
{
    // The name alone decides: an existing style is returned unchanged even if its size, slant or
    // weight differs from what was asked for.
    const int found = FindByName(strName);
    if (found >= 0)
        return found;
    const LONG weight = bBold ? FW_BOLD : FW_NORMAL;
    return AddCopyOfFirst(strName, nSize, bItalic, &weight);
}

int CETextStyleMgr::AddCopyOfFirst(const CString& strName, int nSize, bool bItalic, const LONG* pWeight)
{
    // The copy is a local value, so Add may move the array without harming it. With an empty table
    // it stays zero-filled, apart from the fields set below.
    tagETextStyle style = {};
    if (const tagETextStyle* pFirst = GetStyle(0))
        style = *pFirst;
    SetField(style.name, sizeof(style.name), strName);
    style.font.lfHeight = -nSize;
    style.font.lfItalic = bItalic ? 1 : 0;
    if (pWeight != nullptr)
        style.font.lfWeight = *pWeight;
    return Add(style);
}

// The order of the reads is the stored format: name, five 4-byte numbers, eight single bytes,
// face, colour and frame flags, just as WriteStyleRoz puts them out.
void CETextStyleMgr::ReadStyleRoz(CRozReader* pReader, tagETextStyle* pStyle)
{
    std::memset(pStyle->name, 0, sizeof(pStyle->name));
    pReader->ReadFixedString(pStyle->name, kNameTextLimit, STREAM_ENCODING_UTF8);
    LOGFONT& font = pStyle->font;
    for (LONG* pValue : {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight})
        pReader->ReadRaw(pValue, 4);
    // A stored -5000 becomes -1000 and a stored 5000 becomes 1000.
    font.lfHeight = std::clamp(font.lfHeight, -kMaxFontHeight, kMaxFontHeight);
    for (BYTE* pValue : {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet,
                         &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily})
        pReader->ReadRaw(pValue, 1);
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    pReader->ReadFixedString(font.lfFaceName, kFaceTextLimit, STREAM_ENCODING_UTF8);
    pReader->ReadRaw(&pStyle->color, 4);
    pReader->ReadRaw(&pStyle->frameFlags, 4);
}

void CETextStyleMgr::WriteStyleRoz(CRozWriter* pWriter, const tagETextStyle& style) const
{
    // The length is bounded by the field, so a name that fills all 64 bytes without a terminator
    // is not read past its end.
    pWriter->WriteStringBytes(style.name, int(strnlen(style.name, sizeof(style.name))), STREAM_ENCODING_UTF8);
    const LOGFONT& font = style.font;
    for (const LONG* pValue : {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight})
        pWriter->WriteRaw(pValue, 4);
    for (const BYTE* pValue : {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet,
                               &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily})
        pWriter->WriteRaw(pValue, 1);
    pWriter->WriteStringBytes(font.lfFaceName, int(strnlen(font.lfFaceName, sizeof(font.lfFaceName))),
                              STREAM_ENCODING_UTF8);
    pWriter->WriteRaw(&style.color, 4);
    pWriter->WriteRaw(&style.frameFlags, 4);
}

void CETextStyleMgr::ReadRoz(CRozReader* pReader)
{
    DWORD stored = 0;
    pReader->ReadRaw(&stored, 4);
    // Each record takes at least 40 bytes: a count the rest of the score
    // record cannot hold is damage, and only what can be there is read.
    // Styles read past the record would be more than it can be saved with.
    constexpr int kSmallestStoredStyle = 2 * 2 + 5 * 4 + 8 + 2 * 4;
    const int count = pReader->FitCount(stored, kSmallestStoredStyle);
    const int recordEnd = pReader->GetRecordEnd();
    SetSize(count);
    for (int i = 0; i < count; ++i) {
        tagETextStyle& style = ElementAt(i);
        // SetSize keeps the records the table already had, so each is cleared before it is filled.
        style = tagETextStyle{};
        ReadStyleRoz(pReader, &style);
        // The test comes after the read because the length of the texts is not known before. If
        // style 3 of 8 passes the end, it and the later ones are dropped and 0 to 2 stay; from
        // version 586 on, 3 to 5 are then filled from the defaults.
        if (pReader->GetPosition() > recordEnd) {
            // Longer names than the smallest: this style ran out of the record.
            SetSize(i);
            break;
        }
    }
    // This runs after the cut above, so it works on the records that were really read.
    if (pReader->GetVersion() < kFirstVersionWithRehearsalMarks) {
        InsertRehearsalMarks();
    } else if (GetSize() < TEXT_STYLE_STANDARD_COUNT) {
        // The standard indices must keep meaning their styles: fill the
        // missing standard records from the defaults.
        const CETextStyleMgr defaults;
        const int first = GetSize();
        SetSize(TEXT_STYLE_STANDARD_COUNT);
        for (int i = first; i < TEXT_STYLE_STANDARD_COUNT; ++i)
            ElementAt(i) = defaults.GetAt(i);
    }
}

void CETextStyleMgr::InsertRehearsalMarks()
{
    tagETextStyle marks = {};
    SetField(marks.name, sizeof(marks.name), RehearsalMarksName());
    marks.font.lfHeight = -16;
    marks.font.lfWeight = FW_BOLD;
    marks.font.lfCharSet = ANSI_CHARSET;
    marks.frameFlags = TEXT_STYLE_FRAME;
    SetField(marks.font.lfFaceName, sizeof(marks.font.lfFaceName), kStandardFace);
    // With six or more records, old record 5 and those behind it move up by one. With three,
    // records 3 and 4 are added blank so that the marks still land on index 5; with five, the
    // marks are simply the new last record.
    if (GetSize() > TEXT_STYLE_REHEARSAL) {
        InsertAt(TEXT_STYLE_REHEARSAL, marks);
        return;
    }
    const int first = GetSize();
    SetSize(TEXT_STYLE_STANDARD_COUNT);
    for (int i = first; i < TEXT_STYLE_REHEARSAL; ++i)
        ElementAt(i) = tagETextStyle{};
    ElementAt(TEXT_STYLE_REHEARSAL) = marks;
}

void CETextStyleMgr::WriteRoz(CRozWriter* pWriter) const
{
    const DWORD count = DWORD(GetSize());
    // The count goes first, as four bytes, because ReadRoz sizes the table from it before reading
    // a style.
    pWriter->WriteRaw(&count, 4);
    for (int i = 0; i < GetSize(); ++i)
        WriteStyleRoz(pWriter, GetAt(i));
}

void CETextStyleMgr::Serialize(CArchive& ar)
{
    CArray<tagETextStyle>::Serialize(ar);
}

} // namespace qv
