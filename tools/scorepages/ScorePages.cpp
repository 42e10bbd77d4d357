// scorepages [--time] SCORE OUTDIR [SCALE]: opens a score as the program
// does (a ROZ file, or a MusicXML file ending ".xml" or ".musicxml" through
// the import), lays every part out on its pages and writes each page as
// OUTDIR/page-NNN.png (SCALE pixels per 100 layout units, 2 by default)
// and all pages as OUTDIR/score.pdf, printed through the view's print path
// in page mode at the printer's resolution. The PNG pages are drawn and
// written on up to four cores at once. With --time it prints how long they
// took (the whole run, and the drawing and the writing summed over the
// cores) and writes no PDF. OUTDIR/lines.txt
// lists the printed lines, one a line: page, the number of measure columns
// and each column's stored width, so that line breaks can be compared.

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Quavermill4Doc.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <png.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace qv;

namespace {

// Every page of the score on a desk of its own: page mode, no gaps.
void Register(CScore* pScore, CDrawContext* pContext)
{
    pContext->Reset(ARRANGE_PRINT);
    for (int i = 0; i < pScore->GetPageCount(); ++i)
        pScore->GetScorePage(i)->AddToDrawContext(pContext);
    pContext->ComputeTextStaffSpace();
}

// Draws one page whose top-left corner is the device's origin.
void DrawPage(CScore* pScore, int nPage, CDrawContext* pContext, CDC* pDC)
{
    CScorePage* pPage = pScore->GetScorePage(nPage);
    const CRect rect = pContext->GetPageRect(pContext->GetPageIndex(pPage));
    pDC->SetViewportOrg(-rect.left, -rect.top);
    pContext->Begin(pDC, false, true);
    pPage->Draw(pContext, nullptr, nullptr);
    pContext->End();
}

// The page in one grey channel into *pGrey when it has no colour (red,
// green and blue the same in every pixel); false when it has.
bool GreyPage(const QImage& page, QImage* pGrey)
{
    if (pGrey->size() != page.size())
        *pGrey = QImage(page.size(), QImage::Format_Grayscale8);
    QImage& grey = *pGrey;
    const int width = page.width(); // a call into the library: not once a pixel
    for (int y = 0; y < page.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        uchar* out = grey.scanLine(y);
        // A row is converted and checked in one sweep without a branch per
        // pixel, which the compiler runs on vectors: the differences of red
        // and green and of green and blue are gathered, and any colour
        // leaves some bit set.
        QRgb difference = 0;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = in[x];
            difference |= (pixel ^ (pixel >> 8)) & 0xFFFFu;
            out[x] = uchar(qBlue(pixel));
        }
        if (difference != 0)
            return false;
    }
    return true;
}

