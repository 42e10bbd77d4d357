#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Shell/Quavermill4DocRecognition.h"

#include "Base/Logging.h"
#include "MIDI/Files/MidiToScoreConverter.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Shell/DocumentFormats.h"
#include "Score/DocumentProperties.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlContainer.h"
#include "MIDI/Midi.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/Hint.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Shell/Quavermill4.h"
#include "Score/Operations/Transaction.h"
#include "Score/ApplicationProperty.h"
#include "Score/RozStream.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "Score/Part.h"
#include "UI/CheckedMessageBox.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/Consoles/MiniConsole.h"
#include "UI/ImageAssociateNotFoundDlg.h"
#include "UI/MidiPlayRangeDialog.h"
#include "UI/ProgressDlg.h"
#include "UI/NewEmfDlg.h"
#include "UI/Quavermill4View.h"
#include "UI/ScoreStructure.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtWidgets/QMessageBox>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// The application's requests for a new document of another kind, in the
// order they are served: recognition, a score from the score structure or
// from MIDI, a recovery file, a new MIDI document, a drum score or a drum
// pattern.
constexpr unsigned kNewDocumentRequests[] = {0x1, 0x2000, 0x2, 0x10000, 0x20000, 0x100000, 0x200000};
// The request of "MIDI To ROZ": the new document is the converted score.
constexpr unsigned kNewDocumentFromMidi = 0x2;

IPropertiesOwner* ApplicationProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

// Whether a MIDI file written from a score leaves out its articulations, so
// that a notation program reads the notes as written: asked while the user
// lets us ask (the last answer is the default button), otherwise the last
// answer.
bool RemoveArticulationsFromMidiFile()
{
    // Scores written by tools without the program are never asked about.
    if (ApplicationProperties() == nullptr)
        return false;
    bool bLeave = ApplicationIntProperty(PROP_MIDI_KEEP_ARTICULATIONS, 1) != 0;
    if (!ApplicationBoolProperty(PROP_ASK_ABOUT_MIDI_ARTICULATIONS, true))
        return !bLeave;
    int nCheck = 0;
    const int nAnswer = CheckedMessageBoxEx(CCheckedMessageBox::kProductTitleId, IDS_MIDI_ARTICULATIONS_QUESTION,
                                            IDS_DO_NOT_DISPLAY_AGAIN, IDS_REMOVE_ARTICULATIONS,
                                            IDS_LEAVE_ARTICULATIONS, 0, MB_ICONQUESTION, &nCheck, bLeave ? 2 : 1);
    // A box that could not be shown keeps the last answer and asks again.
    if (nAnswer == kDialogResultFailed)
        return !bLeave;
    bLeave = nAnswer != IDYES;
    SetApplicationIntProperty(PROP_MIDI_KEEP_ARTICULATIONS, bLeave ? 1 : 0);
    if (nCheck != 0)
        SetApplicationBoolProperty(PROP_ASK_ABOUT_MIDI_ARTICULATIONS, false);
    return !bLeave;
}

// Remembers the score file for the next open or save dialog.
void RememberScoreFile(const char* lpszPathName)
{
    IPropertiesOwner* pProperties = ApplicationProperties();
    if (pProperties == nullptr)
        return;
    pProperties->SetString(PROP_LAST_SCORE_FILE, CString(lpszPathName));
    pProperties->SetString(PROP_SCORE_FOLDER, GetFolderPart(CString(lpszPathName), true));
}

// The extensions of the kinds of file Save As writes, the first the one a
// name without any of them gets.
const QStringList& ExtensionsOf(int nType)
{
    static const QStringList kScore{".roz"};
    // ".mxl" asks for a compressed file.
    static const QStringList kMusicXml{".xml", ".musicxml", ".mxl"};
    static const QStringList kMidi{".mid", ".midi"};
    switch (nType) {
    case CQuavermill4Doc::kSaveMusicXml:
        return kMusicXml;
    case CQuavermill4Doc::kSaveMidiFormat0:
    case CQuavermill4Doc::kSaveMidiFormat1:
        return kMidi;
    default:
        return kScore;
    }
}

