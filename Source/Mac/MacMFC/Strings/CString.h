// CString: the program's 8-bit, reference-counted string of UTF-8 bytes with
// copy on write. All positions, lengths and counts are byte counts.
#pragma once

#include <atomic>
#include <cstdarg>
#include <concepts>
#include <string>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "Mac/MacMFC/Strings/StringTable.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// The header block in front of every string's text. The text follows the
// header directly: nAllocLength bytes plus one terminator.
struct CStringData
{
    // Number of strings sharing the block; -1 marks the shared empty string,
    // which is never shared by reference and never freed. Changed atomically
    // because strings are handed to posted tasks and worker threads.
    std::atomic_int nRefs;
    int nDataLength;  // text bytes, not counting the terminator
    int nAllocLength; // text bytes the block holds, not counting the terminator

    char* data() { return reinterpret_cast<char*>(this + 1); }
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
};

class CString
{
public:
    // Construction (every constructor leaves a valid string; null pointers give the empty string).
    CString();
    CString(const CString& stringSrc);
    CString(const char* psz);
    CString(const char* pch, int nLength);
    CString(char ch, int nRepeat);
    CString(const std::string& str);
    CString(const QString& str);
    CString(const wchar_t* pwsz);
    ~CString();

    // Assignment.
    CString& operator=(const CString& stringSrc);
    CString& operator=(const char* psz);
    void AssignChar(char ch);

    // Concatenation in place.
    CString& operator+=(const CString& string);
    CString& operator+=(const char* psz);
    CString& operator+=(char ch);
    void AppendChar(char ch);

    // Reading.
    int GetLength() const { return GetData()->nDataLength; }
    BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
    char GetAt(int nIndex) const;
    template <std::integral Index>
    char operator[](Index nIndex) const
    {
        if (nIndex < 0 || static_cast<unsigned long long>(nIndex) >= static_cast<unsigned long long>(GetLength()))
            return '\0';
        return m_pchData[nIndex];
    }
    operator const char*() const { return m_pchData; }
    const char* GetString() const { return m_pchData; }

    // Comparison without case (ASCII folding).
    int CompareNoCase(const char* psz) const;
    static int CompareNoCase(const char* psz1, const char* psz2);

    // Search: byte indexes, -1 when nothing is found.
    int Find(char ch) const;
    int Find(char ch, int nStart) const;
    int Find(const char* pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    // Extraction.
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString SpanIncluding(const char* pszCharSet) const;
    CString SpanExcluding(const char* pszCharSet) const;
    CString Tokenize(const char* pszTokens, int& iStart) const;

    // Modification.
    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);
    void SetAt(int nIndex, char ch);
    void MakeLower();
    void MakeUpper();
    void TrimLeft();
    void TrimRight();
    void TrimLeft(char chTarget);
    void TrimRight(char chTarget);
    void Empty();

    // Direct buffer access.
    char* GetBuffer(int nMinBufLength);
    char* GetBuffer();
    char* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

    // printf-style formatting. Both Format overloads turn every carriage return
    // of the result into a line feed; FormatV does not.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void Format(UINT nFormatID, ...);
    void FormatV(const char* pszFormat, va_list argList);

    // The string table: replaces the contents with the text of the id.
    BOOL LoadString(StringId nID);

    // Conversions.
    QString ToQString() const;
    std::string ToStdString() const;
    std::wstring ToStdWString() const;

protected:
    CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }

    void Init();
    void AllocBuffer(int nLen);
    void AllocCopy(CString& dest, int nCopyLen, int nCopyIndex, int nExtraLen) const;
    void AssignCopy(int nSrcLen, const char* pszSrcData);
    void ConcatCopy(int nSrc1Len, const char* pszSrc1Data, int nSrc2Len, const char* pszSrc2Data);
    void ConcatInPlace(int nSrcLen, const char* pszSrcData);
    void CopyBeforeWrite();
    void Release();
    static void Release(CStringData* pData);
    static CStringData* EmptyData();

    friend CString operator+(const CString& string1, const CString& string2);
    friend CString operator+(const CString& string, const char* psz);
    friend CString operator+(const char* psz, const CString& string);
    friend CString operator+(const CString& string, char ch);
    friend CString operator+(char ch, const CString& string);

private:
    char* m_pchData; // first text byte of the buffer; never null
};

CString operator+(const CString& string1, const CString& string2);
CString operator+(const CString& string, const char* psz);
CString operator+(const char* psz, const CString& string);
CString operator+(const CString& string, char ch);
CString operator+(char ch, const CString& string);

// Byte-wise comparison of the NUL-terminated texts (strcmp, unsigned bytes).
bool operator==(const CString& s1, const CString& s2);
bool operator==(const CString& s1, const char* s2);
bool operator==(const char* s1, const CString& s2);
bool operator!=(const CString& s1, const CString& s2);
bool operator!=(const CString& s1, const char* s2);
bool operator!=(const char* s1, const CString& s2);
bool operator<(const CString& s1, const CString& s2);
bool operator<(const CString& s1, const char* s2);
bool operator<(const char* s1, const CString& s2);
bool operator>(const CString& s1, const CString& s2);
bool operator>(const CString& s1, const char* s2);
bool operator>(const char* s1, const CString& s2);
bool operator<=(const CString& s1, const CString& s2);
bool operator<=(const CString& s1, const char* s2);
bool operator<=(const char* s1, const CString& s2);
bool operator>=(const CString& s1, const CString& s2);
bool operator>=(const CString& s1, const char* s2);
bool operator>=(const char* s1, const CString& s2);

} // namespace qv

Q_DECLARE_METATYPE(qv::CString)
