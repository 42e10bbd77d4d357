// The application object's commands: those that need no document or view
// (new and open, the start-up task window's entries, scanning, the MIDI
// display options, preferences, About, help and web pages, the factory reset)
// and the way from a file name to an open document.
#include "Shell/Quavermill4.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4Doc.h"

#include "Base/Logging.h"
#include "Image/Gear.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/Scanning/PostScanDlg.h"
#include "ImageEditor/Scanning/ScanDlg.h"
#include "ImageEditor/Scanning/ScanSelectSourceDlg.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/RecentFileList.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Recognition/Lexicon.h"
#include "UI/AboutDlg.h"
#include "UI/DownloadManualDlg.h"
#include "UI/HelpWindow.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/Quavermill4View.h"
#include "UI/Properties/DialogPropertiesManager.h"
#include "UI/TaskDlg.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

namespace {

constexpr char kStartRecognitionName[] = ".startrecognition";
constexpr char kStartScanningName[] = ".startscanning";
constexpr char kFactoryResetCaption[] = "Reset to Factory Settings";
// The name serves as both the section and the entry when OnResetToFactory stores its request, so
// whatever reads the request must use it for both.
constexpr char kFactoryResetSectionName[] = "ResetToFactoryDefault";
// The two file types SaveScanAndRecognize offers; the one the user picks there decides which of
// the two formats below is handed to CGear::Save.
constexpr UINT kScanFilters = FILE_FILTER_TIFF_UNCOMPRESSED | FILE_FILTER_TIFF_G4;
constexpr int kTiffUncompressed = 0x28;
constexpr int kTiffCcittG4 = 0x40028;

// The page of the help window each help command opens: the read-me for the
// table of contents, the search (in the read-me), the index and getting
// started; the menus' shortcuts for the keyboard shortcuts.
CHelpWindow::Page HelpPage(UINT nID)
{
    // Every id but the shortcuts one gives the read-me, so the caller has to make sure beforehand
    // that the id is a help command at all.
    return nID == ID_HELP_SHORTCUTS ? CHelpWindow::Page::Shortcuts : CHelpWindow::Page::ReadMe;
}

// The address kept under a string id; empty when the string table has none.
QString StringAddress(UINT nStringID)
{
    CString strAddress;
    // An empty result is how OnWebCommand learns that there is nothing to open; it then reports
    // the command as not available.
    if (!strAddress.LoadString(nStringID))
        return {};
    return strAddress.ToQString();
}

// Binds the application's command ids to their methods. An entry with a second method has that one
// set the enabled or checked state of its menu item; an entry without one has no say in its state
// here.
void AppCommandTable(CommandRegistry& registry)
{
    using App = CQuavermill4App;
    constexpr int L = kCommandLevelApplication;
    registry.AddCommand<App>(ID_FILE_NEW, L, &App::OnFileNew);
    registry.AddCommand<App>(ID_FILE_OPEN, L, &App::OnFileOpen);
    registry.AddCommand<App>(ID_FILE_PRINT_SETUP, L, &App::OnFilePrintSetup);
    registry.AddCommand<App>(ID_FILE_NEW_MIDI, L, &App::OnFileNewMidi);
    registry.AddCommand<App>(ID_RECOGNITION, L, &App::OnRecognition, &App::OnUpdateRecognition);
    registry.AddCommand<App>(ID_TASK_BROWSE_FILES, L, &App::OnTaskBrowseFiles);
    registry.AddCommand<App>(ID_TASK_IMAGE_EDITOR, L, &App::OnTaskImageEditor);
    registry.AddCommand<App>(ID_TASK_OPEN_RECENT, L, &App::OnTaskOpenRecent, &App::OnUpdateTaskOpenRecent);
    registry.AddCommand<App>(ID_TASK_IMPORT_MIDI, L, &App::OnTaskImportMidi);
    registry.AddCommand<App>(ID_SCAN, L, &App::OnScan, &App::OnUpdateScan);
    // Shares the update method of ID_SCAN, so both commands are enabled and disabled together by
    // kAppFlagScannerPresent.
    registry.AddCommand<App>(ID_SELECT_SCANNER, L, &App::OnSelectScannerCommand, &App::OnUpdateScan);
    registry.AddCommand<App>(ID_OWN_SCAN_INTERFACE, L, &App::OnOwnScanInterface, &App::OnUpdateOwnScanInterface);
    registry.AddCommand<App>(ID_SCANNER_SCAN_INTERFACE, L, &App::OnScannerScanInterface,
                             &App::OnUpdateScannerScanInterface);
    registry.AddCommand<App>(ID_MIDI_TIME_AS_MEASURES, L, &App::OnMidiTimeAsMeasures, &App::OnUpdateMidiTimeAsMeasures);
    registry.AddCommand<App>(ID_MIDI_TIME_AS_TICKS, L, &App::OnMidiTimeAsTicks, &App::OnUpdateMidiTimeAsTicks);
    registry.AddCommand<App>(ID_MIDI_VELOCITY_AS_VALUE, L, &App::OnMidiVelocityAsValue,
                             &App::OnUpdateMidiVelocityAsValue);
    registry.AddCommand<App>(ID_MIDI_VELOCITY_AS_PERCENT, L, &App::OnMidiVelocityAsPercent,
                             &App::OnUpdateMidiVelocityAsPercent);
    registry.AddCommand<App>(ID_PROGRAM_PREFERENCES, L, &App::OnProgramPreferences);
    registry.AddCommand<App>(ID_APP_ABOUT, L, &App::OnAppAbout);
    // One method serves all these ids and the help range below; it is given the id and tells them
    // apart in a switch, so an id added here needs a case in OnWebCommand too.
    for (int nID : {ID_WEB_HOME, ID_DOWNLOAD_MANUAL, ID_WEB_HOME_ALSO, ID_WEB_MANUAL, ID_CHECK_UPDATES,
                     ID_AUDIO_MIDI_SETUP})
        registry.AddCommand<App>(nID, L, &App::OnWebCommand);
    registry.AddCommand<App>(ID_DEVELOPMENT_BUILD, L, &App::OnDevelopmentBuild);
    registry.AddCommandRange<App>(ID_HELP_FIRST, ID_HELP_LAST, L, &App::OnWebCommand);
    registry.AddCommand<App>(ID_RESET_TO_FACTORY, L, &App::OnResetToFactory);
}

// The comma expression registers the table while the program's static objects are initialised and
// then yields true. The order of such initialisation across source files is not fixed, so the
// table function must not rely on other files' static objects.
const bool s_bQuavermillAppCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::Quavermill4App, AppCommandTable), true);

} // namespace

