#include "XmlWriter.h"

#include "Mac/MacMFC/IO/WholeFile.h"

#include <QtCore/QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qv {

namespace {

// Numbers in the file use a full stop as decimal separator, whatever the
// locale's printf writes.
void ReplaceDecimalCommas(char* pszText)
{
    for (char* p = pszText; *p != '\0'; ++p) {
        if (*p == ',')
            *p = '.';
    }
}

} // namespace

CXmlWriter::CXmlWriter() : m_pBuffer(new char[kGrowth]), m_nCapacity(kGrowth) {}

CXmlWriter::~CXmlWriter() = default;

void CXmlWriter::Reserve(int n)
{
    if (m_nUsed + n < m_nCapacity)
        return;
    // Steps of at least kGrowth, and of half the buffer once it is large: a
    // file of megabytes grown by fixed steps would copy its whole text again
    // for every step (quadratic in its size).
    const int nNewCapacity = m_nCapacity + std::max({n, int(kGrowth), m_nCapacity / 2});
    std::unique_ptr<char[]> pNew(new char[size_t(nNewCapacity)]);
    std::memcpy(pNew.get(), m_pBuffer.get(), size_t(m_nUsed));
    m_pBuffer = std::move(pNew);
    m_nCapacity = nNewCapacity;
}

void CXmlWriter::PutByte(BYTE byte)
{
    Reserve(1);
    m_pBuffer[size_t(m_nUsed++)] = char(byte);
}

void CXmlWriter::PutMarkup(const char* pszMarkup)
{
    const int nLength = int(std::strlen(pszMarkup));
    Reserve(nLength);
    std::memcpy(m_pBuffer.get() + m_nUsed, pszMarkup, size_t(nLength));
    m_nUsed += nLength;
}

void CXmlWriter::NewLine()
{
    PutMarkup("\r\n");
    for (uint64_t i = 0; i < m_nOpenCount; ++i)
        PutByte('\t');
}

void CXmlWriter::WriteDeclaration(bool bStandalone)
{
    PutMarkup("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"");
    PutMarkup(bStandalone ? "yes" : "no");
    PutMarkup("\"?>\r\n");
}

void CXmlWriter::WriteDoctype(const char* pszText)
{
    PutMarkup("<!DOCTYPE ");
    PutMarkup(pszText);
    PutMarkup(">\r\n");
}

void CXmlWriter::WriteCommentBanner()
{
    PutMarkup("<!--\r\n");
    PutMarkup(std::string(59, '=').c_str());
    PutMarkup("\r\n-->\r\n");
}

void CXmlWriter::StartElement(const char* pszName, bool bEmpty, bool bKeepOpen)
{
    if (!m_openElements.empty())
        m_openElements.back().bHasChildElements = true;
    NewLine();
    PutMarkup("<");
    PutMarkup(pszName);
    m_openElements.push_back(OpenElement{pszName, false, bEmpty, false});
    ++m_nOpenCount;
    if (!bKeepOpen)
        CloseStartTag();
}

void CXmlWriter::CloseStartTag()
{
    OpenElement& element = m_openElements.back();
    element.bStartTagClosed = true;
    if (element.bEmpty) {
        PutMarkup("/>");
        m_openElements.pop_back();
        --m_nOpenCount;
    } else {
        PutMarkup(">");
    }
}

void CXmlWriter::EndElement()
{
    const OpenElement element = m_openElements.back();
    m_openElements.pop_back();
    --m_nOpenCount;
    if (element.bHasChildElements)
        NewLine();
    PutMarkup("</");
    PutMarkup(element.strName.c_str());
    PutMarkup(">");
}

void CXmlWriter::WriteAttribute(const char* pszName, const char* pszValue)
{
    PutMarkup(" ");
    PutMarkup(pszName);
    PutMarkup("=\"");
    WriteText(pszValue);
    PutMarkup("\"");
}

void CXmlWriter::WriteAttributeInt(const char* pszName, int nValue)
{
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%i", nValue);
    WriteAttribute(pszName, szValue);
}

void CXmlWriter::WriteAttributeReal(const char* pszName, double fValue)
{
    char szValue[400];
    std::snprintf(szValue, sizeof szValue, "%.4lf", fValue);
    ReplaceDecimalCommas(szValue);
    WriteAttribute(pszName, szValue);
}

void CXmlWriter::WriteAttributeColor(const char* pszName, COLORREF color)
{
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "#%02X%02X%02X", unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF),
                  unsigned((color >> 16) & 0xFF));
    WriteAttribute(pszName, szValue);
}

