// The symbol records of score files older than version 512.
//
// Such files store each staff of a printed line as a run of symbol records
// (up to one tagged 'send') followed by a text pool. A record has no length
// field: its body is known only from its tag and the stream's version.
//
// All record values are big-endian; the text pool is copied byte for byte and
// holds little-endian values.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/GuitarChunkData.h"

#include <array>
#include <string>
#include <vector>

namespace qv {

class CRozReader;

// A four-character tag as a u32, first character in the high byte.
constexpr DWORD OldTag(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) << 24 | DWORD(BYTE(text[1])) << 16 | DWORD(BYTE(text[2])) << 8 | DWORD(BYTE(text[3]));
}

// The barline kind of an old barline code (1 for codes the map lacks).
int OldBarlineCode(int nCode);

struct OldPoint {
    int x = 0;
    int y = 0;
};

class COldChunkRecord {
public:
    explicit COldChunkRecord(CRozReader* pReader) : m_pReader(pReader) {}

    // Reads the header and the body of one record; r is the old file's units
    // per inch (at least 1). Returns the lead byte.
    int Read(int r);

    DWORD GetTag() const { return m_nTag; }
    bool IsHidden() const { return (m_nFlags & 2) != 0; }
    int GetX() const { return m_nX; }
    int GetLeft() const { return m_box[0]; }
    int GetTop() const { return m_box[1]; }
    int GetRight() const { return m_box[2]; }
    int GetBottom() const { return m_box[3]; }
    int GetKind() const { return m_nKind; }
    int GetSpanNumber() const { return m_nSpanNumber; }
    int GetSecondNumber() const { return m_nSecondNumber; }
    int GetPairFirst() const { return m_nPairFirst; }
    int GetPairSecond() const { return m_nPairSecond; }
    int GetStemValue1() const { return m_nStemValue1; }
    int GetStemValue2() const { return m_nStemValue2; }
    int GetExtra() const { return m_nExtra; }
    int GetArgumentA() const { return m_nArgumentA; }
    int GetArgumentB() const { return m_nArgumentB; }
    int GetArgumentC() const { return m_nArgumentC; }
    int GetTextOffset() const { return m_nTextOffset; }
    int GetArpeggioExtra() const { return m_nArpeggioExtra; }
    const std::array<OldPoint, 4>& GetCurve() const { return m_curve; }
    const std::array<int, 6>& GetStemMarks() const { return m_stemMarks; }
    // The chord of a 'guch' record.
    const CGuitarChunkData& GetChord() const { return m_chord; }

    // ---- values derived for the loader
    // For 'tril' the trill value of its kind; the stored value otherwise.
    int GetTrillOrValue() const;
    // c consecutive bits from bit n - 1, wrapping at bit 31 (n = pair first
    // AND 15, c = pair second); 0 when either is 0 or less.
    DWORD GetBitRun() const;
    // The barline kind of a 'barl' record, else 1.
    int GetBarlineCode() const;
    bool IsPairFirstAbove15() const { return DWORD(m_nPairFirst) > 15; }
    // The pitch word shifted right by 8.
    int GetPitchValue() const { return m_nPitchWord >> 8; }
    // The voice slot: extra modulo 4 (-1 stays -1).
    int GetExtraModulo4() const { return m_nExtra % 4; }
    // From the fifth stem mark: 1 both low bits set, -1 only bit 1, else 0.
    int GetStemMarkDirection() const;
    bool IsPlainStem() const { return m_nTag == OldTag("stem") && m_nStemFlags == 0; }
    bool HasStemFlag8() const { return m_nTag == OldTag("stem") && (m_nStemFlags & 8) != 0; }
    // "3" for 3:2 and the other usual ratios, "A:B" otherwise.
    CString GetTupletText() const;
    // The nine articulation placements the stem marks give (0 where none).
    std::array<int, 9> GetArticulationPlacements() const;

private:
    int ReadByte();
    int ReadWord();
    int ReadScaled(int r);
    void Skip(int nBytes);
    void ReadBody(int r);
    void ReadChordBody();
    void ReadSpannerBody();
    void ReadContinuationBody();
    void ReadArcBody(int r);
    void ReadStemBody();
    // Rebuilds the two inner curve points of a slur or tie from its ends
    // (streams before 266 keep only the ends).
    void RebuildCurve();

    CRozReader* m_pReader;
    DWORD m_nTag = 0;
    int m_nLeadByte = 0;
    int m_nFlags = 0;
    int m_nX = 0;
    std::array<int, 4> m_box{};
    int m_nKind = 0;
    int m_nSpanNumber = 0;
    int m_nSecondNumber = 0;
    int m_nValue = 0;
    int m_nPairFirst = 0;
    int m_nPairSecond = 0;
    int m_nPitchWord = 0;
    int m_nStemValue1 = 0;
    int m_nStemValue2 = 0;
    int m_nExtra = 0;
    int m_nArgumentA = 0;
    int m_nArgumentB = 0;
    int m_nArgumentC = 0;
    int m_nStemFlags = 0;
    std::array<int, 6> m_stemMarks{};
    int m_nTextOffset = 0;
    int m_nArpeggioExtra = 0;
    std::array<OldPoint, 4> m_curve{};
    CGuitarChunkData m_chord;
};

// The text pool of one old staff block. Offsets and back distances come from
// the file and are checked against the pool: an entry or item that would lie
// outside it yields nothing.
class COldTextPool {
public:
    void Read(CRozReader* pReader, int nLength);
    int GetSize() const { return int(m_bytes.size()); }

    // The text at the offset and its style index (styles above 1 move up by
    // three before version 298). False when the entry lies outside the pool.
    bool TextAt(int nVersion, int nOffset, CString* pText, int* pStyle) const;
    // The syllables of a lyric entry and the separator after each.
    bool Syllables(int nOffset, std::vector<CString>* pTexts, std::vector<CString>* pSeparators) const;

private:
    // The start of the entry's item (its six-byte header) and its style
    // value; false when the index entry or the header is outside the pool.
    bool FindItem(int nOffset, int* pItem, int* pStyle) const;

    std::vector<BYTE> m_bytes;
};

} // namespace qv