QString WithExtensionOf(const QString& strPath, int nType)
{
    const QString strName = QFileInfo(strPath).fileName();
    const int nDot = int(strName.lastIndexOf('.'));
    const QString strExtension = nDot > 0 ? strName.mid(nDot).toLower() : QString();
    const QStringList& extensions = ExtensionsOf(nType);
    return extensions.contains(strExtension) ? strPath : strPath + extensions.front();
}

// Whether the name is one of a kind of file that is no score file: MusicXML
// (also compressed), Standard MIDI, or the images recognition reads.
bool IsOtherFormatsName(const char* lpszPathName)
{
    static const QStringList kOthers{".xml", ".musicxml", ".mxl", ".mid", ".midi", ".rmi", ".kar",
                                     ".tif", ".tiff", ".pdf", ".bmp", ".png", ".jpg"};
    const QString strName = QFileInfo(QString::fromUtf8(lpszPathName)).fileName();
    const int nDot = int(strName.lastIndexOf('.'));
    return nDot > 0 && kOthers.contains(strName.mid(nDot).toLower());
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

// What of an opened MusicXML file the score has no kind for, told once the
// score is open: in a box beside the main window that waits for nobody (the
// score is there to look at), in the log without a window.
void ReportNotImported(const char* lpszPathName, const CString& strSummary)
{
    LOG(WARNING) << "MusicXML file " << lpszPathName << " opened in part: " << strSummary.GetString();
    const AfxFrameworkHooks& hooks = AfxGetFrameworkHooks();
    QWidget* pMain = AfxGetMainWnd() != nullptr && hooks.pfnGetWindowWidget != nullptr
                         ? hooks.pfnGetWindowWidget(AfxGetMainWnd())
                         : nullptr;
    if (pMain == nullptr)
        return;
    auto* pBox = new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(),
                                 QString::fromUtf8(lpszPathName) + QStringLiteral("\n")
                                     + QString::fromUtf8(strSummary.GetString()),
                                 QMessageBox::Ok, pMain);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->setModal(false);
    pBox->show();
}

// The document's model goes: a playback range window or console pointed at
// it closes, and the mini console lets go of it, before the model does.
void DeleteDocumentMidi(CMidi* pMidi)
{
    CMidiPlayRangeDialog::ForgetModel(pMidi);
    CMidiConsole::ForgetModel(pMidi);
    if (pMidi != nullptr && CQVMiniConsole::GetBoundMidi() == pMidi)
        CQVMiniConsole::SetMidi(nullptr);
    delete pMidi;
}

// "Searching associated image files", and what the user is told when the
// search did not find them.
constexpr char kImageSearchStatus[] = "Searching associated image files";
constexpr char kImageSearchFailed[] = "Searching failed.\nThe TIF image associated with this file was not found in "
                                      "home directory.\nYou may reconnect TIF/ROZ files here: VIEW > Associate Image "
                                      "Files.";
// Associate Image Files.

// Every part looks below the home folder for its page images that are not
// where the score says; one step per part. False when cancelled or when a
// part still misses an image.
bool AssociatedImageSearchTask(CProgressDlg* pProgress, CScore* pScore)
{
    pProgress->BeginRange(pScore->GetPartCount());
    bool bAllFound = true;
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        CPageImageList& images = pScore->GetPart(i)->GetPageImages();
        if (!images.AllFound())
            bAllFound = images.SearchHomeFolder(pProgress) && bAllFound;
        pProgress->Step(1);
        if (pProgress->IsCancelled())
            return false;
    }
    pProgress->EndRange();
    return bAllFound;
}

// A score part misses page images: the user may have them searched for,
// open the association dialog or open the score alone. Only in the
// program's window: scores opened in the background or by tools are not
// asked about.
void OfferMissingImageSearch(CScore* pScore)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || pApp->m_pMainWnd == nullptr || CProgressDlg::IsWindowlessTasks())
        return;
    bool bMissing = false;
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        const CPageImageList& images = pScore->GetPart(i)->GetPageImages();
        bMissing = bMissing || (!images.IsEmpty() && !images.AllFound());
    }
    if (!bMissing)
        return;
    CImageAssociateNotFoundDlg dialog(pApp->m_pMainWnd);
    if (dialog.DoModal() != IDOK)
        return;
    if (dialog.GetChoice() == CImageAssociateNotFoundDlg::kSearch) {
        bool bCancelled = false;
        CProgressDlg search([pScore, &bCancelled](CProgressDlg* pProgress) {
            pProgress->SetStatusText(CString(kImageSearchStatus));
            const bool bFound = AssociatedImageSearchTask(pProgress, pScore);
            bCancelled = pProgress->IsCancelled();
            return bFound;
        });
        // A cancelled search says nothing; the score opens anyway.
        if (!search.Run() && !bCancelled)
            AfxMessageBox(kImageSearchFailed, MB_ICONEXCLAMATION);
    } else if (dialog.GetChoice() == CImageAssociateNotFoundDlg::kOpenAssociation) {
        pApp->m_pMainWnd->PostMessage(WM_COMMAND, ID_ASSOCIATE_IMAGES);
    }
}

} // namespace

