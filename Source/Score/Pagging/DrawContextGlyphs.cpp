// The drawing context's fonts and its glyph and text primitives: every music
// symbol is one character of the music font, every music text one string of a
// text font whose size follows the staff size and the document's text settings.
#include "Score/Pagging/DrawContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Score/DurationChunk.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/TempoSymbol.h"
#include "Score/Trill.h"

#include <QtGui/QGlyphRun>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainterPath>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

namespace qv {

namespace {

// Alignments of the primitives: TA_ flags of the device context.
constexpr UINT kTopLeft = TA_TOP | TA_LEFT;
constexpr UINT kTopCentre = TA_TOP | TA_CENTER;
constexpr UINT kBottomCentre = TA_BOTTOM | TA_CENTER;
constexpr UINT kBaselineLeft = TA_BASELINE | TA_LEFT;
constexpr UINT kBaselineRight = TA_BASELINE | TA_RIGHT;
constexpr UINT kBaselineCentre = TA_BASELINE | TA_CENTER;
// Keeps the alignment the previous primitive left.
constexpr UINT kUnchanged = ~0u;

// Font kinds named in the code.
enum FontKind {
    FONT_MUSIC = 0,
    FONT_SIGN = 1,
    FONT_METRONOME = 3,
    FONT_TEMPO = 6,
    FONT_DYNAMICS = 9,
    FONT_CODA_TEXT = 10,
    FONT_EXPRESSION = 11,
    FONT_FRET_HALO = 13,
    FONT_FRET = 14,
    FONT_OCTAVE = 15,
    FONT_CHORD = 16,
    FONT_CHORD_ACCIDENTAL = 17,
    FONT_CHORD_SMALL = 18,
    FONT_CHORD_SMALL_ACCIDENTAL = 19,
    FONT_TAB_CLEF = 20,
};

// A document text setting, or its default where the document has none.
class TextSettings {
public:
    explicit TextSettings(const IPropertiesOwner* pDocument)
        : m_pSet(pDocument != nullptr ? pDocument->GetLocalSet() : nullptr), m_pDocument(pDocument)
    {
    }
    int Int(int nId, int nDefault) const
    {
        return Has<CPropertyItem_int>(nId) ? m_pDocument->GetLocalInt(PropertyId(nId)) : nDefault;
    }
    bool Bool(int nId, bool bDefault) const
    {
        return Has<CPropertyItem_bool>(nId) ? m_pDocument->GetLocalBool(PropertyId(nId)) != FALSE : bDefault;
    }
    CString String(int nId, const char* lpszDefault) const
    {
        if (!Has<CPropertyItem_string>(nId))
            return lpszDefault;
        const CString value = m_pDocument->GetLocalString(PropertyId(nId));
        return value.IsEmpty() ? CString(lpszDefault) : value;
    }

private:
    template <class Item>
    bool Has(int nId) const
    {
        return m_pSet != nullptr && m_pSet->FindTyped<Item>(PropertyId(nId)) != nullptr;
    }
    const CPropertySet* m_pSet;
    const IPropertiesOwner* m_pDocument;
};

// One group of the document's text settings: face, bold, italic, underline,
// size in percent at consecutive property ids.
struct TextGroup {
    int nFirstId;
    const char* lpszFace;
    bool bBold;
    bool bItalic;
};
constexpr TextGroup kMultiRestGroup = {8256, "Times New Roman", true, true};
constexpr TextGroup kTupletGroup = {8262, "Times New Roman", true, true};
constexpr TextGroup kDynamicsGroup = {8268, "Times New Roman", true, true};
constexpr TextGroup kCodaGroup = {8274, "Times New Roman", true, true};
constexpr TextGroup kTempoGroup = {8280, "Times New Roman", true, true};
constexpr TextGroup kExpressionGroup = {8286, "Times New Roman", false, true};
constexpr TextGroup kMeasureNumberGroup = {8293, "Arial", false, false};

constexpr int kOctaveFace = 8213;
constexpr int kOctaveSize = 8214;
constexpr int kChordFace = 8197;
constexpr int kChordItalic = 8198;
constexpr int kChordBold = 8200;
constexpr int kChordSize = 8201;

void Describe(LOGFONT& lf, const char* lpszFace, BYTE nCharSet, int nWeight, bool bItalic, bool bUnderline,
              int nHeight)
{
    // A character height of at least one pixel: a font of height 0 would take
    // the face's default size.
    lf.lfHeight = -std::max(1, nHeight);
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfCharSet = nCharSet;
    CopyTextToBuffer(lpszFace, lf.lfFaceName, LF_FACESIZE);
}

void DescribeGroup(LOGFONT& lf, const TextSettings& settings, const TextGroup& group, int nBaseHeight)
{
    const int id = group.nFirstId;
    const CString face = settings.String(id, group.lpszFace);
    Describe(lf, face, DEFAULT_CHARSET, settings.Bool(id + 1, group.bBold) ? FW_BOLD : 0,
             settings.Bool(id + 2, group.bItalic), settings.Bool(id + 3, false),
             settings.Int(id + 4, 100) * nBaseHeight / 100);
}

CString Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (int b : bytes)
        text.push_back(char(b));
    return CString(text);
}

// The raster painter takes glyphs smaller than this many pixels (squared, by
// the scale of its transform) from its glyph cache and fills larger ones as
// outlines that it builds from the font again at every call. A page's music
// glyphs are that large at a printing resolution, and building their outlines
// took a third of drawing a page.
constexpr qreal kOutlinedGlyphPixels = 64;

bool DrawnAsOutlines(const QPainter& painter, const QGlyphRun& run)
{
    // The painter's own call also draws underlines and the like.
    if (run.underline() || run.overline() || run.strikeOut())
        return false;
    const QTransform transform = painter.combinedTransform();
    const qreal pixels = run.rawFont().pixelSize();
    return transform.type() < QTransform::TxProject &&
           pixels * pixels * qAbs(transform.determinant()) >= kOutlinedGlyphPixels * kOutlinedGlyphPixels;
}

// The run's glyphs as one path, as the painter builds it: each glyph's
// outline at its place, filled by the non-zero rule.
QPainterPath GlyphRunOutline(const QGlyphRun& run)
{
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
        outline.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
    return outline;
}

// Draws the runs from the point; outlines keeps the runs' outlines from the
// first time they are filled as such.
void DrawGlyphRuns(QPainter* pPainter, const QList<QGlyphRun>& runs, QList<QPainterPath>* pOutlines, QPointF at)
{
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QGlyphRun& run = runs[i];
        if (!DrawnAsOutlines(*pPainter, run)) {
            pPainter->drawGlyphRun(at, run);
            continue;
        }
        // Filled as the painter fills a glyph run of this size: the same
        // outline at the same place with the pen's colour, antialiased when
        // text is (the raster painter turns antialiasing on for it; none of
        // the drawing's fonts refuses antialiasing).
        if (pOutlines->size() != runs.size()) {
            pOutlines->clear();
            for (const QGlyphRun& each : runs)
                pOutlines->append(GlyphRunOutline(each));
        }
        const QPainter::RenderHints hints = pPainter->renderHints();
        const bool bAntialiasText =
            hints.testFlag(QPainter::TextAntialiasing) && !hints.testFlag(QPainter::Antialiasing);
        if (bAntialiasText)
            pPainter->setRenderHint(QPainter::Antialiasing, true);
        pPainter->fillPath((*pOutlines)[i].translated(at), pPainter->pen().brush());
        if (bAntialiasText)
            pPainter->setRenderHint(QPainter::Antialiasing, false);
    }
}

} // namespace

