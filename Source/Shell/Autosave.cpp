#include "Shell/Autosave.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/FileFind.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// The values of PROP_AUTOSAVE_RULE: after minutes, after changes, whichever
// comes first, never.
constexpr int kAutosaveRuleMinutes = 0;
constexpr int kAutosaveRuleActions = 1;
constexpr int kAutosaveRuleBoth = 2;
constexpr int kRecoveryFileNumbers = 10000;

const char kRecoveryLockSuffix[] = ".lock";

// The rule and the intervals are settings of the Autosave page.
int AutosaveSetting(PropertyId nId)
{
    IPropertiesOwner* pProperties = GetAppPointerSlot();
    return pProperties != nullptr ? pProperties->GetLocalInt(nId) : 0;
}

// One more count of an interval: true when the interval is full. An interval
// of 0 or less (a hand-edited settings store, or no settings at all) means
// the trigger is off; the count still runs.
bool CountAutosaveInterval(int& nCount, PropertyId nIntervalId)
{
    const int nInterval = AutosaveSetting(nIntervalId);
    if (nInterval <= 0) {
        nCount = nCount < INT_MAX ? nCount + 1 : 0;
        return false;
    }
    nCount = (nCount + 1) % nInterval;
    return nCount == 0;
}

bool AutosaveRuleIs(int nRuleA, int nRuleB)
{
    const int nRule = AutosaveSetting(PROP_AUTOSAVE_RULE);
    return nRule == nRuleA || nRule == nRuleB;
}

CString RecoveryFileName(int nNumber)
{
    CString strName;
    strName.Format("recover%04d.roz", nNumber);
    return strName;
}

CString RecoveryLockPath(const CString& strCopy)
{
    return strCopy + kRecoveryLockSuffix;
}

bool IsRecoveryLockName(const CString& strName)
{
    const int nSuffix = int(sizeof kRecoveryLockSuffix) - 1;
    return strName.GetLength() > nSuffix && strName.Right(nSuffix) == kRecoveryLockSuffix;
}

// Whether a live document holds the copy's lock. A copy without a lock file
// (or whose lock file cannot be opened) has no live owner.
bool RecoveryCopyIsLive(const CString& strCopy)
{
    const int fd = ::open(RecoveryLockPath(strCopy), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bLive = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops the probe's own lock
    return bLive;
}

// The first file of the autosave folder, in the finder's order, that is a
// recovery copy without a live owner; empty when there is none.
CString FindOwnerlessRecoveryCopy()
{
    CFileFind finder;
    BOOL bMore = finder.FindFile(CAutosave::GetAutosaveFolder() + "*.*");
    while (bMore) {
        bMore = finder.FindNextFile();
        if (finder.IsDots() || finder.IsDirectory() || IsRecoveryLockName(finder.GetFileName()))
            continue;
        const CString strCopy = finder.GetFilePath();
        if (!RecoveryCopyIsLive(strCopy))
            return strCopy;
    }
    return CString();
}

void DeleteRecoveryCopy(const CString& strCopy)
{
    ::unlink(strCopy);
    ::unlink(RecoveryLockPath(strCopy));
}

CString& RecoveryFilePath()
{
    static CString s_strPath;
    return s_strPath;
}

// Opens the copy as a new document with no name, so that Save asks for one,
// and marked modified: nothing of it is on disk any more once the copy goes.
// The document marks itself retrieved as it opens, so that its score view
// asks for a name once it shows; false when no document came back.
bool RetrieveRecoveryCopy(const CString& strCopy)
{
    CQuavermill4App* pApp = GetApp();
    CDocument* pDocument = nullptr;
    if (pApp != nullptr) {
        pApp->m_nFlags |= kAppFlagRecovery;
        pDocument = pApp->OpenDocumentFile(strCopy);
        pApp->m_nFlags &= ~kAppFlagRecovery;
    }
    if (pDocument == nullptr) {
        LOG(WARNING) << "Recovery copy not retrieved: " << strCopy.GetString();
        return false;
    }
    pDocument->m_strPathName.Empty();
    pDocument->SetModifiedFlag(TRUE);
    auto* pScoreDocument = dynamic_cast<CQuavermill4Doc*>(pDocument);
    // Until the document is saved or given up, the copy is all there is of
    // its work: it stays, as the document's own copy. Where it cannot be
    // kept, the document writes a copy of its own before this one goes.
    if (pScoreDocument != nullptr && !pScoreDocument->GetAutosave().AdoptRecoveryCopy(strCopy)) {
        pScoreDocument->GetAutosave().SaveNow();
        DeleteRecoveryCopy(strCopy);
    }
    const int nParts = pScoreDocument != nullptr && pScoreDocument->GetScore() != nullptr
                           ? pScoreDocument->GetScore()->GetPartCount()
                           : 0;
    LOG(INFO) << "Recovery copy retrieved: " << strCopy.GetString() << ", " << nParts << " score parts, document path '"
              << pDocument->GetPathName().GetString() << "', " << (pDocument->IsModified() ? "modified" : "unmodified");
    return true;
}

} // namespace

CAutosave::CAutosave(CQuavermill4Doc* pDocument)
    : m_pDoc(pDocument)
{
    IPropertiesOwner* pProperties = GetAppPointerSlot();
    const int nLast = pProperties != nullptr ? pProperties->GetInt(PROP_AUTOSAVE_FILE_NUMBER) : 0;
    m_nFileNumber = ((nLast + 1) % kRecoveryFileNumbers + kRecoveryFileNumbers) % kRecoveryFileNumbers;
    if (pProperties != nullptr)
        pProperties->SetInt(PROP_AUTOSAVE_FILE_NUMBER, m_nFileNumber);
    m_strFileName = RecoveryFileName(m_nFileNumber);
}