const Lexicon* CQuavermill4App::GetLexicon(int nIndex)
{
    // Indexed in parallel with s_lexicons: 0 is English, 1 is German. A further language needs an
    // entry in both arrays and a wider range test below.
    static const char* const s_paths[] = {":/dictionaries/en.dic", ":/dictionaries/ger.dic"};
    static Lexicon s_lexicons[2];
    static std::mutex s_mutex;
    if (nIndex < 0 || nIndex > 1)
        return nullptr;
    // The loaded test and the load share one lock, so two threads asking at once cannot both load
    // the same list. The array is static, so the returned pointer stays valid after the lock is
    // released.
    const std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_lexicons[nIndex].IsLoaded())
        s_lexicons[nIndex].LoadLexicon(s_paths[nIndex]);
    return &s_lexicons[nIndex];
}

// ---------------------------------------------------------------- opening documents

CDocument* CQuavermill4App::OpenDocumentFile(const char* lpszFileName)
{
    // All three are needed before a template can open a window. The queue holds CString copies, so
    // the caller's buffer may go away as soon as this returns.
    if (GetDocManager() == nullptr || m_pMainWnd == nullptr || m_pMainWnd->GetSafeHwnd() == nullptr) {
        m_queuedPaths.emplace_back(lpszFileName);
        return nullptr;
    }

    const CString strPath(lpszFileName);
    // For "/tmp/.startscanning" ReverseFind gives 4 and Mid(5) the name ".startscanning". Without
    // a slash it gives -1, so Mid(0) keeps the whole string.
    const CString strName = strPath.Mid(strPath.ReverseFind('/') + 1);
    if (strName == kStartRecognitionName || strName == kStartScanningName) {
        const UINT nCommand = strName == kStartRecognitionName ? ID_RECOGNITION : ID_SCAN;
        LOG(INFO) << "Start-up request " << static_cast<const char*>(strName) << ": command " << nCommand;
        // The command is posted, not run, so the caller gets null before it starts. This branch
        // comes before the test for a running open, so such a request is never put in the queue.
        GetCommandRegistry().PostCommand(int(nCommand));
        return nullptr;
    }

    // An open that shows its progress window or asks a question runs the
    // event loop, and with it the opens posted behind it (files dropped
    // together): they wait for it and follow in their order, one at a time.
    if (m_bOpeningDocument) {
        m_queuedPaths.emplace_back(lpszFileName);
        return nullptr;
    }
    CDocument* pDocument = nullptr;
    {
        m_bOpeningDocument = true;
        // Not an owner of memory but a guard: its deleter sets the flag back to false when the
        // block is left, by an exception too. Were the flag left standing, every later open would
        // only be queued.
        const std::unique_ptr<bool, void (*)(bool*)> opened(&m_bOpeningDocument, [](bool* pFlag) { *pFlag = false; });
        pDocument = OpenDocumentFileNow(lpszFileName);
    }
    // Comes after the block so that the flag is already down, and posts the opens that arrived
    // while this one ran.
    OpenQueuedFiles();
    return pDocument;
}