// ------------------------------------------------------------------ fonts

// A font of the drawing, kept while its description stays the same, with the
// texts written in it as glyph runs ready to draw on a raster device of one
// resolution.
struct CDrawContext::CachedFont {
    struct Shaped {
        QList<QGlyphRun> runs; // placed from the left end of the baseline
        // The outline of each run, made the first time the text is drawn at
        // a size the painter fills as outlines (see DrawGlyphRuns).
        QList<QPainterPath> outlines;
        int nWidth = 0; // as the device context measures it
    };
    CFont font;
    int nHeight = 0;
    int nDpiY = 0;
    QHash<QString, Shaped> shaped;
};

struct CDrawContext::FontCache {
    // Enough for every kind at a few staff sizes and zooms; past it the
    // oldest sizes are of no use any more and all go.
    static constexpr size_t kMaxFonts = 96;
    static constexpr qsizetype kMaxShaped = 4096;
    // By the bytes of the whole description: a change of the document's text
    // settings, of the staff size or of the zoom gives another font.
    std::map<std::string, std::unique_ptr<CachedFont>> fonts;

    bool Holds(const CFont* pFont) const
    {
        return std::any_of(fonts.begin(), fonts.end(), [&](const auto& entry) { return &entry.second->font == pFont; });
    }
};

void CDrawContext::FontCacheDeleter::operator()(FontCache* pCache) const
{
    delete pCache;
}

void CDrawContext::PrepareFonts(CDC* pDC, int nStaffSpace, int nTextStaffSpace, double dScale)
{
    if (pDC != m_pFontDC || nStaffSpace != m_nFontStaffSpace || nTextStaffSpace != m_nFontTextSpace ||
        dScale != m_dFontScale) {
        DropFonts();
        m_pFontDC = pDC;
        m_nFontStaffSpace = nStaffSpace;
        m_nFontTextSpace = nTextStaffSpace;
        m_dFontScale = dScale;
        m_nFontScaleUnit = int(dScale * 16 / 3);
    }
    if (pDC != nullptr) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextAlign(kBaselineLeft);
    }
}

void CDrawContext::DropFonts()
{
    // The font device context gets back the font it had before our first one.
    if (m_pFontDC != nullptr && m_bFontSelected && m_pFontCache != nullptr &&
        m_pFontCache->Holds(m_pFontDC->GetCurrentFont()))
        m_pFontDC->SelectObject(m_pFontDCPreviousFont);
    m_bFontSelected = false;
    m_pFontDCPreviousFont = nullptr;
    m_nSelectedFontKind = -1;
    m_fonts.fill(nullptr);
    m_fontReady.fill(false);
}

int CDrawContext::GetFontHeight(int nKind) const
{
    if (nKind < 0 || nKind >= FONT_KIND_COUNT || !m_fontReady[size_t(nKind)])
        return 0;
    return m_fontHeights[size_t(nKind)];
}

