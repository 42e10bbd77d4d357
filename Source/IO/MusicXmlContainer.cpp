#include "IO/MusicXmlContainer.h"

#include "Base/Logging.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace qv {

namespace {

// The container names the score in a few hundred bytes; one larger than
// this is no container.
constexpr zip_int64_t kMaxContainerSize = 1 << 20;
constexpr const char kContainerName[] = "META-INF/container.xml";
constexpr const char kScoreMediaType[] = "application/vnd.recordare.musicxml+xml";
constexpr const char kArchiveMediaType[] = "application/vnd.recordare.musicxml";

using ZipArchive = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using ZipFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

bool Fail(XmlLoadError* pError, const std::string& strMessage)
{
    if (pError != nullptr) {
        pError->nLine = 0;
        pError->nColumn = 0;
        pError->strMessage = strMessage.c_str();
    }
    return false;
}

bool EndsWith(const std::string& strName, const char* pszEnd)
{
    const size_t n = std::strlen(pszEnd);
    return strName.size() >= n && ::strcasecmp(strName.c_str() + strName.size() - n, pszEnd) == 0;
}

// The entry's bytes, read as far as the limit: false when it cannot be read
// or is larger.
bool ReadSmallEntry(zip_t* pArchive, const char* pszName, std::string* pText)
{
    ZipFile file(zip_fopen(pArchive, pszName, 0), zip_fclose);
    if (!file)
        return false;
    char buffer[4096];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        pText->append(buffer, size_t(n));
        if (zip_int64_t(pText->size()) > kMaxContainerSize)
            return false;
    }
}

// The score container.xml names: its first root file of the MusicXML media
// type (or of none); empty when the container names none.
std::string ScoreOfContainer(const std::string& strContainer)
{
    CQVXmlDocument tree;
    if (!LoadXmlTreeFromMemory(&tree, strContainer.data(), strContainer.size()) || tree.GetRoot() == nullptr)
        return {};
    for (const CQVXmlElement* pFiles = tree.GetRoot()->GetFirstChild(); pFiles != nullptr;
         pFiles = pFiles->GetNextSibling()) {
        if (!pFiles->IsNamed("rootfiles"))
            continue;
        for (const CQVXmlElement* pFile = pFiles->GetFirstChild(); pFile != nullptr; pFile = pFile->GetNextSibling()) {
            CString strPath;
            CString strType;
            if (!pFile->IsNamed("rootfile") || !pFile->GetAttribute("full-path", &strPath) || strPath.IsEmpty())
                continue;
            // Other root files (a PDF of the same score) come after it.
            if (!pFile->GetAttribute("media-type", &strType) || strType == kScoreMediaType)
                return strPath.GetString();
        }
    }
    return {};
}

// An archive without a container: its one score entry, when it has exactly
// one.
std::string OnlyScoreEntry(zip_t* pArchive)
{
    std::string strFound;
    const zip_int64_t nEntries = zip_get_num_entries(pArchive, 0);
    for (zip_int64_t i = 0; i < nEntries; ++i) {
        const char* pszName = zip_get_name(pArchive, zip_uint64_t(i), 0);
        if (pszName == nullptr)
            continue;
        const std::string strName(pszName);
        if (strName.rfind("META-INF/", 0) == 0 || !(EndsWith(strName, ".xml") || EndsWith(strName, ".musicxml")))
            continue;
        if (!strFound.empty())
            return {};
        strFound = strName;
    }
    return strFound;
}

// The score of an open archive into the tree.
bool LoadScoreOfArchive(zip_t* pArchive, CQVXmlDocument* pTree, XmlLoadError* pError)
{
    std::string strContainer;
    std::string strScore;
    if (zip_name_locate(pArchive, kContainerName, 0) >= 0) {
        if (!ReadSmallEntry(pArchive, kContainerName, &strContainer))
            return Fail(pError, "its META-INF/container.xml cannot be read");
        strScore = ScoreOfContainer(strContainer);
        if (strScore.empty())
            return Fail(pError, "its META-INF/container.xml names no MusicXML score");
    } else {
        strScore = OnlyScoreEntry(pArchive);
        if (strScore.empty())
            return Fail(pError, "it holds no META-INF/container.xml naming its score");
    }
    ZipFile file(zip_fopen(pArchive, strScore.c_str(), 0), zip_fclose);
    if (!file)
        return Fail(pError, "the score " + strScore + " its container names cannot be read: "
                                + zip_strerror(pArchive));
    // The parser takes a block shorter than it asked for as the last one:
    // each block is filled as far as the entry goes.
    bool bReadError = false;
    const bool bLoaded = LoadXmlTreeFromReader(
        pTree,
        [&](char* pBuffer, int nSize) -> int {
            int nFilled = 0;
            while (nFilled < nSize) {
                const zip_int64_t n = zip_fread(file.get(), pBuffer + nFilled, zip_uint64_t(nSize - nFilled));
                if (n < 0) {
                    bReadError = true;
                    return -1;
                }
                if (n == 0)
                    break;
                nFilled += int(n);
            }
            return nFilled;
        },
        pError);
    if (!bLoaded && bReadError)
        return Fail(pError, "the score " + strScore + " cannot be uncompressed: " + zip_file_strerror(file.get()));
    return bLoaded;
}