void CXmlWriter::PutEncoded(uint32_t nCodePoint)
{
    if (nCodePoint < 0x80) {
        PutByte(BYTE(nCodePoint));
    } else if (nCodePoint < 0x800) {
        PutByte(BYTE(0xC0 + (nCodePoint >> 6)));
        PutByte(BYTE(0x80 + (nCodePoint & 0x3F)));
    } else if (nCodePoint < 0x10000) {
        PutByte(BYTE(0xE0 + ((nCodePoint >> 12) & 0x0F)));
        PutByte(BYTE(0x80 + ((nCodePoint >> 6) & 0x3F)));
        PutByte(BYTE(0x80 + (nCodePoint & 0x3F)));
    } else {
        PutByte(BYTE(0xF0 + (nCodePoint >> 18)));
        PutByte(BYTE(0x80 + ((nCodePoint >> 12) & 0x3F)));
        PutByte(BYTE(0x80 + ((nCodePoint >> 6) & 0x3F)));
        PutByte(BYTE(0x80 + (nCodePoint & 0x3F)));
    }
}

void CXmlWriter::WriteEscapedChar(unsigned nUnit)
{
    switch (nUnit) {
    case '\n':
        // A line break as a character reference: readers keep it in element
        // text and attribute values alike (a literal one in an attribute
        // reaches them as a space).
        PutMarkup("&#10;");
        return;
    case '\r':
        // A carriage return typed into a text breaks its line as a line
        // feed does (WriteText makes CR LF one break).
        PutMarkup("&#10;");
        return;
    case '"':
        PutMarkup("&quot;");
        return;
    case '&':
        PutMarkup("&amp;");
        return;
    case '\'':
        PutMarkup("&apos;");
        return;
    case '<':
        PutMarkup("&lt;");
        return;
    case '>':
        PutMarkup("&gt;");
        return;
    default:
        // Control characters, lone surrogates and the non-characters U+FFFE
        // and U+FFFF have no place in an XML document, not even as a
        // reference: a file holding one is refused by every reader.
        if ((nUnit < 0x20 && nUnit != '\t') || (nUnit >= 0xD800 && nUnit <= 0xDFFF) || nUnit >= 0xFFFE)
            return;
        PutEncoded(nUnit & 0xFFFF);
        return;
    }
}

void CXmlWriter::WriteText(const char* pszText)
{
    // Plain ASCII, the usual case, needs no conversion: each byte is its
    // own UTF-16 unit.
    const char* p = pszText;
    while (*p != '\0' && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    if (*p == '\0') {
        for (p = pszText; *p != '\0'; ++p) {
            WriteEscapedChar(static_cast<unsigned char>(*p));
            if (p[0] == '\r' && p[1] == '\n')
                ++p;
        }
        return;
    }
    const QString strText = QString::fromUtf8(pszText);
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const char16_t unit = strText.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < strText.size() && strText.at(i + 1).isLowSurrogate()) {
            PutEncoded(QChar::surrogateToUcs4(unit, strText.at(i + 1).unicode()));
            ++i;
            continue;
        }
        WriteEscapedChar(unit);
        if (unit == u'\r' && i + 1 < strText.size() && strText.at(i + 1) == u'\n')
            ++i;
    }
}

void CXmlWriter::WriteIntText(int nValue)
{
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%i", nValue);
    PutMarkup(szValue);
}

void CXmlWriter::WriteTextElement(const char* pszName, const char* pszText)
{
    StartElement(pszName, false, false);
    WriteText(pszText);
    EndElement();
}

void CXmlWriter::WriteIntElement(const char* pszName, int nValue)
{
    StartElement(pszName, false, false);
    WriteIntText(nValue);
    EndElement();
}

void CXmlWriter::WriteRealElement(const char* pszName, double fValue)
{
    char szValue[400];
    std::snprintf(szValue, sizeof szValue, "%.2lf", fValue);
    ReplaceDecimalCommas(szValue);
    StartElement(pszName, false, false);
    PutMarkup(szValue);
    EndElement();
}

bool CXmlWriter::SaveToFile(const char* pszPath) const
{
    return WriteWholeFile(pszPath, m_pBuffer.get(), size_t(m_nUsed));
}

} // namespace qv