LOGFONT CDrawContext::GetFontDescription(int nKind) const
{
    LOGFONT lf;
    std::memset(&lf, 0, sizeof(lf));
    const TextSettings settings(m_pDocument);
    const int s = m_nFontStaffSpace;
    const int t = m_nFontTextSpace;
    const int u = m_nFontScaleUnit;
    const int chordWeight = settings.Bool(kChordBold, false) ? FW_BOLD : 0;
    const bool bChordItalic = settings.Bool(kChordItalic, false);
    const int chordSize = settings.Int(kChordSize, 100);
    switch (nKind) {
    case 0:
        Describe(lf, kMusicFontFace, SYMBOL_CHARSET, 0, false, false, s * 440 / 75);
        break;
    case 1:
        Describe(lf, kMusicFontFace, SYMBOL_CHARSET, 0, false, false,
                 settings.Int(kCodaGroup.nFirstId + 4, 100) * (s * 576 / 75) / 100);
        break;
    case 2:
        Describe(lf, "Times New Roman", DEFAULT_CHARSET, FW_BOLD, true, false, s * 160 / 75);
        break;
    case 3:
        Describe(lf, "Times New Roman", DEFAULT_CHARSET, FW_BOLD, true, false, s * 240 / 75);
        break;
    case 4:
        DescribeGroup(lf, settings, kMeasureNumberGroup, t * 120 / 75);
        break;
    case 5:
        Describe(lf, "Arial", DEFAULT_CHARSET, FW_BOLD, false, false, s * 168 / 75);
        break;
    case 6:
        DescribeGroup(lf, settings, kTempoGroup, t * 216 / 75);
        break;
    case 7:
        DescribeGroup(lf, settings, kMultiRestGroup, s * 308 / 75);
        break;
    case 8:
        DescribeGroup(lf, settings, kTupletGroup, s * 160 / 75);
        break;
    case 9:
        DescribeGroup(lf, settings, kDynamicsGroup, t * 200 / 75);
        break;
    case 10:
        DescribeGroup(lf, settings, kCodaGroup, s * 208 / 75);
        break;
    case 11:
        DescribeGroup(lf, settings, kExpressionGroup, t * 192 / 75);
        break;
    case 12:
        Describe(lf, "Arial", DEFAULT_CHARSET, 0, false, false, s * 160 / 75);
        break;
    case 13:
        Describe(lf, "Arial", DEFAULT_CHARSET, FW_BOLD, false, false, s * 100 / 75);
        break;
    case 14:
        Describe(lf, "Arial", DEFAULT_CHARSET, 0, false, false, s * 100 / 75);
        break;
    case 15:
        Describe(lf, settings.String(kOctaveFace, "Times New Roman"), DEFAULT_CHARSET, FW_BOLD, true, false,
                 (settings.Int(kOctaveSize, 100) * (s * 240 / 75) / 100 * 60 + 50) / 100);
        break;
    case 16:
        Describe(lf, settings.String(kChordFace, "Times New Roman"), DEFAULT_CHARSET, chordWeight, bChordItalic,
                 false, chordSize * (u * 200 / 75) / 100);
        break;
    case 17:
        Describe(lf, kMusicFontFace, SYMBOL_CHARSET, chordWeight, bChordItalic, false,
                 chordSize * (u * 408 / 75) / 100);
        break;
    case 18:
        Describe(lf, settings.String(kChordFace, "Times New Roman"), DEFAULT_CHARSET, chordWeight, bChordItalic,
                 false, chordSize * u * 2 / 100);
        break;
    case 19:
        Describe(lf, kMusicFontFace, SYMBOL_CHARSET, chordWeight, bChordItalic, false,
                 chordSize * (u * 306 / 75) / 100);
        break;
    case 20:
        Describe(lf, "Arial", DEFAULT_CHARSET, FW_BOLD, true, false, s * 160 / 75);
        break;
    default:
        break;
    }
    return lf;
}

void CDrawContext::SelectFont(int nKind)
{
    if (m_pFontDC == nullptr || nKind < 0 || nKind >= FONT_KIND_COUNT)
        return;
    const size_t k = size_t(nKind);
    if (!m_fontReady[k]) {
        const LOGFONT lf = GetFontDescription(nKind);
        if (m_pFontCache == nullptr)
            m_pFontCache.reset(new FontCache);
        auto& fonts = m_pFontCache->fonts;
        const std::string key(reinterpret_cast<const char*>(&lf), sizeof(lf));
        auto found = fonts.find(key);
        if (found == fonts.end()) {
            if (fonts.size() >= FontCache::kMaxFonts) {
                // None of them may stay selected in the device context.
                DropFonts();
                fonts.clear();
            }
            if (lf.lfCharSet == SYMBOL_CHARSET)
                RegisterMusicFont();
            auto pFont = std::make_unique<CachedFont>();
            pFont->font.CreateFontIndirect(&lf);
            pFont->nHeight = std::abs(int(lf.lfHeight));
            found = fonts.emplace(key, std::move(pFont)).first;
        }
        m_fonts[k] = found->second.get();
        m_fontHeights[k] = found->second->nHeight;
        m_fontReady[k] = true;
    }
    CFont* pPrevious = m_pFontDC->SelectObject(&m_fonts[k]->font);
    m_nSelectedFontKind = nKind;
    if (!m_bFontSelected) {
        m_pFontDCPreviousFont = pPrevious;
        m_bFontSelected = true;
    }
}

// ------------------------------------------------------------------ writing

void CDrawContext::Write(int x, int y, UINT nAlign, const CString& text)
{
    if (m_pFontDC == nullptr || text.IsEmpty())
        return;
    if (nAlign != kUnchanged)
        m_pFontDC->SetTextAlign(nAlign);
    // Out of the painter's clip by more than any alignment could move it: no
    // character is wider than twice its height, no glyph reaches further
    // than twice the height from its baseline.
    if (const CFont* pFont = m_pFontDC->GetCurrentFont()) {
        const int h = std::abs(int(pFont->GetLogFontRef().lfHeight));
        const int reach = 2 * h * (text.GetLength() + 1);
        if (pFont->GetLogFontRef().lfOrientation == 0 && IsCulled(x - reach, y - 2 * h, x + reach, y + 2 * h))
            return;
    }
    if (!WriteShaped(x, y, text))
        m_pFontDC->TextOut(x, y, text);
}