// Does the open itself; OpenDocumentFile has dealt with queueing and start-up names and holds the
// flag meanwhile. Null does not always mean a failure: a file that is open already and is merely
// shown again also ends in null.
CDocument* CQuavermill4App::OpenDocumentFileNow(const char* lpszFileName)
{
    // The first template that would open the file natively, or has it open
    // already; the score template when none would.
    CDocTemplate* pTemplate = nullptr;
    CDocument* pOpenDocument = nullptr;
    for (CDocTemplate* pCandidate : m_templates) {
        CDocument* pMatch = nullptr;
        // The test relies on the order of MFC's confidence values: only a native match and an
        // already open document rank above yesAttemptForeign. The loop stops at the first hit, so
        // the order of the templates decides when several would take the file. Array entries may
        // be null.
        if (pCandidate != nullptr && pCandidate->MatchDocType(lpszFileName, pMatch) > CDocTemplate::yesAttemptForeign) {
            pTemplate = pCandidate;
            pOpenDocument = pMatch;
            break;
        }
    }
    if (pTemplate == nullptr)
        pTemplate = m_templates[kTemplateScore];
    if (pTemplate == nullptr)
        return nullptr;

    // When this answers true the old document may have been closed, so pOpenDocument must not be
    // used from here on.
    if (pOpenDocument != nullptr && !ReplaceOpenDocument(pOpenDocument))
        return nullptr;
    // A file chosen while the task window is still up opens without it.
    CTaskDlg::CloseTaskWindow();
    CDocument* pDocument = pTemplate->OpenDocumentFile(lpszFileName, TRUE);
    if (pDocument != nullptr)
        LOG(INFO) << "Document opened: " << lpszFileName;
    else
        LOG(WARNING) << "Document not opened: " << lpszFileName;
    // A MIDI file without a score shows in a MIDI window: imported from the
    // task window its tracks in the overview, which offers the conversion
    // into a score, else its notes in the piano roll.
    auto* pMidiDocument = dynamic_cast<CQuavermill4Doc*>(pDocument);
    // The cast gives null for a failed open and for other kinds of document, so both skip this
    // part. MIDI data without a score marks a MIDI file that has not been converted.
    if (pMidiDocument != nullptr && pMidiDocument->GetMidi() != nullptr && pMidiDocument->GetScore() == nullptr) {
        if ((m_nFlags & kAppFlagMidiImport) != 0)
            pMidiDocument->OpenChosenMidiView(CMidiNewView::kOverview, nullptr);
        else
            OpenPianoRoll(pMidiDocument, GetPianoRollTemplate());
        // The score window the template opened would show nothing but grey.
        // It closes from the event loop, once the open has returned (its
        // callers still use it), and only while a MIDI window shows the
        // document: the last window of a document closes the document.
        PostTask([this, pMidiDocument] { CloseEmptyScoreWindows(pMidiDocument); });
    }
    return pDocument;
}

