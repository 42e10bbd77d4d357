/*
 * Turns tagged binary records of a score, and the pool of texts kept with them, into plain fields
 * that callers can query. Read takes the tag and the common header, then ReadBody picks a layout
 * by tag, and the stream's version decides which fields exist and how wide they are. Bytes without
 * a use are still stepped over, because what follows is read from wherever the body ends. The
 * getters do no reading; they interpret the fields that the last Read left behind. COldTextPool
 * loads its bytes once and then finds texts by offsets counted back from its end.
 */
#include "Score/OldChunkRecord.h"

#include "Score/RozStream.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qv {

namespace {

// Layout units per inch, the unit every scaled value is turned into.
constexpr int kRecordLayoutUnitsPerInch = 9144;

// The array parameters accept literals of exactly four characters plus the terminator, so a tag of
// the wrong length does not compile.
bool Either(DWORD tag, const char (&first)[5], const char (&second)[5])
{
    return tag == OldTag(first) || tag == OldTag(second);
}

// f truncated toward zero, plus 1 when its fraction is half or more.
int RoundHalfUp(double f)
{
    const double whole = std::trunc(f);
    // For a negative f the difference is zero or less, so nothing is added: 2.5 gives 3, but -2.7
    // gives -2.
    return int(whole) + (f - whole >= 0.5 ? 1 : 0);
}

// The low 16 bits, sign-extended.
int Low16(int value)
{
    // Values past the signed range wrap: 40000 becomes -25536.
    return int(int16_t(uint16_t(value & 0xFFFF)));
}

} // namespace

// Folds the barline codes 131 to 146 into six classes. Codes not listed fall into class 1, which
// is also what GetBarlineCode returns for records that are not barlines.
int OldBarlineCode(int nCode)
{
    switch (nCode) {
    case 131: case 146:
        return 2;
    case 132: case 133: case 142:
        return 3;
    case 134: case 136: case 143:
        return 4;
    case 135: case 137: case 144:
        return 5;
    case 138: case 139: case 140: case 145:
        return 6;
    default:
        return 1;
    }
}

int COldChunkRecord::ReadByte()
{
    return ReadScalar<BYTE>(m_pReader);
}

int COldChunkRecord::ReadWord()
{
    return ReadScalar<WORD>(m_pReader);
}

// Reads a signed 16-bit measure in units of 1/r inch and converts it to layout units, truncating
// toward zero: 150 at r = 300 gives 150 * 9144 / 300 = 4572. r must not be zero, which Read
// ensures before passing it on.
int COldChunkRecord::ReadScaled(int r)
{
    const int value = ReadScalar<int16_t>(m_pReader);
    return int(int64_t(value) * kRecordLayoutUnitsPerInch / r);
}

void COldChunkRecord::Skip(int nBytes)
{
    m_pReader->SetPosition(m_pReader->GetPosition() + nBytes);
}

// Reads one record from the stream's current position and returns its lead byte. The order is
// fixed: the box has to be filled before ReadBody, since rebuilding an old curve compares its ends
// with m_box[1].
int COldChunkRecord::Read(int r)
{
    // ReadScaled divides by r, so zero and negative values are replaced by 1.
    r = r > 0 ? r : 1;
    m_nTag = ReadScalar<DWORD>(m_pReader);
    const int version = m_pReader->GetVersion();
    if (version >= 285) {
        m_nLeadByte = ReadByte();
        m_nFlags = ReadByte();
        m_nX = ReadScaled(r);
    } else {
        // Before version 285 the top bit of the lead byte is dropped, there is no flags byte, and
        // x is a single unsigned byte that is stored unscaled.
        m_nLeadByte = ReadByte() & 0x7F;
        m_nFlags = 0;
        m_nX = ReadByte();
    }
    // The tag's low byte serves as its fourth character. Tags ending in ^ or ~ carry no box in the
    // stream, so reading one for them would swallow the start of the body; m_box then keeps its
    // previous contents.
    const char fourth = char(m_nTag & 0xFF);
    if (fourth != '^' && fourth != '~') {
        for (int& value : m_box)
            value = ReadScaled(r);
    }
    ReadBody(r);
    return m_nLeadByte;
}

