#include "Score/ETextStyleMgr.h"

#include "Mac/MacMFC/Strings/StringTable.h"
#include "Mac/MacMFC/Strings/TextEncoding.h"

#include <QtCore/QObject>

#include <cstring>

namespace qv {

namespace {

// The whole field is replaced: no byte of an earlier, longer text stays.
void CopyText(char* pDest, int nSize, const CString& text)
{
    std::memset(pDest, 0, size_t(nSize));
    CopyTextToBuffer(text, pDest, nSize);
}

} // namespace

CETextStyleMgr::CETextStyleMgr()
{
    SetSize(TEXT_STYLE_STANDARD_COUNT);
    SetDefaults();
}

CETextStyleMgr::CETextStyleMgr(const CETextStyleMgr& source)
{
    *this = source;
}

CETextStyleMgr& CETextStyleMgr::operator=(const CETextStyleMgr& source)
{
    if (this != &source) {
        SetSize(source.GetSize());
        if (source.GetSize() > 0)
            std::memcpy(GetData(), source.GetData(), sizeof(tagETextStyle) * size_t(source.GetSize()));
    }
    return *this;
}

void CETextStyleMgr::SetDefaults()
{
    if (GetSize() < TEXT_STYLE_STANDARD_COUNT)
        return;
    struct Standard {
        StringId nName; // 0: the rehearsal-mark name, translated by Qt
        LONG lfHeight;
        BYTE lfCharSet;
    };
    static constexpr Standard kStandard[TEXT_STYLE_STANDARD_COUNT] = {
        {24580, -16, 1}, {24581, -13, 1}, {33209, -32, 1}, {33208, -18, 1}, {33210, -12, 1}, {0, -16, 0}};
    for (int i = 0; i < TEXT_STYLE_STANDARD_COUNT; ++i) {
        tagETextStyle& style = ElementAt(i);
        const CString name = kStandard[i].nName != 0
                                 ? LoadStringText(kStandard[i].nName)
                                 : CString(QObject::tr(" Rehearsal Marks").toUtf8().constData());
        CopyText(style.name, sizeof(style.name), name);
        style.font.lfHeight = kStandard[i].lfHeight;
        style.font.lfCharSet = kStandard[i].lfCharSet;
        CopyText(style.font.lfFaceName, sizeof(style.font.lfFaceName), "Times New Roman");
    }
    ElementAt(TEXT_STYLE_LYRIC).color = 0xFF0000;
    for (int i : {TEXT_STYLE_TITLE, TEXT_STYLE_COMPOSER, TEXT_STYLE_PART_NAMES}) {
        ElementAt(i).font.lfWeight = 700;
        ElementAt(i).font.lfItalic = 1;
        ElementAt(i).color = 0;
    }
    tagETextStyle& rehearsal = ElementAt(TEXT_STYLE_REHEARSAL);
    rehearsal.font.lfWeight = 700;
    rehearsal.font.lfItalic = 0;
    rehearsal.color = 0;
    rehearsal.frameFlags = TEXT_STYLE_FRAME;
}

const tagETextStyle* CETextStyleMgr::GetStyle(int nIndex) const
{
    if (IsEmpty())
        return nullptr;
    return &GetAt(nIndex);
}

} // namespace qv