void CQuavermill4App::CloseEmptyScoreWindows(CQuavermill4Doc* pDocument) const
{
    // This runs later from the event loop, when the document may be gone. Its address is therefore
    // only compared with those of the open documents, and the pointer is not followed until a
    // match is found; the order of the two tests below matters. A document that has gained a score
    // meanwhile keeps its windows.
    bool bOpen = false;
    ForEachScoreDocument([&](CQuavermill4Doc* pOpen) { bOpen = bOpen || pOpen == pDocument; });
    if (!bOpen || pDocument->GetScore() != nullptr)
        return;
    // The frames are gathered first and closed after the walk, because closing a frame destroys
    // its views and would change the view list while it is being read.
    std::vector<CFrameWnd*> emptyFrames;
    bool bShown = false;
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = pDocument->GetNextView(pos);
        // Any view that is not a score view counts as showing the document, which is what allows
        // the score frames to be closed.
        if (dynamic_cast<CQuavermill4View*>(pView) == nullptr)
            bShown = true;
        else if (CFrameWnd* pFrame = pView->GetOwningFrame();
                 pFrame != nullptr && std::find(emptyFrames.begin(), emptyFrames.end(), pFrame) == emptyFrames.end())
            emptyFrames.push_back(pFrame); // a frame of two panes holds two score views
    }
    if (!bShown)
        return;
    for (CFrameWnd* pFrame : emptyFrames)
        pFrame->OnClose();
}

void CQuavermill4App::AddToRecentFileList(const char* lpszPathName)
{
    if ((m_nFlags & kAppFlagRecovery) != 0)
        return;
    CWinApp::AddToRecentFileList(lpszPathName);
}

void CQuavermill4App::OnFileNew()
{
    // With a null file name the template makes a new, untitled document instead of reading one.
    if (CDocTemplate* pTemplate = m_templates[kTemplateScore])
        pTemplate->OpenDocumentFile(nullptr, TRUE);
}

void CQuavermill4App::OnFileOpen()
{
    // The starting folder follows the kind of the active view, whereas the preselected filter
    // follows the stored PROP_OPEN_FILTER, so the two may differ. With neither an image nor a MIDI
    // view active it is the score folder.
    PropertyId nFolderProperty = PROP_SCORE_FOLDER;
    if (IsActiveViewOfKind(kViewKindImage) != 0)
        nFolderProperty = PROP_IMAGE_FOLDER;
    else if (IsActiveViewOfKind(kViewKindMidi) != 0)
        nFolderProperty = PROP_MIDI_FOLDER;
    m_nFlags &= ~unsigned(kAppFlagOpenFromTaskWindow);

    int nSelected = FILE_FILTER_ALL;
    // 1 is score, 2 MIDI and 3 image; any other value, such as the 6 stored by OnTaskBrowseFiles,
    // preselects all files.
    switch (GetInt(PROP_OPEN_FILTER)) {
    case 1:
        nSelected = FILE_FILTER_SCORE;
        break;
    case 2:
        nSelected = FILE_FILTER_MIDI;
        break;
    case 3:
        nSelected = FILE_FILTER_IMAGE;
        break;
    default:
        break;
    }
    constexpr int kOpenFilters = FILE_FILTER_ALL | FILE_FILTER_SCORE | FILE_FILTER_MIDI | FILE_FILTER_IMAGE | 0x10;
    const QStringList paths =
        QVQtFileDialog::GetOpenFileNames(kOpenFilters, nSelected, GetString(nFolderProperty).ToQString());
    // A cancelled dialog gives an empty list and opens nothing. The UTF-8 buffer lives only for
    // the duration of the call, which is enough because OpenDocumentFile copies a path it has to
    // queue.
    for (const QString& strPath : paths)
        OpenDocumentFile(strPath.toUtf8().constData());
}