bool CDrawContext::WriteShaped(int x, int y, const CString& text)
{
    // Only the raster devices of the screen and of images: a printer or a
    // PDF file takes its text through the device context as before, and so
    // does a device context of a class of its own (one that watches or
    // redirects what is written).
    const std::type_info& dcClass = typeid(*m_pFontDC);
    if (dcClass != typeid(CDC) && dcClass != typeid(CPaintDC))
        return false;
    QPainter* pPainter = m_pFontDC->m_hDC;
    if (pPainter == nullptr || pPainter->paintEngine() == nullptr ||
        pPainter->paintEngine()->type() != QPaintEngine::Raster || m_nSelectedFontKind < 0 ||
        m_pFontCache == nullptr)
        return false;
    CachedFont* pEntry = m_fonts[size_t(m_nSelectedFontKind)];
    CFont* pFont = pEntry != nullptr ? &pEntry->font : nullptr;
    if (pFont == nullptr || m_pFontDC->GetCurrentFont() != pFont)
        return false;
    const LOGFONT& lf = pFont->GetLogFontRef();
    if (lf.lfWidth != 0 || lf.lfOrientation != 0 || lf.lfEscapement != 0)
        return false;
    const QPaintDevice* pDevice = pPainter->device();
    const int nDpiY = pDevice != nullptr ? pDevice->logicalDpiY() : 96;
    if (pEntry->nDpiY != nDpiY) {
        pEntry->shaped.clear();
        pEntry->nDpiY = nDpiY;
    }
    const QString decoded = pFont->DecodeText(text, text.GetLength());
    auto found = pEntry->shaped.find(decoded);
    if (found == pEntry->shaped.end()) {
        if (pEntry->shaped.size() >= FontCache::kMaxShaped)
            pEntry->shaped.clear();
        // Laid out as the painter would lay it out for its device, with the
        // glyphs moved from the line's top onto its baseline.
        QTextLayout layout(decoded, pFont->GetQFont(pDevice), const_cast<QPaintDevice*>(pDevice));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        CachedFont::Shaped shaped;
        shaped.nWidth = pFont->GetTextWidth(pPainter, text, text.GetLength());
        if (line.isValid()) {
            const qreal ascent = line.ascent();
            for (QGlyphRun run : layout.glyphRuns()) {
                QList<QPointF> positions = run.positions();
                for (QPointF& position : positions)
                    position.ry() -= ascent;
                run.setPositions(positions);
                shaped.runs.append(run);
            }
        }
        found = pEntry->shaped.insert(decoded, shaped);
    }

    // The device context's placement of text that is neither stretched nor
    // turned, to the pixel.
    const CPoint origin = m_pFontDC->GetViewportOrg();
    x += origin.x;
    y += origin.y;
    const float w = float(found->nWidth);
    const UINT nAlign = m_pFontDC->GetTextAlign();
    if ((nAlign & TA_CENTER) == TA_CENTER)
        x = int(float(x) - w * 0.5f);
    else if ((nAlign & TA_CENTER) == TA_RIGHT)
        x = int(float(x) - w);
    if ((nAlign & TA_BASELINE) == TA_TOP)
        y = int(float(y) + float(std::abs(lf.lfHeight)));
    else if ((nAlign & TA_BASELINE) == TA_BOTTOM)
        y = int(float(y) - float(std::abs(lf.lfHeight / 4)));

    const QColor colour = FromCOLORREF(m_pFontDC->GetTextColor());
    if (lf.lfCharSet == SYMBOL_CHARSET && (pPainter->brush().style() != Qt::SolidPattern || pPainter->brush().color() != colour))
        pPainter->setBrush(colour);
    const QPen previous = pPainter->pen();
    if (previous.style() != Qt::SolidLine || previous.color() != colour || previous.widthF() != 0.0)
        pPainter->setPen(QPen(colour, 0));
    DrawGlyphRuns(pPainter, found->runs, &found->outlines, QPointF(x, y));
    pPainter->setPen(previous);
    return true;
}


void CDrawContext::WriteGlyph(int x, int y, UINT nAlign, int nGlyphIndex)
{
    const int byte = MusicGlyphByte(nGlyphIndex);
    if (byte < 0)
        return;
    Write(x, y, nAlign, Bytes({byte}));
}

CSize CDrawContext::TextExtent(const CString& text) const
{
    return m_pFontDC != nullptr ? m_pFontDC->GetTextExtent(text) : CSize(0, 0);
}

int CDrawContext::TextWidth(const CString& text) const
{
    return TextExtent(text).cx;
}

// ------------------------------------------------------------------ glyph primitives

void CDrawContext::GlyphAccidental(int x, int y, int nCode, bool bRightAligned)
{
    const int glyph = AccidentalGlyph(nCode, false);
    if (m_pFontDC == nullptr || glyph < 0)
        return;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, bRightAligned ? kBaselineRight : kBaselineCentre, glyph);
}

void CDrawContext::GlyphGraceAccidental(int x, int y, int nCode, bool bRightAligned)
{
    const int glyph = AccidentalGlyph(nCode, true);
    if (m_pFontDC == nullptr || glyph < 0)
        return;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, bRightAligned ? kBaselineRight : kBaselineCentre, glyph);
}

void CDrawContext::GlyphArticulation(int x, int y, int nKind, bool bAbove)
{
    static constexpr int kGlyphs[] = {GLYPH_DOT, GLYPH_TENUTO, GLYPH_ACCENT, GLYPH_STRONG_ACCENT_ABOVE,
                                      GLYPH_MORDENT, GLYPH_INVERTED_MORDENT, GLYPH_DOWN_BOW, GLYPH_UP_BOW,
                                      GLYPH_TURN, GLYPH_FERMATA_ABOVE};
    if (m_pFontDC == nullptr || nKind < 0 || nKind > 9)
        return;
    int glyph = kGlyphs[nKind];
    if (!bAbove && nKind == 3)
        glyph = GLYPH_STRONG_ACCENT_BELOW;
    if (!bAbove && nKind == 9)
        glyph = GLYPH_FERMATA_BELOW;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, kBaselineCentre, glyph);
}