void COldChunkRecord::ReadChordBody()
{
    // Root and bass, the three texts of the chord's name (each kept
    // terminated in its field), the layout and first-fret bytes, then one
    // word per string the layout counts.
    BYTE* bytes = m_chord.bytes.data();
    bytes[0] = BYTE(ReadByte());
    bytes[1] = BYTE(ReadByte());
    // Offset and size of each text. The fields adjoin, covering bytes 2 to 21, and the two single
    // bytes follow at 22 and 23.
    const std::pair<int, int> fields[] = {{2, 4}, {6, 6}, {12, 10}};
    for (const auto& [offset, size] : fields) {
        std::vector<char> text(size_t(size) + 1, 0);
        m_pReader->ReadFixedString(text.data(), size, STREAM_ENCODING_UTF8);
        // At most size - 1 characters are copied, so the field's last byte is never written from
        // the stream: four letters in the 4-byte field keep three.
        std::memcpy(bytes + offset, text.data(), strnlen(text.data(), size_t(size - 1)));
    }
    bytes[22] = BYTE(ReadByte());
    bytes[23] = BYTE(ReadByte());
    // The count sits in the upper four bits, so 0x60 means six words follow, and the most there
    // can be is 15.
    const int strings = bytes[22] >> 4;
    for (int i = 0; i < strings; ++i)
        m_chord.SetStringWord(i, WORD(ReadWord()));
}

// Body shared by the four tags that start a spanner. Their layouts drift apart with later
// versions: at version 291 a "cres" body takes 10 bytes, while "acct" takes 8 because it has no
// extra word.
void COldChunkRecord::ReadSpannerBody()
{
    const int v = m_pReader->GetVersion();
    const DWORD tag = m_nTag;
    m_nSpanNumber = ReadWord();
    m_nSecondNumber = ReadWord();
    m_nKind = v < 278 ? ReadByte() : ReadWord();
    if (v > 289 && Either(tag, "cres", "acct"))
        Skip(2);
    if (v > 296 && tag == OldTag("ritt"))
        Skip(2);
    // -1 marks a record without the extra word. It cannot be confused with a stored value, since
    // ReadWord yields 0 to 65535.
    m_nExtra = v > 290 && Either(tag, "cres", "all8") ? ReadWord() : -1;
}

// The counterpart of ReadSpannerBody for tags ending in ^. Just the extra word is kept; the rest
// is stepped over, and the amount depends on version and tag: "cre^" at version 291 takes 6 + 2 +
// 2 bytes before its 2-byte extra.
void COldChunkRecord::ReadContinuationBody()
{
    const int v = m_pReader->GetVersion();
    const DWORD tag = m_nTag;
    Skip(6);
    if (v < 278)
        Skip(1);
    if (v > 283)
        Skip(2);
    if (v > 289 && Either(tag, "cre^", "acc^"))
        Skip(2);
    if (v > 296 && tag == OldTag("rit^"))
        Skip(2);
    m_nExtra = v > 290 && Either(tag, "cre^", "all^") ? ReadWord() : -1;
}

void COldChunkRecord::ReadArcBody(int r)
{
    const int v = m_pReader->GetVersion();
    const DWORD tag = m_nTag;
    const bool bSlur = Either(tag, "slur", "slu-");
    m_nSpanNumber = ReadWord();
    Skip(1);
    for (OldPoint& point : m_curve) {
        point.x = ReadScaled(r);
        point.y = ReadScaled(r);
    }
    Skip(4);
    // A slur's further word is read and dropped: only ties keep an extra.
    if (v >= 291 && bSlur)
        Skip(2);
    m_nExtra = v >= 294 && Either(tag, "tieb", "tie-") ? ReadWord() : -1;
    // Versions below 266 have their four points replaced by computed ones. This has to wait until
    // the points are read, because the last two supply the ends.
    if (v < 266)
        RebuildCurve();
    if (v > 294 && bSlur)
        Skip(1);
}

