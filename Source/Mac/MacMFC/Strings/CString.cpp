/*
 * A reference-counted, copy-on-write byte string whose object holds one pointer to text that sits
 * directly behind a header with the count, length and capacity. Copies share a block, and a change
 * first makes that block private or builds a new one, then drops the old reference. The allocation
 * helpers overwrite the pointer without releasing it, so their callers must keep the old block and
 * release it afterwards. Empty strings point at one static block, recognised by address, that
 * takes no part in counting. Formatting measures the arguments first, writes into the string's own
 * buffer and repeats with the exact size if needed.
 */
#include "Mac/MacMFC/Strings/CString.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <locale>
#include <new>
#include <stdexcept>
#include <vector>

#include "Mac/MacMFC/Strings/TextEncoding.h"

namespace qv {

// AllocBuffer adds this size to the text length to get the allocation size, and CheckedLength
// subtracts it from the largest int, so both depend on the header having no padding.
static_assert(sizeof(CStringData) == 12, "header block is three 32-bit fields");
static_assert(std::atomic_int::is_always_lock_free, "reference counts must not need a lock");

namespace {

// The shared empty string: a constant-initialised block {-1, 0, 0} followed by
// its terminator, ready before any constructor runs.
struct EmptyStringBlock
{
    // The count of -1 keeps copies from being counted here, and the capacity of 0 sends a
    // non-empty assignment to a fresh allocation.
    CStringData header;
    char text[4];
};
constinit EmptyStringBlock g_emptyString = {{-1, 0, 0}, {0, 0, 0, 0}};
// Init() points a string at data() of this header, so the terminator must begin exactly where the
// text of a heap block would begin.
static_assert(offsetof(EmptyStringBlock, text) == sizeof(CStringData));

// Registers the type with Qt's meta-type system under its full name.
[[maybe_unused]] const int g_cstringMetaTypeId = qRegisterMetaType<CString>("qv::CString");

// LoadString returns this text for id 128 without consulting the string table.
const char* const kProductTitle = "Quavermill 64 ZR Ballader Edition";

// Fixed to the blank and the codes 9 to 13, whatever the locale. The parameter is unsigned so that
// bytes of 128 and above, which make up multi-byte UTF-8 characters, fall outside both tests and
// are not trimmed.
bool IsCSpace(unsigned char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Folds A to Z alone, for example 'Q' (81) to 'q' (113). Bytes of 128 and above pass through, so
// UTF-8 sequences stay intact.
unsigned char AsciiLower(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<unsigned char>(ch + ('a' - 'A')) : ch;
}

// Callers add lengths as long long and pass the sum here before narrowing it, so an oversized sum
// throws instead of wrapping. The limit leaves room for the 12-byte header and the terminator:
// 2147483647 - 12 - 1 = 2147483634. Negative values are passed through.
int CheckedLength(long long length)
{
    if (length > INT_MAX - static_cast<long long>(sizeof(CStringData)) - 1)
        throw std::length_error("CString too long");
    return static_cast<int>(length);
}

// A null pointer counts as length 0, which is what lets the constructors, assignment and
// concatenation accept null as an empty text.
int SafeStrlen(const char* psz)
{
    return psz ? CheckedLength(static_cast<long long>(std::strlen(psz))) : 0;
}

} // namespace

// Code compares block addresses with this one to recognise the shared empty string. A length of 0
// is not enough for that, because a heap block can also hold an empty text.
CStringData* CString::EmptyData()
{
    return &g_emptyString.header;
}

// ---------------------------------------------------------------------------
// Internal block management

void CString::Init()
{
    m_pchData = EmptyData()->data();
}

// Gives the string a new block with a count of 1 and with length and capacity both equal to nLen,
// so there is no spare room. For nLen 5 it takes 12 + 5 + 1 = 18 bytes. Only the terminator is
// written; the caller fills the text. The previous pointer is overwritten without a release, so a
// caller that owned a block must have saved it. If the allocation throws, the string still holds
// its old block.
void CString::AllocBuffer(int nLen)
{
    if (nLen <= 0) {
        Init();
        return;
    }
    void* block = ::operator new(sizeof(CStringData) + static_cast<size_t>(nLen) + 1);
    CStringData* pData = new (block) CStringData{{1}, nLen, nLen};
    pData->data()[nLen] = '\0';
    m_pchData = pData->data();
}

// Drops one reference and frees the block with the last one. The shared empty block is static and
// must not reach the delete.
void CString::Release(CStringData* pData)
{
    if (pData == EmptyData())
        return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last owner. The
    // acquire-release order makes writes by earlier owners visible before the memory is freed.
    if (pData->nRefs.fetch_sub(1, std::memory_order_acq_rel) <= 1) {
        pData->~CStringData();
        ::operator delete(pData);
    }
}

void CString::Release()
{
    if (GetData() != EmptyData()) {
        Release(GetData());
        Init();
    }
}

// Builds dest from nCopyLen bytes starting at nCopyIndex, with nExtraLen bytes of unfilled room
// behind them. The caller must pass a range inside the text, and dest must be newly constructed,
// since its old pointer is replaced without a release.
void CString::AllocCopy(CString& dest, int nCopyLen, int nCopyIndex, int nExtraLen) const
{
    int nNewLen = CheckedLength(static_cast<long long>(nCopyLen) + nExtraLen);
    if (nNewLen == 0) {
        dest.Init();
        return;
    }
    dest.AllocBuffer(nNewLen);
    std::memcpy(dest.m_pchData, m_pchData + nCopyIndex, static_cast<size_t>(nCopyLen));
}

// Sets the text to nSrcLen bytes. An unshared block that is large enough is reused and keeps its
// capacity, so a shorter text causes no allocation; otherwise a new block of the exact size
// replaces it. pszSrcData may be null when nSrcLen is 0.
void CString::AssignCopy(int nSrcLen, const char* pszSrcData)
{
    CStringData* pOld = GetData();
    if (pOld->nRefs.load(std::memory_order_relaxed) > 1 || nSrcLen > pOld->nAllocLength) {
        // Allocate before releasing: the source may lie inside the old block.
        AllocBuffer(nSrcLen);
        if (nSrcLen > 0)
            std::memcpy(m_pchData, pszSrcData, static_cast<size_t>(nSrcLen));
        Release(pOld);
        return;
    }
    if (pOld == EmptyData())
        return; // nSrcLen is 0: nothing to write, and the shared block stays untouched
    // memmove, because the source may be a part of this same text, as when a string is assigned a
    // pointer into itself.
    if (nSrcLen > 0)
        std::memmove(m_pchData, pszSrcData, static_cast<size_t>(nSrcLen));
    pOld->nDataLength = nSrcLen;
    m_pchData[nSrcLen] = '\0';
}

// Joins two texts in a new block. The old block is not released: the operators call this on a
// fresh string, and ConcatInPlace saves the old block first. A total of 0 returns with the string
// unchanged.
void CString::ConcatCopy(int nSrc1Len, const char* pszSrc1Data, int nSrc2Len, const char* pszSrc2Data)
{
    int nNewLen = CheckedLength(static_cast<long long>(nSrc1Len) + nSrc2Len);
    if (nNewLen == 0)
        return;
    AllocBuffer(nNewLen);
    if (nSrc1Len > 0)
        std::memcpy(m_pchData, pszSrc1Data, static_cast<size_t>(nSrc1Len));
    if (nSrc2Len > 0)
        std::memcpy(m_pchData + nSrc1Len, pszSrc2Data, static_cast<size_t>(nSrc2Len));
}

// Appends within the block when it is unshared and has room. With capacity 10 and length 6, four
// more bytes fit, while a fifth leads to a new block of exactly 11. Such a block has no headroom,
// so the next append allocates again unless capacity was reserved with GetBuffer.
void CString::ConcatInPlace(int nSrcLen, const char* pszSrcData)
{
    if (nSrcLen <= 0)
        return;
    CStringData* pOld = GetData();
    if (pOld->nRefs.load(std::memory_order_relaxed) <= 1 && pOld != EmptyData()
        && static_cast<long long>(pOld->nDataLength) + nSrcLen <= pOld->nAllocLength) {
        std::memmove(m_pchData + pOld->nDataLength, pszSrcData, static_cast<size_t>(nSrcLen));
        pOld->nDataLength += nSrcLen;
        m_pchData[pOld->nDataLength] = '\0';
        return;
    }
    // nSrcLen is above 0 here, so ConcatCopy surely installs a new block and the release below
    // drops the old one once. The release comes last because the source may lie inside the old
    // block.
    ConcatCopy(pOld->nDataLength, pOld->data(), nSrcLen, pszSrcData);
    Release(pOld);
}

// Must run before a direct write to the text, or the change would show in the other strings
// sharing the block. Pointers into the text taken earlier may no longer belong to this string
// afterwards. The shared empty block has count -1 and is not copied, so callers must still avoid
// storing characters in it.
void CString::CopyBeforeWrite()
{
    CStringData* pOld = GetData();
    if (pOld->nRefs.load(std::memory_order_relaxed) > 1) {
        // Copy first, then drop our reference: another sharer may release at the same time.
        AllocBuffer(pOld->nDataLength);
        // The extra byte brings the terminator along. The copy is sized to the text, so spare
        // capacity of the old block is not carried over.
        std::memcpy(m_pchData, pOld->data(), static_cast<size_t>(pOld->nDataLength) + 1);
        Release(pOld);
    }
}

// ---------------------------------------------------------------------------
// Construction

CString::CString()
{
    Init();
}

// Shares the block by raising its count, so a copy costs no allocation. A negative count marks a
// block that may not be shared; its text is then copied up to the first NUL.
CString::CString(const CString& stringSrc)
{
    CStringData* pSrc = stringSrc.GetData();
    if (pSrc->nRefs.load(std::memory_order_relaxed) >= 0) {
        pSrc->nRefs.fetch_add(1, std::memory_order_relaxed);
        m_pchData = stringSrc.m_pchData;
    } else {
        Init();
        AssignCopy(SafeStrlen(stringSrc.m_pchData), stringSrc.m_pchData);
    }
}

CString::CString(const char* psz)
{
    Init();
    AssignCopy(SafeStrlen(psz), psz);
}

// Copies exactly nLength bytes, embedded NULs included, unlike the constructors that measure the
// text. The source needs no terminator. A null pointer or a length of 0 or less gives the empty
// string.
CString::CString(const char* pch, int nLength)
{
    Init();
    if (pch && nLength > 0) {
        AllocBuffer(CheckedLength(nLength));
        std::memcpy(m_pchData, pch, static_cast<size_t>(nLength));
    }
}

CString::CString(char ch, int nRepeat)
{
    Init();
    if (nRepeat > 0) {
        AllocBuffer(CheckedLength(nRepeat));
        std::memset(m_pchData, ch, static_cast<size_t>(nRepeat));
    }
}

// Goes through a C string, so the text ends at the first NUL even if str is longer.
CString::CString(const std::string& str) : CString(str.c_str())
{
}

CString::CString(const QString& str) : CString(str.toUtf8().constData())
{
}

CString::CString(const wchar_t* pwsz)
{
    Init();
    if (pwsz) {
        // The UTF-8 bytes are held in a named variable so that they outlive both uses in the next
        // line.
        QByteArray utf8 = QString::fromWCharArray(pwsz).toUtf8();
        AssignCopy(SafeStrlen(utf8.constData()), utf8.constData());
    }
}

CString::~CString()
{
    Release(GetData());
}

// ---------------------------------------------------------------------------
// Assignment and concatenation

CString& CString::operator=(const CString& stringSrc)
{
    // Covers self-assignment and two strings that already share a block, where there is nothing to
    // do.
    if (m_pchData == stringSrc.m_pchData)
        return *this;
    CStringData* pSrc = stringSrc.GetData();
    CStringData* pOwn = GetData();
    // A block with a negative count cannot be shared, so its text is copied. An own block of that
    // kind is kept and written through AssignCopy; the shared empty string is exempt, because
    // leaving it costs nothing. An empty source also takes this path, with length 0.
    if (pSrc->nRefs.load(std::memory_order_relaxed) < 0
        || (pOwn->nRefs.load(std::memory_order_relaxed) < 0 && pOwn != EmptyData())) {
        AssignCopy(pSrc->nDataLength, stringSrc.m_pchData);
    } else {
        pSrc->nRefs.fetch_add(1, std::memory_order_relaxed);
        Release(pOwn);
        m_pchData = stringSrc.m_pchData;
    }
    return *this;
}

CString& CString::operator=(const char* psz)
{
    AssignCopy(SafeStrlen(psz), psz);
    return *this;
}

// The test for a count of exactly 1 keeps the shared empty block, whose count is -1, out of the
// in-place write.
void CString::AssignChar(char ch)
{
    CStringData* pOld = GetData();
    if (pOld->nRefs.load(std::memory_order_relaxed) == 1 && pOld->nAllocLength >= 1) {
        m_pchData[0] = ch;
        m_pchData[1] = '\0';
        pOld->nDataLength = 1;
        return;
    }
    AllocBuffer(1);
    m_pchData[0] = ch;
    Release(pOld);
}

CString& CString::operator+=(const CString& string)
{
    ConcatInPlace(string.GetLength(), string.m_pchData);
    return *this;
}

CString& CString::operator+=(const char* psz)
{
    ConcatInPlace(SafeStrlen(psz), psz);
    return *this;
}

CString& CString::operator+=(char ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

// GetBuffer supplies an unshared block with room for one more character, which also moves an empty
// string off the static block. GetBuffer leaves the length alone, so it is set here. For "ab" the
// character goes to index 2 and the terminator to index 3.
void CString::AppendChar(char ch)
{
    int nLen = GetLength();
    char* pBuffer = GetBuffer(CheckedLength(static_cast<long long>(nLen) + 1));
    pBuffer[nLen] = ch;
    pBuffer[nLen + 1] = '\0';
    GetData()->nDataLength = nLen + 1;
}

// The operators start from an empty string, as ConcatCopy requires. The stored lengths of CString
// operands are used, so embedded NULs are carried into the result.
CString operator+(const CString& string1, const CString& string2)
{
    CString s;
    s.ConcatCopy(string1.GetLength(), string1.m_pchData, string2.GetLength(), string2.m_pchData);
    return s;
}

CString operator+(const CString& string, const char* psz)
{
    CString s;
    s.ConcatCopy(string.GetLength(), string.m_pchData, SafeStrlen(psz), psz);
    return s;
}

CString operator+(const char* psz, const CString& string)
{
    CString s;
    s.ConcatCopy(SafeStrlen(psz), psz, string.GetLength(), string.m_pchData);
    return s;
}

CString operator+(const CString& string, char ch)
{
    CString s;
    s.ConcatCopy(string.GetLength(), string.m_pchData, 1, &ch);
    return s;
}

CString operator+(char ch, const CString& string)
{
    CString s;
    s.ConcatCopy(1, &ch, string.GetLength(), string.m_pchData);
    return s;
}

// ---------------------------------------------------------------------------
// Reading and comparison

char CString::GetAt(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetLength()) ? m_pchData[nIndex] : '\0';
}

int CString::CompareNoCase(const char* psz) const
{
    return CompareNoCase(m_pchData, psz);
}

// Null compares as an empty text. A shorter text sorts first because its terminator meets a
// letter: "ab" against "ABc" returns 0 - 99 = -99. The result is a difference of bytes, so callers
// should test its sign. Non-ASCII letters are not folded.
int CString::CompareNoCase(const char* psz1, const char* psz2)
{
    const auto* p1 = reinterpret_cast<const unsigned char*>(psz1 ? psz1 : "");
    const auto* p2 = reinterpret_cast<const unsigned char*>(psz2 ? psz2 : "");
    for (;; ++p1, ++p2) {
        int c1 = AsciiLower(*p1);
        int c2 = AsciiLower(*p2);
        if (c1 != c2 || c1 == 0)
            return c1 - c2;
    }
}

namespace {
// Serves the comparison operators below. It works on byte values up to the first NUL, so texts
// that differ only behind an embedded NUL compare equal, and null equals the empty string.
int Compare(const char* s1, const char* s2)
{
    return std::strcmp(s1 ? s1 : "", s2 ? s2 : "");
}
} // namespace

bool operator==(const CString& s1, const CString& s2) { return Compare(s1, s2) == 0; }
bool operator==(const CString& s1, const char* s2) { return Compare(s1, s2) == 0; }
bool operator==(const char* s1, const CString& s2) { return Compare(s1, s2) == 0; }
bool operator!=(const CString& s1, const CString& s2) { return Compare(s1, s2) != 0; }
bool operator!=(const CString& s1, const char* s2) { return Compare(s1, s2) != 0; }
bool operator!=(const char* s1, const CString& s2) { return Compare(s1, s2) != 0; }
bool operator<(const CString& s1, const CString& s2) { return Compare(s1, s2) < 0; }
bool operator<(const CString& s1, const char* s2) { return Compare(s1, s2) < 0; }
bool operator<(const char* s1, const CString& s2) { return Compare(s1, s2) < 0; }
bool operator>(const CString& s1, const CString& s2) { return Compare(s1, s2) > 0; }
bool operator>(const CString& s1, const char* s2) { return Compare(s1, s2) > 0; }
bool operator>(const char* s1, const CString& s2) { return Compare(s1, s2) > 0; }
bool operator<=(const CString& s1, const CString& s2) { return Compare(s1, s2) <= 0; }
bool operator<=(const CString& s1, const char* s2) { return Compare(s1, s2) <= 0; }
bool operator<=(const char* s1, const CString& s2) { return Compare(s1, s2) <= 0; }
bool operator>=(const CString& s1, const CString& s2) { return Compare(s1, s2) >= 0; }
bool operator>=(const CString& s1, const char* s2) { return Compare(s1, s2) >= 0; }
bool operator>=(const char* s1, const CString& s2) { return Compare(s1, s2) >= 0; }

// ---------------------------------------------------------------------------
// Search

int CString::Find(char ch) const
{
    const char* p = std::strchr(m_pchData, ch);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

// A start equal to the length finds nothing here. The result counts from the beginning of the
// string, not from nStart.
int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    const char* p = std::strchr(m_pchData + nStart, ch);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

// Here a start equal to the length is accepted, since the terminator is there to read: searching
// "abc" for "" from 3 returns 3.
int CString::Find(const char* pszSub, int nStart) const
{
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    const char* p = std::strstr(m_pchData + nStart, pszSub);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const
{
    const char* p = std::strrchr(m_pchData, ch);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CString::FindOneOf(const char* pszCharSet) const
{
    if (!pszCharSet)
        return -1;
    const char* p = std::strpbrk(m_pchData, pszCharSet);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

// ---------------------------------------------------------------------------
// Extraction

CString CString::Left(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    if (nCount == GetLength())
        return *this;
    CString dest;
    AllocCopy(dest, nCount, 0, 0);
    return dest;
}

CString CString::Right(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    if (nCount == GetLength())
        return *this;
    CString dest;
    AllocCopy(dest, nCount, GetLength() - nCount, 0);
    return dest;
}

CString CString::Mid(int nFirst) const
{
    nFirst = std::max(nFirst, 0);
    if (nFirst >= GetLength())
        return CString();
    return Mid(nFirst, GetLength() - nFirst);
}

// The count is cut to what remains rather than by adding it to nFirst, so a huge count cannot
// overflow: Mid(2, INT_MAX) on a text of length 6 takes min(INT_MAX, 4) = 4 characters.
CString CString::Mid(int nFirst, int nCount) const
{
    nFirst = std::max(nFirst, 0);
    nCount = std::max(nCount, 0);
    if (nFirst > GetLength())
        return CString();
    nCount = std::min(nCount, GetLength() - nFirst);
    if (nFirst == 0 && nCount == GetLength())
        return *this;
    CString dest;
    AllocCopy(dest, nCount, nFirst, 0);
    return dest;
}

// A null set acts as an empty one, which matches no character and gives an empty result;
// SpanExcluding then runs to the first NUL.
CString CString::SpanIncluding(const char* pszCharSet) const
{
    return Left(static_cast<int>(std::strspn(m_pchData, pszCharSet ? pszCharSet : "")));
}

CString CString::SpanExcluding(const char* pszCharSet) const
{
    return Left(static_cast<int>(std::strcspn(m_pchData, pszCharSet ? pszCharSet : "")));
}

// Skips leading delimiters, returns the text up to the next one and moves iStart past it, so runs
// of delimiters yield no empty tokens. With "a,,b" and ",", the first call returns "a" and sets
// iStart to 2; the second skips one comma, returns "b" and sets it to 5; the third finds 5 beyond
// the length 4 and sets it to -1. Callers test iStart for -1 to end their loop.
CString CString::Tokenize(const char* pszTokens, int& iStart) const
{
    if (!pszTokens)
        return *this;
    if (iStart < 0 || iStart >= GetLength()) {
        // A negative start is the end marker of an earlier call: stay at the end.
        iStart = -1;
        return CString();
    }
    const char* pStart = m_pchData + iStart;
    int nSkipped = static_cast<int>(std::strspn(pStart, pszTokens));
    if (iStart + nSkipped >= GetLength()) {
        iStart = -1;
        return CString();
    }
    int nToken = static_cast<int>(std::strcspn(pStart + nSkipped, pszTokens));
    CString token = Mid(iStart + nSkipped, nToken);
    iStart += nSkipped + nToken + 1;
    return token;
}

// ---------------------------------------------------------------------------
// Modification

int CString::Replace(char chOld, char chNew)
{
    if (chOld == chNew)
        return 0;
    // The block is made private before the scan, so a shared string is copied even when no
    // character matches.
    CopyBeforeWrite();
    int nCount = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            ++nCount;
        }
    }
    return nCount;
}

// Counts the matches first so that the final length is known and at most one larger block is
// needed, then rewrites from left to right. Replacing "-" with "::" in "a-b-c" finds 2 matches,
// and 5 + (2 - 1) * 2 = 7. A null pszNew deletes the matches, and an empty pszOld changes nothing.
int CString::Replace(const char* pszOld, const char* pszNew)
{
    int nOldLen = SafeStrlen(pszOld);
    if (nOldLen == 0)
        return 0;

    // Count the matches in every NUL-separated segment of the stored length.
    int nCount = 0;
    {
        const char* p = m_pchData;
        const char* pEnd = m_pchData + GetLength();
        while (p < pEnd) {
            while (const char* pMatch = std::strstr(p, pszOld)) {
                ++nCount;
                p = pMatch + nOldLen;
            }
            // strstr stops at a NUL, so this steps over it to the next segment. The rewrite loop
            // below walks the same way, which keeps its matches in line with the count.
            p += std::strlen(p) + 1;
        }
    }
    if (nCount == 0)
        return 0;

    // The texts may lie inside this string's own block, which is rewritten below.
    const std::string oldText(pszOld, static_cast<size_t>(nOldLen));
    const std::string newText(pszNew ? pszNew : "");
    const int nNewLen = CheckedLength(static_cast<long long>(newText.size()));

    CopyBeforeWrite();
    int nOldStringLen = GetLength();
    int nNewStringLen = CheckedLength(static_cast<long long>(nOldStringLen)
                                      + static_cast<long long>(nNewLen - nOldLen) * nCount);
    if (GetData()->nAllocLength < nNewStringLen) {
        CStringData* pOld = GetData();
        AllocBuffer(nNewStringLen);
        std::memcpy(m_pchData, pOld->data(), static_cast<size_t>(nOldStringLen));
        m_pchData[nOldStringLen] = '\0';
        Release(pOld);
    }

    int nCurrentLen = nOldStringLen;
    char* p = m_pchData;
    char* pEnd = m_pchData + nCurrentLen;
    while (p < pEnd) {
        while (char* pMatch = std::strstr(p, oldText.c_str())) {
            // The number of bytes behind the match, to be moved with their terminator. For the
            // first "-" in "a-b-c" it is 5 - 1 - 1 = 3.
            int nBalance = nCurrentLen - static_cast<int>(pMatch - m_pchData) - nOldLen;
            std::memmove(pMatch + nNewLen, pMatch + nOldLen, static_cast<size_t>(nBalance) + 1);
            std::memcpy(pMatch, newText.data(), static_cast<size_t>(nNewLen));
            // Continuing behind the inserted text keeps a replacement that contains the searched
            // text from being matched again.
            p = pMatch + nNewLen;
            nCurrentLen += nNewLen - nOldLen;
            pEnd = m_pchData + nCurrentLen;
        }
        p += std::strlen(p) + 1;
    }
    GetData()->nDataLength = nNewStringLen;
    m_pchData[nNewStringLen] = '\0';
    return nCount;
}

// An index outside the text is moved to the nearest end, and the new length is returned. Inserting
// "XY" at 2 in "abcd" moves 4 - 2 + 1 = 3 bytes, "cd" and the terminator, to index 4 and fills the
// gap.
int CString::Insert(int nIndex, const char* psz)
{
    int nInsertLen = SafeStrlen(psz);
    if (nInsertLen == 0)
        return GetLength();
    nIndex = std::clamp(nIndex, 0, GetLength());

    // The text may lie inside this string's own block.
    const std::string insertText(psz, static_cast<size_t>(nInsertLen));
    CopyBeforeWrite();
    int nOldLen = GetLength();
    int nNewLen = CheckedLength(static_cast<long long>(nOldLen) + nInsertLen);
    if (GetData()->nAllocLength < nNewLen) {
        CStringData* pOld = GetData();
        AllocBuffer(nNewLen);
        std::memcpy(m_pchData, pOld->data(), static_cast<size_t>(nOldLen) + 1);
        Release(pOld);
    }
    std::memmove(m_pchData + nIndex + nInsertLen, m_pchData + nIndex, static_cast<size_t>(nOldLen - nIndex) + 1);
    std::memcpy(m_pchData + nIndex, insertText.data(), static_cast<size_t>(nInsertLen));
    GetData()->nDataLength = nNewLen;
    return nNewLen;
}

// A count reaching past the end is cut to the rest of the text. Delete(1, 2) on "abcdef" moves 6 -
// 1 - 2 + 1 = 4 bytes, "def" and the terminator, to index 1 and leaves "adef". The capacity stays
// as it was.
int CString::Delete(int nIndex, int nCount)
{
    nIndex = std::max(nIndex, 0);
    int nOldLen = GetLength();
    if (nCount > 0 && nIndex < nOldLen) {
        nCount = std::min(nCount, nOldLen - nIndex);
        CopyBeforeWrite();
        std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount,
                     static_cast<size_t>(nOldLen - nIndex - nCount) + 1);
        GetData()->nDataLength = nOldLen - nCount;
    }
    return nOldLen;
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        return; // outside the text: nothing to store
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

// Converts byte by byte with the global C++ locale, so the result can depend on that locale,
// unlike the fixed folding in CompareNoCase.
void CString::MakeLower()
{
    CopyBeforeWrite();
    if (GetLength() > 0)
        std::use_facet<std::ctype<char>>(std::locale()).tolower(m_pchData, m_pchData + GetLength());
}

void CString::MakeUpper()
{
    CopyBeforeWrite();
    if (GetLength() > 0)
        std::use_facet<std::ctype<char>>(std::locale()).toupper(m_pchData, m_pchData + GetLength());
}

void CString::TrimLeft()
{
    CopyBeforeWrite();
    int nLen = GetLength();
    int nFirst = 0;
    while (nFirst < nLen && IsCSpace(static_cast<unsigned char>(m_pchData[nFirst])))
        ++nFirst;
    Delete(0, nFirst);
}

// Finds the new end and lets Delete shorten the text. With no trailing space the count passed is 0
// and Delete changes nothing.
void CString::TrimRight()
{
    CopyBeforeWrite();
    int nLen = GetLength();
    int nEnd = nLen;
    while (nEnd > 0 && IsCSpace(static_cast<unsigned char>(m_pchData[nEnd - 1])))
        --nEnd;
    Delete(nEnd, nLen - nEnd);
}

void CString::TrimLeft(char chTarget)
{
    CopyBeforeWrite();
    int nLen = GetLength();
    int nFirst = 0;
    while (nFirst < nLen && m_pchData[nFirst] == chTarget)
        ++nFirst;
    Delete(0, nFirst);
}

void CString::TrimRight(char chTarget)
{
    CopyBeforeWrite();
    int nLen = GetLength();
    int nEnd = nLen;
    while (nEnd > 0 && m_pchData[nEnd - 1] == chTarget)
        --nEnd;
    Delete(nEnd, nLen - nEnd);
}

void CString::Empty()
{
    Release();
}

// ---------------------------------------------------------------------------
// Direct buffer access

char* CString::GetBuffer(int nMinBufLength)
{
    nMinBufLength = std::max(nMinBufLength, 0);
    CStringData* pOld = GetData();
    if (pOld->nRefs.load(std::memory_order_relaxed) > 1 || nMinBufLength > pOld->nAllocLength) {
        int nOldLen = pOld->nDataLength;
        AllocBuffer(std::max(nMinBufLength, nOldLen));
        std::memcpy(m_pchData, pOld->data(), static_cast<size_t>(nOldLen) + 1);
        // AllocBuffer set the length to the full capacity, so the real one is put back: "abc"
        // grown to a capacity of 10 still has length 3.
        GetData()->nDataLength = nOldLen;
        Release(pOld);
    }
    return m_pchData;
}

char* CString::GetBuffer()
{
    return GetBuffer(GetLength());
}

// Sets the length at once, so no ReleaseBuffer is needed when exactly nNewLength characters are
// written. Characters beyond the old text are not initialised.
char* CString::GetBufferSetLength(int nNewLength)
{
    nNewLength = std::max(nNewLength, 0);
    GetBuffer(nNewLength);
    if (GetData() != EmptyData()) {
        GetData()->nDataLength = nNewLength;
        m_pchData[nNewLength] = '\0';
    }
    return m_pchData;
}

// Ends direct access by storing the length. A negative argument measures the text up to its first
// NUL, and an explicit length is capped at the capacity.
void CString::ReleaseBuffer(int nNewLength)
{
    CopyBeforeWrite();
    CStringData* pData = GetData();
    if (pData == EmptyData())
        return; // the shared empty string has room for nothing and is never written
    // The search is bounded by the capacity, so a text that fills the buffer without a NUL gets
    // the full capacity as its length. The terminator then goes into the extra byte AllocBuffer
    // reserved.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(pData->nAllocLength)));
    nNewLength = std::min(nNewLength, pData->nAllocLength);
    pData->nDataLength = nNewLength;
    m_pchData[nNewLength] = '\0';
}

// ---------------------------------------------------------------------------
// Formatting

namespace {

// What a printf argument is, as the C library will read it.
enum class FormatArgKind { Int, Long, LongLong, IntMax, Size, PtrDiff, Double, LongDouble, Text, Pointer };

// One argument of the format. Just the int, long and long long values and the narrow text pointers
// are kept; other kinds are read merely to advance the argument list.
struct FormatArg
{
    FormatArgKind kind;
    long long integer = 0;       // width and precision arguments
    const char* text = nullptr;  // narrow-text arguments
};

// Lists the arguments of a format in the order and with the types that the C
// library's printf reads them. Returns false for formats whose arguments cannot
// be followed safely (positional arguments, unknown conversions).
bool CollectFormatArgs(const char* pszFormat, va_list argList, std::vector<FormatArg>& args)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<FormatArgKind> kinds;
    for (const char* p = pszFormat; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // Digits followed by '$' name an argument by position. The list is read strictly in order
        // here, so such a format is rejected.
        const char* q = p;
        while (isDigit(*q))
            ++q;
        if (*q == '$')
            return false;
        // The test of *p is needed because strchr also finds the terminator of its set, which
        // would carry the scan past the end of the format.
        while (*p && std::strchr("-+ #0'I", *p))
            ++p;
        // Width, then precision: each a '*' that takes an int argument, or digits.
        auto skipCount = [&] {
            if (*p == '*') {
                kinds.push_back(FormatArgKind::Int);
                ++p;
            }
            while (isDigit(*p))
                ++p;
        };
        skipCount();
        if (*p == '.') {
            ++p;
            skipCount();
        }
        FormatArgKind integerKind = FormatArgKind::Int;
        bool longDouble = false;
        bool wide = false;
        for (bool more = true; more;) {
            switch (*p) {
            // Arguments shorter than int are promoted to int in a variable argument list, so 'h'
            // does not change the kind.
            case 'h': ++p; break;
            case 'l':
                ++p;
                // The first 'l' selects long and a second one long long.
                integerKind = integerKind == FormatArgKind::Long ? FormatArgKind::LongLong : FormatArgKind::Long;
                wide = true;
                break;
            case 'L':
            case 'q':
                ++p;
                integerKind = FormatArgKind::LongLong;
                longDouble = true;
                break;
            case 'j': ++p; integerKind = FormatArgKind::IntMax; break;
            case 'z':
            case 'Z': ++p; integerKind = FormatArgKind::Size; break;
            case 't': ++p; integerKind = FormatArgKind::PtrDiff; break;
            default: more = false; break;
            }
        }
        switch (*p) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            kinds.push_back(integerKind);
            break;
        case 'c':
        case 'C':
            kinds.push_back(FormatArgKind::Int);
            break;
        case 's':
            // "%ls" passes wide characters, so it is recorded as a plain pointer and its text is
            // not measured.
            kinds.push_back(wide ? FormatArgKind::Pointer : FormatArgKind::Text);
            break;
        case 'S':
        case 'p':
        case 'n':
            kinds.push_back(FormatArgKind::Pointer);
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            kinds.push_back(longDouble ? FormatArgKind::LongDouble : FormatArgKind::Double);
            break;
        case 'm':
            break;
        // Also reached when the format ends inside a conversion.
        default:
            return false;
        }
    }

    // Reading starts after the whole format has been understood, so a rejected format leaves args
    // empty and consumes no argument.
    args.reserve(kinds.size());
    for (FormatArgKind kind : kinds) {
        FormatArg arg{kind};
        // va_arg must name the type that was passed; a wrong one would shift the arguments that
        // follow.
        switch (kind) {
        case FormatArgKind::Int: arg.integer = va_arg(argList, int); break;
        case FormatArgKind::Long: arg.integer = va_arg(argList, long); break;
        case FormatArgKind::LongLong: arg.integer = va_arg(argList, long long); break;
        case FormatArgKind::IntMax: (void)va_arg(argList, intmax_t); break;
        case FormatArgKind::Size: (void)va_arg(argList, size_t); break;
        case FormatArgKind::PtrDiff: (void)va_arg(argList, ptrdiff_t); break;
        case FormatArgKind::Double: (void)va_arg(argList, double); break;
        case FormatArgKind::LongDouble: (void)va_arg(argList, long double); break;
        case FormatArgKind::Text: arg.text = va_arg(argList, const char*); break;
        case FormatArgKind::Pointer: (void)va_arg(argList, void*); break;
        }
        args.push_back(arg);
    }
    return true;
}

// The estimate of the longest text a format can produce. The scan keeps one
// cursor into the argument list and reads a text argument only when the C
// library reads that argument as a narrow text too, so that an unusual format
// can make the estimate too small but never makes it read a wrong pointer.
int EstimateFormatLength(const char* pszFormat, const std::vector<FormatArg>& args, bool argsKnown)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t cursor = 0;
    auto nextArg = [&]() -> const FormatArg* {
        if (!argsKnown || cursor >= args.size())
            return nullptr;
        return &args[cursor++];
    };
    // Caps the value at INT_MAX on each digit, so a long run of digits cannot overflow.
    auto readNumber = [&](const char*& p) {
        long long value = 0;
        for (; isDigit(*p); ++p)
            value = std::min<long long>(value * 10 + (*p - '0'), INT_MAX);
        return value;
    };

    long long nMaxLen = 0;
    // Half of INT_MAX, 1073741823, so the result fits an int.
    const long long kLimit = INT_MAX / 2;
    for (const char* p = pszFormat; *p && nMaxLen < kLimit; ++p) {
        // An ordinary character adds 1, and so does "%%", for which p has moved to the second
        // sign. For "%d items" the total is 32 + 6 = 38.
        if (*p != '%' || *++p == '%') {
            nMaxLen += 1;
            continue;
        }
        long long nWidth = 0;
        for (; *p; ++p) {
            if (*p == '#') {
                nMaxLen += 2;
            } else if (*p == '*') {
                const FormatArg* arg = nextArg();
                nWidth = arg ? arg->integer : 0;
            } else if (*p != ' ' && *p != '+' && *p != '-' && *p != '0') {
                break;
            }
        }
        if (nWidth == 0)
            nWidth = readNumber(p);

        long long nPrecision = 0;
        bool precisionGiven = false;
        if (*p == '.') {
            ++p;
            precisionGiven = true;
            if (*p == '*') {
                const FormatArg* arg = nextArg();
                nPrecision = arg ? arg->integer : 0;
                ++p;
            } else {
                nPrecision = readNumber(p);
            }
            if (nPrecision < 0) // a negative precision counts as none given
                precisionGiven = false, nPrecision = 0;
        }

        // A text or character item is raised to the width, then lowered to a given precision.
        auto AddTextItem = [&](long long nItemLen) {
            nItemLen = std::max(nItemLen, nWidth);
            if (precisionGiven)
                nItemLen = std::min(nItemLen, nPrecision);
            nMaxLen += std::max<long long>(nItemLen, 0);
        };

        // One length letter is taken here. A longer prefix such as "ll" falls to the default case
        // below and is not estimated, which the second pass in FormatV makes up for.
        enum { None, SingleByte, Wide } marker = None;
        switch (*p) {
        case 'F': case 'L': case 'N': ++p; break;
        case 'h': marker = SingleByte; ++p; break;
        case 'l': marker = Wide; ++p; break;
        default: break;
        }

        switch (*p) {
        case 'c':
        case 'C':
            nextArg();
            AddTextItem(2);
            break;
        case 's':
        case 'S':
            if (marker == Wide)
                break; // wide texts are not estimated
            {
                const FormatArg* arg = nextArg();
                long long nTextLen = 0;
                // The kind is checked before the pointer is used, because the cursor may be at an
                // argument of another kind. Without a known text the item counts as one character
                // before width and precision.
                if (arg && arg->kind == FormatArgKind::Text)
                    nTextLen = arg->text ? static_cast<long long>(std::strlen(arg->text)) : 6; // "(null)"
                AddTextItem(std::max<long long>(nTextLen, 1));
            }
            break;
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'p':
            nextArg();
            // At least 32 characters per integer or pointer, and 128 per floating-point value
            // below. Larger results, such as "%f" of a very large number, are caught by the second
            // pass.
            nMaxLen += std::max<long long>(nWidth + nPrecision, 32);
            break;
        case 'e': case 'f': case 'g': case 'G':
            nextArg();
            nMaxLen += std::max<long long>(nWidth + nPrecision, 128);
            break;
        case 'n':
            nextArg();
            break;
        case '\0':
            --p; // the format ends inside the conversion: let the outer loop stop
            break;
        default:
            break; // not estimated
        }
    }
    return static_cast<int>(std::min(nMaxLen, kLimit));
}

} // namespace

// Replaces the text with the formatted result. A null format counts as empty.
void CString::FormatV(const char* pszFormat, va_list argList)
{
    if (!pszFormat)
        pszFormat = "";

    std::vector<FormatArg> args;
    va_list scanArgs;
    // Reading a va_list uses it up, so the scan and each formatting pass take their own copy of
    // argList.
    va_copy(scanArgs, argList);
    bool argsKnown = CollectFormatArgs(pszFormat, scanArgs, args);
    va_end(scanArgs);
    int nEstimate = EstimateFormatLength(pszFormat, args, argsKnown);

    // Format with a bound; when the estimate was too small, grow to the exact
    // size and format again.
    char* pBuffer = GetBuffer(nEstimate);
    int nCapacity = GetData()->nAllocLength;
    va_list formatArgs;
    va_copy(formatArgs, argList);
    // With capacity 0 the buffer is the static empty block or has no room for text, so this pass
    // just measures. vsnprintf returns the full length even when it had to cut the text, which
    // gives the second pass its exact size.
    int nResult = nCapacity > 0 ? std::vsnprintf(pBuffer, static_cast<size_t>(nCapacity) + 1, pszFormat, formatArgs)
                                : std::vsnprintf(nullptr, 0, pszFormat, formatArgs);
    va_end(formatArgs);
    if (nResult > nCapacity) {
        pBuffer = GetBuffer(CheckedLength(nResult));
        va_copy(formatArgs, argList);
        nResult = std::vsnprintf(pBuffer, static_cast<size_t>(nResult) + 1, pszFormat, formatArgs);
        va_end(formatArgs);
    }
    // As with vsprintf, the text is what was written up to its first NUL, also when
    // the C library stops at a malformed conversion and reports an error.
    ReleaseBuffer(-1);
}

void CString::Format(const char* pszFormat, ...)
{
    va_list argList;
    va_start(argList, pszFormat);
    FormatV(pszFormat, argList);
    va_end(argList);
    // Turns carriage returns into line feeds, whether they came from the format or from an
    // argument.
    Replace("\r", "\n");
}

void CString::Format(UINT nFormatID, ...)
{
    CString strFormat;
    // When LoadString refuses the id, strFormat stays empty and so the result is empty too.
    strFormat.LoadString(nFormatID);
    va_list argList;
    va_start(argList, nFormatID);
    FormatV(strFormat, argList);
    va_end(argList);
    Replace("\r", "\n");
}

// ---------------------------------------------------------------------------
// String table and conversions

BOOL CString::LoadString(StringId nID)
{
    if (nID == 128) {
        *this = kProductTitle;
        return TRUE;
    }
    if (nID == 500 || (nID >= 502 && nID <= 507))
        return FALSE;
    *this = TranslateStringId(nID);
    return TRUE;
}

// Uses the stored length, so embedded NULs are kept; the two conversions below stop at the first
// NUL.
QString CString::ToQString() const
{
    return QString::fromUtf8(m_pchData, GetLength());
}

std::string CString::ToStdString() const
{
    return std::string(m_pchData);
}

std::wstring CString::ToStdWString() const
{
    return Utf8ToWide(std::string(m_pchData));
}

} // namespace qv
