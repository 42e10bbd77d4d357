/*
 * Keeps a font as a LOGFONT record and turns it into a QFont only when it is needed for drawing or
 * measuring. The create calls fill the record and drop the cached realisation; Realise then builds
 * a QFont for the vertical DPI of the device in use and keeps it until the DPI or the record
 * changes. Metrics are added to that cache on first use. Text widths pass through DecodeText and
 * then GetMetrics, so they follow the record's character set and the device's DPI.
 */
#include "Mac/MacMFC/GDI/Font.h"

#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv {

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

namespace {

constexpr int kDefaultDpi = 96;

int DeviceDpiY(const QPaintDevice* pDevice)
{
    return pDevice != nullptr ? pDevice->logicalDpiY() : kDefaultDpi;
}

// Copies at most LF_FACESIZE - 1 bytes of a UTF-8 face and the terminating
// zero, stepping back rather than cutting a character in two.
void CopyFaceName(char* pDestination, const char* lpszFace)
{
    // A result of LF_FACESIZE means that no terminator was found in reach, so the name has to be
    // cut.
    std::size_t nLength = lpszFace != nullptr ? strnlen(lpszFace, LF_FACESIZE) : 0;
    if (nLength > LF_FACESIZE - 1) {
        nLength = LF_FACESIZE - 1;
        // A byte of the form 10xxxxxx continues a character. While the first byte left out is one,
        // the cut lies inside a character and moves back.
        while (nLength > 0 && (static_cast<unsigned char>(lpszFace[nLength]) & 0xC0) == 0x80)
            --nLength;
    }
    std::memcpy(pDestination, lpszFace != nullptr ? lpszFace : "", nLength);
    pDestination[nLength] = '\0';
}

// Qt's weight steps: a record weight is rounded up to the next hundred.
QFont::Weight QtWeight(LONG lfWeight)
{
    // 400 stays 400, 401 becomes 500, and anything above 900 is held at 900.
    const int step = std::min<LONG>((lfWeight + 99) / 100, 9) * 100;
    return static_cast<QFont::Weight>(step);
}

} // namespace

CFont::CFont()
{
    std::memset(&m_logFont, 0, sizeof(m_logFont));
}

CFont::~CFont() = default;

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, const char* lpszFacename)
{
    m_logFont.lfHeight = nHeight;
    m_logFont.lfWidth = nWidth;
    m_logFont.lfEscapement = nEscapement;
    m_logFont.lfOrientation = nOrientation;
    m_logFont.lfWeight = nWeight;
    m_logFont.lfItalic = bItalic;
    m_logFont.lfUnderline = bUnderline;
    m_logFont.lfStrikeOut = cStrikeOut;
    m_logFont.lfCharSet = nCharSet;
    m_logFont.lfOutPrecision = nOutPrecision;
    m_logFont.lfClipPrecision = nClipPrecision;
    m_logFont.lfQuality = nQuality;
    m_logFont.lfPitchAndFamily = nPitchAndFamily;
    // Also drops the cached font, which would otherwise still show the old record.
    SetFaceName(lpszFacename);
    Attach(this);
    return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (lpLogFont == nullptr)
        return FALSE;
    std::memcpy(&m_logFont, lpLogFont, sizeof(m_logFont));
    m_realised.reset();
    Attach(this);
    return TRUE;
}

BOOL CFont::CreateFromQFont(const QFont& font, const QPaintDevice* pDevice)
{
    if (pDevice == nullptr)
        return FALSE;
    std::memset(&m_logFont, 0, sizeof(m_logFont));
    SetFaceName(font.family().toUtf8().constData());
    const int weight = font.weight();
    // Only whole hundreds from 100 to 900 are kept; a weight of 450 becomes FW_NORMAL.
    m_logFont.lfWeight = weight % 100 == 0 && weight >= 100 && weight <= 900 ? weight : FW_NORMAL;
    // A font sized in pixels has no point size: its pixel size is the height.
    const double pixels = font.pointSizeF() > 0 ? std::trunc(pDevice->logicalDpiY() * font.pointSizeF() / 72.0)
                                                : double(font.pixelSize());
    // Stored negative: 10 points at 96 DPI give 13.33, cut to 13, so lfHeight is -13. Realise
    // turns that back into 9.75 points.
    m_logFont.lfHeight = -std::abs(LONG(pixels));
    m_logFont.lfItalic = font.italic() ? 1 : 0;
    m_logFont.lfUnderline = font.underline() ? 1 : 0;
    m_logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    Attach(this);
    return TRUE;
}

BOOL CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (pLogFont == nullptr)
        return FALSE;
    std::memcpy(pLogFont, &m_logFont, sizeof(m_logFont));
    return TRUE;
}