void COldChunkRecord::ReadStemBody()
{
    const int v = m_pReader->GetVersion();
    m_nStemValue1 = ReadByte();
    m_nStemValue2 = ReadByte();
    m_nStemFlags = ReadByte();
    m_nExtra = ReadByte();
    Skip(1);
    m_stemMarks[0] = ReadByte();
    // Below version 273 two bytes are dropped here and the marks after the first are not set by
    // this record.
    if (v < 273) {
        Skip(2);
    } else {
        for (size_t i = 1; i < m_stemMarks.size(); ++i)
            m_stemMarks[i] = ReadByte();
        if (v > 288)
            Skip(3);
    }
    Skip(1);
    if (v > 292)
        Skip(1);
    if (v >= 296)
        Skip(4);
}

// Chooses the body layout by tag. Each branch must consume the body's full length for the stream's
// version, and a tag that matches no branch consumes nothing. Fields a layout lacks are mostly
// left as they were, so read them with the tag in mind.
void COldChunkRecord::ReadBody(int r)
{
    const int v = m_pReader->GetVersion();
    const DWORD tag = m_nTag;
    if (tag == OldTag("acct") || tag == OldTag("all8") || tag == OldTag("cres") || tag == OldTag("ritt")) {
        ReadSpannerBody();
    } else if (tag == OldTag("acc^") || tag == OldTag("all^") || tag == OldTag("cre^") || tag == OldTag("rit^")) {
        ReadContinuationBody();
    } else if (tag == OldTag("arpg")) {
        m_nSpanNumber = ReadWord();
        m_nArgumentA = ReadByte();
        m_nArgumentB = ReadByte();
        m_nArgumentC = ReadByte();
        if (v > 298)
            m_nArpeggioExtra = ReadByte();
    } else if (tag == OldTag("barl")) {
        Skip(4);
        m_nKind = ReadByte();
        Skip(1);
        m_nPairFirst = ReadByte();
        m_nPairSecond = ReadByte();
    } else if (tag == OldTag("beam")) {
        m_nSpanNumber = ReadWord();
        Skip(2);
        if (v >= 280) {
            m_nArgumentA = ReadScaled(r);
            m_nArgumentB = ReadScaled(r);
        }
    } else if (tag == OldTag("bea~")) {
        m_nSpanNumber = ReadWord();
        Skip(2);
    } else if (tag == OldTag("bowg") || tag == OldTag("brth") || tag == OldTag("fing") || tag == OldTag("pedl")) {
        m_nKind = ReadByte();
    } else if (tag == OldTag("clef") || tag == OldTag("dyns") || tag == OldTag("repe")) {
        m_nKind = ReadByte();
        Skip(1);
    } else if (tag == OldTag("dyn-")) {
        Skip(3);
        if (v >= 290)
            Skip(1);
        m_nExtra = v > 290 ? ReadWord() : -1;
    } else if (tag == OldTag("dyna")) {
        m_nSpanNumber = ReadWord();
        m_nKind = ReadByte();
        if (v >= 290)
            Skip(1);
        m_nExtra = v > 290 ? ReadWord() : -1;
    } else if (tag == OldTag("grcn") || tag == OldTag("vrte")) {
        Skip(6);
        m_nTextOffset = v >= 266 ? ReadWord() : 0;
    } else if (tag == OldTag("guch")) {
        ReadChordBody();
    } else if (tag == OldTag("kysg")) {
        Skip(4);
        // The same two numbers that GetTrillOrValue returns for trill kinds 2 and 4.
        m_nValue = ReadByte() == 16 ? 128 : 32;
        m_nPairFirst = ReadByte();
        Skip(1);
    } else if (tag == OldTag("not~")) {
        Skip(1);
        // Puts the byte above eight zero bits with a fixed bias: 0x3C gives 0x7FBC00, and 0x80
        // carries over to 0x800000.
        m_nPitchWord = (0x7F80 + ReadByte()) * 256;
        Skip(2);
        m_nValue = ReadByte();
        Skip(v < 290 ? 1 : 2);
        if (v >= 274)
            Skip(2);
    } else if (tag == OldTag("ped^") || tag == OldTag("ped~")) {
        if (v > 274) {
            m_nArgumentA = ReadScaled(r);
            m_nSpanNumber = ReadWord();
            m_nArgumentB = ReadWord();
            m_nKind = ReadByte();
        } else {
            // Up to version 274 both tags share one layout and are stored as "ped^". The fields
            // also come in another order, with the scaled value last, so the two branches cannot
            // be merged.
            m_nTag = OldTag("ped^");
            m_nSpanNumber = ReadWord();
            m_nArgumentB = ReadByte();
            m_nKind = ReadByte();
            m_nArgumentA = ReadScaled(r);
        }
    } else if (tag == OldTag("pedd")) {
        m_nSpanNumber = ReadWord();
        m_nSecondNumber = v < 275 ? ReadByte() : ReadWord();
        m_nKind = ReadByte();
    } else if (tag == OldTag("rep-") || tag == OldTag("rept")) {
        Skip(3);
    } else if (tag == OldTag("slu-") || tag == OldTag("slur") || tag == OldTag("tie-") || tag == OldTag("tieb")) {
        ReadArcBody(r);
    } else if (tag == OldTag("stem")) {
        ReadStemBody();
    } else if (tag == OldTag("temk")) {
        m_nArgumentA = ReadWord();
        m_nArgumentB = ReadWord();
    } else if (tag == OldTag("temp")) {
        m_nKind = ReadByte();
        Skip(1);
        if (v > 289)
            Skip(4);
    } else if (tag == OldTag("text")) {
        m_nTextOffset = ReadWord();
        Skip(2);
    } else if (tag == OldTag("tmsg")) {
        Skip(2);
        m_nPairFirst = ReadByte();
        m_nPairSecond = ReadByte();
    } else if (tag == OldTag("tri-")) {
        Skip(3);
        m_nExtra = v > 290 ? ReadWord() : -1;
    } else if (tag == OldTag("tril")) {
        m_nSpanNumber = ReadWord();
        m_nKind = ReadByte();
        if (v >= 292)
            Skip(1);
        m_nExtra = v > 290 ? ReadWord() : -1;
    } else if (tag == OldTag("tupl")) {
        m_nSpanNumber = ReadWord();
        Skip(2);
        if (v > 279)
            Skip(4);
        m_nArgumentA = ReadByte();
        m_nArgumentB = ReadByte();
        Skip(4);
    } else if (tag == OldTag("tup~")) {
        m_nSpanNumber = ReadWord();
        Skip(6);
    }
}