void CDrawContext::GlyphBracketEnd(bool bUpper, int x, int y)
{
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, kBaselineLeft, bUpper ? GLYPH_BRACKET_TOP : GLYPH_BRACKET_BOTTOM);
}

void CDrawContext::GlyphMark(int x, int y, int nGlyph, bool bCentred)
{
    if (m_pFontDC == nullptr)
        return;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, bCentred ? kBaselineCentre : kBaselineLeft, nGlyph);
}

void CDrawContext::GlyphBreath(int x, int y, int nShape)
{
    static constexpr int kShapes[] = {GLYPH_BREATH, GLYPH_BREATH_TICK, GLYPH_UP_BOW, GLYPH_CAESURA,
                                      GLYPH_CAESURA_CURVED};
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, kBaselineLeft, kShapes[nShape >= 0 && nShape <= 4 ? nShape : 0]);
}

void CDrawContext::GlyphClef(int nClefKind, bool bSmall, int x, int y)
{
    if (m_pFontDC == nullptr)
        return;
    const int s = m_nFontStaffSpace;
    switch (nClefKind) {
    case 1:
    case 2:
    case 4: {
        const int glyph = nClefKind == 1 ? GLYPH_CLEF_G : nClefKind == 2 ? GLYPH_CLEF_F : GLYPH_CLEF_C;
        SelectFont(FONT_MUSIC);
        WriteGlyph(x, y, kBaselineLeft, bSmall ? glyph + 3 : glyph);
        break;
    }
    case 10:
        // The small percussion clef has a glyph of its own: three entries after
        // the percussion clef lies the up-bow.
        SelectFont(FONT_MUSIC);
        WriteGlyph(x + s, y, kBaselineLeft, bSmall ? GLYPH_CLEF_PERCUSSION_SMALL : GLYPH_CLEF_PERCUSSION);
        break;
    case 11:
        SelectFont(FONT_TAB_CLEF);
        Write(x + s, y, kBaselineCentre, "T");
        Write(x + s, y + 2 * s - (3 * s) / 8, kBaselineCentre, "A");
        Write(x + s, y + 2 * s + (5 * s) / 4, kBaselineCentre, "B");
        break;
    default:
        break;
    }
}

void CDrawContext::GlyphCoda(int x, int y)
{
    SelectFont(FONT_SIGN);
    WriteGlyph(x, y, kBaselineCentre, GLYPH_CODA);
}

void CDrawContext::GlyphSegno(int x, int y)
{
    SelectFont(FONT_SIGN);
    WriteGlyph(x, y, kBaselineCentre, GLYPH_SEGNO);
}

void CDrawContext::GlyphDot(int x, int y)
{
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y + m_nFontStaffSpace / 3, kBaselineCentre, GLYPH_DOT);
}

void CDrawContext::GlyphFlags(int x, int y, int nCount, bool bDown)
{
    GlyphFromList(x, y, nCount - 1, bDown ? std::vector<int>{90, 125, 127} : std::vector<int>{89, 124, 126});
}

void CDrawContext::GlyphGraceFlags(int x, int y, int nCount, bool bDown)
{
    GlyphFromList(x, y, nCount - 1, bDown ? std::vector<int>{145, 147, 149} : std::vector<int>{144, 146, 148});
}

void CDrawContext::GlyphFromList(int x, int y, int nIndex, const std::vector<int>& glyphs)
{
    if (m_pFontDC == nullptr || glyphs.empty())
        return;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, kBaselineLeft, glyphs[size_t(std::clamp(nIndex, 0, int(glyphs.size()) - 1))]);
}

void CDrawContext::GlyphGraceHead(int x, int y, bool bLeftOfStem, int nShift)
{
    SelectFont(FONT_MUSIC);
    WriteGlyph(bLeftOfStem ? x + nShift : x, y + m_nFontStaffSpace / 4, bLeftOfStem ? kBaselineRight : kBaselineLeft,
               GLYPH_GRACE_HEAD);
}

void CDrawContext::GlyphNoteHead(int x, int y, int nShape, bool bLeftOfStem, bool bOpen, int nShift)
{
    const int s = m_nFontStaffSpace;
    const int glyph = HeadKindGlyph(nShape, bOpen);
    if (glyph < 0)
        return;
    SelectFont(FONT_MUSIC);
    WriteGlyph(bLeftOfStem ? x + nShift : x, y + (s + 1) / 2 + 1, bLeftOfStem ? kBaselineRight : kBaselineLeft,
               glyph);
}

void CDrawContext::GlyphWholeHead(int x, int y, int nDurationCode, bool bLeftOfStem)
{
    // Duration code 1 is the breve, 2 the whole note; no other code has a whole head.
    if (m_pFontDC == nullptr || (nDurationCode != 1 && nDurationCode != 2))
        return;
    const int s = m_nFontStaffSpace;
    const int baseline = y + (s + 1) / 2 + 1 + (nDurationCode == 1 ? (s + 2) / 4 : 0);
    SelectFont(FONT_MUSIC);
    WriteGlyph(bLeftOfStem ? x + s / 4 : x - s / 4, baseline, bLeftOfStem ? kBaselineRight : kBaselineLeft,
               nDurationCode + 9);
}

