// CXmlWriter: the program's own streaming XML text writer. Markup is
// appended to one byte buffer in memory: every element starts on a line of
// its own, indented by one TAB per open element; line breaks are CR LF; text
// and attribute values are escaped and encoded as UTF-8. The finished buffer
// goes to a file in one piece. The writer checks nothing: callers open and
// close elements in the right order.
//
// Calling order for an element with attributes and content: StartElement
// (name, false, true), the attribute calls, CloseStartTag, the content,
// EndElement. An empty element with attributes: StartElement(name, true,
// true), the attributes, CloseStartTag. An empty element without them:
// StartElement(name, true, false).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class CXmlWriter {
public:
    static constexpr int kGrowth = 10240;

    struct OpenElement {
        // Element names are short: they stay inside the string itself.
        std::string strName;
        bool bStartTagClosed = false;
        bool bEmpty = false;
        bool bHasChildElements = false;
    };

    CXmlWriter();
    ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Makes room for n more bytes: the capacity grows by n, by kGrowth or by
    // half the capacity, whichever is largest, when used length + n would
    // reach it.
    void Reserve(int n);
    void PutByte(BYTE byte);
    // CR LF, then one TAB per open element.
    void NewLine();

    // <?xml version="1.0" encoding="UTF-8" standalone="yes|no"?> and CR LF.
    void WriteDeclaration(bool bStandalone);
    // "<!DOCTYPE " + the text unescaped + ">" and CR LF.
    void WriteDoctype(const char* pszText);
    // A comment holding a line of 59 "=", where the writer stands.
    void WriteCommentBanner();

    void StartElement(const char* pszName, bool bEmpty, bool bKeepOpen);
    void CloseStartTag();
    void EndElement();

    void WriteAttribute(const char* pszName, const char* pszValue);
    void WriteAttributeInt(const char* pszName, int nValue);
    // "%.4lf" with a full stop whatever the locale.
    void WriteAttributeReal(const char* pszName, double fValue);
    // "#RRGGBB" from a colour word with red in the low byte.
    void WriteAttributeColor(const char* pszName, COLORREF color);

    // UTF-8 text, escaped unit by unit of its UTF-16 form. A line break (LF,
    // CR or CR LF) is written as the reference &#10;; characters XML does
    // not allow (controls but TAB, lone surrogates, U+FFFE and U+FFFF) are
    // left out.
    void WriteText(const char* pszText);
    void WriteIntText(int nValue);
    void WriteEscapedChar(unsigned nUnit);

    void WriteTextElement(const char* pszName, const char* pszText);
    void WriteIntElement(const char* pszName, int nValue);
    // "%.2lf" with a full stop whatever the locale.
    void WriteRealElement(const char* pszName, double fValue);

    // Writes the buffer to the file through a mirror beside it, so that a
    // failed write leaves no partial file under the name (and an old file
    // as it was). False when the file cannot be made or written.
    bool SaveToFile(const char* pszPath) const;

    // The document written so far.
    const char* GetData() const { return m_pBuffer.get(); }
    int GetLength() const { return m_nUsed; }
    int GetCapacity() const { return m_nCapacity; }
    size_t GetOpenCount() const { return m_nOpenCount; }

private:
    // Appends bytes of fixed markup, growing by kGrowth when they would
    // reach the capacity.
    void PutMarkup(const char* pszMarkup);
    void PutEncoded(uint32_t nCodePoint);

    std::unique_ptr<char[]> m_pBuffer;
    int m_nUsed = 0;
    int m_nCapacity = 0;
    std::vector<OpenElement> m_openElements; // the innermost last
    uint64_t m_nOpenCount = 0;
};

} // namespace qv