// Computes four curve points from the two ends in m_curve[2] and m_curve[3]. A control point is
// set off from the middle of the chord by 0.8 of half its length, and each inner point lies a
// fraction u of the way from its end to that point. For a slur from (0, 0) to (1040, 0) with the
// box top elsewhere, the control point is (520, -416), u is 130 / 1040 = 0.125, and the inner
// points are (65, -52) and (975, -52).
void COldChunkRecord::RebuildCurve()
{
    const OldPoint a = m_curve[2];
    const OldPoint b = m_curve[3];
    // Returning here also keeps the division by length below away from zero.
    if (a.x == b.x && a.y == b.y) {
        // Coinciding ends: the inner points sit on them.
        m_curve = {a, a, a, a};
        return;
    }
    const bool bOnTop = a.y == m_box[1] || b.y == m_box[1];
    // The order of p and q picks the side of the bulge. When an end touches m_box[1], p is the end
    // with the larger x, dx turns negative, and the control point moves to larger y instead of
    // smaller.
    const bool bAFirst = bOnTop ? a.x >= b.x : a.x <= b.x;
    const OldPoint p = bAFirst ? a : b;
    const OldPoint q = bAFirst ? b : a;
    const int dx = q.x - p.x;
    const int dy = q.y - p.y;
    const double mx = (p.x + q.x) / 2 + RoundHalfUp(0.8 * double(dy / 2));
    const double my = (p.y + q.y) / 2 - RoundHalfUp(0.8 * double(dx / 2));
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    const bool bTie = m_nTag == OldTag("tieb") || m_nTag == OldTag("tie-");
    const double cap = bTie ? 0.6 : 0.5;
    double u = (bTie ? 140.0 : 130.0) / length;
    // Compresses a tie's fraction from the range 0.1 to 1 into 0.1 to 0.5: a tie 200 long has u =
    // 0.7, which becomes about 0.367. The cap of 0.6 therefore takes effect just for ties no
    // longer than 140.
    if (bTie && u > 0.1 && u < 1)
        u = (u - 0.1) * 0.4 / 0.9 + 0.1;
    if (u >= cap)
        u = cap;
    const auto beside = [&](const OldPoint& end) {
        return OldPoint{Low16(int(std::trunc(end.x + (mx - end.x) * u))),
                        Low16(int(std::trunc(end.y + (my - end.y) * u)))};
    };
    if (bOnTop)
        m_curve = {a, beside(a), beside(b), b};
    else
        m_curve = {b, beside(b), beside(a), a};
}