void CDrawContext::GlyphLongaHead(int x, int y, bool bLeftOfStem, bool bStemDown)
{
    if (m_pFontDC == nullptr)
        return;
    const int s = m_nFontStaffSpace;
    SelectFont(FONT_MUSIC);
    WriteGlyph(bLeftOfStem ? x + s / 4 : x - s / 4, y + (s + 1) / 2 + 1 + (s + 2) / 4,
               bLeftOfStem ? kBaselineRight : kBaselineLeft, bStemDown ? GLYPH_LONGA_HEAD_DOWN : GLYPH_LONGA_HEAD_UP);
}

void CDrawContext::GlyphNoteSymbol(int x, int y, int nFlagCount, bool bDown)
{
    if (m_pFontDC == nullptr || nFlagCount < 1 || nFlagCount > 5)
        return;
    const int s = m_nFontStaffSpace;
    SelectFont(FONT_MUSIC);
    if (bDown)
        WriteGlyph(x, y + s / 2, kBaselineLeft, GLYPH_FLAG_DOWN_1 - 1 + nFlagCount);
    else
        WriteGlyph(x, y + 3 * s, kBaselineLeft, GLYPH_FLAG_UP_1 - 1 + nFlagCount);
}

void CDrawContext::GlyphMultiRest(int x, int y)
{
    const int s = m_nFontStaffSpace;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y + s / 4 + s / 2, kBaselineCentre, GLYPH_MULTI_REST);
}

void CDrawContext::GlyphMeasureMark(int x, int y)
{
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, kBaselineCentre, GLYPH_MEASURE_REPEAT);
}

void CDrawContext::GlyphProgramChange(int x, int y, bool bFlag)
{
    SelectFont(FONT_MUSIC);
    if (bFlag)
        WriteGlyph(x, y, kBaselineCentre, GLYPH_PROGRAM_CHANGE_ABOVE);
    else
        WriteGlyph(x, int(y + 3.5 * m_nFontStaffSpace), kBaselineCentre, GLYPH_PROGRAM_CHANGE_BELOW);
}

void CDrawContext::GlyphPedal(int x, int y, int nPedalKind)
{
    if (m_pFontDC == nullptr || nPedalKind < 0 || nPedalKind > 1)
        return;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y + m_nFontStaffSpace, kBaselineLeft, GLYPH_PEDAL_UP - nPedalKind);
}

void CDrawContext::GlyphRest(int x, int y, int nDurationCode)
{
    if (m_pFontDC == nullptr)
        return;
    if (nDurationCode == kLongaCode) {
        // From the second line to the fourth, about the middle line.
        SelectFont(FONT_MUSIC);
        WriteGlyph(x, y, kBaselineLeft, GLYPH_REST_LONGA);
        return;
    }
    if (nDurationCode < 1 || nDurationCode > 9)
        return;
    const int s = m_nFontStaffSpace;
    switch (nDurationCode) {
    case 2:
        y -= s;
        break;
    case 4:
    case 6:
    case 7:
    case 8:
        y += s + s / 2;
        break;
    case 5:
        y += s;
        break;
    case 9:
        y += 2 * s;
        break;
    default:
        break;
    }
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y, kBaselineLeft, GLYPH_REST_BREVE - 1 + nDurationCode);
}

void CDrawContext::GlyphTimeSignature(int x, int y, int nNumerator, int nDenominator)
{
    if (m_pFontDC == nullptr)
        return;
    const int s = m_nFontStaffSpace;
    SelectFont(FONT_MUSIC);
    if (nDenominator == 0) {
        WriteGlyph(x, y + s, kBaselineCentre, nNumerator == 2 ? GLYPH_CUT_TIME : GLYPH_COMMON_TIME);
        return;
    }
    // The digits of the time-signature set are the bytes of the digit characters.
    const auto digits = [](int n) { return CString(std::to_string(n < 0 ? -(long long)n : n)); };
    Write(x, y, kBaselineCentre, digits(nNumerator));
    Write(x, y + 2 * s, kBaselineCentre, digits(nDenominator));
}

void CDrawContext::GlyphCompositeTimeSignature(int x, int y, const std::vector<std::pair<std::string, int>>& terms)
{
    if (m_pFontDC == nullptr || terms.empty())
        return;
    const int s = m_nFontStaffSpace;
    SelectFont(FONT_MUSIC);
    // The music font has no plus sign: a cross of bars a staff space wide,
    // a space kept for it between the figures of a beats text.
    const auto figures = [](const std::string& text) {
        std::string digits;
        for (const char c : text)
            digits += c == '+' ? ' ' : c;
        return CString(digits.c_str());
    };
    const auto number = [](int n) { return CString(std::to_string(n).c_str()); };
    const int bar = std::max(1, s / 5);
    const auto drawPlus = [&](int xMid, int yMid) {
        FillBox(xMid - s / 2, yMid - bar / 2, xMid - s / 2 + s, yMid - bar / 2 + bar);
        FillBox(xMid - bar / 2, yMid - s / 2, xMid - bar / 2 + bar, yMid - s / 2 + s);
    };
    std::vector<int> widths;
    int total = 0;
    for (const auto& [beats, beatType] : terms) {
        widths.push_back(std::max(TextWidth(figures(beats)), TextWidth(number(beatType))));
        total += widths.back();
    }
    total += int(terms.size() - 1) * 2 * s;
    int left = x - total / 2;
    for (size_t i = 0; i < terms.size(); ++i) {
        const auto& [beats, beatType] = terms[i];
        const int centre = left + widths[i] / 2;
        const CString numerator = figures(beats);
        Write(centre, y, kBaselineCentre, numerator);
        const int start = centre - TextWidth(numerator) / 2;
        for (size_t k = 0; k < beats.size(); ++k) {
            if (beats[k] == '+')
                drawPlus(start + (TextWidth(figures(beats.substr(0, k))) + TextWidth(figures(beats.substr(0, k + 1)))) / 2,
                         y - s);
        }
        Write(centre, y + 2 * s, kBaselineCentre, number(beatType));
        left += widths[i];
        if (i + 1 < terms.size()) {
            drawPlus(left + s, y);
            left += 2 * s;
        }
    }
}