IMPLEMENT_DYNCREATE(CQuavermill4Doc, CScoreWindowDoc)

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
    // The transaction goes before the score its open step may name. A model
    // still to be built is not built now.
    m_bMidiPending = false;
    m_pTransaction.reset();
    DeleteDocumentMidi(m_pMidi);
    m_pMidi = nullptr;
    if (OwnsScore())
        delete m_pScore;
    m_pScore = nullptr;
}

void CQuavermill4Doc::SetScore(CScore* pScore)
{
    if (pScore == m_pScore)
        return;
    // The model plays the score it was built from; a new score gets its own.
    DeleteDocumentMidi(m_pMidi);
    m_pMidi = nullptr;
    m_bMidiPending = false;
    if (OwnsScore())
        delete m_pScore;
    m_pScore = pScore;
    if (m_pScore != nullptr)
        m_pScore->SetDocument(this);
}

CMidi* CQuavermill4Doc::GetMidi() const
{
    // Asking for the model is what builds one still to be built; the
    // document is otherwise unchanged by it.
    if (m_bMidiPending)
        const_cast<CQuavermill4Doc*>(this)->BuildPendingMidi();
    return m_pMidi;
}

void CQuavermill4Doc::AttachMidiWhenAsked()
{
    if (m_pScore == nullptr || m_pMidi != nullptr) {
        AttachMidiToScore();
        return;
    }
    m_bMidiPending = true;
}

void CQuavermill4Doc::BuildPendingMidi()
{
    m_bMidiPending = false;
    AttachMidiToScore();
    // The playback tools follow the score in front, which waited for it.
    const CQuavermill4App* pApp = GetApp();
    const CView* pView = pApp != nullptr ? pApp->GetActiveView() : nullptr;
    if (pView != nullptr && pView->GetDocument() == this)
        CMidiConsole::FollowDocument(this);
}

void CQuavermill4Doc::AttachMidiToScore()
{
    if (m_pScore == nullptr) {
        DeleteDocumentMidi(m_pMidi);
        m_pMidi = nullptr;
        m_bMidiPending = false;
        return;
    }
    if (m_bMidiPending)
        return;
    if (m_pMidi == nullptr) {
        m_pMidi = new CMidi;
        m_pMidi->Reset(this);
    }
    // The score plays in the styles its properties switch on.
    const MidiPlaybackStyles styles = GetPlaybackStyles();
    if (styles.bRandom && !m_pMidi->GetPlaybackStyles().bRandom)
        SeedMidiRandom();
    m_pMidi->SetPlaybackStyles(styles);
    m_pMidi->AttachScore(m_pScore);
}

void CQuavermill4Doc::TakeMidi(CMidi* pMidi)
{
    if (pMidi == m_pMidi)
        return;
    DeleteDocumentMidi(m_pMidi);
    m_pMidi = pMidi;
    m_bMidiPending = false;
}

bool CQuavermill4Doc::OwnsScore() const
{
    return m_pScore != nullptr && m_pScore->GetDocument() == this;
}

void CQuavermill4Doc::NotifyAllViews(int nHint, CHint* pHint)
{
    UpdateAllViews(nullptr, nHint, pHint);
}

