/*
 * Plays a scanner from image files, so that the manager's connect, settings and scan calls run the
 * same way as with a device. A scan loads the page the counter points to, turns it grey, scales it
 * from its own resolution to the one asked for, cuts the wanted area and hands over a new image.
 * ApplySettings takes effect only while connected, so connecting comes first. The page counter
 * moves on only after a scan above preview resolution, which lets a preview and the final scan
 * show the same page.
 */
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplFolder.h"

#include "Base/Logging.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Image/QImageConversion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// Scans at this resolution or below are previews: the page stays on the bed.
constexpr float kPreviewResolution = 100.0f;
// Stands in for the resolution of a page that carries none, so that the scale can still be worked
// out.
constexpr int kAssumedPageDpi = 300;

CString FolderSignalText(const char* pszText)
{
    return CString(QCoreApplication::translate("CScannerSignals", pszText));
}

// The name order numbers the pages; a file added to the folder that sorts earlier shifts the pages
// after it.
QStringList PageFiles(const CString& strFolder)
{
    QDir folder(QString::fromUtf8(strFolder.GetString()));
    return folder.entryList({"*.tif", "*.tiff", "*.TIF", "*.TIFF", "*.bmp", "*.BMP"}, QDir::Files, QDir::Name);
}

// Page nIndex of the folder's files taken together, as a grey picture with
// its resolution; null past the last page.
QImage FolderPage(const CString& strFolder, int nIndex, int* pnDpi)
{
    // The folder is read afresh on each call. With files of 2 and 3 pages, index 3 passes the
    // first file, becomes 1 and gives the second page of the second file. A file that doesn't load
    // counts for no pages.
    const QDir folder(QString::fromUtf8(strFolder.GetString()));
    for (const QString& strName : PageFiles(strFolder)) {
        const QByteArray path = folder.filePath(strName).toUtf8();
        std::uint16_t nCompression = 0;
        ImageShell* pShell = LoadImagePages(path.constData(), &nCompression);
        if (pShell == nullptr)
            continue;
        if (nIndex >= pShell->count) {
            nIndex -= pShell->count;
            FreeImageShell(pShell);
            continue;
        }
        QImage picture;
        ImageDesc* pPage = NewImageDesc();
        // Works on a copy, which leaves the shell's page as loaded. If a step fails the picture
        // stays null, which Scan treats like the end of the pages.
        if (pPage != nullptr && CopyImage(pPage, GetShellImage(pShell, nIndex)) == 0 && ConvertToGrey8(pPage) == 0) {
            const int nWidth = GetImageWidth(pPage);
            const int nHeight = GetImageHeight(pPage);
            picture = QImage(nWidth, nHeight, QImage::Format_Grayscale8);
            // Copied row by row because QImage pads its rows to four bytes, so the two row lengths
            // can differ.
            for (int y = 0; y < nHeight; ++y)
                std::memcpy(picture.scanLine(y), GetImageRow(pPage, y), std::size_t(nWidth));
            *pnDpi = GetXRes(pPage) > 0 ? GetXRes(pPage) : kAssumedPageDpi;
        }
        DeleteImage(pPage);
        FreeImageShell(pShell);
        return picture;
    }
    return QImage();
}

} // namespace

CScannerDeviceManagerPimplFolder::CScannerDeviceManagerPimplFolder(const CString& strFolder) : m_strFolder(strFolder)
{
}

CScannerDeviceManagerPimplFolder::~CScannerDeviceManagerPimplFolder() = default;

CString CScannerDeviceManagerPimplFolder::DeviceId() const
{
    return CString("folder:") + m_strFolder;
}

std::vector<ScannerDeviceInfo> CScannerDeviceManagerPimplFolder::EnumerateDevices()
{
    if (!QDir(QString::fromUtf8(m_strFolder.GetString())).exists())
        return {};
    return {ScannerDeviceInfo{DeviceId(), CString("Page folder"), m_strFolder}};
}

// The id has to match exactly and the folder has to exist at this moment.
bool CScannerDeviceManagerPimplFolder::ConnectDevice(const CString& id)
{
    if (std::strcmp(id.GetString(), DeviceId().GetString()) != 0 || EnumerateDevices().empty()) {
        emit m_signals.unready();
        emit m_signals.status(FolderSignalText("Device not found"));
        return false;
    }
    m_bConnected = true;
    emit m_signals.status(FolderSignalText("Device is ready"));
    emit m_signals.ready();
    return true;
}