void CDrawContext::GlyphTremolo(int x, int y, int nStrokes, bool bOnStem)
{
    if (m_pFontDC == nullptr || nStrokes < 1 || nStrokes > 4)
        return;
    const int s = m_nFontStaffSpace;
    SelectFont(FONT_MUSIC);
    if (bOnStem)
        WriteGlyph(x, y + s + s / 2, kBottomCentre, 73 + nStrokes);
    else
        WriteGlyph(x, y + (s / 2) * (nStrokes - 5) - 3 * s, kTopCentre, 73 + nStrokes);
}

void CDrawContext::GlyphTrillAccidental(int x, int y, int nAccidentalCode)
{
    const int glyph = nAccidentalCode == TRILL_NATURAL ? GLYPH_TRILL_NATURAL
                      : nAccidentalCode == TRILL_FLAT  ? GLYPH_TRILL_FLAT
                      : nAccidentalCode == TRILL_SHARP ? GLYPH_TRILL_SHARP
                                                       : GLYPH_TRILL;
    SelectFont(FONT_MUSIC);
    WriteGlyph(x, y + m_nFontStaffSpace / 2, kBaselineLeft, glyph);
}

void CDrawContext::GlyphTrillWave(int x, int y, int nLength)
{
    if (m_pFontDC == nullptr)
        return;
    SelectFont(FONT_MUSIC);
    const CString wave = Bytes({MusicGlyphByte(GLYPH_TRILL_WAVE)});
    const int w = TextWidth(wave);
    if (w <= 0)
        return;
    // As many whole waves as the length holds, rounded to the nearest; a line
    // longer than any page is cut rather than built as a huge string.
    const int count = std::min((nLength + w / 2) / w, 100000);
    if (count <= 0)
        return;
    Write(x, y, kBaselineLeft, CString(std::string(size_t(count), char(MusicGlyphByte(GLYPH_TRILL_WAVE)))));
}

void CDrawContext::GlyphArpeggio(int x, int nTop, int nBottom, bool bArrow)
{
    if (m_pFontDC == nullptr)
        return;
    const int s = m_nFontStaffSpace;
    const int step = int(s * 2.35);
    if (step <= 0)
        return;
    SelectFont(FONT_MUSIC);
    const int g = (step - (nBottom - nTop) % step) / 2;
    // The wave fills the span from the bottom up, centred on whole steps.
    for (int h = nBottom; h >= nTop - g; h -= step)
        WriteGlyph(x, h + g, kBaselineRight, GLYPH_ARPEGGIO);
    if (bArrow) {
        const int w = int(s * 0.73);
        const POINT triangle[3] = {{x, nBottom + g - step / 16},
                                   {x - w, nBottom + g - step / 16},
                                   {x - w / 2, nBottom + step / 2 + g}};
        m_pFontDC->Polygon(triangle, 3);
    }
}

void CDrawContext::GlyphTempoMark(int x, int y, int nDurationCode, int nDots, int nBeatsPerMinute)
{
    if (m_pFontDC == nullptr)
        return;
    const int s = m_nFontStaffSpace;
    // The parts are laid side by side from x, so they are written left-aligned.
    SelectFont(FONT_MUSIC);
    const CString note = Bytes({nDurationCode == 3 ? MUSIC_BYTE_TEMPO_HALF : MUSIC_BYTE_TEMPO_QUARTER});
    Write(x, y, kBaselineLeft, note);
    int f = x + TextWidth(note);
    if (nDurationCode >= 5 && nDurationCode <= 9)
        WriteGlyph(f, y - s, kBaselineLeft, 9 + nDurationCode);
    if (nDots > 0) {
        const int n = std::min(nDots, 9);
        const CString dot = Bytes({MusicGlyphByte(GLYPH_DOT)});
        const CString dots(std::string(size_t(n), char(MusicGlyphByte(GLYPH_DOT))));
        const int d = TextWidth(dot);
        Write(f + d, y - s / 2, kBaselineLeft, dots);
        f += d + TextWidth(dots);
    }
    SelectFont(FONT_METRONOME);
    CString text;
    text.Format(" = %d  ", nBeatsPerMinute);
    Write(f, y, kBaselineLeft, text);
}

// ------------------------------------------------------------------ text primitives

void CDrawContext::TextCentred(int x, int y, int nKind, const CString& text)
{
    SelectFont(nKind);
    Write(x, y, kBaselineCentre, text);
}

void CDrawContext::TextLeft(int x, int y, int nKind, const CString& text)
{
    SelectFont(nKind);
    Write(x, y, kBaselineLeft, text);
}

void CDrawContext::TextRight(int x, int y, int nKind, const CString& text)
{
    SelectFont(nKind);
    Write(x, y, kBaselineRight, text);
}

void CDrawContext::TextTopCentred(int x, int y, int nKind, const CString& text)
{
    SelectFont(nKind);
    Write(x, y, kTopCentre, text);
}

void CDrawContext::TextTempoChange(int x, int y, int nKind)
{
    const char* text = nKind == 3 ? "accel." : nKind == 4 ? "decel." : nKind == 9 ? "rit." : nullptr;
    if (text == nullptr)
        return;
    SelectFont(FONT_TEMPO);
    Write(x, y + m_nFontStaffSpace / 2, kUnchanged, text);
}

void CDrawContext::TextTempoWord(int x, int y, int nKind)
{
    if (const char* pszWord = TempoWordName(nKind))
        TextTempo(x, y, pszWord);
}