BOOL CQuavermill4Doc::OnOpenDocument(const char* lpszPathName)
{
    // Views wait while the document is being filled.
    const bool bWasReady = m_bReady;
    m_bReady = false;
    const CQuavermill4App* pApp = GetApp();
    // A recovery copy is the autosave's own file: it is neither locked nor
    // kept as the document's file (the document is unnamed once open).
    const bool bRecovery = pApp != nullptr && (pApp->m_nFlags & kAppFlagRecovery) != 0;
    if (bRecovery) {
        m_bRetrieved = true;
        m_bHoldsRetrievedWork = true;
    }
    const BOOL bOpened = (bRecovery || GuardFileToOpen(lpszPathName)) && OpenByExtension(lpszPathName);
    m_nSavedFormat = -1;
    m_fileGuard.Forget();
    if (!bOpened) {
        m_fileGuard.Unlock();
    } else if (!bRecovery) {
        CString strExtension = GetExtension(GetFileNamePart(CString(lpszPathName)));
        strExtension.MakeLower();
        // Only a score file and a MIDI document's own Standard MIDI file are
        // saved again in place; an imported file is saved under a name asked
        // for, never overwritten in another format.
        if (strExtension == ".roz")
            m_nSavedFormat = kSaveRoz;
        else if (m_pScore == nullptr && m_pMidi != nullptr)
            m_nSavedFormat = m_pMidi->GetFileFormat() == 1 ? kSaveMidiFormat1 : kSaveMidiFormat0;
        m_fileGuard.Remember(CString(lpszPathName));
    }
    m_bReady = bWasReady;
    return bOpened;
}

