#include "Quavermill4Doc.h"

#include "Base/Logging.h"
#include "DocumentProperties.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXML_Import/XmlTree.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Paths.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <QtCore/QObject>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// Application properties: the score file opened or saved last, and its folder
// (with its trailing '/'), where the next file dialog starts.
constexpr PropertyId kPropLastScoreFile = 265;
constexpr PropertyId kPropLastScoreFolder = 266;
// "Warning: File save failed\n", "Warning: File open failed\n"
constexpr UINT IDS_FILE_SAVE_FAILED = 24680;
constexpr UINT IDS_FILE_OPEN_FAILED = 24681;
// "%1 was not found.\nPlease check the path and the file name."
constexpr UINT IDS_FILE_NOT_FOUND = 61729;
// "Unable to read %1: access denied or the file is in use."
constexpr UINT IDS_FILE_ACCESS_READING = 61731;
// "Unexpected file format in %1."
constexpr UINT IDS_FILE_INVALID_FORMAT = 61728;

IPropertiesOwner* ApplicationProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

// Remembers the score file for the next open or save dialog.
void RememberScoreFile(const char* lpszPathName)
{
    IPropertiesOwner* pProperties = ApplicationProperties();
    if (pProperties == nullptr)
        return;
    pProperties->SetString(kPropLastScoreFile, CString(lpszPathName));
    pProperties->SetString(kPropLastScoreFolder, GetFolderPart(CString(lpszPathName), true));
}

// The message of a failed open or save: its first line, the file, and why.
void ReportFileFailure(UINT nIDHeading, const char* lpszPathName, const CString& strCause)
{
    CString strHeading;
    strHeading.LoadString(nIDHeading);
    AfxMessageBox(strHeading + lpszPathName + "\n" + strCause, MB_ICONEXCLAMATION);
}

// Whether the file can be read as a document, told to the user when not.
// Only a regular file is: a FIFO would keep the open waiting for a writer
// for ever, a device might never end, and a folder has no content. The
// file is looked at, not opened.
bool CheckReadableFile(const char* lpszPathName)
{
    struct stat status {};
    UINT nIDPrompt = 0;
    if (::stat(lpszPathName, &status) != 0)
        nIDPrompt = errno == ENOENT || errno == ENOTDIR ? IDS_FILE_NOT_FOUND : IDS_FILE_ACCESS_READING;
    else if (!S_ISREG(status.st_mode))
        nIDPrompt = IDS_FILE_INVALID_FORMAT;
    else if (::access(lpszPathName, R_OK) != 0)
        nIDPrompt = IDS_FILE_ACCESS_READING;
    if (nIDPrompt == 0)
        return true;
    CString strPrompt;
    AfxFormatString1(strPrompt, nIDPrompt, lpszPathName);
    LOG(WARNING) << "Not readable as a document: " << strPrompt.GetString();
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION);
    return false;
}

// Why a readable file did not import as MusicXML: the importer itself only
// answers whether it did. Asked after the failure only, so a good file is
// parsed once.
CString MusicXmlFailureCause(const char* lpszPathName)
{
    CQVXmlDocument tree;
    if (!LoadXmlTree(&tree, lpszPathName))
        return CString(QObject::tr("The file is not well-formed XML, or nests its elements too deeply."));
    return CString(QObject::tr("The file holds no part-wise MusicXML score (score-partwise)."));
}

} // namespace

IMPLEMENT_DYNCREATE(CQuavermill4Doc, CDocument)

CQuavermill4Doc::CQuavermill4Doc()
    : m_history(this)
    , m_autosave(this)
{
    // The settings of this score, saved in its file; the user's stored
    // defaults are the starting values of the persistent ones.
    CreateDocumentPropertySets(*this);
}

CQuavermill4Doc::~CQuavermill4Doc()
{
    // The transaction goes before the score its open step may name.
    m_pTransaction.reset();
    if (OwnsScore())
        delete m_pScore;
    m_pScore = nullptr;
}

