// Fonts: the LOGFONT record (with a 256-byte UTF-8 face name) and CFont,
// which realises it as a QFont for a paint device and measures text with it.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <optional>

class QPaintDevice;
class QPainter;

namespace qv {

// Room for a face name in UTF-8 with its terminating zero.
inline constexpr int LF_FACESIZE = 256;

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
// Each byte b of a text stands for the character U+F000 + b (music fonts).
inline constexpr BYTE SYMBOL_CHARSET = 2;

struct LOGFONT {
    LONG lfHeight;      // character height in device pixels; the sign is ignored
    LONG lfWidth;       // average character width; 0 = natural
    LONG lfEscapement;  // stored only
    LONG lfOrientation; // 0, or 900 for text running upward
    LONG lfWeight;      // 0 = default, else 100 to 900
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE]; // UTF-8, NUL-terminated
};
static_assert(sizeof(LOGFONT) == 284, "LOGFONT keeps the layout of stored font records");

// The private-use character that stands for byte b of a symbol-font text.
constexpr char16_t SymbolChar(BYTE b)
{
    return char16_t(0xF000 | b);
}

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    // No handle; the record is cleared.
    CFont();
    ~CFont() override;

    // Fills the record field by field; the face keeps at most 255 bytes
    // (never a partial character). TRUE.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, const char* lpszFacename);
    // Copies the 284 bytes; FALSE for null.
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    // The record of a QFont as seen on pDevice; FALSE without a device.
    BOOL CreateFromQFont(const QFont& font, const QPaintDevice* pDevice);
    // Copies the record out; FALSE for null.
    BOOL GetLogFont(LOGFONT* pLogFont) const;
    // Null buffer: the record size; a smaller count: 0; else copies the
    // record and returns 1.
    virtual int GetObject(int nCount, void* lpObject) const;
    // ANSI_VAR_FONT and DEFAULT_GUI_FONT: "Arial" at height -10.
    BOOL CreateStockObject(int nIndex) override;

    const LOGFONT& GetLogFontRef() const { return m_logFont; }

    // The Qt font for a device: the face, the weight rounded up to Qt's
    // steps, a point size that gives |lfHeight| pixels at the device's
    // vertical DPI (a null device counts as 96 DPI), and the style flags.
    // Built once per font and resolution and kept until the record changes.
    QFont GetQFont(const QPaintDevice* pDevice) const;
    // The metrics of GetQFont on that device, kept the same way.
    const QFontMetrics& GetMetrics(const QPaintDevice* pDevice) const;
    void SelectIntoPainter(QPainter* pPainter) const;

    // The first nCount bytes as the characters they stand for: symbol
    // characters for SYMBOL_CHARSET, else decoded as UTF-8.
    QString DecodeText(const char* lpszText, int nCount) const;
    // The advance width of the first nCount bytes on the painter's device.
    int GetTextWidth(QPainter* pPainter, const char* lpszText, int nCount) const;
    // The number of leading bytes whose width stays within nLimit: k - 1 for
    // the first prefix of k bytes that is wider; nCount when none is.
    int GetFitCount(QPainter* pPainter, const char* lpszText, int nCount, int nLimit) const;

    // "<face> Bold Italic", "<face> Italic", "<face> Bold" or the face.
    static CString StyledFaceName(const char* lpszFace, BOOL bItalic, BOOL bBold);

private:
    struct Realised {
        int nDpiY;
        QFont font;
        std::optional<QFontMetrics> metrics;
    };
    const Realised& Realise(const QPaintDevice* pDevice) const;
    void SetFaceName(const char* lpszFace);

    LOGFONT m_logFont;
    mutable std::optional<Realised> m_realised; // cleared whenever the record changes
};

} // namespace qv
