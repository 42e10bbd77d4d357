#include "Score/Pagging/PageExport.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Score.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtSvg/QSvgGenerator>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qv {

namespace {

// The workers that draw and write PNG pages: fixed, not the machine's
// cores, because a page's pixels depend on the glyphs drawn before it on
// the same thread (Qt keeps its glyph cache per thread, and a brace is a
// text glyph stretched to its group's height, which comes out a few grey
// levels apart after other braces); a fixed share of pages per worker keeps
// the files the same on every machine and however many files run at once.
constexpr int kPngWorkers = 4;

// zlib's fastest level with its run-length strategy: white paper with thin
// black lines is mostly runs. Over the 267 pages of the 16 x 400 yardstick
// (562 MB of grey rows) it took 1.13 s of processor time for 15.1 MB, where
// libdeflate's fastest level took 1.73 s for the same size and zlib's
// default level about three times as long for 13 % less.
constexpr int kPngCompressionLevel = 1;
// The two bytes before a zlib stream of deflate data with a 32 KiB window at
// the fastest level (the compressor writes only the raw deflate data, and the
// check sum after it comes from libdeflate, whose sum over the 3 MB of a page
// takes a fifth of the instructions zlib's does: zlib's was a tenth of all of
// them in writing the pages).
constexpr uchar kZlibHeader[2] = {0x78, 0x01};
// The bytes of rows handed to the compressor at a time: enough that a call
// does real work, few enough to stay in the processor's cache.
constexpr std::size_t kPngBatchBytes = 64 * 1024;

// Every page of the score on a desk of its own: page mode, no gaps.
void RegisterPages(CScore* pScore, CDrawContext* pContext, double dScale)
{
    pContext->SetDocument(pScore->GetDocumentProperties());
    pContext->SetScale(dScale);
    pContext->Reset(ARRANGE_PRINT);
    for (int i = 0; i < pScore->GetPageCount(); ++i)
        pScore->GetScorePage(i)->AddToDrawContext(pContext);
    pContext->ComputeTextStaffSpace();
}

// Draws one page (counted from 0) with its top-left corner at the device's
// origin.
void DrawPage(CScore* pScore, int nPage, CDrawContext* pContext, CDC* pDC, bool bColours)
{
    CScorePage* pPage = pScore->GetScorePage(nPage);
    const CRect rect = pContext->GetPageRect(pContext->GetPageIndex(pPage));
    pDC->SetViewportOrg(-rect.left, -rect.top);
    pContext->Begin(pDC, !bColours, true);
    pPage->Draw(pContext, nullptr, nullptr);
    pContext->End();
}

// Whether the path names an SVG file (else a picture is PNG).
bool ConvertsToSvg(const QString& strPath)
{
    return strPath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

// The pixels of a row whose ink is noted together: a page is white but for
// its lines and glyphs, and only the stretches that held ink are filled white
// again for the next page (filling every pixel costs as much as a tenth of
// drawing the page).
constexpr int kInkBlockPixels = 64;

int InkBlocks(int nWidth)
{
    return (nWidth + kInkBlockPixels - 1) / kInkBlockPixels;
}

// Copies a row of RGB32 pixels after its filter byte, as grey levels (the
// blue of each pixel, which is its grey where it has no colour) or as red,
// green and blue, and notes in inked which of its blocks hold a pixel that is
// not white; true when the row has colour (red, green and blue not all the
// same somewhere). Each block is swept without a branch per pixel.
template <bool bGrey>
bool SweepRow(const QRgb* __restrict in, int nWidth, uchar* __restrict out, uchar* __restrict inked)
{
    // The pointers of a block are the loop's own (no store can reach the
    // pixels), so that the grey sweep runs on vectors.
    QRgb difference = 0;
    for (int x0 = 0; x0 < nWidth; x0 += kInkBlockPixels) {
        const int nCount = std::min(nWidth - x0, kInkBlockPixels);
        const QRgb* __restrict pixels = in + x0;
        QRgb white = ~QRgb(0);
        if constexpr (bGrey) {
            uchar* __restrict grey = out + x0;
            for (int x = 0; x < nCount; ++x) {
                const QRgb pixel = pixels[x];
                grey[x] = uchar(pixel);
                difference |= (pixel ^ (pixel >> 8)) & 0xFFFFu;
                white &= pixel;
            }
        } else {
            uchar* __restrict rgb = out + 3 * std::ptrdiff_t(x0);
            for (int x = 0; x < nCount; ++x) {
                const QRgb pixel = pixels[x];
                rgb[3 * x] = uchar(qRed(pixel));
                rgb[3 * x + 1] = uchar(qGreen(pixel));
                rgb[3 * x + 2] = uchar(qBlue(pixel));
                difference |= (pixel ^ (pixel >> 8)) & 0xFFFFu;
                white &= pixel;
            }
        }
        *inked++ = white != ~QRgb(0);
    }
    return difference != 0;
}

void AppendChunk(QByteArray* pOut, const char* pszType, const uchar* pData, std::size_t nSize)
{
    uchar length[4];
    qToBigEndian(quint32(nSize), length);
    pOut->append(reinterpret_cast<const char*>(length), 4);
    const qsizetype nStart = pOut->size();
    pOut->append(pszType, 4);
    pOut->append(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    // The check sum covers the type and the data.
    const quint32 nCrc = quint32(crc32(0, reinterpret_cast<const Bytef*>(pOut->constData() + nStart),
                                       uInt(pOut->size() - nStart)));
    uchar crc[4];
    qToBigEndian(nCrc, crc);
    pOut->append(reinterpret_cast<const char*>(crc), 4);
}

// Writes data to the file through a temporary file beside it; *pError the
// cause when that fails.
bool SaveWhole(const QString& strPath, const QByteArray& data, QString* pError)
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *pError = file.errorString();
        return false;
    }
    return true;
}

// Writes one SVG picture of the size through a temporary file beside the
// path: white paper, then what draw paints (a picture of curves and
// outlines, as printed); *pError the file and the cause when it fails.
bool SaveSvgPicture(const QString& strPath, const QSize& size, double dDpi, const QString& strTitle,
                    const std::function<void(QPainter*)>& draw, QString* pError)
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        *pError = strPath + ": " + file.errorString();
        return false;
    }
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(int(std::lround(dDpi)));
        generator.setTitle(strTitle);
        QPainter painter(&generator);
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        draw(&painter);
    }
    if (!file.commit()) {
        *pError = strPath + ": " + file.errorString();
        return false;
    }
    return true;
}

