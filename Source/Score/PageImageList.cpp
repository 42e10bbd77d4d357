#include "Score/PageImageList.h"

#include "Ids/StringIds.h"
#include "Image/BmpFile.h"
#include "Image/ImageDesc.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/RozStream.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr double kImageLayoutUnitsPerInch = 9144.0;
constexpr double kInchesPerMetre = 0.0254;
// From this resolution on an image keeps its true size on the page.
constexpr double kFittedBelowDpi = 200.0;
// The grey level that splits ink from paper on a grey or colour page.
constexpr int kPageThreshold = 128;

QString ToQString(const CString& text)
{
    return QString::fromUtf8(text.GetString());
}

CString FromQString(const QString& text)
{
    return CString(text.toUtf8().constData());
}

// Only a regular file that can be read: a pipe, a socket or a device named
// by a damaged or hostile score file would block or never end.
bool CanOpenRegularFile(const CString& strPath)
{
    const QString path = ToQString(strPath);
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

bool IsImageExtension(const CString& strPath)
{
    CString extension = GetExtension(GetFileNamePart(strPath));
    extension.MakeLower();
    return extension == ".tif" || extension == ".tiff" || extension == ".pdf" || extension == ".bmp";
}

// The folder's first image file whose title is the score file's.
CString FindImageBesideScore(const CString& strFolder, const CString& strScoreFile)
{
    const CString title = GetFileTitle(GetFileNamePart(strScoreFile));
    const QFileInfoList files = QDir(ToQString(strFolder)).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        const CString candidate = FromQString(info.absoluteFilePath());
        if (info.isFile() && GetFileTitle(GetFileNamePart(candidate)) == title && IsImageExtension(candidate))
            return candidate;
    }
    return CString();
}

// Page nPage (from 1) of an image file: TIFF pages and grey bitmap files
// come bilevel; a colour bitmap file, which the binarising reader refuses,
// comes as stored.
ImageDesc* LoadPage(const CString& strPath, int nPage, int* pnPageCount)
{
    ImageDesc* pImage = LoadImagePageBinarized(strPath.GetString(), nPage, pnPageCount, 0);
    if (pImage != nullptr || *pnPageCount != 0)
        return pImage;
    std::uint16_t nCompression = 0;
    ImageShell* pShell = ReadBmpFile(strPath.GetString(), &nCompression);
    if (pShell == nullptr)
        return nullptr;
    *pnPageCount = 1;
    if (nPage == 1 && pShell->count > 0) {
        // The list's record of the page is handed over; its block goes with it.
        pImage = pShell->items[0];
        pShell->count = 0;
    }
    FreeImageShell(pShell);
    return pImage;
}

} // namespace

bool LoadPageImage(CPageImageEntry* pEntry, const CString& strFolder, const CString& strScoreFile, bool bKeepBits)
{
    pEntry->found = false;
    pEntry->pageCount = -1;
    if (pEntry->path.IsEmpty())
        return false;
    CString path = pEntry->path;
    if (!CanOpenRegularFile(path)) {
        if (strFolder.IsEmpty())
            return false;
        path = strFolder + GetFileNamePart(pEntry->path);
        if (!CanOpenRegularFile(path)) {
            path = FindImageBesideScore(strFolder, strScoreFile);
            if (path.IsEmpty() || !CanOpenRegularFile(path))
                return false;
        }
        pEntry->path = path;
    }

    int pageCount = 0;
    ImageDesc* pImage = LoadPage(path, pEntry->page + 1, &pageCount);
    pEntry->pageCount = pageCount;
    if (pImage == nullptr)
        return false;
    // The reader makes TIFF pages bilevel but gives a bitmap file's page as
    // stored: a grey or colour page is split at the middle grey, with the
    // paper clear and the ink set as on the other pages.
    if (pImage->dib != nullptr && GetImageType(pImage) != kImageBilevel) {
        if (BinarizeImage(&pImage, kPageThreshold) == kImageOk && GetImageType(pImage) == kImageBilevel)
            Invert(pImage);
    }
    const bool bBilevel = pImage->dib != nullptr && GetImageType(pImage) == kImageBilevel;
    if (bBilevel) {
        const BITMAPINFOHEADER& header = *pImage->dib;
        pEntry->width = int(header.biWidth);
        pEntry->height = int(std::abs(header.biHeight));
        if (header.biXPelsPerMeter > 0)
            pEntry->resolution = double(header.biXPelsPerMeter) * kInchesPerMetre;
        if (bKeepBits) {
            const size_t bytes = size_t(pImage->bytesPerRow) * size_t(pEntry->height);
            pEntry->bits.assign(pImage->bits, pImage->bits + bytes);
        }
        pEntry->found = true;
    }
    DeleteImage(pImage);
    return pEntry->found;
}

double PageImageScale(int nImageWidth, int nImageHeight, int nPageWidth, int nPageHeight, double fDpi)
{
    if (fDpi <= 0.0)
        return 0.0;
    double scale = kImageLayoutUnitsPerInch / fDpi;
    if (fDpi < kFittedBelowDpi && nImageWidth > 0 && nImageHeight > 0) {
        const double byHeight = (nPageHeight / kImageLayoutUnitsPerInch) / (nImageHeight / fDpi);
        const double byWidth = (nPageWidth / kImageLayoutUnitsPerInch) / (nImageWidth / fDpi);
        scale *= std::min(byHeight, byWidth);
    }
    return scale;
}

