// Text styles: the 356-byte style record and a score's table of styles.
//
// Every text of a score stores an index into its score's table. Records 0 to
// 5 are the standard styles in a fixed order (Default, Lyric, Title,
// Composer, Part names, Rehearsal Marks); later records are added by the
// user or by recognition. The record's memory image is also its image in the
// user's text-style library file, so its layout is fixed.
#pragma once

#include "Mac/MacMFC/Collections/Arrays.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstddef>

#include <map>

namespace qv {

class CRozReader;
class CRozWriter;

inline constexpr int TEXT_STYLE_NAME_SIZE = 64;

// Indices of the standard styles.
inline constexpr int TEXT_STYLE_DEFAULT = 0;
inline constexpr int TEXT_STYLE_LYRIC = 1;
// The lyric style's standard colour: lyrics stand apart from the notes on
// screen, and print black unless the user chose another colour.
inline constexpr COLORREF kLyricScreenColour = 0xFF0000;
inline constexpr int TEXT_STYLE_TITLE = 2;
inline constexpr int TEXT_STYLE_COMPOSER = 3;
inline constexpr int TEXT_STYLE_PART_NAMES = 4;
inline constexpr int TEXT_STYLE_REHEARSAL = 5;
inline constexpr int TEXT_STYLE_STANDARD_COUNT = 6;

// Frame flags: bit 0 draws a frame, bits 1-2 give its shape (0 ellipse, else rectangle).
inline constexpr DWORD TEXT_STYLE_FRAME = 0x1;
inline constexpr DWORD TEXT_STYLE_FRAME_SHAPE = 0x6;

struct tagETextStyle {
    char name[TEXT_STYLE_NAME_SIZE]; // UTF-8, NUL-terminated
    LOGFONT font;     // the height is a negative character height in points
    COLORREF color;   // 0x00BBGGRR
    DWORD frameFlags; // see TEXT_STYLE_FRAME

    // The fields that make two styles the same for finding and merging:
    // colour, frame, height, width, italic, underline, name and face.
    // Weight, escapement, orientation, strike-out, character set and the
    // precision fields are not compared.
    bool IsEqualStyle(const tagETextStyle& other) const;
    // Ends the two texts within their fields (a record taken from a file
    // may lack a terminator).
    void TerminateTexts();
};
static_assert(sizeof(tagETextStyle) == 356, "the style record is stored byte for byte");
static_assert(offsetof(tagETextStyle, font) == 64, "the font description follows the 64-byte name");
static_assert(offsetof(tagETextStyle, color) == 348);
static_assert(offsetof(tagETextStyle, frameFlags) == 352);

class CETextStyleMgr : public CArray<tagETextStyle> {
    DECLARE_DYNAMIC(CETextStyleMgr)
public:
    // The largest character height a style keeps, far above any text of a
    // score: a damaged file's height is held to it when read, since drawing
    // scales and negates it.
    static constexpr LONG kMaxFontHeight = 1000;

    // Six zero-filled records with the standard values.
    CETextStyleMgr();
    CETextStyleMgr(const CETextStyleMgr& other);
    // Count and every record become byte-for-byte copies of the other table.
    CETextStyleMgr& operator=(const CETextStyleMgr& other);
    ~CETextStyleMgr() override;

    // Writes the standard names, heights, weights, slants, colours, frames,
    // character sets and faces into records 0 to 5; their other fields and
    // every later record stay. Needs at least six records.
    void SetDefaults();

    // The record of a style index; an index outside the table gives record 0
    // (an empty table has none: null).
    const tagETextStyle* GetStyle(int nIndex) const;

    int Add(const tagETextStyle& style);
    // First index whose record is equal (IsEqualStyle), else -1.
    int FindEqual(const tagETextStyle& style) const;
    // The index of a record equal to the source's record i, appended when missing.
    int FindOrAdd(const CETextStyleMgr& source, int i);
    // For every source index in ascending order: the index of an equal
    // record here, appended when missing.
    void MergeStyles(const CETextStyleMgr& source, std::map<int, int>* pMap);
    // First index whose name equals the text byte for byte, else -1.
    int FindByName(const CString& strName) const;
    // First index from 6 on with that character height and slant, else -1.
    int FindRecognitionStyle(int nSize, bool bItalic) const;
    // Appends a copy of record 0 named "Recognition <size>" with that height
    // and slant; returns its index.
    int AddRecognitionStyle(int nSize, bool bItalic);
    // The first style of that name, else a copy of record 0 of that name,
    // height, slant and weight appended; its index.
    int FindOrAddNamedStyle(const CString& strName, int nSize, bool bItalic, bool bBold);

    // Replaces the table by the stored one. Before version 586 the Rehearsal
    // Marks style is inserted at index 5; a table stored with fewer than six
    // styles gets the missing standard ones, so record 0 always exists.
    void ReadRoz(CRozReader* pReader);
    void WriteRoz(CRozWriter* pWriter) const;

    // Archives the element count only.
    void Serialize(CArchive& ar) override;

private:
    // A copy of record 0 with that name, height and slant (and weight, when
    // given) appended; its index.
    int AddCopyOfFirst(const CString& strName, int nSize, bool bItalic, const LONG* pWeight);
    void ReadStyleRoz(CRozReader* pReader, tagETextStyle* pStyle);
    void WriteStyleRoz(CRozWriter* pWriter, const tagETextStyle& style) const;
    void InsertRehearsalMarks();
};

} // namespace qv