// One worker's share of the pages: every nStep-th page from nFirst on,
// each drawn and written in turn. Its drawing context (with the fonts and
// shaped texts it keeps) and its images are its own, and the same images
// serve every page it takes, so that no page maps fresh memory as it is
// first filled.
struct PngWorker {
    explicit PngWorker(CScore* pScore)
        : context(&pScore->GetTextStyles())
    {
    }
    CDrawContext context;
    QImage image;
    CPagePngEncoder encoder;
    QString strError;
    QString strFailedFile;
};

} // namespace

QPageLayout PrintPageLayout(const CPageTemplate& pageTemplate, const QPageLayout& current)
{
    QPageLayout layout = current;
    layout.setMode(QPageLayout::FullPageMode);
    switch (pageTemplate.paperKind) {
    case PAPER_LETTER:
        layout.setPageSize(QPageSize(QPageSize::Letter));
        break;
    case PAPER_A4:
        layout.setPageSize(QPageSize(QPageSize::A4));
        break;
    case PAPER_LEGAL:
        layout.setPageSize(QPageSize(QPageSize::Legal));
        break;
    default: {
        // A page size is given upright; the orientation turns it. A
        // landscape template holds its width as the longer side.
        const double dWidth = pageTemplate.width / double(LAYOUT_UNITS_PER_INCH);
        const double dHeight = pageTemplate.height / double(LAYOUT_UNITS_PER_INCH);
        layout.setPageSize(QPageSize(QSizeF(std::min(dWidth, dHeight), std::max(dWidth, dHeight)), QPageSize::Inch,
                                     QString(), QPageSize::FuzzyMatch));
        break;
    }
    }
    // A template whose orientation was never given (an imported page)
    // lies as its sides say.
    const bool bLandscape = pageTemplate.orientation == ORIENTATION_NONE ? pageTemplate.width > pageTemplate.height
                                                                         : pageTemplate.orientation != 0;
    layout.setOrientation(bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    layout.setUnits(QPageLayout::Inch);
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    return layout;
}

bool EncodePagePng(const QImage& page, QByteArray* pOut)
{
    return CPagePngEncoder().Encode(page, pOut);
}

CPagePngEncoder::CPagePngEncoder() = default;

CPagePngEncoder::~CPagePngEncoder()
{
    if (m_pStream != nullptr)
        deflateEnd(m_pStream.get());
}

bool CPagePngEncoder::Encode(const QImage& page, QByteArray* pOut)
{
    // Kept, not cleared: the bytes of the last page are the room for this one.
    pOut->resize(0);
    m_nSweptWidth = -1;
    if (page.isNull())
        return false;
    const QImage rgb = page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32
                           ? page
                           : page.convertToFormat(QImage::Format_RGB32);
    // The page is written as the last one was (pages of a score are mostly
    // all grey or all in colour), and found otherwise on the way; only then
    // is it written again the other way from its first row.
    bool bGrey = m_bLastGrey;
    std::size_t nPacked = 0;
    if (!Compress(rgb, bGrey, &nPacked)) {
        if (m_pStream == nullptr || !m_bWrongKind)
            return false;
        bGrey = !bGrey;
        if (!Compress(rgb, bGrey, &nPacked))
            return false;
    }
    m_bLastGrey = bGrey;
    const int nWidth = rgb.width();
    const int nHeight = rgb.height();

    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    pOut->reserve(qsizetype(nPacked + 64));
    pOut->append(kSignature, 8);
    uchar header[13];
    qToBigEndian(quint32(nWidth), header);
    qToBigEndian(quint32(nHeight), header + 4);
    header[8] = 8;                // bits per sample
    header[9] = bGrey ? 0 : 2;    // grey, or red green blue
    header[10] = 0;               // deflate
    header[11] = 0;               // adaptive filtering (each row says its filter)
    header[12] = 0;               // not interlaced
    AppendChunk(pOut, "IHDR", header, sizeof header);
    // The resolution, so that other programs print the page at its size.
    const auto dpm = quint32(std::lround(page.dotsPerMeterX() > 0 ? page.dotsPerMeterX() : 0));
    if (dpm > 0) {
        uchar physical[9];
        qToBigEndian(dpm, physical);
        qToBigEndian(quint32(std::lround(page.dotsPerMeterY())), physical + 4);
        physical[8] = 1; // metres
        AppendChunk(pOut, "pHYs", physical, sizeof physical);
    }
    AppendChunk(pOut, "IDAT", m_packed.data(), nPacked);
    AppendChunk(pOut, "IEND", nullptr, 0);
    return true;
}

bool CPagePngEncoder::Compress(const QImage& rgb, bool bGrey, std::size_t* pPacked)
{
    m_bWrongKind = false;
    m_nSweptWidth = -1;
    if (m_pStream == nullptr) {
        auto pStream = std::make_unique<z_stream>();
        if (deflateInit2(pStream.get(), kPngCompressionLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK)
            return false;
        m_pStream = std::move(pStream);
    } else if (deflateReset(m_pStream.get()) != Z_OK) {
        return false;
    }
    z_stream& stream = *m_pStream;
    const int nWidth = rgb.width();
    const int nHeight = rgb.height();
    const std::size_t nRow = std::size_t(nWidth) * (bGrey ? 1 : 3);
    const int nBlocks = InkBlocks(nWidth);
    m_inked.resize(std::size_t(nBlocks) * std::size_t(nHeight));
    // The rows go to the compressor a batch at a time, each after its filter
    // byte (0: unfiltered; the lines of a page repeat exactly, which the
    // compressor finds without a filter's help), so that no copy of the
    // whole page is made.
    const int nBatchRows = int(std::max<std::size_t>(1, kPngBatchBytes / (nRow + 1)));
    m_rows.resize((nRow + 1) * std::size_t(std::min(nBatchRows, nHeight)));
    const std::size_t nBound = deflateBound(&stream, uLong((nRow + 1) * std::size_t(nHeight)));
    m_packed.resize(sizeof kZlibHeader + nBound + 4);
    std::copy(std::begin(kZlibHeader), std::end(kZlibHeader), m_packed.begin());
    stream.next_out = m_packed.data() + sizeof kZlibHeader;
    stream.avail_out = uInt(nBound);
    std::uint32_t nAdler = 1;
    bool bColour = false;
    for (int y0 = 0; y0 < nHeight; y0 += nBatchRows) {
        const int nRows = std::min(nBatchRows, nHeight - y0);
        for (int k = 0; k < nRows; ++k) {
            const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y0 + k));
            uchar* out = m_rows.data() + (nRow + 1) * std::size_t(k);
            *out++ = 0;
            uchar* inked = m_inked.data() + std::size_t(nBlocks) * std::size_t(y0 + k);
            if (bGrey ? SweepRow<true>(in, nWidth, out, inked) : SweepRow<false>(in, nWidth, out, inked))
                bColour = true;
        }
        // Grey rows of a page in colour would lose it: the page is written
        // in colour instead.
        if (bGrey && bColour) {
            m_bWrongKind = true;
            return false;
        }
        stream.next_in = m_rows.data();
        stream.avail_in = uInt((nRow + 1) * std::size_t(nRows));
        nAdler = libdeflate_adler32(nAdler, stream.next_in, stream.avail_in);
        const bool bLast = y0 + nRows >= nHeight;
        const int nResult = deflate(&stream, bLast ? Z_FINISH : Z_NO_FLUSH);
        if (bLast ? nResult != Z_STREAM_END : (nResult != Z_OK || stream.avail_in != 0))
            return false;
    }
    // A page without colour is written grey: a third of the bytes, and the
    // same file whichever kind the page before it was.
    if (!bGrey && !bColour) {
        m_bWrongKind = true;
        return false;
    }
    const std::size_t nEnd = sizeof kZlibHeader + stream.total_out;
    qToBigEndian(quint32(nAdler), m_packed.data() + nEnd);
    *pPacked = nEnd + 4;
    m_nSweptWidth = nWidth;
    return true;
}