// The PNG stream of a page into pFile through png: one grey channel for a
// page without colour (grey not null), else three. libpng reports its errors
// by a jump back to the setjmp, which answers false.
bool EncodePagePng(png_structp png, png_infop info, FILE* pFile, const QImage& page, const QImage& grey,
                   std::vector<png_byte>& row)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, pFile);
    png_set_IHDR(png, info, png_uint_32(page.width()), png_uint_32(page.height()), 8,
                 grey.isNull() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Unfiltered rows and zlib's run-length strategy at its fastest level:
    // white paper with thin black lines packs well that way, and the
    // default (every row tried with each filter, then deflated at the
    // default level) took most of the time for files of much the same size.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < page.height(); ++y) {
        if (!grey.isNull()) {
            png_write_row(png, grey.constScanLine(y));
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (std::size_t x = 0; x < row.size() / 3; ++x) {
            row[3 * x] = png_byte(qRed(in[x]));
            row[3 * x + 1] = png_byte(qGreen(in[x]));
            row[3 * x + 2] = png_byte(qBlue(in[x]));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

// pGrey is the grey page of an earlier call, kept so that its memory is
// not mapped afresh for every page.
bool WritePagePng(const QImage& page, QImage* pGrey, const QString& path)
{
    const QImage grey = GreyPage(page, pGrey) ? *pGrey : QImage();
    std::vector<png_byte> row(grey.isNull() ? std::size_t(page.width()) * 3 : 0);
    FILE* pFile = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (pFile == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    const bool bWritten = info != nullptr && EncodePagePng(png, info, pFile, page, grey, row);
    png_destroy_write_struct(&png, &info);
    return std::fclose(pFile) == 0 && bWritten;
}

// Time spent on the PNG pages: the whole run, and drawing and writing
// summed over the workers (which work at once, so the two add up to more
// than the run).
struct PngTimes {
    qint64 wallNs = 0;
    qint64 drawingNs = 0;
    qint64 writingNs = 0;
    int workers = 0;
};

// One worker's share of the pages: every nStep-th page from nFirst on, each
// drawn and written in turn. The share is fixed, not the next page free:
// Qt keeps a glyph cache per thread, and a brace (a text glyph stretched to
// its group's height) comes out a few grey levels apart depending on the
// braces drawn before it on that thread, so a fixed share keeps the pages
// the same from run to run. Its drawing context (with the fonts and shaped
// texts it keeps) and its images are its own, and the same images serve
// every page it takes, so that no page maps fresh memory as it is first
// filled (that cost about a tenth of the run). The score and its layout are
// only read; a page's own lines keep the positions its drawing gives them,
// as each is drawn by one worker.
struct PageWorker {
    explicit PageWorker(CScore* pScore)
        : context(&pScore->GetTextStyles())
    {
    }
    CDrawContext context;
    QImage image;
    QImage grey;
    qint64 drawingNs = 0;
    qint64 writingNs = 0;
    bool bWritten = true;
};

void DrawAndWritePages(CScore* pScore, const QString& folder, int nFirst, int nStep, PageWorker& worker)
{
    QElapsedTimer timer;
    for (int i = nFirst; i < pScore->GetPageCount() && worker.bWritten; i += nStep) {
        timer.start();
        CDrawContext& context = worker.context;
        const CRect rect = context.GetPageRect(context.GetPageIndex(pScore->GetScorePage(i)));
        // Opaque white paper: no alpha channel to draw or to write.
        const QSize size(std::max(1, rect.Width()), std::max(1, rect.Height()));
        if (worker.image.size() != size)
            worker.image = QImage(size, QImage::Format_RGB32);
        worker.image.fill(Qt::white);
        {
            CDC dc(nullptr, new QPainter(&worker.image), nullptr);
            dc.m_hDC->setRenderHint(QPainter::Antialiasing, true);
            dc.m_hDC->setRenderHint(QPainter::TextAntialiasing, true);
            DrawPage(pScore, i, &context, &dc);
        }
        worker.drawingNs += timer.nsecsElapsed();
        timer.start();
        const QString name = folder + QString::asprintf("/page-%03d.png", i + 1);
        worker.bWritten = WritePagePng(worker.image, &worker.grey, name);
        worker.writingNs += timer.nsecsElapsed();
        if (!worker.bWritten)
            std::fprintf(stderr, "scorepages: cannot write %s\n", name.toLocal8Bit().constData());
    }
}

// The cores this process may run on (a taskset narrows them).
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Pages are drawn and written on up to four cores at once (as many as the
// process may run on), each page by one worker from start to end; with one
// worker the pages are drawn in order as the program prints them. Every
// line is placed first, here: placing takes records from the part's pools,
// which all of its pages share, and the drawing contexts, registered after
// it, take the ossia passages of the placed lines.
bool WritePngs(CScore* pScore, double dScale, const QString& folder, PngTimes& times)
{
    // The placing was part of drawing the pages one by one, and is timed
    // with the drawing still.
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < pScore->GetPageCount(); ++i) {
        const CScorePage* pPage = pScore->GetScorePage(i);
        for (int k = 0; k < pPage->GetLayoutCount(); ++k)
            for (int n = 0; n < pPage->GetLayout(k)->GetLineCount(); ++n)
                pPage->GetLayout(k)->GetLine(n)->PlaceForDrawing();
    }
    times.drawingNs = wall.nsecsElapsed();
    times.workers = std::clamp(UsableCores(), 1, 4);
    std::vector<std::unique_ptr<PageWorker>> workers;
    for (int k = 0; k < times.workers; ++k) {
        auto pWorker = std::make_unique<PageWorker>(pScore);
        pWorker->context.SetDocument(pScore->GetDocumentProperties());
        pWorker->context.SetScale(dScale);
        Register(pScore, &pWorker->context);
        workers.push_back(std::move(pWorker));
    }
    std::vector<std::thread> threads;
    for (int k = 1; k < times.workers; ++k)
        threads.emplace_back(DrawAndWritePages, pScore, std::cref(folder), k, times.workers, std::ref(*workers[size_t(k)]));
    DrawAndWritePages(pScore, folder, 0, times.workers, *workers.front());
    for (std::thread& thread : threads)
        thread.join();
    times.wallNs = wall.nsecsElapsed();
    bool bWritten = true;
    for (const auto& pWorker : workers) {
        times.drawingNs += pWorker->drawingNs;
        times.writingNs += pWorker->writingNs;
        bWritten = bWritten && pWorker->bWritten;
    }
    return bWritten;
}

// The lines of every page: "page P: N columns W1 W2 ...".
bool WriteLines(CScore* pScore, const QString& folder)
{
    QFile file(folder + "/lines.txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    for (int i = 0; i < pScore->GetPageCount(); ++i) {
        const CScorePage* pPage = pScore->GetScorePage(i);
        for (int k = 0; k < pPage->GetLayoutCount(); ++k) {
            const CSystemLayout* pLayout = pPage->GetLayout(k);
            QByteArray line = QByteArray::number(i + 1) + ": " + QByteArray::number(pLayout->GetColumnCount())
                              + " columns";
            for (int c = 0; c < pLayout->GetColumnCount(); ++c)
                line += " " + QByteArray::number(pLayout->GetColumnSystem(c)->GetWidth());
            file.write(line + "\n");
        }
    }
    return file.flush();
}

// A view that prints the score's pages into a PDF file without a dialog.
class CPagesPrintView : public CView {
public:
    CPagesPrintView(CScore* pScore, const CString& strFile)
        : m_pScore(pScore)
        , m_strFile(strFile)
        , m_context(&pScore->GetTextStyles())
    {
        m_context.SetDocument(pScore->GetDocumentProperties());
    }
    int GetPrinted() const { return m_nPrinted; }

protected:
    BOOL IsPrintingToFile() override { return TRUE; }
    CString GetPrintFileName() override { return m_strFile; }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->m_dialog.setMinMax(1, std::max(1, m_pScore->GetPageCount()));
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override
    {
        QPrinter& printer = pInfo->m_printer;
        printer.setFullPage(true);
        // Printer pixels per 100 layout units along the smaller axis.
        const int dpi = std::min(printer.logicalDpiX(), printer.logicalDpiY());
        m_context.SetScale(dpi * 100.0 / 9144.0);
        Register(m_pScore, &m_context);
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        CView::OnPrepareDC(pDC, pInfo);
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage <= UINT(m_pScore->GetPageCount());
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        const int page = int(pInfo->m_nCurPage) - 1;
        const CScorePage* pPage = m_pScore->GetScorePage(page);
        if (pPage == nullptr)
            return;
        // Each page on the paper of its own template.
        const CPageTemplate& pageTemplate = pPage->GetTemplate();
        pInfo->m_printer.setPageSize(QPageSize(QSizeF(pageTemplate.width / 9144.0, pageTemplate.height / 9144.0),
                                               QPageSize::Inch));
        DrawPage(m_pScore, page, &m_context, pDC);
        ++m_nPrinted;
    }

private:
    CScore* m_pScore;
    CString m_strFile;
    CDrawContext m_context;
    int m_nPrinted = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const bool bTime = argc > 1 && std::strcmp(argv[1], "--time") == 0;
    if (bTime) {
        std::copy(argv + 2, argv + argc, argv + 1);
        argv[--argc] = nullptr;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: scorepages [--time] SCORE OUTDIR [SCALE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A score that takes longer to open than the progress dialog's first
    // tick shows the dialog, and the dialog's ticks (the one that closes it
    // too) arrive as posted tasks: without their filter, as the program's
    // application object installs it, the dialog would never close.
    GlobalEventFilter tasks;
    app.installEventFilter(&tasks);
    if (RegisterMusicFont().isEmpty()) {
        std::fprintf(stderr, "scorepages: the music font %s cannot be loaded\n", kMusicFontResource);
        return 1;
    }
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        std::fprintf(stderr, "scorepages: %s\n", pszText);
        return 1;
    };
    const double scale = argc > 3 ? std::max(0.5, std::atof(argv[3])) : 2.0;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "scorepages: cannot make the folder %s\n", argv[2]);
        return 1;
    }

    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    document.CreateTransaction();
    const QString input = QString::fromLocal8Bit(argv[1]);
    bool bOpened = false;
    if (input.endsWith(".xml", Qt::CaseInsensitive) || input.endsWith(".musicxml", Qt::CaseInsensitive)) {
        pScore->SetDocument(&document);
        bOpened = ImportMusicXmlFile(pScore, argv[1]);
    } else {
        CRozReader reader{CString(argv[1]), nullptr};
        reader.Load();
        bOpened = pScore->OpenRoz(&document, &reader);
    }
    if (!bOpened) {
        std::fprintf(stderr, "scorepages: %s is no score file this program opens\n", argv[1]);
        return 1;
    }
    pScore->RelayoutParts();
    if (!WriteLines(pScore, folder)) {
        std::fprintf(stderr, "scorepages: cannot write %s/lines.txt\n", argv[2]);
        return 1;
    }
    PngTimes times;
    const std::clock_t processorStart = std::clock();
    if (!WritePngs(pScore, scale, folder, times))
        return 1;
    if (bTime) {
        // The processor time beside the clock's: on a busy machine the clock
        // also counts the time other programs had the processor.
        const double processorMs = double(std::clock() - processorStart) * 1000.0 / CLOCKS_PER_SEC;
        std::printf("render: %lld ms, %d pages at scale %g (drawing %lld ms, writing %lld ms on %d threads, "
                    "processor %.0f ms)\n",
                    times.wallNs / 1000000, pScore->GetPageCount(), scale, times.drawingNs / 1000000,
                    times.writingNs / 1000000, times.workers, processorMs);
        return 0;
    }
    const QString pdf = folder + "/score.pdf";
    CPagesPrintView view(pScore, CString(pdf.toLocal8Bit().constData()));
    view.OnFilePrint();
    if (view.GetPrinted() != pScore->GetPageCount()) {
        std::fprintf(stderr, "scorepages: printed %d of %d pages\n", view.GetPrinted(), pScore->GetPageCount());
        return 1;
    }
    std::printf("wrote %d pages of %d parts to %s (PNG at scale %g, PDF %s)\n", pScore->GetPageCount(),
                pScore->GetPartCount(), argv[2], scale, pdf.toLocal8Bit().constData());
    return 0;
}