const CPageImageEntry* CPageImageList::GetEntry(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_entries[size_t(nIndex)].get() : nullptr;
}

bool CPageImageList::SetEntry(int nIndex, const CString& strPath, int nPage, const CString& strFolder,
                              const CString& strScoreFile)
{
    if (nIndex < 0)
        return false;
    if (nIndex >= GetCount())
        m_entries.resize(size_t(nIndex) + 1);
    m_entries[size_t(nIndex)].reset();
    if (strPath.IsEmpty())
        return true;
    auto pEntry = std::make_unique<CPageImageEntry>();
    pEntry->path = strPath;
    pEntry->page = nPage;
    const bool bLoaded = LoadPageImage(pEntry.get(), strFolder, strScoreFile, false);
    m_entries[size_t(nIndex)] = std::move(pEntry);
    return bLoaded;
}

bool CPageImageList::GetEntryInfo(int nIndex, CString* pPath, int* pPage) const
{
    const CPageImageEntry* pEntry = GetEntry(nIndex);
    if (pEntry == nullptr)
        return false;
    *pPath = pEntry->path;
    *pPage = pEntry->page;
    return true;
}

bool CPageImageList::AllFound() const
{
    return std::all_of(m_entries.begin(), m_entries.end(), [](const auto& pEntry) {
        return pEntry == nullptr || pEntry->found;
    });
}

void CPageImageList::AppendFrom(CPageImageList& other)
{
    for (auto& pEntry : other.m_entries)
        m_entries.push_back(std::move(pEntry));
}

std::unique_ptr<CBitmap> CPageImageList::MakeBitmap(int nIndex, double fScale, int nPageWidth, int nPageHeight,
                                                    CString* pMessage) const
{
    CPageImageEntry* pEntry = nIndex >= 0 && nIndex < GetCount() ? m_entries[size_t(nIndex)].get() : nullptr;
    // The path is the one found; a page that no longer reads is not found.
    if (pEntry != nullptr && pEntry->found && pEntry->bits.empty())
        LoadPageImage(pEntry, CString(), CString(), true);
    if (pEntry == nullptr || !pEntry->found) {
        CString format;
        format.LoadString(IDS_PAGE_IMAGE_NOT_FOUND);
        pMessage->Format(format, pEntry != nullptr ? pEntry->path.GetString() : "",
                         pEntry != nullptr ? pEntry->page + 1 : nIndex + 1);
        return nullptr;
    }
    const double scale = PageImageScale(pEntry->width, pEntry->height, nPageWidth, nPageHeight, pEntry->resolution);
    const int width = int(pEntry->width * fScale * scale / 100.0);
    const int height = int(pEntry->height * fScale * scale / 100.0);
    auto pBitmap = std::make_unique<CBitmap>();
    pBitmap->SetPixels(width, height, pEntry->width, pEntry->height, pEntry->bits.data(), FALSE, FALSE);
    return pBitmap;
}

bool CPageImageList::SearchHomeFolder(IProgress* pProgress)
{
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    if (homes.isEmpty())
        return false;
    auto cancelled = [pProgress] { return pProgress != nullptr && pProgress->IsCancelled(); };
    for (int slot = 0; slot < GetCount(); ++slot) {
        const CPageImageEntry* pEntry = GetEntry(slot);
        if (pEntry == nullptr || pEntry->found)
            continue;
        // The stored name up to its first '.', then '.' and an image file's
        // extension; compared as text rather than as a pattern. Links to
        // folders are not followed, so a link to a folder above cannot make
        // the search go round for ever.
        const QString prefix = ToQString(GetFileTitle(GetFileNamePart(pEntry->path))) + QLatin1Char('.');
        std::vector<CString> candidates;
        QDirIterator files(homes.front(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext() && !cancelled()) {
            files.next();
            const QFileInfo info = files.fileInfo();
            if (info.fileName().startsWith(prefix) && info.isFile() && IsImageExtension(FromQString(info.fileName())))
                candidates.push_back(FromQString(info.absoluteFilePath()));
        }
        if (cancelled())
            return false;
        const int page = pEntry->page;
        for (const CString& candidate : candidates) {
            if (SetEntry(slot, candidate, page))
                break;
        }
    }
    return AllFound();
}

void CPageImageList::Read(CRozReader* pReader)
{
    const CString scoreFile = pReader->GetFileName();
    const CString folder = scoreFile.IsEmpty() ? CString() : GetFolderPart(scoreFile, true);
    WORD count = 0;
    pReader->ReadRaw(&count, 2);
    for (int i = 0; i < count && pReader->InRecord(); ++i) {
        CString path;
        pReader->ReadCString(&path, STREAM_ENCODING_UTF8);
        WORD page = 0;
        pReader->ReadRaw(&page, 2);
        if (!path.IsEmpty())
            SetEntry(i, path, page, folder, scoreFile);
    }
}

void CPageImageList::Write(CRozWriter* pWriter) const
{
    const WORD count = WORD(m_entries.size());
    pWriter->WriteRaw(&count, 2);
    for (int i = 0; i < count; ++i) {
        const CPageImageEntry* pEntry = m_entries[size_t(i)].get();
        pWriter->WriteCString(pEntry != nullptr ? pEntry->path : CString(), STREAM_ENCODING_UTF8);
        const WORD page = pEntry != nullptr ? WORD(pEntry->page) : 0;
        pWriter->WriteRaw(&page, 2);
    }
}

} // namespace qv