// For trills the kind selects the value; other tags, and trill kinds not listed, give m_nValue,
// which the trill branch of ReadBody does not set.
int COldChunkRecord::GetTrillOrValue() const
{
    if (m_nTag != OldTag("tril"))
        return m_nValue;
    switch (m_nKind) {
    case 1: return 0;
    case 2: return 128;
    case 4: return 32;
    case 6: return 8;
    default: return m_nValue;
    }
}

// Builds a mask of c consecutive bits starting at the 1-based position n. With n = 3 and c = 2,
// bits 2 and 3 are set, giving 0xC. Runs past bit 31 wrap to bit 0, and a count above 32 is cut
// off since the mask is full by then.
DWORD COldChunkRecord::GetBitRun() const
{
    const int n = m_nPairFirst & 15;
    const int c = m_nPairSecond;
    if (n == 0 || c <= 0)
        return 0;
    DWORD mask = 0;
    for (int i = 0; i < c && i < 32; ++i)
        mask |= DWORD(1) << ((n - 1 + i) % 32);
    return mask;
}

int COldChunkRecord::GetBarlineCode() const
{
    return m_nTag == OldTag("barl") ? OldBarlineCode(m_nKind) : 1;
}

// Uses the same coding as the articulation placements: bit 1 alone gives -1, bits 1 and 0 together
// give 1, and bit 0 alone counts as nothing.
int COldChunkRecord::GetStemMarkDirection() const
{
    const int mark = m_stemMarks[4];
    if ((mark & 3) == 3)
        return 1;
    return (mark & 2) != 0 ? -1 : 0;
}