void CPagePngEncoder::Whiten(QImage* pPage) const
{
    const int nWidth = pPage->width();
    const int nHeight = pPage->height();
    const int nBlocks = InkBlocks(nWidth);
    if (pPage->format() != QImage::Format_RGB32 || nWidth != m_nSweptWidth
        || m_inked.size() != std::size_t(nBlocks) * std::size_t(nHeight)) {
        pPage->fill(Qt::white);
        return;
    }
    // White is all bits set in a pixel; the inked blocks of a row are
    // filled a run at a time.
    for (int y = 0; y < nHeight; ++y) {
        const uchar* inked = m_inked.data() + std::size_t(nBlocks) * std::size_t(y);
        auto* row = reinterpret_cast<QRgb*>(pPage->scanLine(y));
        for (int b = 0; b < nBlocks;) {
            if (inked[b] == 0) {
                ++b;
                continue;
            }
            int nEnd = b + 1;
            while (nEnd < nBlocks && inked[nEnd] != 0)
                ++nEnd;
            const int x0 = b * kInkBlockPixels;
            const int x1 = std::min(nWidth, nEnd * kInkBlockPixels);
            std::memset(row + x0, 0xFF, std::size_t(x1 - x0) * sizeof(QRgb));
            b = nEnd;
        }
    }
}

