/*
 * Turns a PDF file into a TIFF file by running an outside program and saving its result again.
 * ConvertPdfToTiff settles what happens to an existing target, shows a window and starts
 * RunPdfConverter as a progress task. That function polls the child process while its output, read
 * by PdfProgressParser, drives the progress bar. ResavePages then writes the pages from the
 * temporary file to the target. The converter's folder is shared state behind a mutex, as it may
 * be read on a worker thread.
 */
#include "UI/PageImages/PdfToTiff.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Image/ImageDesc.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "UI/PageImages/PDFtoTIFFDlg.h"
#include "UI/PageImages/PdfToTiffFileExistDlg.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <charconv>
#include <mutex>
#include <regex>
#include <vector>

namespace qv {
namespace {

constexpr const char* kPdfConverterFileName = "pdf2img64";
constexpr const char* kPdfConvertedSuffix = "_temp";
constexpr int kPdfConverterWaitMilliseconds = 100;
constexpr int kPdfWindowShow = 5;         // SW_SHOW
constexpr UINT kPdfWindowRedrawNow = 0x100; // RDW_UPDATENOW

// Guards g_strPdfConverterFolder, which is read and written only through the two functions below.
std::mutex g_pdfConverterFolderMutex;
CString g_strPdfConverterFolder; // empty: the application's folder

// A path the converter cannot mistake for an option: it runs in the program's
// folder, so a relative path is made absolute against ours, and an absolute
// path starts with '/'.
QString PdfConverterArgumentPath(const CString& strPath)
{
    return QFileInfo(strPath.ToQString()).absoluteFilePath();
}

// The outcome is not reported: the file may not exist at all, and a caller that depends on the
// removal checks with FileExists.
void RemovePdfConversionFile(const CString& strPath)
{
    QFile::remove(strPath.ToQString());
}

// Accepts a group only if all of it is a number that fits an int. The pattern's [0-9]* also
// matches nothing, and an empty group has no first character to point at; "99999999999" is refused
// as out of range.
bool ParsePdfProgressNumber(const std::csub_match& group, int& nValue)
{
    if (!group.matched || group.length() == 0)
        return false;
    const char* pBegin = &*group.first;
    const char* pEnd = pBegin + group.length();
    const auto [pStop, error] = std::from_chars(pBegin, pEnd, nValue);
    return error == std::errc() && pStop == pEnd;
}

} // namespace

// Returns a copy made under the lock, so a later change of the folder does not touch the caller's
// string.
CString GetPdfConverterFolder()
{
    std::lock_guard lock(g_pdfConverterFolderMutex);
    return g_strPdfConverterFolder.IsEmpty() ? GetApplicationDirPath() : g_strPdfConverterFolder;
}

void SetPdfConverterFolder(const CString& strFolder)
{
    std::lock_guard lock(g_pdfConverterFolderMutex);
    g_strPdfConverterFolder = strFolder;
}

PdfProgress PdfProgressParser(std::string_view text)
{
    static const std::regex s_progressLine("Processing page ([0-9]*) of ([0-9]*)...", std::regex::ECMAScript);
    PdfProgress progress;
    // Each valid match replaces the one before: "Processing page 1 of 12..." followed by
    // "Processing page 2 of 12..." gives page 2 of 12. The text needs no terminating zero, as the
    // iterator gets both ends.
    for (std::cregex_iterator it(text.data(), text.data() + text.size(), s_progressLine), end; it != end; ++it) {
        int nPage = 0;
        int nTotal = 0;
        if (ParsePdfProgressNumber((*it)[1], nPage) && ParsePdfProgressNumber((*it)[2], nTotal))
            progress = PdfProgress{nPage, nTotal};
    }
    return progress;
}

bool FileExists(const CString& strPath)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead))
        return false;
    file.Abort();
    return true;
}

// All or nothing: a source without pages, or one page that cannot be copied, means nothing is
// written.
bool ResavePages(const CString& strSourcePath, const CString& strDestinationPath)
{
    if (!FileExists(strSourcePath))
        return false;
    std::uint16_t nCompression = 0;
    ImageShell* pShell = LoadImagePages(strSourcePath, &nCompression);
    if (pShell == nullptr)
        return false;
    std::vector<ImageDesc*> copies;
    bool bCopied = pShell->count > 0;
    for (int i = 0; bCopied && i < pShell->count; ++i) {
        const ImageDesc* pPage = GetShellImage(pShell, i);
        ImageDesc* pCopy = CropImage(pPage, 0, 0, GetImageWidth(pPage), GetImageHeight(pPage));
        if (pCopy == nullptr)
            bCopied = false;
        else
            copies.push_back(pCopy);
    }
    // The copies do not depend on the shell, so it can go before saving, which keeps less in
    // memory.
    FreeImageShell(pShell);
    bool bSaved = false;
    if (bCopied)
        bSaved = SaveImagesAs(strDestinationPath, copies.data(), int(copies.size()), kFormatTiffPackBits) == 0;
    // Runs on success and failure alike, also for the copies made before one failed.
    for (ImageDesc* pCopy : copies)
        DeleteImage(pCopy);
    return bSaved;
}

