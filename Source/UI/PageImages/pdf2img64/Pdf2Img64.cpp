// pdf2img64: turns the pages of a PDF file into one multi-page 8-bit grey
// TIFF file through Ghostscript.
//
//   pdf2img64 [-r DPI] [-gray] [-multipage] [--] PDF TIFF
//
// The last two arguments are always the PDF file and the TIFF file, whatever
// they start with, so a file name that begins with '-' is never taken for an
// option. The output is always grey and multi-page; -gray and -multipage are
// accepted because the program's caller passes them. The resolution is 350
// dots per inch unless -r says otherwise.
//
// For every page Ghostscript renders, standard output gets the line
// "Processing page K of N...", which the program follows for its progress
// bar. Ghostscript's other messages go to standard error.
//
// Exit status: 0 the TIFF file holds the pages; 1 the conversion failed
// (Ghostscript is missing, failed, crashed or rendered no page; nothing is left
// under the TIFF name); 2 wrong use.
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cstdio>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

constexpr int kPdf2ImgOk = 0;
constexpr int kPdf2ImgFailed = 1;
constexpr int kPdf2ImgUsage = 2;
constexpr int kPdf2ImgDefaultDpi = 350;
constexpr int kPdf2ImgMinDpi = 10;
constexpr int kPdf2ImgMaxDpi = 2400;

struct Pdf2ImgRequest {
    int nDpi = kPdf2ImgDefaultDpi;
    QString strPdf;
    QString strTiff;
};

int Pdf2ImgUsage(const char* lpszWhy)
{
    std::fprintf(stderr, "pdf2img64: %s\nusage: pdf2img64 [-r DPI] [-gray] [-multipage] [--] PDF TIFF\n", lpszWhy);
    return kPdf2ImgUsage;
}

// Fills the request from the command line; kPdf2ImgOk or the usage exit code.
int ParsePdf2ImgArguments(const QStringList& args, Pdf2ImgRequest& request)
{
    const qsizetype nCount = args.size();
    if (nCount < 3)
        return Pdf2ImgUsage("a PDF file and a TIFF file are needed");
    // The two files are the last two arguments; everything before them is an
    // option.
    const qsizetype nOptionsEnd = nCount - 2;
    for (qsizetype i = 1; i < nOptionsEnd; ++i) {
        const QString& strArg = args[i];
        if (strArg == "--" && i == nOptionsEnd - 1)
            break;
        if (strArg == "-gray" || strArg == "-multipage")
            continue;
        if (strArg == "-r" && i + 1 < nOptionsEnd) {
            bool bOk = false;
            const int nDpi = args[++i].toInt(&bOk);
            if (!bOk || nDpi < kPdf2ImgMinDpi || nDpi > kPdf2ImgMaxDpi)
                return Pdf2ImgUsage("the resolution must be a whole number from 10 to 2400");
            request.nDpi = nDpi;
            continue;
        }
        return Pdf2ImgUsage(qPrintable("unknown option " + strArg));
    }
    request.strPdf = args[nCount - 2];
    request.strTiff = args[nCount - 1];
    if (request.strPdf.isEmpty() || request.strTiff.isEmpty())
        return Pdf2ImgUsage("a file name is empty");
    return kPdf2ImgOk;
}

// Ghostscript's arguments. Both files are passed as absolute paths, so that
// neither begins with '-' (an option) or '|' (an output pipe); '%' in the
// output name would be a page-number pattern and is doubled.
QStringList GhostscriptArguments(const Pdf2ImgRequest& request)
{
    QString strOutput = QFileInfo(request.strTiff).absoluteFilePath();
    strOutput.replace('%', "%%");
    return {"-dSAFER",
            "-dBATCH",
            "-dNOPAUSE",
            "-sDEVICE=tiffgray",
            QString("-r%1").arg(request.nDpi),
            "-sOutputFile=" + strOutput,
            "-f",
            QFileInfo(request.strPdf).absoluteFilePath()};
}