double CPageExport::ScaleForDpi(double dDpi)
{
    return dDpi * 100.0 / LAYOUT_UNITS_PER_INCH;
}

CPageExport::CPageExport(CScore* pScore)
    : m_pScore(pScore)
{
}

QString CPageExport::PageFileName(const QString& strPath, int nPage, int nNumberWidth)
{
    const QFileInfo info(strPath);
    const QString strSuffix = info.suffix();
    QString strStem = strPath;
    if (!strSuffix.isEmpty())
        strStem.chop(strSuffix.size() + 1);
    return strStem + QStringLiteral("-%1").arg(nPage, nNumberWidth, 10, QLatin1Char('0')) + (strSuffix.isEmpty() ? QString() : "." + strSuffix);
}

int CPageExport::GetFirstPage(const Options& options) const
{
    return std::max(1, options.nFirstPage);
}

int CPageExport::GetLastPage(const Options& options) const
{
    const int nCount = m_pScore->GetPageCount();
    return options.nLastPage <= 0 ? nCount : std::min(nCount, options.nLastPage);
}

bool CPageExport::CheckRange(const QString& strPath, const Options& options)
{
    m_strError.clear();
    m_written.clear();
    if (m_pScore->GetPageCount() == 0) {
        m_strError = strPath + QStringLiteral(": the score has no pages");
        return false;
    }
    if (GetFirstPage(options) > GetLastPage(options)) {
        m_strError = strPath + QStringLiteral(": the score has no page %1 (it has %2)")
                                   .arg(GetFirstPage(options))
                                   .arg(m_pScore->GetPageCount());
        return false;
    }
    return true;
}