CString CScannerDeviceManagerPimplFolder::GetCurrentDeviceId()
{
    return m_bConnected ? DeviceId() : CString();
}

void CScannerDeviceManagerPimplFolder::ApplySettings(const ScanSettings& settings)
{
    if (!m_bConnected)
        return;
    m_settings = settings;
    // Any resolution from 50 to 1200 dpi, as a flatbed offers.
    m_settings.xResolution = std::clamp(settings.xResolution, 50.0f, 1200.0f);
    m_settings.yResolution = std::clamp(settings.yResolution, 50.0f, 1200.0f);
    // Only the horizontal resolution is reported, after clamping: asked for 2400, it says 1200.
    m_fEffectiveResolution = m_settings.xResolution;
}

ImageDesc* CScannerDeviceManagerPimplFolder::Scan()
{
    m_bCancelled = false;
    bool bFinalCancel = false;
    // Each way out of Scan goes through here, so receivers get the closing progress signal after
    // failure and cancelling too.
    const auto finish = [this, &bFinalCancel](ImageDesc* pResult) {
        emit m_signals.progress(true, 100.0f, bFinalCancel);
        return pResult;
    };
    if (!m_bConnected)
        return finish(nullptr);
    emit m_signals.status(FolderSignalText("Scanning..."));
    int nDpi = kAssumedPageDpi;
    const QImage page = FolderPage(m_strFolder, m_nNextPage, &nDpi);
    if (page.isNull()) {
        // An empty feeder.
        emit m_signals.status(FolderSignalText("Scanning failed"));
        return finish(nullptr);
    }
    bool bCancel = false;
    // The one point where a receiver can stop this scan; the page counter hasn't moved yet, so the
    // next scan gives the same page.
    emit m_signals.progress(false, 50.0f, bCancel);
    if (bCancel) {
        m_bCancelled = true;
        emit m_signals.status(FolderSignalText("Scanning cancelled"));
        return finish(nullptr);
    }
    // The page at the asked resolution, cut to the asked area (inches).
    const double dScaleX = m_settings.xResolution / nDpi;
    const double dScaleY = m_settings.yResolution / nDpi;
    // A page 2550 pixels wide at 300 dpi, asked for at 150, becomes 1275 wide; a tiny page keeps
    // at least one pixel.
    const int nWidth = std::max(1, int(std::lround(page.width() * dScaleX)));
    const int nHeight = std::max(1, int(std::lround(page.height() * dScaleY)));
    QImage scanned = page.scaled(nWidth, nHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int nLeft = std::clamp(int(m_settings.cropLeft * m_settings.xResolution), 0, nWidth - 1);
    const int nTop = std::clamp(int(m_settings.cropTop * m_settings.yResolution), 0, nHeight - 1);
    // The limit of 1e6 inches keeps the product within an int: at 1200 dpi it is 1.2e9. Whole-bed
    // 32767 then clamps to the page width, and nLeft + 1 keeps one column even when the corners
    // are swapped or equal.
    const int nRight = std::clamp(int(std::min(m_settings.cropRight, 1e6) * m_settings.xResolution), nLeft + 1, nWidth);
    const int nBottom =
        std::clamp(int(std::min(m_settings.cropBottom, 1e6) * m_settings.yResolution), nTop + 1, nHeight);
    scanned = scanned.copy(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    // QImage holds dots per metre: 300 dpi is stored as 11811.
    scanned.setDotsPerMeterX(int(std::lround(m_settings.xResolution / 0.0254)));
    scanned.setDotsPerMeterY(int(std::lround(m_settings.yResolution / 0.0254)));
    // The resolution alone decides; the area asked for plays no part.
    if (m_settings.xResolution > kPreviewResolution)
        ++m_nNextPage;
    LOG(INFO) << "Scanning: Image(" << scanned.width() << "x" << scanned.height() << ") from the page folder";
    ImageDesc* pImage = ImageFromQImage(&scanned);
    emit m_signals.status(FolderSignalText("Scanning completed"));
    return finish(pImage);
}

} // namespace qv