CAutosave::~CAutosave()
{
    if (m_nLockFd < 0)
        return;
    DeleteRecoveryCopy(m_strClaimedFolder + m_strFileName);
    ::close(m_nLockFd);
}

void CAutosave::OnDocumentChanged()
{
    if (CountAutosaveInterval(m_nActions, PROP_AUTOSAVE_ACTIONS)
        && AutosaveRuleIs(kAutosaveRuleActions, kAutosaveRuleBoth))
        SaveNow();
}

void CAutosave::OnMinuteTick()
{
    if (CountAutosaveInterval(m_nMinutes, PROP_AUTOSAVE_MINUTES)
        && AutosaveRuleIs(kAutosaveRuleMinutes, kAutosaveRuleBoth))
        SaveNow();
}

void CAutosave::SaveNow()
{
    if (m_pDoc == nullptr || m_pDoc->GetScore() == nullptr || !ClaimRecoveryFile())
        return;
    const CString strCopy = m_strClaimedFolder + m_strFileName;
    CRozWriter writer{strCopy};
    CFileException error;
    if (!m_pDoc->GetScore()->Write(&writer, false) || !writer.Save(&error))
        LOG(WARNING) << "Recovery copy not written: " << strCopy.GetString();
}

bool CAutosave::AdoptRecoveryCopy(const CString& strCopy)
{
    const int nSlash = strCopy.ReverseFind('/');
    if (nSlash < 0)
        return false;
    const int fd = ::open(RecoveryLockPath(strCopy), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The document's own number, if it had claimed one, is given back.
    if (m_nLockFd >= 0) {
        DeleteRecoveryCopy(m_strClaimedFolder + m_strFileName);
        ::close(m_nLockFd);
    }
    m_nLockFd = fd;
    m_strClaimedFolder = strCopy.Left(nSlash + 1);
    m_strFileName = strCopy.Mid(nSlash + 1);
    LOG(INFO) << "Recovery copy kept by its retrieved document: " << strCopy.GetString();
    return true;
}

bool CAutosave::ClaimRecoveryFile()
{
    if (m_nLockFd >= 0)
        return true;
    const CString strFolder = GetAutosaveFolder();
    for (int nTry = 0; nTry < kRecoveryFileNumbers; ++nTry) {
        const CString strCopy = strFolder + m_strFileName;
        const int fd = ::open(RecoveryLockPath(strCopy), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        struct stat copyStatus {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::stat(strCopy, &copyStatus) != 0) {
            m_nLockFd = fd;
            m_strClaimedFolder = strFolder;
            return true;
        }
        // Another live document has the number, or a crashed run's copy
        // waits to be offered: neither may be overwritten.
        ::close(fd);
        m_nFileNumber = (m_nFileNumber + 1) % kRecoveryFileNumbers;
        m_strFileName = RecoveryFileName(m_nFileNumber);
    }
    return false;
}

CString CAutosave::GetAutosaveFolder()
{
    const QByteArray temp = qgetenv("TEMP");
    const CString strFolder = temp.isEmpty() ? GetAppDataPath("Autosave") : CString(temp.constData()) + "/Autosave";
    CreateDirectoryPath(strFolder);
    return strFolder + "/";
}

bool CAutosave::HasRecoveryFiles()
{
    return !FindOwnerlessRecoveryCopy().IsEmpty();
}

void CAutosave::OfferRecovery()
{
    const CString strCopy = FindOwnerlessRecoveryCopy();
    if (strCopy.IsEmpty())
        return;
    RecoveryFilePath() = strCopy;

    // Asked once per run; the answer holds for every further copy.
    static int s_nAnswer = 0;
    if (s_nAnswer == 0) {
        const QString text = QObject::tr("%1 ended abnormally.\nWould you like to retrieve your latest job?")
                                 .arg(QString::fromUtf8(kProductTitle));
        s_nAnswer = MessageBoxOnGuiThread(CString(text), CString(kProductTitle), MB_YESNO);
    }
    if (s_nAnswer != IDYES) {
        // The copy is the only trace of that work: it goes only when the user
        // says so twice, and otherwise is offered again at the next start.
        const QString text = QObject::tr("The work in the recovery copy will be lost for good.\n\nDelete the "
                                         "recovery copy?\nNo keeps it, to be offered again at the next start.");
        if (MessageBoxOnGuiThread(CString(text), CString(kProductTitle), MB_YESNO | MB_ICONEXCLAMATION)
            == IDYES) {
            LOG(INFO) << "Recovery copy discarded: " << strCopy.GetString();
            DeleteRecoveryCopy(strCopy);
        } else {
            LOG(INFO) << "Recovery copy kept for the next start: " << strCopy.GetString();
        }
        return;
    }
    // A retrieved document's score view offers the next copy once it has
    // asked about saving this one; a copy that did not open, at once.
    if (!RetrieveRecoveryCopy(strCopy)) {
        DeleteRecoveryCopy(strCopy);
        PostFrameTask();
    }
}

void CAutosave::PostFrameTask()
{
    PostTask([] {
        if (CQuavermill4App* pApp = GetApp(); pApp != nullptr && pApp->GetMainFrame() != nullptr)
            pApp->GetMainFrame()->OfferRecovery();
    });
}

const CString& CAutosave::GetRecoveryFilePath()
{
    return RecoveryFilePath();
}

} // namespace qv