void CQuavermill4App::OnFileNewMidi()
{
    CDocTemplate* pTemplate = m_templates[kTemplateMidiOverview];
    if (pTemplate == nullptr) {
        ReportCommandNotAvailable(ID_FILE_NEW_MIDI);
        return;
    }
    // Raised before the open, because the document is created inside that call and code running
    // there can only see a flag that is already up.
    m_nFlags |= kAppFlagNewMidiDocument;
    pTemplate->OpenDocumentFile(nullptr, TRUE);
}

void CQuavermill4App::OnRecognition()
{
    // The request travels as a flag: it is raised first, then an untitled document is opened.
    m_nFlags |= kAppFlagRecognition;
    LOG(INFO) << "Recognition command";
    // A mask with every bit set matches the first registered template that has any bit.
    if (CDocTemplate* pTemplate = GetDocTemplateByMask(~0u))
        pTemplate->OpenDocumentFile(nullptr, TRUE);
}

// Deliberately without effect on the item: the command is neither disabled nor checked here,
// whatever the state of the application.
void CQuavermill4App::OnUpdateRecognition(CCmdUI*) {}

void CQuavermill4App::OnTaskBrowseFiles()
{
    m_nFlags |= kAppFlagOpenFromTaskWindow;
    // No case of its own in OnFileOpen, so all files are preselected. The setting is stored, so
    // later opens start with it as well until something else sets it.
    SetInt(PROP_OPEN_FILTER, 6);
    OnFileOpen();
}

void CQuavermill4App::OnTaskImageEditor()
{
    m_nFlags |= kAppFlagOpenFromTaskWindow;
    SetInt(PROP_OPEN_FILTER, 3);
    OnFileOpen();
}

void CQuavermill4App::OnTaskOpenRecent()
{
    // The path may be empty; OnUpdateTaskOpenRecent disables the command in that case.
    OpenDocumentFile(GetString(PROP_LAST_SCORE_FILE));
}

void CQuavermill4App::OnUpdateTaskOpenRecent(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!GetString(PROP_LAST_SCORE_FILE).IsEmpty());
}

void CQuavermill4App::OnTaskImportMidi()
{
    // The import flag has to be up before OnFileOpen, since OpenDocumentFileNow reads it while the
    // chosen files open to decide between overview and piano roll.
    m_nFlags |= kAppFlagOpenFromTaskWindow | kAppFlagMidiImport;
    SetInt(PROP_OPEN_FILTER, 2);
    OnFileOpen();
    // One request: a cancelled choice or a file that is no MIDI file leaves
    // nothing for a later overview.
    m_nFlags &= ~unsigned(kAppFlagMidiImport);
}

// ---------------------------------------------------------------- scanning

void CQuavermill4App::OnScan()
{
    // The first scan asks for the scanner before the options are read, because the interface is
    // chosen there. The answer is not looked at: a cancelled selection also counts as asked, and
    // the scan goes on.
    if (GetBool(PROP_NO_SCAN_YET)) {
        OnSelectScanner();
        SetBool(PROP_NO_SCAN_YET, FALSE);
    }
    // Despite its name, the bit stands for the scanner's own interface when set and for the
    // program's when clear, as OnScannerScanInterface and OnOwnScanInterface show. Only the
    // program's interface can scan here.
    if ((GetDword(PROP_SCAN_OPTIONS) & kScanOptionOwnInterface) != 0) {
        AfxMessageBox(CString(QObject::tr("Scan interface is not available.\nPlease choose Quavermill's interface in "
                                          "File > Scan Music > Select Scanner...")),
                      MB_ICONERROR);
        return;
    }
    CScanDlg dialog(m_pMainWnd);
    if (dialog.DoModal() != IDOK) {
        // Clears the preset page file, so that a path left by an earlier scan is not taken for the
        // result of this one.
        RecognitionPresetFile().Empty();
        return;
    }
    CPostScanDlg choice(m_pMainWnd);
    const int nChoice = choice.DoModal();
    if (nChoice == IDOK) {
        // The list only borrows the images; dialog.pages still owns them and must stay untouched
        // until SaveScanAndRecognize has returned. Pages without an image are left out.
        std::vector<const ImageDesc*> pages;
        for (const CImage& page : dialog.pages)
            if (page.GetImage() != nullptr)
                pages.push_back(page.GetImage());
        SaveScanAndRecognize(pages, TRUE);
    } else if (nChoice == CPostScanDlg::IDC_OPEN_IN_EDITOR) {
        // Here the images change hands: the new document takes them out of dialog.pages. Any other
        // answer to the choice drops the scan with the clear below.
        OpenScanInImageEditor(dialog.pages);
    }
    dialog.pages.clear();
}

