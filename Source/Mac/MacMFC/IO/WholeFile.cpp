/*
 * Reads or writes a file in one call, reporting failure as false. Writing goes through
 * CMirrorFile, so for a regular or new file the target changes only when Close succeeds;
 * exceptions thrown while writing or closing are caught here, logged and copied to the caller's
 * pError.
 */
#include "Mac/MacMFC/IO/WholeFile.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/MirrorFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace qv {

namespace {

// Gives the caller what a failure was, where the caller asked.
void HandOn(const CFileException& error, CFileException* pError)
{
    if (pError == nullptr)
        return;
    pError->m_cause = error.m_cause;
    pError->m_lOsError = error.m_lOsError;
    pError->m_strFileName = error.m_strFileName;
}

} // namespace

bool ReadWholeFile(const char* pszFileName, std::string* pContent, size_t nLimit)
{
    // Cleared first, so each failure below leaves the content empty.
    pContent->clear();
    const QString name = QString::fromUtf8(pszFileName);
    // Only regular files and resources: a device or a pipe would never end.
    if (!name.startsWith(QLatin1Char(':')) && !QFileInfo(name).isFile())
        return false;
    QFile file(name);
    // The size is checked before any bytes are loaded; a file of exactly nLimit bytes is accepted.
    if (!file.open(QIODevice::ReadOnly) || size_t(file.size()) > nLimit)
        return false;
    const QByteArray bytes = file.readAll();
    // readAll returns bytes without a status, so a read that broke off shows only here.
    if (file.error() != QFileDevice::NoError)
        return false;
    pContent->assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

bool WriteWholeFile(const char* pszFileName, const void* pData, size_t nSize, CFileException* pError)
{
    CMirrorFile file;
    CFileException error;
    if (!file.Open(pszFileName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary,
                   &error)) {
        LOG(WARNING) << "File cannot be created: " << pszFileName << " (cause " << error.m_cause << ")";
        HandOn(error, pError);
        return false;
    }
    try {
        const char* pBytes = static_cast<const char*>(pData);
        for (size_t done = 0; done < nSize;) {
            // Write takes a UINT count, which a large size_t could overflow. 2.5 GiB goes out as
            // 1, 1 and 0.5 GiB; a size of 0 skips the loop and saves an empty file.
            const UINT chunk = UINT(std::min<size_t>(nSize - done, size_t(1) << 30));
            file.Write(pBytes + done, chunk);
            done += chunk;
        }
        // Inside the try because syncing and renaming the mirror can still throw.
        file.Close();
    } catch (CFileException* e) {
        LOG(WARNING) << "File not saved: " << pszFileName << " (cause " << e->m_cause << ")";
        // Copy before Delete, which ends the use of e.
        HandOn(*e, pError);
        e->Delete();
        file.Abort();
        return false;
    }
    return true;
}

} // namespace qv