// Usual ratios are shown by their first number, and the pair must match exactly: 3 and 2 give "3",
// but 7 and 4 give "7:4".
CString COldChunkRecord::GetTupletText() const
{
    static const struct {
        int a, b;
        const char* text;
    } kUsual[] = {{2, 3, "2"}, {3, 2, "3"}, {4, 3, "4"}, {5, 4, "5"}, {6, 4, "6"}, {7, 2, "7"}};
    for (const auto& usual : kUsual) {
        if (usual.a == m_nArgumentA && usual.b == m_nArgumentB)
            return CString(usual.text);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%i:%i", m_nArgumentA, m_nArgumentB);
    return CString(text);
}

// An entry stays 0 when its upper bit is clear, even if the bit below is set. In the first mark
// byte 0x80 makes entry 0 equal to -1, and 0xC0 makes it 1. Entry 7 is a plain number from 0 to 7,
// and in entry 8 the bit 0x40 wins over 0x80.
std::array<int, 9> COldChunkRecord::GetArticulationPlacements() const
{
    std::array<int, 9> entries{};
    // -1 when the bit is set, 1 when it and the bit below it are.
    const auto placement = [](int marks, int bit, int* pEntry) {
        if ((marks & (1 << bit)) != 0)
            *pEntry = (marks & (1 << (bit - 1))) != 0 ? 1 : -1;
    };
    const auto& m = m_stemMarks;
    placement(m[0], 7, &entries[0]);
    placement(m[0], 3, &entries[1]);
    placement(m[0], 1, &entries[2]);
    placement(m[3], 7, &entries[3]);
    placement(m[0], 5, &entries[4]);
    placement(m[1], 7, &entries[5]);
    placement(m[2], 7, &entries[6]);
    entries[7] = m[5] & 7;
    if ((m[4] & 0x40) != 0)
        entries[8] = -2;
    else if ((m[4] & 0x80) != 0)
        entries[8] = -1;
    return entries;
}

// ---------------------------------------------------------------- text pool

void COldTextPool::Read(CRozReader* pReader, int nLength)
{
    // The requested length is limited to what the stream still holds, and a negative one gives an
    // empty pool, in which every lookup fails.
    const int available = std::max(pReader->GetSize() - pReader->GetPosition(), 0);
    m_bytes.assign(size_t(std::clamp(nLength, 0, available)), 0);
    pReader->ReadBytes(m_bytes.data(), int(m_bytes.size()));
}

// Resolves an offset in two steps. It counts back from the pool's end to a 4-byte entry, whose
// first word says how far before the entry the item lies and whose second is the style. In a pool
// of 100 bytes, offset 20 leads to the entry at 80, and a distance of 30 leads to the item at 50.
// An item needs room for its 6-byte header. *pStyle may be written even when the result is false.
bool COldTextPool::FindItem(int nOffset, int* pItem, int* pStyle) const
{
    const int size = GetSize();
    const int entry = size - nOffset;
    if (nOffset <= 0 || entry < 0 || entry + 4 > size)
        return false;
    const int back = int16_t(uint16_t(m_bytes[size_t(entry)] | m_bytes[size_t(entry) + 1] << 8));
    *pStyle = int16_t(uint16_t(m_bytes[size_t(entry) + 2] | m_bytes[size_t(entry) + 3] << 8));
    const int item = entry - back;
    if (item < 0 || item + 6 > size)
        return false;
    *pItem = item;
    return true;
}

// Text starts after the item's 6-byte header and runs to a zero byte or the pool's end. Below
// version 298, styles above 1 are moved up by 3, so 2 becomes 5 while 0 and 1 stay. On failure the
// outputs are untouched.
bool COldTextPool::TextAt(int nVersion, int nOffset, CString* pText, int* pStyle) const
{
    int item = 0;
    int style = 0;
    if (!FindItem(nOffset, &item, &style))
        return false;
    std::string text;
    for (size_t i = size_t(item) + 6; i < m_bytes.size() && m_bytes[i] != 0; ++i)
        text += char(m_bytes[i]);
    *pText = CString(EncodingToUtf8(text, ROZ_ENCODING_LATIN1).c_str());
    *pStyle = nVersion < 298 && style > 1 ? style + 3 : style;
    return true;
}

// Splits an item into syllables, appending one text and one separator for each to the vectors,
// which are not cleared first. Byte 4 ends a syllable and is followed by the kind of the next one;
// byte 0 ends the last. With kind 12, "Hal", 4, kind 0, "lo", 0, the result is "Hal" with "-" and
// "lo" with a space.
bool COldTextPool::Syllables(int nOffset, std::vector<CString>* pTexts, std::vector<CString>* pSeparators) const
{
    int item = 0;
    int style = 0;
    if (!FindItem(nOffset, &item, &style))
        return false;
    int kind = m_bytes[size_t(item) + 5];
    std::string syllable;
    for (size_t i = size_t(item) + 6; i < m_bytes.size(); ++i) {
        const BYTE c = m_bytes[i];
        if (c != 0 && c != 4) {
            syllable += char(c);
            continue;
        }
        const char* separator = " ";
        switch (kind & 15) {
        case 12:
            separator = "-";
            // Kinds 12 and 15 let their mark stand in for an empty syllable, whereas kind 14
            // leaves it empty.
            if (syllable.empty())
                syllable = "-";
            break;
        case 14:
            separator = "-";
            break;
        case 15:
            separator = "_";
            if (syllable.empty())
                syllable = "_";
            break;
        default:
            break;
        }
        pTexts->push_back(CString(EncodingToUtf8(syllable, ROZ_ENCODING_LATIN1).c_str()));
        pSeparators->push_back(CString(separator));
        syllable.clear();
        // The bounds test must come before the next kind is read, as a 4 may be the pool's last
        // byte.
        if (c == 0 || i + 1 >= m_bytes.size())
            break;
        // Stepping past the kind byte here keeps it from being taken as a letter or a terminator.
        kind = m_bytes[++i];
    }
    return true;
}

} // namespace qv