int CQuavermill4App::OpenScanInImageEditor(std::vector<CImage>& pages)
{
    if (pages.empty())
        return 0;
    CDocTemplate* pTemplate = m_templates[kTemplateImage];
    auto* pDocument =
        pTemplate != nullptr ? dynamic_cast<CImageDoc*>(pTemplate->OpenDocumentFile(nullptr, TRUE)) : nullptr;
    // Nothing has been detached yet, so on this way out the pages still belong to the caller's
    // list.
    if (pDocument == nullptr)
        return 0;
    bool bComplete = true;
    for (CImage& page : pages) {
        // From Detach until AddPage accepts it, the image belongs to this loop. A result of 0
        // means the document did not take it, so it is deleted here; after any other result it
        // must not be.
        ImageDesc* pPage = page.Detach();
        if (pPage == nullptr)
            continue;
        if (pDocument->AddPage(pPage) == 0) {
            DeleteImage(pPage);
            bComplete = false;
        }
    }
    pages.clear();
    // Skipped as soon as one page was refused; the pages that were accepted are still shown below,
    // and the method still answers 1.
    if (bComplete)
        pDocument->RenderPagesThroughBitmaps();
    if (pDocument->GetPageCount() > 0) {
        pDocument->SetCurrentPage(0);
        pDocument->UpdateAllViews(nullptr);
    }
    // Scanned pages exist in no file yet; the modified mark makes closing the document ask whether
    // to save them.
    pDocument->SetModifiedFlag(TRUE);
    // 32 is the image kind.
    SetActiveDocumentKind(32, FALSE);
    return 1;
}

void CQuavermill4App::OnUpdateScan(CCmdUI* pCmdUI)
{
    pCmdUI->Enable((m_nFlags & kAppFlagScannerPresent) != 0);
}

BOOL CQuavermill4App::OnSelectScanner()
{
    return SelectScannerSource(m_pMainWnd) ? TRUE : FALSE;
}

void CQuavermill4App::OnSelectScannerCommand()
{
    OnSelectScanner();
}

void CQuavermill4App::OnOwnScanInterface()
{
    // Clears this one bit and keeps the others: 0xB becomes 0x3. OnScannerScanInterface does the
    // reverse, 0x3 to 0xB.
    SetDword(PROP_SCAN_OPTIONS, GetDword(PROP_SCAN_OPTIONS) & ~kScanOptionOwnInterface);
}

void CQuavermill4App::OnUpdateOwnScanInterface(CCmdUI* pCmdUI)
{
    // The opposite of the test in OnUpdateScannerScanInterface, so exactly one of the two menu
    // items is checked.
    pCmdUI->SetCheck((GetDword(PROP_SCAN_OPTIONS) & kScanOptionOwnInterface) == 0 ? 1 : 0);
}

void CQuavermill4App::OnScannerScanInterface()
{
    SetDword(PROP_SCAN_OPTIONS, GetDword(PROP_SCAN_OPTIONS) | kScanOptionOwnInterface);
}

void CQuavermill4App::OnUpdateScannerScanInterface(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck((GetDword(PROP_SCAN_OPTIONS) & kScanOptionOwnInterface) != 0 ? 1 : 0);
}