void CPageExport::PlaceLines()
{
    // Placing takes records from the part's pools, which all of its pages
    // share: every line is placed before any worker draws.
    if (m_bPlaced)
        return;
    for (int i = 0; i < m_pScore->GetPageCount(); ++i) {
        const CScorePage* pPage = m_pScore->GetScorePage(i);
        for (int k = 0; k < pPage->GetLayoutCount(); ++k)
            for (int n = 0; n < pPage->GetLayout(k)->GetLineCount(); ++n)
                pPage->GetLayout(k)->GetLine(n)->PlaceForDrawing();
    }
    m_bPlaced = true;
}

bool CPageExport::WritePdf(const QString& strPath, const Options& options)
{
    if (!CheckRange(strPath, options))
        return false;
    PlaceLines();
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_strError = strPath + ": " + file.errorString();
        return false;
    }
    const int nFirst = GetFirstPage(options);
    const int nLast = GetLastPage(options);
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Quavermill"));
        writer.setTitle(m_pScore->GetTitle().ToQString());
        writer.setPageLayout(PrintPageLayout(m_pScore->GetScorePage(nFirst - 1)->GetTemplate(), writer.pageLayout()));
        CDrawContext context(&m_pScore->GetTextStyles());
        RegisterPages(m_pScore, &context, ScaleForDpi(kPdfResolution));
        CDC dc(nullptr, new QPainter(&writer), nullptr);
        // Drawn as printed: curves as the device's own (a slur traced for
        // the screen is thousands of bands at this resolution).
        dc.m_bPrinting = TRUE;
        for (int nPage = nFirst; nPage <= nLast; ++nPage) {
            if (nPage > nFirst) {
                // Each page on the paper of its own template.
                writer.setPageLayout(PrintPageLayout(m_pScore->GetScorePage(nPage - 1)->GetTemplate(), writer.pageLayout()));
                writer.newPage();
            }
            DrawPage(m_pScore, nPage - 1, &context, &dc, options.bColours);
        }
    }
    if (!file.commit()) {
        m_strError = strPath + ": " + file.errorString();
        return false;
    }
    m_written.append(strPath);
    return true;
}