// With a null buffer it returns the size needed; on success it returns 1, not a byte count.
int CFont::GetObject(int nCount, void* lpObject) const
{
    if (lpObject == nullptr)
        return int(sizeof(LOGFONT));
    if (nCount < int(sizeof(LOGFONT)))
        return 0;
    std::memcpy(lpObject, &m_logFont, sizeof(m_logFont));
    return 1;
}

BOOL CFont::CreateStockObject(int nIndex)
{
    if (nIndex != ANSI_VAR_FONT && nIndex != DEFAULT_GUI_FONT)
        return FALSE;
    // Both indexes give the same font. Weight 0 leaves Qt's default weight in place, and height
    // -10 is 7.5 points at 96 DPI.
    return CreateFont(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

void CFont::SetFaceName(const char* lpszFace)
{
    CopyFaceName(m_logFont.lfFaceName, lpszFace);
    m_realised.reset();
}

// The cache holds one DPI at a time, so the returned reference is good only until a call with
// another DPI or a change of the record.
const CFont::Realised& CFont::Realise(const QPaintDevice* pDevice) const
{
    const int nDpiY = DeviceDpiY(pDevice);
    if (m_realised && m_realised->nDpiY == nDpiY)
        return *m_realised;

    QFont font;
    // The length is bounded because a record copied by CreateFontIndirect may have no terminating
    // zero.
    font.setFamily(QString::fromUtf8(m_logFont.lfFaceName, int(strnlen(m_logFont.lfFaceName, LF_FACESIZE))));
    if (m_logFont.lfWeight > 0)
        font.setWeight(QtWeight(m_logFont.lfWeight));
    // The sign of the height is ignored. A height of 0 keeps Qt's default size, since a point size
    // must be positive.
    const double pointSize = std::abs(double(m_logFont.lfHeight)) * 72.0 / nDpiY;
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setItalic(m_logFont.lfItalic != 0);
    font.setUnderline(m_logFont.lfUnderline != 0);
    font.setStrikeOut(m_logFont.lfStrikeOut != 0);
    m_realised.emplace(Realised{nDpiY, font, std::nullopt});
    return *m_realised;
}

QFont CFont::GetQFont(const QPaintDevice* pDevice) const
{
    return Realise(pDevice).font;
}

const QFontMetrics& CFont::GetMetrics(const QPaintDevice* pDevice) const
{
    const Realised& realised = Realise(pDevice);
    // Realise hands out a const reference, so the metrics are stored through m_realised, which is
    // the same object.
    if (!realised.metrics)
        m_realised->metrics.emplace(realised.font, pDevice);
    return *m_realised->metrics;
}

void CFont::SelectIntoPainter(QPainter* pPainter) const
{
    if (pPainter != nullptr)
        pPainter->setFont(GetQFont(pPainter->device()));
}

QString CFont::DecodeText(const char* lpszText, int nCount) const
{
    if (lpszText == nullptr || nCount <= 0)
        return QString();
    if (m_logFont.lfCharSet != SYMBOL_CHARSET)
        return QString::fromUtf8(lpszText, nCount);
    // Symbol fonts map each byte to one character, without UTF-8 decoding.
    QString text(nCount, Qt::Uninitialized);
    for (int i = 0; i < nCount; ++i)
        text[i] = QChar(SymbolChar(static_cast<BYTE>(lpszText[i])));
    return text;
}

int CFont::GetTextWidth(QPainter* pPainter, const char* lpszText, int nCount) const
{
    if (lpszText == nullptr || nCount <= 0)
        return 0;
    const QPaintDevice* pDevice = pPainter != nullptr ? pPainter->device() : nullptr;
    return GetMetrics(pDevice).horizontalAdvance(DecodeText(lpszText, nCount));
}

// Measures ever longer prefixes and stops at the first that is too wide. Prefix widths of 5, 11
// and 18 with a limit of 12 give 2. The count is in bytes; a negative nCount gives 0.
int CFont::GetFitCount(QPainter* pPainter, const char* lpszText, int nCount, int nLimit) const
{
    for (int k = 1; k <= nCount; ++k) {
        if (GetTextWidth(pPainter, lpszText, k) > nLimit)
            return k - 1;
    }
    return std::max(nCount, 0);
}

CString CFont::StyledFaceName(const char* lpszFace, BOOL bItalic, BOOL bBold)
{
    const char* face = lpszFace != nullptr ? lpszFace : "";
    CString name;
    // The combined case is tested first, or one of the single styles would claim it.
    if (bBold && bItalic)
        name.Format("%s Bold Italic", face);
    else if (bItalic)
        name.Format("%s Italic", face);
    else if (bBold)
        name.Format("%s Bold", face);
    else
        name = face;
    return name;
}

} // namespace qv