bool RunPdfConverter(const CString& strPdfPath, const CString& strTiffPath, IProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->SetStatusText(CString(QCoreApplication::translate("QObject", "Converting PDF pages to TIFF pages")));
    const QString strFolder = GetPdfConverterFolder().ToQString();
    const QString strConverter = strFolder + "/" + kPdfConverterFileName;
    if (!QFileInfo(strConverter).isFile())
        return false;

    // The flags outlive the process object, whose destructor may still
    // report the end of the converter.
    bool bProcessError = false;
    bool bRangeBegun = false;
    QProcess process;
    process.setWorkingDirectory(strFolder);
    process.setProgram(strConverter);
    process.setArguments({"-r", "350", "-gray", "-multipage", PdfConverterArgumentPath(strPdfPath),
                          PdfConverterArgumentPath(strTiffPath)});
    // The converter's messages (Ghostscript's on a damaged file) go into
    // the log, not onto a terminal that may be a command line's own.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // No event loop is needed for these handlers: waitForFinished below emits the signals on this
    // thread while it waits.
    QObject::connect(&process, &QProcess::readyReadStandardError, [&process] {
        const QByteArray messages = process.readAllStandardError().trimmed();
        if (!messages.isEmpty())
            LOG(INFO) << "PDF converter: " << messages.toStdString();
    });
    QObject::connect(&process, &QProcess::errorOccurred, [&bProcessError](QProcess::ProcessError error) {
        // A wait that times out is not a failure of the process.
        if (error != QProcess::Timedout)
            bProcessError = true;
    });
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&process, &bRangeBegun, pProgress] {
        // Read even without a progress object, so that the output does not pile up in the
        // process's buffer.
        const QByteArray output = process.readAllStandardOutput();
        const PdfProgress progress = PdfProgressParser(std::string_view(output.constData(), size_t(output.size())));
        if (pProgress == nullptr)
            return;
        // The range is begun once, with the total of the first output; later output only moves the
        // step.
        if (!bRangeBegun) {
            pProgress->BeginRange(progress.nTotal);
            bRangeBegun = true;
        }
        pProgress->SetStep(progress.nPage);
    });
    process.start(QIODevice::ReadWrite);
    // The converter gets end of file on its standard input, so it cannot hang waiting for input.
    process.closeWriteChannel();

    // Waits in short steps so that a cancel is seen; a cancel or a process
    // error ends the converter.
    while (process.state() != QProcess::NotRunning) {
        // False means a timeout, an error or a process that has already ended; the checks below
        // tell these apart.
        if (process.waitForFinished(kPdfConverterWaitMilliseconds))
            break;
        if (process.state() == QProcess::NotRunning)
            break;
        if (process.error() != QProcess::Timedout || (pProgress != nullptr && pProgress->IsCancelled())) {
            process.kill();
            // After the kill, waits for the child to end, so that it no longer writes to the file
            // the caller is about to remove.
            process.waitForFinished();
            return false;
        }
    }
    // Only the range this run began is ended: the task's own ranges stay.
    if (pProgress != nullptr && bRangeBegun)
        pProgress->EndRange();
    // All three are needed: the flag catches a converter that never started, the exit status a
    // crash, and the exit code a failure the converter reports itself.
    return !bProcessError && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ConvertPdfToTiff(const CString& strPdfPath, const CString& strTiffPath, CWnd* /*pUnused*/)
{
    if (FileExists(strTiffPath)) {
        CPdfToTiffFileExistDlg question;
        question.m_strTiffPath = strTiffPath;
        if (question.DoModal() != IDOK)
            return false;
        if (question.m_nChoice == kPdfTiffExistsKeep)
            return true;
        RemovePdfConversionFile(strTiffPath);
        // The removal can fail, for instance for lack of rights; then the conversion does not
        // start.
        if (FileExists(strTiffPath)) {
            AfxMessageBox(IDS_PDF_TO_TIFF_FAILED, MB_ICONERROR);
            return false;
        }
    }

    CPDFtoTIFFDlg window;
    // The window must exist before UpdateData(FALSE) can move the paths into its fields.
    window.Create(IDD_PDF_TO_TIFF);
    window.m_strPdfPath = strPdfPath;
    window.m_strTiffPath = strTiffPath;
    window.UpdateData(FALSE);
    window.ShowWindow(kPdfWindowShow);
    // Paints at once, without waiting for the message loop, so the paths are visible before the
    // conversion starts.
    window.RedrawWindow(nullptr, nullptr, kPdfWindowRedrawNow);

    // The converter writes beside the target; its pages become the target
    // only after it succeeded.
    const CString strConverted = strTiffPath + kPdfConvertedSuffix;
    // ResavePages runs only if the converter succeeded; for "score.tif" it reads "score.tif_temp".
    // The lambda holds references to local strings, which is possible because RunWithProgress
    // returns only with the task's result.
    const bool bConverted = RunWithProgress([&strPdfPath, &strConverted](IProgress* pProgress) {
        return RunPdfConverter(strPdfPath, strConverted, pProgress);
    }) && ResavePages(strConverted, strTiffPath);
    // Done whatever the result, so that a partly written file does not stay behind.
    RemovePdfConversionFile(strConverted);
    window.DestroyWindow();
    if (!bConverted) {
        AfxMessageBox(IDS_PDF_TO_TIFF_FAILED, MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace qv
