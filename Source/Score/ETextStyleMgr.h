// Text styles: the 356-byte style record and the score's table of them.
//
// A style is a name, a font description (the class library's LOGFONT, stored
// as it stands at offset 64), a colour and frame flags. Records 0 to 5 are the
// standard styles (Default, Lyric, Title, Composer, Part names, Rehearsal
// Marks); text objects refer to a style by index, and an index outside the
// table reads record 0.
#pragma once

#include "Mac/MacMFC/Collections/Arrays.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstddef>

namespace qv {

struct tagETextStyle {
    char name[64];       // UTF-8, NUL-terminated
    LOGFONT font;        // the height is a negative character height in points
    COLORREF color;      // 0x00BBGGRR
    DWORD frameFlags;    // bit 0 frame; bits 1-2 frame shape (0 ellipse, else rectangle)
};
static_assert(sizeof(tagETextStyle) == 356, "the record is stored in files byte for byte");
static_assert(offsetof(tagETextStyle, font) == 64);
static_assert(offsetof(tagETextStyle, color) == 348);
static_assert(offsetof(tagETextStyle, frameFlags) == 352);

inline constexpr DWORD TEXT_STYLE_FRAME = 0x1;
inline constexpr DWORD TEXT_STYLE_FRAME_SHAPE = 0x6;

// Indices of the standard styles.
inline constexpr int TEXT_STYLE_DEFAULT = 0;
inline constexpr int TEXT_STYLE_LYRIC = 1;
inline constexpr int TEXT_STYLE_TITLE = 2;
inline constexpr int TEXT_STYLE_COMPOSER = 3;
inline constexpr int TEXT_STYLE_PART_NAMES = 4;
inline constexpr int TEXT_STYLE_REHEARSAL = 5;
inline constexpr int TEXT_STYLE_STANDARD_COUNT = 6;

class CETextStyleMgr : public CArray<tagETextStyle> {
public:
    // Six zero-filled records with the standard values written into them.
    CETextStyleMgr();
    // A copy has the source's count and every record byte for byte.
    CETextStyleMgr(const CETextStyleMgr& source);
    CETextStyleMgr& operator=(const CETextStyleMgr& source);

    // Writes the standard names, heights, character sets, faces, weights,
    // slants, colours and frames into records 0 to 5; every other field and
    // every later record keep their values. Needs at least six records.
    void SetDefaults();

    // The record of a style index; record 0 for an index outside the table.
    // Null only for an empty table.
    const tagETextStyle* GetStyle(int nIndex) const;
};

} // namespace qv