bool CPageExport::WritePng(const QString& strPath, const Options& options)
{
    if (!CheckRange(strPath, options))
        return false;
    PlaceLines();
    const int nFirst = GetFirstPage(options);
    const int nLast = GetLastPage(options);
    const int nCount = nLast - nFirst + 1;
    const int nWorkers = std::min(kPngWorkers, nCount);
    const double dScale = ScaleForDpi(options.dDpi);
    const int nDotsPerMeter = int(std::lround(options.dDpi / 0.0254));
    std::vector<std::unique_ptr<PngWorker>> workers;
    for (int k = 0; k < nWorkers; ++k) {
        workers.push_back(std::make_unique<PngWorker>(m_pScore));
        RegisterPages(m_pScore, &workers.back()->context, dScale);
    }
    auto work = [&](int nWorker) {
        PngWorker& worker = *workers[std::size_t(nWorker)];
        QByteArray png;
        for (int nPage = nFirst + nWorker; nPage <= nLast && worker.strError.isEmpty(); nPage += nWorkers) {
            CDrawContext& context = worker.context;
            const CRect rect = context.GetPageRect(context.GetPageIndex(m_pScore->GetScorePage(nPage - 1)));
            // Opaque white paper: no alpha channel to draw or to write.
            const QSize size(std::max(1, rect.Width()), std::max(1, rect.Height()));
            if (worker.image.size() != size) {
                worker.image = QImage(size, QImage::Format_RGB32);
                worker.image.setDotsPerMeterX(nDotsPerMeter);
                worker.image.setDotsPerMeterY(nDotsPerMeter);
                worker.image.fill(Qt::white);
            }
            {
                CDC dc(nullptr, new QPainter(&worker.image), nullptr);
                dc.m_hDC->setRenderHint(QPainter::Antialiasing, true);
                dc.m_hDC->setRenderHint(QPainter::TextAntialiasing, true);
                DrawPage(m_pScore, nPage - 1, &context, &dc, options.bColours);
            }
            const QString strFile = PageFileName(strPath, nPage, options.nNumberWidth);
            QString strCause;
            if (!worker.encoder.Encode(worker.image, &png))
                strCause = QStringLiteral("the page cannot be encoded");
            else
                SaveWhole(strFile, png, &strCause);
            worker.encoder.Whiten(&worker.image);
            if (!strCause.isEmpty())
                worker.strError = strFile + ": " + strCause;
        }
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < nWorkers; ++k)
        threads.emplace_back(work, k);
    work(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& pWorker : workers) {
        if (!pWorker->strError.isEmpty()) {
            m_strError = pWorker->strError;
            return false;
        }
    }
    for (int nPage = nFirst; nPage <= nLast; ++nPage)
        m_written.append(PageFileName(strPath, nPage, options.nNumberWidth));
    return true;
}

bool CPageExport::WriteSvg(const QString& strPath, const Options& options)
{
    if (!CheckRange(strPath, options))
        return false;
    PlaceLines();
    const int nFirst = GetFirstPage(options);
    const int nLast = GetLastPage(options);
    CDrawContext context(&m_pScore->GetTextStyles());
    RegisterPages(m_pScore, &context, ScaleForDpi(options.dDpi));
    for (int nPage = nFirst; nPage <= nLast; ++nPage) {
        const QString strFile = PageFileName(strPath, nPage, options.nNumberWidth);
        const CRect rect = context.GetPageRect(context.GetPageIndex(m_pScore->GetScorePage(nPage - 1)));
        const QSize size(std::max(1, rect.Width()), std::max(1, rect.Height()));
        const bool bSaved = SaveSvgPicture(strFile, size, options.dDpi, m_pScore->GetTitle().ToQString(),
                                           [&](QPainter* pPainter) {
                                               CDC dc(nullptr, pPainter, nullptr);
                                               dc.m_bPrinting = TRUE;
                                               DrawPage(m_pScore, nPage - 1, &context, &dc, options.bColours);
                                               dc.Detach();
                                           },
                                           &m_strError);
        if (!bSaved)
            return false;
        m_written.append(strFile);
    }
    return true;
}

bool CPageExport::WritePicture(const QString& strPath, const QSize& size, const Options& options,
                               const std::function<void(QPainter*, bool)>& draw)
{
    m_strError.clear();
    m_written.clear();
    if (size.isEmpty()) {
        m_strError = strPath + QStringLiteral(": there is nothing to draw");
        return false;
    }
    if (ConvertsToSvg(strPath)) {
        if (!SaveSvgPicture(strPath, size, options.dDpi, m_pScore->GetTitle().ToQString(),
                            [&draw](QPainter* pPainter) { draw(pPainter, true); }, &m_strError))
            return false;
    } else {
        QImage image(size, QImage::Format_RGB32);
        const int nDotsPerMeter = int(std::lround(options.dDpi / 0.0254));
        image.setDotsPerMeterX(nDotsPerMeter);
        image.setDotsPerMeterY(nDotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            draw(&painter, false);
        }
        QByteArray png;
        QString strCause;
        if (!EncodePagePng(image, &png))
            strCause = QStringLiteral("the picture cannot be encoded");
        else
            SaveWhole(strPath, png, &strCause);
        if (!strCause.isEmpty()) {
            m_strError = strPath + ": " + strCause;
            return false;
        }
    }
    m_written.append(strPath);
    return true;
}

} // namespace qv