// Follows Ghostscript's standard output line by line: "Processing pages 1
// through N." gives the page count, "Page K" a page being rendered.
class GhostscriptOutput {
public:
    void Feed(const QByteArray& bytes)
    {
        m_pending += bytes;
        qsizetype nEnd = 0;
        while ((nEnd = m_pending.indexOf('\n')) >= 0) {
            Line(QString::fromUtf8(m_pending.left(nEnd)).trimmed());
            m_pending.remove(0, nEnd + 1);
        }
    }
    void Finish()
    {
        if (!m_pending.isEmpty())
            Line(QString::fromUtf8(m_pending).trimmed());
        m_pending.clear();
    }
    int PagesRendered() const { return m_nPages; }

private:
    void Line(const QString& strLine)
    {
        static const QRegularExpression s_pageCount("^Processing pages (\\d+) through (\\d+)\\.$");
        static const QRegularExpression s_page("^Page (\\d+)$");
        if (const auto match = s_pageCount.match(strLine); match.hasMatch()) {
            m_nTotal = match.captured(2).toInt() - match.captured(1).toInt() + 1;
            return;
        }
        if (const auto match = s_page.match(strLine); match.hasMatch()) {
            ++m_nPages;
            // Without a page count (a PostScript file), the page is the last
            // one known.
            const int nTotal = m_nTotal >= m_nPages ? m_nTotal : m_nPages;
            std::printf("Processing page %d of %d...\n", m_nPages, nTotal);
            std::fflush(stdout);
            return;
        }
        if (!strLine.isEmpty() && !IsBannerLine(strLine))
            std::fprintf(stderr, "%s\n", qPrintable(strLine));
    }

    // The four lines of Ghostscript's greeting say nothing about the file.
    static bool IsBannerLine(const QString& strLine)
    {
        return strLine.startsWith("GPL Ghostscript ") || strLine.startsWith("Copyright (C) ")
               || strLine.startsWith("This software is supplied under") || strLine.startsWith("see the file COPYING");
    }

    QByteArray m_pending;
    int m_nTotal = 0;
    int m_nPages = 0;
};

int Pdf2ImgFail(const QString& strWhy)
{
    std::fprintf(stderr, "pdf2img64: %s\n", qPrintable(strWhy));
    return kPdf2ImgFailed;
}

// Once Ghostscript has run, what it wrote under the TIFF name is incomplete.
int Pdf2ImgFailAfterRendering(const QString& strTiff, const QString& strWhy)
{
    QFile::remove(strTiff);
    return Pdf2ImgFail(strWhy);
}

int ConvertWithGhostscript(const Pdf2ImgRequest& request)
{
    if (!QFileInfo(request.strPdf).isFile())
        return Pdf2ImgFail("the PDF file " + request.strPdf + " cannot be read");
    QProcess gs;
    gs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gs.setStandardInputFile(QProcess::nullDevice());
#ifdef __linux__
    // Ghostscript ends with this program, so that a cancelled conversion
    // leaves no renderer running.
    gs.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    gs.start("gs", GhostscriptArguments(request));
    if (!gs.waitForStarted(-1))
        return Pdf2ImgFail("Ghostscript (gs) cannot be run: " + gs.errorString());
    GhostscriptOutput output;
    while (gs.state() != QProcess::NotRunning) {
        gs.waitForReadyRead(-1);
        output.Feed(gs.readAllStandardOutput());
    }
    output.Feed(gs.readAllStandardOutput());
    output.Finish();
    if (gs.exitStatus() != QProcess::NormalExit)
        return Pdf2ImgFailAfterRendering(request.strTiff, "Ghostscript crashed");
    if (gs.exitCode() != 0)
        return Pdf2ImgFailAfterRendering(request.strTiff, QString("Ghostscript failed with exit code %1").arg(gs.exitCode()));
    // A damaged file can end without an error and without a page.
    if (output.PagesRendered() == 0 || QFileInfo(request.strTiff).size() == 0)
        return Pdf2ImgFailAfterRendering(request.strTiff, "no page could be rendered from " + request.strPdf);
    return kPdf2ImgOk;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Pdf2ImgRequest request;
    if (const int nResult = ParsePdf2ImgArguments(QCoreApplication::arguments(), request); nResult != kPdf2ImgOk)
        return nResult;
    return ConvertWithGhostscript(request);
}