bool FailToOpen(int nError, XmlLoadError* pError)
{
    zip_error_t error;
    zip_error_init_with_code(&error, nError);
    const std::string strMessage = std::string("not a readable zip archive: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return Fail(pError, strMessage);
}

} // namespace

bool IsZipArchiveFile(const char* pszFileName)
{
    // Only a regular file is looked into: the open of a FIFO must not wait
    // for a writer (O_NONBLOCK), and a device might never end.
    const int fd = ::open(pszFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    unsigned char magic[4] = {};
    const bool bZip = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                      && ::read(fd, magic, sizeof magic) == ssize_t(sizeof magic) && magic[0] == 'P' && magic[1] == 'K'
                      && magic[2] == 3 && magic[3] == 4;
    ::close(fd);
    return bZip;
}

bool IsMusicXmlArchiveName(const char* pszFileName)
{
    return pszFileName != nullptr && EndsWith(pszFileName, ".mxl");
}

bool LoadMusicXmlArchive(CQVXmlDocument* pTree, const char* pszFileName, XmlLoadError* pError)
{
    int nError = 0;
    ZipArchive archive(zip_open(pszFileName, ZIP_RDONLY, &nError), zip_discard);
    if (!archive)
        return FailToOpen(nError, pError);
    return LoadScoreOfArchive(archive.get(), pTree, pError);
}

bool LoadMusicXmlArchiveFromMemory(CQVXmlDocument* pTree, const void* pData, size_t nSize, XmlLoadError* pError)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* pSource = zip_source_buffer_create(pData, nSize, 0, &error);
    ZipArchive archive(pSource != nullptr ? zip_open_from_source(pSource, ZIP_RDONLY, &error) : nullptr, zip_discard);
    if (!archive) {
        // Until the archive takes the source, it is the caller's.
        if (pSource != nullptr)
            zip_source_free(pSource);
        const int nError = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return FailToOpen(nError, pError);
    }
    zip_error_fini(&error);
    return LoadScoreOfArchive(archive.get(), pTree, pError);
}

bool LoadMusicXmlTree(CQVXmlDocument* pTree, const char* pszFileName, XmlLoadError* pError)
{
    if (pszFileName != nullptr && IsZipArchiveFile(pszFileName))
        return LoadMusicXmlArchive(pTree, pszFileName, pError);
    return LoadXmlTree(pTree, pszFileName, pError);
}

bool WriteMusicXmlArchive(const char* pszFileName, const char* pData, size_t nSize)
{
    int nError = 0;
    ZipArchive archive(zip_open(pszFileName, ZIP_CREATE | ZIP_TRUNCATE, &nError), zip_discard);
    if (!archive) {
        LOG(WARNING) << "Compressed MusicXML not written, " << pszFileName << " cannot be made (libzip error "
                     << nError << ")";
        return false;
    }
    std::string strScore(pszFileName);
    strScore = strScore.substr(strScore.find_last_of('/') + 1);
    strScore = strScore.substr(0, strScore.size() - 4) + ".musicxml";
    // The names inside are the archive's own, never paths: a score name
    // the container's XML would need to escape is given a plain one.
    if (strScore.find_first_of("<>&\"'") != std::string::npos || strScore.size() <= 9)
        strScore = "score.musicxml";
    const std::string strContainer = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<container>\n"
                                                 "  <rootfiles>\n"
                                                 "    <rootfile full-path=\"")
                                     + strScore + "\" media-type=\"" + kScoreMediaType
                                     + "\"/>\n"
                                       "  </rootfiles>\n"
                                       "</container>\n";
    // Sources that copy nothing: the bytes live until the archive closes.
    const auto add = [&archive](const char* pszName, const void* pBytes, size_t nBytes, bool bStore) {
        zip_source_t* pSource = zip_source_buffer(archive.get(), pBytes, nBytes, 0);
        if (pSource == nullptr)
            return false;
        const zip_int64_t nIndex = zip_file_add(archive.get(), pszName, pSource, ZIP_FL_ENC_UTF_8);
        if (nIndex < 0) {
            zip_source_free(pSource);
            return false;
        }
        return zip_set_file_compression(archive.get(), zip_uint64_t(nIndex), bStore ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                        0)
               == 0;
    };
    // Readers look for the media type stored first, as in other containers
    // of this kind.
    if (!add("mimetype", kArchiveMediaType, std::strlen(kArchiveMediaType), true)
        || !add(kContainerName, strContainer.data(), strContainer.size(), false)
        || !add(strScore.c_str(), pData, nSize, false)) {
        LOG(WARNING) << "Compressed MusicXML not written to " << pszFileName << ": " << zip_strerror(archive.get());
        return false;
    }
    if (zip_close(archive.get()) != 0) {
        LOG(WARNING) << "Compressed MusicXML not written to " << pszFileName << ": " << zip_strerror(archive.get());
        return false;
    }
    // Closed: nothing is left for the deleter to discard.
    archive.release();
    return true;
}

} // namespace qv