void CQuavermill4Doc::SetScore(CScore* pScore)
{
    if (pScore == m_pScore)
        return;
    if (OwnsScore())
        delete m_pScore;
    m_pScore = pScore;
    if (m_pScore != nullptr)
        m_pScore->SetDocument(this);
}

bool CQuavermill4Doc::OwnsScore() const
{
    return m_pScore != nullptr && m_pScore->GetDocument() == this;
}

BOOL CQuavermill4Doc::OnOpenDocument(const char* lpszPathName)
{
    if (!CheckReadableFile(lpszPathName) || !CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    CString strExtension = GetExtension(GetFileNamePart(CString(lpszPathName)));
    strExtension.MakeLower();
    if (strExtension == ".roz")
        return OpenScoreFile(lpszPathName);
    if (strExtension == ".xml")
        return OpenMusicXmlFile(lpszPathName);
    LOG(WARNING) << "Document not opened, not a score or MusicXML file by its name: " << lpszPathName;
    return FALSE;
}

BOOL CQuavermill4Doc::OpenScoreFile(const char* lpszPathName)
{
    SetScore(new CScore);
    CreateTransaction();
    CRozReader reader(CString(lpszPathName), this);
    // A file that cannot be read leaves the reader empty, which the score
    // refuses as no score file.
    reader.Load();
    if (!m_pScore->OpenRoz(this, &reader)) {
        // The score has told the user of a newer version or a damaged file;
        // a file that is no score file at all it refuses without a word.
        const DWORD nTag = reader.GetFormatTag();
        const bool bScoreFile = nTag == ROZ_FORMAT_TAG || nTag == ROZ_OLD_FORMAT_TAG;
        if (!bScoreFile) {
            CString strPrompt;
            AfxFormatString1(strPrompt, IDS_FILE_INVALID_FORMAT, lpszPathName);
            AfxMessageBox(strPrompt, MB_ICONEXCLAMATION);
        }
        LOG(WARNING) << "Score file not opened: " << lpszPathName << ": "
                     << (!bScoreFile                                ? "not a score file"
                         : reader.GetVersion() > ROZ_CURRENT_VERSION ? "written by a newer version"
                                                                     : "damaged");
        m_pTransaction.reset();
        SetScore(nullptr);
        return FALSE;
    }
    RememberScoreFile(lpszPathName);
    return TRUE;
}

BOOL CQuavermill4Doc::OpenMusicXmlFile(const char* lpszPathName)
{
    SetScore(new CScore);
    CreateTransaction();
    if (!ImportMusicXml(m_pScore, this, lpszPathName)) {
        const CString strCause = MusicXmlFailureCause(lpszPathName);
        LOG(WARNING) << "MusicXML file not imported: " << lpszPathName << ": " << strCause.GetString();
        ReportFileFailure(IDS_FILE_OPEN_FAILED, lpszPathName, strCause);
        m_pTransaction.reset();
        SetScore(nullptr);
        return FALSE;
    }
    return TRUE;
}

BOOL CQuavermill4Doc::OnSaveDocument(const char* lpszPathName)
{
    if (!OwnsScore())
        return FALSE;
    CRozWriter writer{CString(lpszPathName)};
    CString strCause;
    if (!m_pScore->Write(&writer, false)) {
        strCause = CString(QObject::tr("The score holds more than a score file can store."));
    } else if (CFileException error; !writer.Save(&error)) {
        char szCause[256] = "";
        error.GetErrorMessage(szCause, sizeof szCause);
        strCause = szCause;
    }
    if (!strCause.IsEmpty()) {
        LOG(WARNING) << "Score not saved: " << lpszPathName << ": " << strCause.GetString();
        ReportFileFailure(IDS_FILE_SAVE_FAILED, lpszPathName, strCause);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    RememberScoreFile(lpszPathName);
    return TRUE;
}

CTransaction* CQuavermill4Doc::CreateTransaction()
{
    m_pTransaction = std::make_unique<CTransaction>(this, &m_history, &m_idCounter);
    return m_pTransaction.get();
}

} // namespace qv
