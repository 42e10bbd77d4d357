#include "Quavermill4Doc.h"

#include "Base/Logging.h"
#include "DocumentProperties.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Paths.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

namespace qv {

namespace {

// Application properties: the score file opened or saved last, and its folder
// (with its trailing '/'), where the next file dialog starts.
constexpr PropertyId kPropLastScoreFile = 265;
constexpr PropertyId kPropLastScoreFolder = 266;
// "Warning: File save failed\n"
constexpr UINT IDS_FILE_SAVE_FAILED = 24680;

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
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    CString strExtension = GetExtension(GetFileNamePart(CString(lpszPathName)));
    strExtension.MakeLower();
    if (strExtension != ".roz")
        return FALSE;

    SetScore(new CScore);
    CreateTransaction();
    CRozReader reader(CString(lpszPathName), this);
    // A file that cannot be read leaves the reader empty, which the score
    // refuses as no score file.
    reader.Load();
    if (!m_pScore->OpenRoz(this, &reader)) {
        m_pTransaction.reset();
        SetScore(nullptr);
        return FALSE;
    }
    RememberScoreFile(lpszPathName);
    return TRUE;
}

BOOL CQuavermill4Doc::OnSaveDocument(const char* lpszPathName)
{
    if (!OwnsScore())
        return FALSE;
    CRozWriter writer{CString(lpszPathName)};
    if (!m_pScore->Write(&writer, false) || !writer.Save()) {
        LOG(WARNING) << "Score not saved: " << lpszPathName;
        AfxMessageBox(IDS_FILE_SAVE_FAILED, MB_ICONEXCLAMATION);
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