bool CQuavermill4Doc::GuardFileToOpen(const char* lpszPathName)
{
    CMirrorFile::RemoveStaleMirrorsOf(lpszPathName);
    // Only a document shown in the program's window tells other instances;
    // documents that tools and the jukebox open for a moment do not.
    CWinApp* pApp = AfxGetApp();
    if (GetDocTemplate() == nullptr || pApp == nullptr || pApp->m_pMainWnd == nullptr)
        return true;
    long nOwner = 0;
    if (m_fileGuard.Lock(CString(lpszPathName), &nOwner))
        return true;
    LOG(WARNING) << "File open in another instance (process " << nOwner << "): " << lpszPathName;
    const QString strText =
        QObject::tr("%1 is already open in another instance of %2 (process %3).\nIf both save it, the later save "
                    "replaces the other's changes.\n\nOpen it here too?")
            .arg(QString::fromUtf8(lpszPathName), QString::fromUtf8(kProductTitle), QString::number(nOwner));
    return AfxMessageBox(CString(strText), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

void CQuavermill4Doc::TakeFile(const char* lpszPathName, int nFormat)
{
    m_nSavedFormat = nFormat;
    m_bHoldsRetrievedWork = false;
    CWinApp* pApp = AfxGetApp();
    if (GetDocTemplate() != nullptr && pApp != nullptr && pApp->m_pMainWnd != nullptr
        && m_fileGuard.GetLockPath() != COpenFileGuard::LockPathOf(CString(lpszPathName)))
        m_fileGuard.Lock(CString(lpszPathName));
    m_fileGuard.Remember(CString(lpszPathName));
}

int CQuavermill4Doc::AskBeforeReplacingChangedFile(const CString& strPath)
{
    if (!m_fileGuard.ChangedOnDisk(strPath))
        return IDYES;
    LOG(WARNING) << "File changed on disk since it was opened or saved: " << strPath.GetString();
    const QString strText =
        QObject::tr("%1 has been changed on disk since it was opened or last saved here, perhaps by another "
                    "instance of %2.\n\nReplace it with this version?\nYes replaces it, No saves this version "
                    "under another name, Cancel saves nothing.")
            .arg(strPath.ToQString(), QString::fromUtf8(kProductTitle));
    return AfxMessageBox(CString(strText), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

BOOL CQuavermill4Doc::OnNewDocument()
{
    // Views wait while the document is being filled.
    const bool bWasReady = m_bReady;
    m_bReady = false;
    BOOL bResult = CDocument::OnNewDocument();
    // Recognition, a new MIDI document and the other requests fill the
    // document themselves; the request served is used up, so that the next
    // new document is a new score again.
    bool bOtherRequest = false;
    unsigned nServed = 0;
    if (CQuavermill4App* pApp = GetApp()) {
        for (unsigned nRequest : kNewDocumentRequests) {
            if ((pApp->m_nFlags & nRequest) != 0) {
                pApp->m_nFlags &= ~nRequest;
                bOtherRequest = true;
                nServed = nRequest;
                break;
            }
        }
    }
    // The conversion's own new document, whether or not the application
    // passed its request on.
    const bool bFromMidi = nServed == kNewDocumentFromMidi
                           || (!bOtherRequest && CMidiToScoreConverter::GetCurrent() != nullptr);
    if (bResult && nServed == kAppFlagRecognition) {
        // A recognised score is saved under a name the user chooses.
        bResult = RecognizeToNewDocument(this);
        if (bResult) {
            CreateTransaction();
            AttachMidiToScore();
            m_bSaveAsRequired = true;
            // The recognised score is on no disk yet: closing asks, and a
            // recovery copy keeps it from the first moment.
            SetModifiedFlag(TRUE);
            m_autosave.SaveNow();
        }
    } else if (bResult && bFromMidi) {
        bResult = FillFromMidiConverter();
    } else if (bResult && (nServed == kAppFlagScoreStructure
                           || (!bOtherRequest && CScoreStructure4::GetCurrent() != nullptr))) {
        // The structure's own new document, as with the conversion above.
        bResult = FillFromScoreStructure();
    } else if (bResult && nServed == kAppFlagDrumScore) {
        bResult = BuildDrumScore();
    } else if (bResult && nServed == kAppFlagDrumPattern) {
        bResult = FillWithDrumPattern(GetApp()->m_drumPattern);
    } else if (bResult && !bOtherRequest) {
        CNewEmfDlg dialog;
        bResult = dialog.DoModal() == IDOK &&
                  BuildNewScore(dialog.m_pageTemplate, dialog.m_settings, dialog.m_system, dialog.m_pageTemplates,
                                dialog.m_templates);
    }
    m_bReady = bWasReady;
    return bResult;
}

BOOL CQuavermill4Doc::BuildNewScore(const CPageTemplate& pageTemplate, const CNewScoreInfo& settings,
                                    const StaffSetup& system, const CPageTemplates& pageTemplates,
                                    const SystemTemplateTable& table)
{
    SetScore(new CScore);
    CreateTransaction();
    if (m_pScore->CreateFromSystemTemplate(this, pageTemplate, settings, system, pageTemplates, table)) {
        AttachMidiToScore();
        LOG(INFO) << "New score of system type " << settings.systemType;
        return TRUE;
    }
    LOG(WARNING) << "New score of system type " << settings.systemType << " not built: its template is missing";
    m_pTransaction.reset();
    SetScore(nullptr);
    return FALSE;
}

BOOL CQuavermill4Doc::OpenByExtension(const char* lpszPathName)
{
    if (!CheckReadableFile(lpszPathName) || !CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    CString strExtension = GetExtension(GetFileNamePart(CString(lpszPathName)));
    strExtension.MakeLower();
    if (strExtension == ".roz")
        return OpenScoreFile(lpszPathName);
    // MusicXML files are named ".xml" or, as other programs now write them,
    // ".musicxml", and ".mxl" compressed.
    if (strExtension == ".xml" || strExtension == ".musicxml" || strExtension == ".mxl")
        return OpenMusicXmlFile(lpszPathName);
    if (strExtension == ".mid" || strExtension == ".midi" || strExtension == ".rmi")
        return OpenMidiFile(lpszPathName);
    LOG(WARNING) << "Document not opened, not a score, MusicXML or MIDI file by its name: " << lpszPathName;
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
    OfferMissingImageSearch(m_pScore);
    AttachMidiWhenAsked();
    RememberScoreFile(lpszPathName);
    return TRUE;
}

BOOL CQuavermill4Doc::OpenMusicXmlFile(const char* lpszPathName)
{
    SetScore(new CScore);
    CreateTransaction();
    CString strNotImported;
    if (!ImportMusicXml(m_pScore, this, lpszPathName, &strNotImported)) {
        const CString strCause = MusicXmlFailureCause(lpszPathName);
        LOG(WARNING) << "MusicXML file not imported: " << lpszPathName << ": " << strCause.GetString();
        ReportFileFailure(IDS_FILE_OPEN_FAILED, lpszPathName, strCause);
        m_pTransaction.reset();
        SetScore(nullptr);
        return FALSE;
    }
    AttachMidiWhenAsked();
    if (!strNotImported.IsEmpty())
        ReportNotImported(lpszPathName, strNotImported);
    return TRUE;
}

BOOL CQuavermill4Doc::OpenMidiFile(const char* lpszPathName)
{
    // A Standard MIDI file makes a document without a score.
    SetScore(nullptr);
    CreateTransaction();
    CString strError;
    long nPosition = -1;
    if (CDocumentFormats::Current().ReadMidiFile(this, lpszPathName, &strError, &nPosition))
        return TRUE;
    if (strError.IsEmpty())
        strError.LoadString(IDS_MIDI_OPEN_ERROR);
    if (nPosition >= 0) {
        CString strPosition;
        strPosition.LoadString(IDS_MIDI_OPEN_POSITION);
        CString strAt;
        strAt.Format(strPosition.GetString(), unsigned(nPosition));
        strError += strAt;
    }
    CString strCaption;
    strCaption.LoadString(IDS_MIDI_OPEN_CAPTION);
    LOG(WARNING) << strCaption.GetString() << " not opened: " << lpszPathName << ": " << strError.GetString();
    ReportFileFailure(IDS_FILE_OPEN_FAILED, lpszPathName, strError);
    m_pTransaction.reset();
    return FALSE;
}

bool CQuavermill4Doc::WriteScoreFile(const char* lpszPathName)
{
    CRozWriter writer{CString(lpszPathName)};
    CString strCause;
    if (IsOtherFormatsName(lpszPathName)) {
        // A score file under a MusicXML, MIDI or image name would replace
        // that file with one nothing can read as what its name says.
        strCause = CString(QObject::tr("A score file is not saved under the name of another kind of file."));
    } else if (!m_pScore->Write(&writer, false)) {
        strCause = CString(QObject::tr("The score holds more than a score file can store."));
    } else if (CFileException error; !writer.Save(&error)) {
        char szCause[256] = "";
        error.GetErrorMessage(szCause, sizeof szCause);
        strCause = szCause;
    }
    if (strCause.IsEmpty())
        return true;
    LOG(WARNING) << "Score not saved: " << lpszPathName << ": " << strCause.GetString();
    ReportFileFailure(IDS_FILE_SAVE_FAILED, lpszPathName, strCause);
    return false;
}

BOOL CQuavermill4Doc::OnSaveDocument(const char* lpszPathName)
{
    if (!OwnsScore() || !WriteScoreFile(lpszPathName))
        return FALSE;
    SetModifiedFlag(FALSE);
    AttachMidiToScore();
    RememberScoreFile(lpszPathName);
    TakeFile(lpszPathName, kSaveRoz);
    return TRUE;
}

BOOL CQuavermill4Doc::SaveByType(const char* lpszPathName, int nType, bool bKeepArticulations)
{
    const bool bWasReady = m_bReady;
    m_bReady = false;
    BOOL bSaved = FALSE;
    switch (nType) {
    case kSaveRoz:
        // A failed store leaves the document modified under its old name.
        if (OwnsScore() && WriteScoreFile(lpszPathName)) {
            SetModifiedFlag(FALSE);
            SetPathName(lpszPathName, FALSE);
            if (CWinApp* pApp = AfxGetApp())
                pApp->AddToRecentFileList(lpszPathName);
            RememberScoreFile(lpszPathName);
            TakeFile(lpszPathName, kSaveRoz);
            bSaved = TRUE;
        }
        break;
    case kSaveMidiFormat0:
    case kSaveMidiFormat1:
    {
        // Only a model that plays a score has articulations to leave out.
        const bool bRemoveArticulations = m_pScore != nullptr && !bKeepArticulations
                                          && RemoveArticulationsFromMidiFile();
        bSaved = CDocumentFormats::Current().WriteMidiFile(this, lpszPathName, nType == kSaveMidiFormat0 ? 0 : 1,
                                                          bRemoveArticulations);
        if (bSaved && m_pScore == nullptr) {
            SetModifiedFlag(FALSE);
            SetPathName(lpszPathName, FALSE);
            TakeFile(lpszPathName, nType);
        }
        break;
    }
    case kSaveMusicXml:
        bSaved = CDocumentFormats::Current().ExportMusicXml(this, lpszPathName);
        break;
    default:
        AfxMessageBox("Not Implemented!", 0);
        break;
    }
    m_bReady = bWasReady;
    return bSaved;
}

bool CQuavermill4Doc::WriteMidiFile(const char* lpszPathName, int nFormat, bool bRemoveArticulations)
{
    return CDocumentFormats::Current().WriteMidiFile(this, lpszPathName, nFormat, bRemoveArticulations);
}

bool CQuavermill4Doc::IsAudioExportAvailable() const
{
    return CDocumentFormats::Current().IsAudioExportAvailable();
}

bool CQuavermill4Doc::ExportAudio(const QString& strTarget)
{
    return CDocumentFormats::Current().ExportAudio(this, strTarget);
}

BOOL CQuavermill4Doc::SaveDocument()
{
    const CString strPath = GetPathName();
    // A MusicXML file holds one score part; a score of several is saved in
    // several files, under names of their own.
    const bool bInPlace = !strPath.IsEmpty() && !m_bSaveAsRequired && m_nSavedFormat >= 0
                          && (m_nSavedFormat != kSaveMusicXml || (m_pScore != nullptr && m_pScore->GetPartCount() == 1));
    return bInPlace ? SaveOverOwnFile(strPath, m_nSavedFormat) : SaveDocumentAs();
}

BOOL CQuavermill4Doc::SaveOverOwnFile(const CString& strPath, int nType)
{
    switch (AskBeforeReplacingChangedFile(strPath)) {
    case IDYES:
        return WriteAs(strPath, nType);
    case IDNO:
        return SaveDocumentAs();
    default:
        return FALSE;
    }
}

BOOL CQuavermill4Doc::WriteAs(const CString& strPath, int nType)
{
    if (!SaveByType(strPath, nType, false))
        return FALSE;
    // A score saved as MusicXML in one file now lives there: the user chose
    // that format, and Save writes it again. Several parts make several files,
    // none of which holds the whole score.
    if (nType == kSaveMusicXml && OwnsScore() && m_pScore->GetPartCount() == 1) {
        SetModifiedFlag(FALSE);
        SetPathName(strPath, FALSE);
        if (CWinApp* pApp = AfxGetApp())
            pApp->AddToRecentFileList(strPath);
        TakeFile(strPath, kSaveMusicXml);
    }
    m_bSaveAsRequired = false;
    return TRUE;
}

void CQuavermill4Doc::OnFileSave()
{
    SaveDocument();
}

BOOL CQuavermill4Doc::DoFileSave()
{
    return SaveDocument();
}

BOOL CQuavermill4Doc::SaveModified()
{
    if (!CDocument::SaveModified())
        return FALSE;
    // Still modified after the question: the user answered No.
    if (!m_bHoldsRetrievedWork || !IsModified())
        return TRUE;
    const QString strText = QObject::tr("%1 was retrieved from a recovery copy and has not been saved since.\nIts "
                                        "work will be lost for good.\n\nClose it without saving?")
                                .arg(GetTitle().ToQString());
    return AfxMessageBox(CString(strText), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

void CQuavermill4Doc::OnViewTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == 1)
        m_autosave.OnMinuteTick();
}

BOOL CQuavermill4Doc::SaveDocumentAs()
{
    const bool bScore = m_pScore != nullptr;
    const CString strOffered = GetDefaultSaveName(GetPathName(), bScore ? "roz" : "mid") + (bScore ? ".roz" : ".mid");
    int nFilters = FILE_FILTER_MIDI_FORMAT0 | FILE_FILTER_MIDI_FORMAT1;
    int nSelected = FILE_FILTER_MIDI_FORMAT0;
    if (bScore) {
        nFilters |= FILE_FILTER_SCORE | FILE_FILTER_MUSICXML;
        nSelected = FILE_FILTER_SCORE;
    }
    int nChosenFilter = 0;
    const QString strChosen = QVQtFileDialog::GetSaveFileName(nFilters, nSelected, strOffered.ToQString(), &nChosenFilter);
    if (strChosen.isEmpty())
        return FALSE;
    int nType = bScore ? kSaveRoz : kSaveMidiFormat0;
    if (nChosenFilter == FILE_FILTER_MUSICXML)
        nType = kSaveMusicXml;
    else if (nChosenFilter == FILE_FILTER_MIDI_FORMAT0)
        nType = kSaveMidiFormat0;
    else if (nChosenFilter == FILE_FILTER_MIDI_FORMAT1)
        nType = kSaveMidiFormat1;
    // The file's name says what it holds: a name without the kind's
    // extension gets it, and the dialog's question about replacing a file
    // did not see that name.
    const QString strPath = WithExtensionOf(strChosen, nType);
    if (strPath != strChosen && QFileInfo::exists(strPath)) {
        const QString strText = QObject::tr("%1 already exists.\nDo you want to replace it?").arg(strPath);
        if (AfxMessageBox(CString(strText), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
    }
    if (CString(strPath) == GetPathName())
        return SaveOverOwnFile(GetPathName(), nType);
    return WriteAs(CString(strPath), nType);
}

void CQuavermill4Doc::OnFileSaveAs()
{
    SaveDocumentAs();
}

CString CQuavermill4Doc::GetDefaultSaveName(const CString& strPath, const char* lpszExtension) const
{
    CString strName = strPath;
    if (strName.IsEmpty() && m_pScore != nullptr) {
        IPropertiesOwner* pProperties = ApplicationProperties();
        CString strFolder = pProperties != nullptr ? pProperties->GetString(PROP_SCORE_FOLDER) : CString();
        if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != '/')
            strFolder += '/';
        CString strTitle = m_pScore->GetTitle();
        if (strTitle.IsEmpty()) {
            // The text names a score file; the name alone is offered.
            strTitle.LoadString(IDS_UNNAMED_SCORE);
            if (const int nDot = strTitle.ReverseFind('.'); nDot >= 0)
                strTitle = strTitle.Left(nDot);
        }
        strName = strFolder + strTitle + "." + lpszExtension;
    }
    // Only a dot in the file's own name starts its extension: "my.scores/piece" has none.
    const int nDot = strName.ReverseFind('.');
    if (nDot > strName.ReverseFind('/'))
        strName = strName.Left(nDot);
    return strName;
}

CQuavermill4View* CQuavermill4Doc::FindScorePaneView() const
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        auto* pView = dynamic_cast<CQuavermill4View*>(GetNextView(pos));
        if (pView != nullptr && pView->IsScorePane())
            return pView;
    }
    return nullptr;
}

CMultiOperation* CQuavermill4Doc::BeginCenteredOutput(CQuavermill4View* pView)
{
    CMultiOperation* pSaved = m_history.GetCurrentOperation();
    if (pView == nullptr)
        pView = FindScorePaneView();
    if (pView != nullptr && pView->GetContext() != nullptr)
        pView->GetContext()->EditPageSetup(true);
    return pSaved;
}

void CQuavermill4Doc::EndCenteredOutput(CMultiOperation* pSavedStep, CQuavermill4View* pView)
{
    if (pView == nullptr)
        pView = FindScorePaneView();
    if (pView == nullptr || pView->GetContext() == nullptr || m_history.GetCurrentOperation() == pSavedStep)
        return;
    pView->GetContext()->Undo();
    m_history.DropRedo();
}

BOOL CQuavermill4Doc::InitFromDocument(CScoreWindowDoc* pSource, CPart* pPart)
{
    CScore* pSourceScore = pSource != nullptr ? pSource->GetScore() : nullptr;
    if (pSourceScore == nullptr)
        return FALSE;
    const bool bWasReady = m_bReady;
    m_bReady = false;
    BOOL bResult = FALSE;
    CRozWriter writer;
    if (pSourceScore->Write(&writer, false)) {
        CRozReader reader(writer, this);
        SetScore(new CScore);
        CreateTransaction();
        if (m_pScore->OpenRoz(this, &reader)) {
            const int nKeep = pPart != nullptr ? pSourceScore->IndexOfPart(pPart) : -1;
            for (int i = m_pScore->GetPartCount() - 1; nKeep >= 0 && i >= 0; --i) {
                if (i != nKeep)
                    m_pScore->RemovePart(i);
            }
            m_pScore->RelayoutParts();
            AttachMidiToScore();
            bResult = CDocument::OnNewDocument();
        } else {
            m_pTransaction.reset();
            SetScore(nullptr);
        }
    }
    m_bReady = bWasReady;
    return bResult;
}

CTransaction* CQuavermill4Doc::CreateTransaction()
{
    m_pTransaction = std::make_unique<CTransaction>(this, &m_history, &m_idCounter);
    return m_pTransaction.get();
}

} // namespace qv
