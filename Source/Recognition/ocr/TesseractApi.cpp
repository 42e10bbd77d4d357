/*
 * Cuts page areas into pictures, runs Tesseract on them and turns its boxes back into page
 * positions. SetArea comes first: it hands the engine a picture and stores the area and the
 * picture's origin, which the later calls share. GetTextLines then analyses the layout, or
 * Recognize fills the engine for ReadWords and ReadSymbols, which walk its iterator and add the
 * origin to the boxes. ReadCharacters builds a picture of its own and changes the origin and the
 * segmentation mode, so SetArea and SetPageSegMode must run again before the next area is read.
 */
#include "Recognition/ocr/TesseractApi.h"

#include "Base/Logging.h"
#include "Image/Image.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <dlfcn.h>

namespace qv {

namespace {

// The system's language data (Debian's tesseract-ocr-eng and -deu).
constexpr const char* kSystemTessdata = "/usr/share/tesseract-ocr/5/tessdata";
constexpr const char* kLanguages = "eng+deu";

// Both files are required because the engine is started with the two languages together; a folder
// with only one of them counts as having none.
bool HoldsLanguageData(const QString& folder)
{
    return QFileInfo::exists(folder + "/eng.traineddata") && QFileInfo::exists(folder + "/deu.traineddata");
}

// Recognition reads its pages on as many threads as the machine has cores,
// and Tesseract reads small pictures: the threads its OpenMP runtime starts
// for every line only wait and spin beside them (a page took seconds on a
// busy machine), and a page read alone is no faster with them. With no
// active parallel level every parallel region of the runtime runs on the
// thread that enters it. libgomp keeps that level for each thread apart, so
// each thread that reads sets it for itself before its first region
// (OMP_THREAD_LIMIT would hold them all, but the runtime reads it when it
// is loaded, before the program starts). The runtime comes with the
// library; it is asked by name so that nothing else links to it.
void RunTesseractOnCallingThread()
{
    using SetLevels = void (*)(int);
    // The lookup runs once for the process. Without a loaded OpenMP runtime the pointer is null
    // and no level is set.
    static const auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    thread_local bool bSet = false;
    if (set && !bSet)
        set(0);
    bSet = true;
}

// Tesseract hands out texts the caller deletes.
CString TakeText(char* pszText)
{
    // The text goes into the CString before the array is freed; a null pointer gives an empty
    // string.
    CString text(pszText ? pszText : "");
    delete[] pszText;
    return text;
}

CString Trimmed(const CString& text)
{
    CString copy = text;
    copy.TrimLeft();
    copy.TrimRight();
    return copy;
}

// The middle row of a span lies inside the other span's rows.
bool MiddleInside(int y, int nHeight, int otherY, int otherHeight)
{
    // For an even height this is the upper of the two middle rows: y 10 with height 4 gives (20 +
    // 3) / 2 = 11, with height 5 it gives 12. The row otherY + otherHeight already counts as
    // outside.
    const int middle = (2 * y + nHeight - 1) / 2;
    return middle >= otherY && middle < otherY + otherHeight;
}

} // namespace

// The source is left null, so that only one of the two objects destroys the picture.
QVPix::QVPix(QVPix&& other) noexcept : m_pPix(std::exchange(other.m_pPix, nullptr)) {}

QVPix& QVPix::operator=(QVPix&& other) noexcept
{
    if (this != &other)
        Reset(std::exchange(other.m_pPix, nullptr));
    return *this;
}

QVPix::~QVPix()
{
    Reset();
}

void QVPix::Reset(Pix* pPix)
{
    // The object owns one reference, which pixDestroy gives up. Setting the pointer already held
    // must not destroy the picture that is being kept.
    if (m_pPix && m_pPix != pPix)
        pixDestroy(&m_pPix);
    m_pPix = pPix;
}

bool QVPix::Load(const CString& strPath)
{
    return Load(strPath, 0, false);
}

bool QVPix::Load(const CString& strPath, int nPage, bool bTiff)
{
    // The old picture goes first, so that every early return below leaves the object empty.
    Reset();
    QFile file(QString::fromUtf8(strPath.GetString()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The stream reads straight from this buffer, so the bytes must stay alive until lept_fclose.
    const QByteArray bytes = file.readAll();
    FILE* pStream = fopenReadFromMemory(reinterpret_cast<const l_uint8*>(bytes.constData()), size_t(bytes.size()));
    if (!pStream)
        return false;
    // Pages count from 0, and nPage has no effect without bTiff. A failed decode gives null, which
    // IsValid then reports.
    Pix* pPix = bTiff ? pixReadStreamTiff(pStream, nPage) : pixReadStream(pStream, 0);
    lept_fclose(pStream);
    Reset(pPix);
    return IsValid();
}

QVPix QVPix::FromImage(const CImage& image, int nDpi)
{
    if (!image.GetImage())
        return QVPix();
    const int nWidth = image.GetWidth(), nHeight = image.GetHeight();
    Pix* pPix = pixCreate(nWidth, nHeight, 1);
    if (!pPix)
        return QVPix();
    pixSetResolution(pPix, nDpi, nDpi);
    // Leptonica's 1-bit rows are 32-bit words with the leftmost pixel in the
    // word's top bit and 1 black, as the image library's bytes read in order.
    l_uint32* pData = pixGetData(pPix);
    const int nWords = pixGetWpl(pPix);
    // A row may be shorter than its words: 33 pixels take (33 + 7) / 8 = 5 bytes of a 2-word row.
    // The other 3 bytes keep the zeros pixCreate put there.
    const int nBytes = (nWidth + 7) / 8;
    // SET_DATA_BYTE counts bytes from the left of the picture whatever the machine's byte order; a
    // plain memory copy would swap the pixels within each word on a little-endian machine.
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* pRow = image.GetRow(y);
        l_uint32* pLine = pData + std::ptrdiff_t(y) * nWords;
        for (int i = 0; i < nBytes; ++i)
            SET_DATA_BYTE(pLine, i, pRow[i]);
    }
    return QVPix(pPix);
}

QVPix QVPix::CreateLike(Pix* pOther, int nWidth, int nHeight)
{
    // The pixels hold no defined value until the caller fills them, as SetArea does with white.
    Pix* pPix = pixCreateNoInit(nWidth, nHeight, pixGetDepth(pOther));
    if (pPix) {
        pixSetXRes(pPix, pixGetXRes(pOther));
        pixSetYRes(pPix, pixGetYRes(pOther));
    }
    return QVPix(pPix);
}

QVPix QVPix::CropFrom(Pix* pSource, int x, int y, int nWidth, int nHeight)
{
    Box* pBox = boxCreate(x, y, nWidth, nHeight);
    // The box is clipped to the source, so the result can be smaller than asked for, and it is
    // null when the two do not overlap.
    Pix* pPix = pixClipRectangle(pSource, pBox, nullptr);
    boxDestroy(&pBox);
    return QVPix(pPix);
}

CSize PixSize(Pix* pPix)
{
    return pPix ? CSize(pixGetWidth(pPix), pixGetHeight(pPix)) : CSize(0, 0);
}

void Paste(Pix* pDestination, Pix* pSource, int x, int y)
{
    // A null source is an ordinary case: SetArea passes one when its area lies wholly above or to
    // the left of the page.
    if (!pDestination || !pSource)
        return;
    // Each pixel of a 1-bit source is written, white as well as black, so what lay beneath is
    // replaced. Pixels off the destination are skipped: at x = -3 the source columns 0 to 2 are
    // dropped.
    if (pixGetDepth(pSource) == 1) {
        const int w = pixGetWidth(pSource), h = pixGetHeight(pSource);
        const int dw = pixGetWidth(pDestination), dh = pixGetHeight(pDestination);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                const int tx = x + column, ty = y + row;
                if (tx < 0 || ty < 0 || tx >= dw || ty >= dh)
                    continue;
                l_uint32 value = 0;
                pixGetPixel(pSource, column, row, &value);
                pixSetPixel(pDestination, tx, ty, value);
            }
        return;
    }
    // Deeper sources are blended in place, the destination being both the result and the first
    // operand; its depth decides which blend function fits.
    switch (pixGetDepth(pDestination)) {
    case 1:
        pixBlendMask(pDestination, pDestination, pSource, x, y, 1.0f, L_BLEND_WITH_INVERSE);
        break;
    case 8:
        pixBlendGray(pDestination, pDestination, pSource, x, y, 1.0f, L_BLEND_GRAY_WITH_INVERSE, 0, 0);
        break;
    default:
        pixBlendColor(pDestination, pDestination, pSource, x, y, 1.0f, 0, 0);
        break;
    }
}

CString TesseractDataFolder()
{
    // Tools that make no application object have no resources folder.
    const QString own = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath() + "/resources/tesseract"
        : QString("resources/tesseract");
    // The application's folder is also the answer when neither folder holds the data, so a failed
    // start is then logged with that path.
    if (HoldsLanguageData(own) || !HoldsLanguageData(kSystemTessdata))
        return CString(own);
    return CString(kSystemTessdata);
}

namespace tesseract_ocr {

// Constructor and destructor are defined here because the header only declares TessBaseAPI, and
// unique_ptr needs the complete type to delete the engine.
BaseAPI::BaseAPI() = default;

BaseAPI::~BaseAPI() = default;

std::vector<CRect> LayoutAnalysisAPI::GetTextLines()
{
    std::vector<CRect> boxes;
    if (!m_api)
        return boxes;
    RunTesseractOnCallingThread();
    std::unique_ptr<tesseract::PageIterator> it(m_api->AnalyseLayout());
    if (!it)
        return boxes;
    do {
        if (it->Empty(tesseract::RIL_TEXTLINE))
            break;
        int left = 0, top = 0, right = 0, bottom = 0;
        // In a do-while loop continue jumps to the condition, so Next still runs and a line
        // without a box cannot stall the walk.
        if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            continue;
        const int x = left + m_originX, y = top + m_originY, w = right - left, h = bottom - top;
        // A box must lie wholly inside the area without its margins; marks picked up from the
        // margin are dropped here.
        if (x >= m_areaX && x + w <= m_areaX + m_areaWidth && y >= m_areaY && y + h <= m_areaY + m_areaHeight)
            boxes.emplace_back(x, y, x + w, y + h);
    } while (it->Next(tesseract::RIL_TEXTLINE));
    // Merging compares a box only with the last merged one, so the boxes have to come in order of
    // their tops.
    std::stable_sort(boxes.begin(), boxes.end(), [](const CRect& a, const CRect& b) { return a.top < b.top; });

    // The empty first rectangle is a seed that the first box replaces. When no box is left it is
    // returned as it is, so callers must skip empty rectangles.
    std::vector<CRect> merged(1, CRect(0, 0, 0, 0));
    for (const CRect& b : boxes) {
        // Both directions are tested because a tall box may hold a short one's middle while its
        // own middle misses the short one. With rows 100 to 119 held, a box at top 105 and height
        // 20 has its middle at 114, so the two become one line of rows 100 to 124.
        CRect& last = merged.back();
        if (last.Width() == 0 || last.Height() == 0) {
            last = b;
        } else if (MiddleInside(b.top, b.Height(), last.top, last.Height())
                   || MiddleInside(last.top, last.Height(), b.top, b.Height())) {
            last.UnionRect(&last, &b);
        } else {
            merged.push_back(b);
        }
    }
    return merged;
}

RecognitionAPI::RecognitionAPI(const CString& strDataFolder, bool bDefaultMode)
{
    const tesseract::OcrEngineMode mode = bDefaultMode ? tesseract::OEM_DEFAULT : tesseract::OEM_TESSERACT_ONLY;
    auto start = [&](tesseract::OcrEngineMode m) {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // Init answers 0 on success; an engine that fails is destroyed here and null stands for
        // it.
        if (api->Init(strDataFolder.GetString(), kLanguages, m, nullptr, 0, nullptr, nullptr, false) != 0)
            return std::unique_ptr<tesseract::TessBaseAPI>();
        return api;
    };
    m_api = start(mode);
    m_nEngineMode = m_api ? int(mode) : -1;
    // Only a request for the legacy engine is tried again. If that fails too, the mode stays -1
    // and m_api null, which the reading methods test before they touch the engine.
    if (!m_api && !bDefaultMode) {
        // The system's data holds only the LSTM models; the legacy engine
        // cannot start on them.
        m_api = start(tesseract::OEM_LSTM_ONLY);
        if (m_api) {
            m_nEngineMode = int(tesseract::OEM_LSTM_ONLY);
            LOG(WARNING) << "Tesseract's legacy engine cannot start with the language data in "
                         << strDataFolder.GetString() << "; its LSTM engine reads the text";
        }
    }
    if (!m_api)
        LOG(WARNING) << "Tesseract cannot start with the language data \"" << kLanguages << "\" in "
                     << strDataFolder.GetString();
    else
        m_api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
}

RecognitionAPI::~RecognitionAPI()
{
    // The engine must still exist for End; the base class deletes it after this body.
    if (m_api)
        m_api->End();
}

void RecognitionAPI::SetMargins(int x, int y)
{
    // New margins take effect at the next SetArea; the picture already set keeps the old ones.
    m_marginX = x;
    m_marginY = y;
}

void RecognitionAPI::SetPageSegMode(int nMode)
{
    // The number is a value of Tesseract's PageSegMode. It stays in force for later areas until it
    // is set again.
    if (m_api)
        m_api->SetPageSegMode(tesseract::PageSegMode(nMode));
}

void RecognitionAPI::SetArea(Pix* pPage, const CRect& rect)
{
    if (!m_api || !pPage)
        return;
    // The extra 5 pixels are those the white frame paints over below, so that the margin itself
    // survives. With margins of 5, a rectangle from (100, 200) to (300, 240) gives x 90, y 190, w
    // 220 and h 60.
    const int gx = m_marginX + 5, gy = m_marginY + 5;
    int x = rect.left - gx, y = rect.top - gy;
    const int w = rect.Width() + 2 * gx, h = rect.Height() + 2 * gy;

    QVPix area;
    if (w > 0 && h > 0) {
        int cx = x, cy = y, cw = w, ch = h;
        // What lies left of the page is taken off the width: x = -4 with w = 220 cuts columns 0 to
        // 215. They are pasted at column 4 below, so the picture's left edge still stands for page
        // column x.
        if (cx < 0) {
            cw += cx;
            cx = 0;
        }
        if (cy < 0) {
            ch += cy;
            cy = 0;
        }
        QVPix cut;
        if (cw > 0 && ch > 0)
            cut = QVPix::CropFrom(pPage, cx, cy, cw, ch);
        if (x < 0 || y < 0) {
            // An area reaching past the page's top or left edge is read from
            // a white picture of its whole size.
            area = QVPix::CreateLike(pPage, w, h);
            if (area.IsValid()) {
                pixSetBlackOrWhite(area.Get(), L_SET_WHITE);
                Paste(area.Get(), cut.Get(), x < 0 ? -x : 0, y < 0 ? -y : 0);
            }
        } else {
            area = std::move(cut);
        }
    }
    if (area.IsValid()) {
        // The size is read from the picture because a cut over the page's right or bottom edge
        // comes back smaller than w by h.
        const int W = pixGetWidth(area.Get()), H = pixGetHeight(area.Get());
        Boxa* pFrame = boxaCreate(4);
        // L_INSERT hands the box over to the list, so boxaDestroy frees all four with it.
        boxaAddBox(pFrame, boxCreate(0, 0, 5, H), L_INSERT);
        boxaAddBox(pFrame, boxCreate(0, 0, W, 5), L_INSERT);
        boxaAddBox(pFrame, boxCreate(W - 5, 0, 5, H), L_INSERT);
        boxaAddBox(pFrame, boxCreate(0, H - 5, W, 5), L_INSERT);
        // Leptonica answers a framed copy.
        area = QVPix(pixSetBlackOrWhiteBoxa(area.Get(), pFrame, L_SET_WHITE));
        boxaDestroy(&pFrame);
    }
    // The area is kept without margins, as the limit for the boxes that GetTextLines and ReadWords
    // accept.
    m_areaX = rect.left;
    m_areaY = rect.top;
    m_areaWidth = rect.Width();
    m_areaHeight = rect.Height();
    if (area.IsValid()) {
        // Tesseract counts from the picture's corner: with an origin of 90, a box whose left is 12
        // starts at page column 102.
        m_originX = x;
        m_originY = y;
        // Tesseract keeps its own reference to the picture, so the local one may go when this
        // function returns.
        m_api->SetImage(area.Get());
    } else {
        // Without a cut the whole page is the picture and its boxes already are page positions.
        m_originX = m_originY = 0;
        m_api->SetImage(pPage);
    }
    const int nDpi = pixGetXRes(pPage);
    m_api->SetSourceResolution(nDpi > 0 ? nDpi : 300);
}

int RecognitionAPI::Recognize()
{
    // Without an engine the answer is -1; otherwise it is Tesseract's own result, 0 for success.
    if (!m_api)
        return -1;
    RunTesseractOnCallingThread();
    return m_api->Recognize(nullptr);
}

void RecognitionAPI::Clear()
{
    if (m_api)
        m_api->Clear();
}

void RecognitionAPI::RecognizeInto(OcrResults& results)
{
    if (Recognize() == 0)
        ReadWords(results);
}

OcrSymbol RecognitionAPI::CurrentSymbol(tesseract::ResultIterator& it, int nLine, bool bItalic) const
{
    OcrSymbol symbol;
    symbol.Recognized = TakeText(it.GetUTF8Text(tesseract::RIL_SYMBOL));
    int left = 0, top = 0, right = 0, bottom = 0;
    if (it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
        symbol.Rect = CRect(left + m_originX, top + m_originY, right + m_originX, bottom + m_originY);
    symbol.Group = 1;
    symbol.Line = nLine;
    symbol.iItalic = bItalic ? 1 : 0;
    symbol.countBlack = 0;
    return symbol;
}

std::vector<OcrSymbol> RecognitionAPI::ReadCharacters(Pix* pPage, const std::vector<CRect>& rects)
{
    std::vector<OcrSymbol> read;
    if (!m_api || !pPage || rects.empty())
        return read;
    int nHeight = 0, nWidth = 0;
    for (const CRect& r : rects) {
        nHeight = std::max(nHeight, r.Height());
        nWidth += r.Width();
    }
    // The glyphs stand a glyph's height apart on their common base line, so
    // that each is read as a word of its own.
    const int nGap = std::max(nHeight, 8), nMargin = nGap;
    // Glyphs of 10 by 20 and 12 by 16 give a gap and margin of 20, so the picture is 22 + 40 + 40
    // = 102 wide and 60 high. They stand at x 20 and 50, with tops at 20 and 24, so that both end
    // at row 40. pixCreate's zeros are white in a 1-bit picture.
    QVPix line(pixCreate(nWidth + nGap * int(rects.size()) + 2 * nMargin, nHeight + 2 * nMargin, 1));
    if (!line.IsValid())
        return read;
    pixSetResolution(line.Get(), pixGetXRes(pPage), pixGetYRes(pPage));
    int x = nMargin;
    for (const CRect& r : rects) {
        const QVPix glyph = QVPix::CropFrom(pPage, r.left, r.top, r.Width(), r.Height());
        Paste(line.Get(), glyph.Get(), x, nMargin + nHeight - r.Height());
        x += r.Width() + nGap;
    }
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    m_api->SetImage(line.Get());
    m_api->SetSourceResolution(pixGetXRes(pPage) > 0 ? pixGetXRes(pPage) : 300);
    // No single origin leads from the joined line back to the page, so the returned boxes are
    // positions in the line picture.
    m_originX = m_originY = 0;
    if (Recognize() != 0)
        return read;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL))
        return read;
    do
        read.push_back(CurrentSymbol(*it, 1, false));
    while (it->Next(tesseract::RIL_SYMBOL));
    // Order is the only link between characters and rectangles. One split or joined glyph would
    // shift all that follow, so a differing count discards the whole reading.
    if (read.size() != rects.size())
        read.clear();
    return read;
}

bool RecognitionAPI::InsideArea(int x, int y, int nWidth, int nHeight) const
{
    return x >= m_areaX && x + nWidth <= m_areaX + m_areaWidth && y >= m_areaY && y + nHeight <= m_areaY + m_areaHeight;
}

void RecognitionAPI::ReadWords(OcrResults& results)
{
    if (!m_api)
        return;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return;
    // Lines are numbered here by comparing word boxes, not by Tesseract's own text lines, so words
    // side by side share a number even if Tesseract put them in different lines.
    int nLine = 1;
    CRect lineBox(0, 0, 0, 0);
    while (!it->Empty(tesseract::RIL_TEXTLINE)) {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
            left = top = right = bottom = 0;
        const int x = left + m_originX, y = top + m_originY, w = right - left, h = bottom - top;
        // A word that sticks out of the area is skipped with all its characters. ReadSymbols makes
        // no such test.
        if (!InsideArea(x, y, w, h)) {
            TakeText(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!it->Next(tesseract::RIL_WORD))
                break;
            continue;
        }
        const CRect wordBox(x, y, x + w, y + h);
        if (lineBox.IsRectEmpty()) {
            lineBox = wordBox;
        } else if (MiddleInside(y, h, lineBox.top, lineBox.Height())
                   || MiddleInside(lineBox.top, lineBox.Height(), y, h)) {
            lineBox.UnionRect(&lineBox, &wordBox);
        } else {
            ++nLine;
            lineBox = wordBox;
        }

        OcrSymbol word;
        word.Rect = wordBox;
        word.Recognized = TakeText(it->GetUTF8Text(tesseract::RIL_WORD));
        word.Group = 1;
        word.Line = nLine;
        word.countBlack = 0;
        bool bBold = false, bItalic = false, bUnderlined = false, bMono = false, bSerif = false, bSmallCaps = false;
        int nPoints = 0, nFont = 0;
        const char* pszFont =
            it->WordFontAttributes(&bBold, &bItalic, &bUnderlined, &bMono, &bSerif, &bSmallCaps, &nPoints, &nFont);
        // The italic flag counts only when a font name comes with it.
        const bool bWordItalic = pszFont != nullptr && bItalic;
        if (bWordItalic)
            word.iItalic = word.Recognized.GetLength();
        // The word's italic count was taken before this trimming. A word left empty is not stored,
        // yet its characters are still read below.
        word.Recognized = Trimmed(word.Recognized);
        if (!word.Recognized.IsEmpty())
            results.words.push_back(word);

        // Stepping by character leaves the iterator at the start of the next word, so the outer
        // loop must not advance it again.
        bool bMore = true;
        do {
            results.symbols.push_back(CurrentSymbol(*it, nLine, bWordItalic));
            bMore = it->Next(tesseract::RIL_SYMBOL);
        } while (bMore && !it->Empty(tesseract::RIL_TEXTLINE) && !it->IsAtBeginningOf(tesseract::RIL_WORD));
        if (!bMore)
            break;
    }
}

void RecognitionAPI::ReadSymbols(OcrResults& results)
{
    if (!m_api)
        return;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return;
    int nLine = 0;
    bool bMore = !it->Empty(tesseract::RIL_SYMBOL);
    while (bMore) {
        // Here Tesseract's own text lines set the number.
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
            ++nLine;
        bool bBold = false, bItalic = false, bUnderlined = false, bMono = false, bSerif = false, bSmallCaps = false;
        int nPoints = 0, nFont = 0;
        const char* pszFont =
            it->WordFontAttributes(&bBold, &bItalic, &bUnderlined, &bMono, &bSerif, &bSmallCaps, &nPoints, &nFont);
        const bool bItalicWord = pszFont != nullptr && bItalic;
        // Font attributes belong to the word, so they are read once and hold for its characters
        // until the next word begins.
        do {
            results.symbols.push_back(CurrentSymbol(*it, std::max(nLine, 1), bItalicWord));
            bMore = it->Next(tesseract::RIL_SYMBOL);
        } while (bMore && !it->IsAtBeginningOf(tesseract::RIL_WORD));
    }
}

} // namespace tesseract_ocr

} // namespace qv