BOOL CQuavermill4App::SaveScanAndRecognize(const std::vector<const ImageDesc*>& pages, BOOL bRecognize)
{
    if (pages.empty())
        return FALSE;
    int nChosenFilter = 0;
    QString strPath = QVQtFileDialog::GetSaveFileName(int(kScanFilters), FILE_FILTER_TIFF_G4, QString(), &nChosenFilter);
    if (strPath.isEmpty())
        return FALSE;
    const int nSlash = int(strPath.lastIndexOf(QLatin1Char('/')));
    // Stored without the trailing slash: "/scans/page.png" gives "/scans".
    if (nSlash >= 0)
        SetString(PROP_IMAGE_FOLDER, CString(strPath.left(nSlash)));
    const int nDot = int(strPath.lastIndexOf(QLatin1Char('.')));
    // Only a dot after the last slash starts an extension. "/scans/page.1.png" becomes
    // "/scans/page.1.tif", while "/my.scans/page" has its dot at 3 before the slash at 9 and
    // becomes "/my.scans/page.tif".
    strPath = (nDot > nSlash ? strPath.left(nDot) : strPath) + QStringLiteral(".tif");
    // Removed first, so that the pages go into a fresh file and none of an older file's pages can
    // remain among them.
    QFile::remove(strPath);

    // Anything but the uncompressed filter counts as G4, including the initial 0 if the dialog
    // reports no filter.
    const int nFormat = nChosenFilter == FILE_FILTER_TIFF_UNCOMPRESSED ? kTiffUncompressed : kTiffCcittG4;
    const QByteArray path = strPath.toUtf8();
    bool bWritten = true;
    // Stops at the first page that fails. Both calls report success as 0, and Save is not tried
    // when SetImage fails. The last argument is 0 for the first page and 1 for the following ones,
    // so three pages are saved with 0, 1, 1 into the same file.
    for (std::size_t i = 0; i < pages.size() && bWritten; ++i) {
        CGear gear;
        bWritten = gear.SetImage(pages[i]) == 0 && gear.Save(path.constData(), nFormat, i > 0 ? 1 : 0) == 0;
    }
    if (!bWritten) {
        // The image library has reported why; a file that is not whole is
        // neither offered again nor recognised.
        LOG(WARNING) << "Scanned pages not written: " << path.constData();
        return FALSE;
    }
    AddToRecentFileList(path.constData());
    // Set before OnRecognition, so that the path is in place when the recognition's new document
    // opens.
    RecognitionPresetFile() = CString(path.constData());
    if (bRecognize)
        OnRecognition();
    return TRUE;
}

// ---------------------------------------------------------------- MIDI display options

void CQuavermill4App::OnMidiTimeAsMeasures()
{
    // 0 shows measures and 1 ticks. The test spares every open document an update when the chosen
    // display is already in use.
    if (GetInt(PROP_MIDI_TIME_DISPLAY) != 0) {
        SetInt(PROP_MIDI_TIME_DISPLAY, 0);
        UpdateAllDocuments(0);
    }
}

void CQuavermill4App::OnUpdateMidiTimeAsMeasures(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetInt(PROP_MIDI_TIME_DISPLAY) == 0 ? 1 : 0);
}

void CQuavermill4App::OnMidiTimeAsTicks()
{
    if (GetInt(PROP_MIDI_TIME_DISPLAY) != 1) {
        SetInt(PROP_MIDI_TIME_DISPLAY, 1);
        UpdateAllDocuments(0);
    }
}

void CQuavermill4App::OnUpdateMidiTimeAsTicks(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetInt(PROP_MIDI_TIME_DISPLAY) == 1 ? 1 : 0);
}

void CQuavermill4App::OnMidiVelocityAsValue()
{
    // The numbering differs from the menu order: 1 is the plain value and 0 the percentage.
    if (GetInt(PROP_MIDI_VELOCITY_DISPLAY) != 1) {
        SetInt(PROP_MIDI_VELOCITY_DISPLAY, 1);
        UpdateAllDocuments(0);
    }
}

void CQuavermill4App::OnUpdateMidiVelocityAsValue(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetInt(PROP_MIDI_VELOCITY_DISPLAY) == 1 ? 1 : 0);
}

void CQuavermill4App::OnMidiVelocityAsPercent()
{
    if (GetInt(PROP_MIDI_VELOCITY_DISPLAY) != 0) {
        SetInt(PROP_MIDI_VELOCITY_DISPLAY, 0);
        UpdateAllDocuments(0);
    }
}