// The word starts at its x, as its box does: written with whatever
// alignment the glyph before it left, it ended there or stood centred on
// it, over the metronome mark or the notes before.
void CDrawContext::TextTempo(int x, int y, const CString& text)
{
    SelectFont(FONT_TEMPO);
    Write(x, y + m_nFontStaffSpace / 2, kBaselineLeft, text);
}

void CDrawContext::TextOttava(int x, int y, bool bAbove, int nOctaves)
{
    SelectFont(FONT_OCTAVE);
    const char* const pszSign = nOctaves == 3   ? (bAbove ? "22ma" : "22mb")
                                : nOctaves == 2 ? (bAbove ? "15ma" : "15mb")
                                : bAbove        ? "8va"
                                                : "8vb";
    Write(x, y + m_nFontStaffSpace / 2, kUnchanged, pszSign);
}

void CDrawContext::TextCrescendo(int x, int y, bool bCrescendo)
{
    SelectFont(FONT_DYNAMICS);
    Write(x, y + m_nFontStaffSpace / 2, kUnchanged, bCrescendo ? "crescendo" : "decrescendo");
}

void CDrawContext::TextDynamicMark(int x, int y, int nKind)
{
    static constexpr const char* kMarks[] = {"ppp", "pp", "p",  "mp",   "mf",   "f", "ff",
                                             "fff", "sf", "sfz", "pppp", "ffff", "fp"};
    if (nKind < 3 || nKind > 15)
        return;
    SelectFont(FONT_DYNAMICS);
    Write(x, y + m_nFontStaffSpace / 2, nKind == 11 || nKind == 12 ? kBaselineCentre : kUnchanged, kMarks[nKind - 3]);
}

void CDrawContext::TextDynamicWords(int x, int y, const CString& text)
{
    SelectFont(FONT_DYNAMICS);
    Write(x, y + m_nFontStaffSpace / 2, kUnchanged, text);
}

void CDrawContext::TextExpression(int x, int y, const CString& text)
{
    SelectFont(FONT_EXPRESSION);
    Write(x, y + m_nFontStaffSpace / 2, kUnchanged, text);
}

void CDrawContext::TextToCoda(int x, int y)
{
    SelectFont(FONT_CODA_TEXT);
    Write(x, y, kBaselineRight, "To Coda");
    SelectFont(FONT_SIGN);
    WriteGlyph(x + m_nFontStaffSpace, y, kBaselineLeft, GLYPH_CODA);
}

void CDrawContext::TextChordSymbol(int x, int y, const CString& chordName, bool bSmall)
{
    if (m_pFontDC == nullptr || chordName.IsEmpty())
        return;
    const int textKind = bSmall ? FONT_CHORD_SMALL : FONT_CHORD;
    const int glyphKind = bSmall ? FONT_CHORD_SMALL_ACCIDENTAL : FONT_CHORD_ACCIDENTAL;
    struct Segment {
        CString text;
        int nKind;
        int nWidth;
        int nOffset;
    };
    // Every "b" is the music font's flat and every "#" its sharp; the runs of
    // other characters are text.
    std::vector<Segment> segments;
    const std::string name(chordName.GetString(), size_t(chordName.GetLength()));
    std::string run;
    const auto flushRun = [&] {
        if (run.empty())
            return;
        SelectFont(textKind);
        segments.push_back({CString(run), textKind, TextWidth(CString(run)), 0});
        run.clear();
    };
    for (char c : name) {
        if (c != 'b' && c != '#') {
            run.push_back(c);
            continue;
        }
        flushRun();
        SelectFont(glyphKind);
        const CString glyph = Bytes({MusicGlyphByte(c == 'b' ? GLYPH_FLAT : GLYPH_SHARP)});
        const CSize extent = TextExtent(glyph);
        segments.push_back({glyph, glyphKind, extent.cx, c == 'b' ? -(extent.cy / 10) : -(extent.cy / 6)});
    }
    flushRun();

    int total = 0;
    for (const Segment& segment : segments)
        total += segment.nWidth;
    // Centred on x as a whole, so each piece is written left-aligned.
    int x0 = x - total / 2;
    for (const Segment& segment : segments) {
        SelectFont(segment.nKind);
        Write(x0, y + segment.nOffset, kBaselineLeft, segment.text);
        x0 += segment.nWidth;
    }
}

void CDrawContext::TextTabFret(int x, int y, int nFret, int nHalo)
{
    if (m_pFontDC == nullptr)
        return;
    const int kind = nHalo != 0 ? FONT_FRET_HALO : FONT_FRET;
    SelectFont(kind);
    const int yText = y + (-2 * m_fontHeights[size_t(kind)]) / 3;
    if (nHalo == 0) {
        CString text;
        text.Format("%i", nFret);
        Write(x, yText, kTopCentre, text);
        return;
    }
    const CString halo = nFret < 10 ? "0" : "00";
    for (int dx : {nHalo / 2, -(nHalo / 2), nHalo, -nHalo})
        Write(x + dx, yText, kTopCentre, halo);
}

void CDrawContext::TextTabHalo(int x, int y, const CString& text, int nHalo)
{
    if (m_pFontDC == nullptr)
        return;
    const int kind = nHalo != 0 ? FONT_FRET_HALO : FONT_FRET;
    SelectFont(kind);
    const int yText = y + (-2 * m_fontHeights[size_t(kind)]) / 3;
    if (nHalo == 0) {
        Write(x, yText, kTopLeft, text);
        return;
    }
    for (int dy : {-(nHalo / 3), 0, nHalo / 3})
        for (int dx : {nHalo / 2, -(nHalo / 2), nHalo, -nHalo})
            Write(x + dx, yText + dy, kTopLeft, text);
}

} // namespace qv