void CQuavermill4App::OnUpdateMidiVelocityAsPercent(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetInt(PROP_MIDI_VELOCITY_DISPLAY) == 0 ? 1 : 0);
}

// ---------------------------------------------------------------- dialogs and pages

void CQuavermill4App::OnProgramPreferences()
{
    if (CPropertySet* pSet = GetLocalSet())
        qv::RunPropertiesDialog(*pSet, nullptr, FALSE, -1);
}

void CQuavermill4App::OnAppAbout()
{
    ShowAboutBox(m_pMainWnd);
}

void CQuavermill4App::ShowAboutBox(CWnd* pParent)
{
    CAboutDlg about(false, pParent);
    about.DoModal();
}

void CQuavermill4App::OnWebCommand(UINT nID)
{
    // Only the cases that fill this reach the end of the method; the others do their work and
    // return. ID_CHECK_UPDATES has no case and goes through the default.
    QString strAddress;
    switch (nID) {
    case ID_WEB_HOME:
        strAddress = StringAddress(IDS_HOME_PAGE);
        break;
    case ID_WEB_HOME_ALSO:
        strAddress = StringAddress(IDS_HOME_PAGE_ALSO);
        break;
    case ID_WEB_MANUAL:
        // The manual is the one installed with the program.
        CHelpWindow::Open(CHelpWindow::Page::ManualPage);
        return;
    case ID_DOWNLOAD_MANUAL: {
        // The offer has no form: running it says it is not implemented.
        CDownloadManualDlg dialog(m_pMainWnd);
        dialog.DoModal();
        return;
    }
    case ID_AUDIO_MIDI_SETUP:
        // The platform has no audio and MIDI set-up program to run.
        QV_NOT_IMPLEMENTED_WARN("RunAudioMidiSetup");
        ReportCommandNotAvailable(nID);
        return;
    default:
        // The help is the read-me and the manual page installed with the
        // program, not pages of a web site; there is no site to look for
        // updates on either.
        if (nID >= ID_HELP_FIRST && nID <= ID_HELP_LAST) {
            // The second argument is true for the search command alone, which otherwise opens the
            // same read-me as the table of contents.
            CHelpWindow::Open(HelpPage(nID), nID == ID_HELP_SEARCH);
            return;
        }
        break;
    }
    if (strAddress.isEmpty()) {
        ReportCommandNotAvailable(nID);
        return;
    }
    QDesktopServices::openUrl(QUrl(strAddress));
}

void CQuavermill4App::OnDevelopmentBuild()
{
    MessageBoxA(m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr,
                "This build is ONLY for development purposes. PLEASE DO NOT MAKE IT PUBLIC AVAILABLE!",
                "Development Build", MB_ICONEXCLAMATION);
}

void CQuavermill4App::OnResetToFactory()
{
    const CString strCaption(QObject::tr(kFactoryResetCaption));
    QWidget* pParent = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
    const CString strQuestion(
        QObject::tr("This will reset all your preferences to default settings.\n\nAre you sure you want to proceed?"));
    // Only Cancel stops the reset; every other answer goes ahead.
    if (MessageBoxA(pParent, strQuestion, strCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
        return;
    // Nothing is reset now. This only stores the request, which CheckFactoryReset carries out at
    // start-up, hence the message asking for a restart.
    WriteProfileInt(kFactoryResetSectionName, kFactoryResetSectionName, 1);
    MessageBoxA(pParent, CString(QObject::tr("You must restart the application for the changes to take effect.")),
                strCaption, MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- document kinds

void CQuavermill4App::SetActiveDocumentKind(int nViewKind, BOOL bFlag)
{
    // The names cross over: this method calls the frame's SetDocumentKind, while the application's
    // own SetDocumentKind calls the frame's SetRibbonMode. Mixing them up compiles, since both
    // take the same arguments.
    if (CMainFrame* pMainFrame = GetMainFrame())
        pMainFrame->SetDocumentKind(nViewKind, bFlag);
}

void CQuavermill4App::SetDocumentKind(int nKind, BOOL bForce)
{
    if (CMainFrame* pMainFrame = GetMainFrame())
        pMainFrame->SetRibbonMode(nKind, bForce);
}

} // namespace qv
