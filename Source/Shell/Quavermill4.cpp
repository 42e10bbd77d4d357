#include "Shell/Quavermill4.h"

#include "Ids/PropertyIds.h"
#include "Ids/ResourceIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Shell/ApplicationProperties.h"
#include "Shell/Autosave.h"
#include "Shell/Jukebox.h"
#include "Image/TiffFile.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageFrame.h"
#include "ImageEditor/ImageView.h"
#include "ImageEditor/ThresholdDlg.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "Shell/MainFrm.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiOutputPorts.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "Shell/MenuTables.h"
#include "Shell/Quavermill4Doc.h"
#include "UI/AboutDlg.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/EmfFrm.h"
#include "UI/GuchMainDlg.h"
#include "UI/LanguageSettingsDlg.h"
#include "UI/MultiExtDocTemplate.h"
#include "UI/Quavermill4View.h"
#include "UI/Theme.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/Glyphon/EngineContext.h"
#include "Score/ApplicationProperty.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplashScreen>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <thread>

namespace qv {

namespace {

// The program's icon in the sizes the icon generator draws, so that a small
// title-bar icon is not a blurred reduction of a large one.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int nSide : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app/quavermill_%1.png").arg(nSide), QSize(nSide, nSide));
    return icon;
}

CString g_strProgramFolder;

constexpr char kFactoryResetSection[] = "ResetToFactoryDefault";
constexpr char kFactoryResetEntry[] = "ResetToFactoryDefault";
constexpr char kUserFolderName[] = "/.cadorix";
constexpr char kUserMarkerName[] = "/.qvpairrun";
constexpr UINT kRecentFileCount = 4;
constexpr int kStartCountMilestone = 1000;
const char* const kSampleFiles[] = {"Chorale.tif", "Fandango.tif", "Tovel.tif", "Guitar.tif", "Ballader.tif"};

CMacPreferences ApplicationProfile()
{
    return CMacPreferences(QCoreApplication::organizationName().toUtf8().constData(),
                           QCoreApplication::applicationName().toUtf8().constData(), 0);
}

// How often a start-up window that waits for an open or a modal window looks
// again.
constexpr int kStartWindowRetryMs = 100;

// Runs fn on the GUI thread after the tasks posted before it, once isQuiet
// says so; until then it looks again every kStartWindowRetryMs.
void RunWhenQuiet(std::function<bool()> isQuiet, std::function<void()> fn)
{
    PostTask([isQuiet = std::move(isQuiet), fn = std::move(fn)]() mutable {
        if (isQuiet()) {
            fn();
            return;
        }
        QTimer::singleShot(kStartWindowRetryMs, qApp, [isQuiet = std::move(isQuiet), fn = std::move(fn)]() mutable {
            RunWhenQuiet(std::move(isQuiet), std::move(fn));
        });
    });
}

} // namespace

bool IsMidiPlaybackMessage(UINT message)
{
    return (message >= 1286 && message <= 1289) || message == 1291;
}

const CString& GetProgramFolder()
{
    return g_strProgramFolder;
}

CString GetSplashResourceName()
{
    LanguageManager manager;
    return CString("BalladerSplash_") + CString(LanguageManager::GetLanguageCode(manager.GetLanguage())) + ".png";
}

CQuavermill4App* GetApp()
{
    return dynamic_cast<CQuavermill4App*>(AfxGetApp());
}

IMPLEMENT_DYNAMIC(CQuavermill4App, CWinApp)

CQuavermill4App::CQuavermill4App(int& argc, char** argv)
    : CWinApp(kProductTitle, argc, argv)
{
    m_nStartTick = GetTickCount();
}

CQuavermill4App::~CQuavermill4App()
{
    if (GetAppPointerSlot() == this)
        GetAppPointerSlot() = nullptr;
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
}

CMainFrame* CQuavermill4App::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

IMainWindow* CQuavermill4App::GetMainWindow() const
{
    return GetMainFrame();
}

void CQuavermill4App::ShowStatusMessage(const CString& strMessage)
{
    if (CMainFrame* pMainFrame = GetMainFrame())
        pMainFrame->ShowStatusMessage(strMessage);
}

// ---------------------------------------------------------------- start-up

void CQuavermill4App::ShowSplash()
{
    const QPixmap pixmap(QStringLiteral(":/splash/") + GetSplashResourceName().ToQString());
    m_pSplash = std::make_unique<QSplashScreen>(pixmap);
    m_pSplash->show();
    processEvents();
}

void CQuavermill4App::HideSplash()
{
    if (m_pSplash)
        m_pSplash->hide();
}

BOOL CQuavermill4App::InitInstance()
{
    CWinApp::InitInstance();
    // The class library reports no program file on this platform; Qt knows it.
    g_strProgramFolder = CString(QCoreApplication::applicationDirPath());
    // A MusicXML file named on the command line is read on another thread
    // while the window is made; its open below takes what was read.
    const QStringList arguments = QCoreApplication::arguments();
    const bool bFileArgument = arguments.size() >= 2 && !arguments.at(1).startsWith(QLatin1Char('-'));
    if (bFileArgument && (arguments.at(1).endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
                          arguments.at(1).endsWith(QLatin1String(".musicxml"), Qt::CaseInsensitive) ||
                          arguments.at(1).endsWith(QLatin1String(".mxl"), Qt::CaseInsensitive)))
        ReadMusicXmlAhead(QFile::encodeName(arguments.at(1)).constData());

    ShowSplash();
    CheckFactoryReset();
    // The colours every window takes, before the first window is made.
    m_pTheme = CreateApplicationTheme();
    // Every window's title bar and the task switcher show the program's icon,
    // the same picture the desktop entry installs.
    QApplication::setWindowIcon(ProgramIcon());
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(kMusicFontResource)) < 0)
        LOG(WARNING) << "Music font not registered: " << kMusicFontResource;
    LoadStdProfileSettings(kRecentFileCount);
    GetAppPointerSlot() = this;
    InstallMenuTable();

    if (m_languageManager.GetLanguage() == QLocale::AnyLanguage) {
        LOG(INFO) << "No interface language chosen yet: asking for one";
        HideSplash();
        CLanguageSettingsDlg dialog(&m_languageManager);
        dialog.DoModal();
        ShowSplash();
    }
    if (m_languageManager.GetLanguage() != QLocale::English)
        m_languageManager.Load();

    DeclareApplicationProperties(*this);
    RegisterApplicationDefaults(*this);

    // Chord symbols already in a score open the chord dialog too.
    RegisterGuitarChordDialog();
    // A page loaded with its threshold asked for asks through the image
    // editor's dialog.
    SetThresholdQuestion(&AskThreshold);
    glyphon::CreateEngineContext(std::string(static_cast<const char*>(g_strProgramFolder)) + "/glyphon");
    InstallSampleFiles();
    WriteUserMarker();

    if (!RegisterDocTemplates()) {
        LOG(ERROR) << "Start-up ends: a document template could not be created";
        return FALSE;
    }

    auto* pMainFrame = new CMainFrame;
    processEvents();
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME, kMainFrameStyle)) {
        LOG(ERROR) << "Start-up ends: the main window could not be loaded";
        delete pMainFrame;
        return FALSE;
    }
    m_pMainWnd = pMainFrame;
    InitMidiPlayback(pMainFrame);

    // The splash waits until the main window is on the screen: asked before
    // the window is shown, it waited its full second for nothing.
    pMainFrame->ShowMainWindow();
    if (m_pSplash)
        m_pSplash->finish(pMainFrame);
    processEvents();
    // The outputs are chosen now, so that a document opened at start-up gets
    // its channels on them; they open behind the start-up opens, below.
    ChooseStoredOutputPorts();
    if (CScannerDeviceManager::Instance().IsAvailable())
        m_nFlags |= kAppFlagScannerPresent;

    if (bFileArgument) {
        LOG(INFO) << "Application opened with file path argument";
        const CString strPath(arguments.at(1));
        PostTask([this, strPath] {
            LOG(INFO) << "Openning document file... " << static_cast<const char*>(strPath);
            OpenDocumentFile(strPath);
        });
    }

    CountStart();
    m_strCurrentDocumentPath.Empty();
    // A file named on the command line (a double click in the file manager
    // runs the program so) or handed over before start-up is what the user
    // asked for: no greeting or task window comes up over it.
    const bool bFileAsked = bFileArgument || !m_queuedPaths.empty();

    SetDword(PROP_SCAN_OPTIONS, GetDword(PROP_SCAN_OPTIONS) & ~kScanOptionOwnInterface);
    GetCommandRegistry().UpdateAllActions();
    OpenQueuedFiles();
    // Posted behind every open of start-up. The sound outputs open first: a
    // synthesiser loads its sound font and looks for an audio device (0.2-0.5 s
    // each here when none answers), which held back the window and then a
    // score named on the command line. The score's first paint goes before
    // them. Never a reason to stop; a missing device is logged.
    RunWhenQuiet([this] { return IsStartUpQuiet(); },
                 [this] {
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                     OpenSoundOutputs();
                     // What no open took (the file did not open as MusicXML).
                     DropMusicXmlReadAhead();
                 });
    ShowStartupWindows(bFileAsked);
    m_pSplash.reset();
    LOG(INFO) << "Start-up done";
    return TRUE;
}

bool CQuavermill4App::IsStartUpQuiet() const
{
    return !m_bOpeningDocument && QApplication::activeModalWidget() == nullptr;
}

void CQuavermill4App::ShowStartupWindows(bool bFileAsked)
{
    // The open of a file named on the command line is posted first and may
    // show its progress window, whose event loop would otherwise run these
    // windows inside it: the score then stayed unopened behind the greeting
    // and the task window until the user had closed both. No modal window
    // being up does not tell that the open is over: the progress window is
    // hidden as the open ends, and the events of that last round of its loop
    // still run inside the open.
    const auto isQuiet = [this] { return IsStartUpQuiet(); };
    if (CAutosave::HasRecoveryFiles()) {
        RunWhenQuiet(isQuiet, [this] {
            if (CMainFrame* pFrame = GetMainFrame())
                pFrame->OfferRecovery();
        });
    } else if (!bFileAsked && ApplicationBoolProperty(PROP_SHOW_TASK_WINDOW, true)) {
        // The greeting, then the ways to start.
        RunWhenQuiet(isQuiet, [this] {
            if (CMainFrame* pFrame = GetMainFrame()) {
                pFrame->ShowWelcome();
                pFrame->OnTaskWindow();
            }
        });
    }
}

int CQuavermill4App::Run()
{
    // A close that start-up's own event processing delivered has already run
    // the shut-down; the loop would wait for a window that is gone.
    CMainFrame* pMainFrame = GetMainFrame();
    if (pMainFrame == nullptr || !pMainFrame->isVisible())
        return 0;
    return CWinApp::Run();
}

BOOL CQuavermill4App::RegisterDocTemplates()
{
    // The score and image templates; the MIDI-view templates join in their
    // slots when their documents and views exist.
    m_templates[kTemplateScore] = new CQuavermillMultiDocTemplate(
        IDR_SCORE_TEMPLATE, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CEMFFrame), RUNTIME_CLASS(CQuavermill4View));
    m_templates[kTemplateImage] = new CMultiExtDocTemplate(
        IDR_IMAGE_TEMPLATE, RUNTIME_CLASS(CImageDoc), RUNTIME_CLASS(CImageFrame), RUNTIME_CLASS(CImageView));
    for (CDocTemplate* pTemplate : m_templates) {
        if (pTemplate != nullptr)
            AddDocTemplate(pTemplate);
    }
    return m_templates[kTemplateScore] != nullptr;
}

void CQuavermill4App::CheckFactoryReset()
{
    CMacPreferences profile = ApplicationProfile();
    if (profile.GetInt(kFactoryResetSection, kFactoryResetEntry, 0) == 0)
        return;
    LOG(INFO) << "Factory reset: every setting returns to its default";
    m_languageManager.SetLanguage(QLocale::AnyLanguage);
    profile.Clear();
    QFile::remove(GetAppDataPath("Pages/pages.qvp").ToQString());
}

void CQuavermill4App::InstallSampleFiles()
{
    CString strFolderName;
    strFolderName.LoadString(IDS_SAMPLE_FILES_FOLDER);
    const CString strDestination = GetStandardPath(strFolderName, kLocationDocuments);
    if (GetStandardLocation(kLocationDocuments).IsEmpty())
        return;
    CreateDirectoryA(strDestination);
    const CString strSource = GetApplicationDirPath("Samples");
    for (const char* pszName : kSampleFiles) {
        const QString strTarget = (strDestination + "/" + pszName).ToQString();
        if (QFile(strTarget).open(QIODevice::ReadOnly))
            continue; // already there: left alone
        QFile source((strSource + "/" + pszName).ToQString());
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = source.readAll();
        if (content.isEmpty() || content.size() != source.size())
            continue;
        // Written whole or not at all: a failed copy leaves no partial file.
        QSaveFile target(strTarget);
        if (!target.open(QIODevice::WriteOnly) || target.write(content) != content.size())
            continue;
        target.commit();
    }
}

void CQuavermill4App::WriteUserMarker()
{
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        return;
    const CString strFolder = CString(home.constData()) + kUserFolderName;
    CreateDirectoryA(strFolder);
    QFile marker((strFolder + kUserMarkerName).ToQString());
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    if (GetLocalBool(PROP_NOTATION_PROGRAM_INTEGRATION))
        marker.write(QCoreApplication::applicationFilePath().toUtf8());
    marker.write("\n");
}

void CQuavermill4App::CountStart()
{
    const int nOld = GetInt(PROP_START_COUNT);
    const int nNew = nOld + 1;
    SetInt(PROP_START_COUNT, nNew);
    LOG(INFO) << "Start number " << nNew;
    // The first start greets with the welcome dialog; an About box before
    // it was one more window to close before the program could be used.
    if (nNew % kStartCountMilestone == 0) {
        CString strMessage;
        AfxFormatString1(strMessage, IDS_START_COUNT_CONGRATULATIONS, CString(std::to_string(nNew).c_str()));
        AfxMessageBox(strMessage, MB_ICONINFORMATION);
        CAboutDlg about(true);
        about.DoModal();
    }
}

// ---------------------------------------------------------------- application side

bool CQuavermill4App::ReplaceOpenDocument(CDocument* pDocument)
{
    const CString strPath = pDocument->GetPathName();
    bool bReplace = false;
    if (!pDocument->IsModified()) {
        const char* pszPath = strPath.GetString();
        CString strMessage;
        AfxFormatStrings(strMessage, CString(QObject::tr("Document %1 is already open.")), &pszPath, 1);
        AfxMessageBox(strMessage);
    } else {
        CString strMessage;
        AfxFormatString1(strMessage, IDS_DOCUMENT_MODIFIED_RELOAD, strPath);
        bReplace = AfxMessageBox(strMessage, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    }
    if (bReplace) {
        // Reloaded from the file: the changes are given up, as the user chose.
        pDocument->OnCloseDocument();
        return true;
    }
    POSITION pos = pDocument->GetFirstViewPosition();
    if (CView* pView = pDocument->GetNextView(pos)) {
        if (CFrameWnd* pFrame = pView->GetParentFrame())
            pFrame->ActivateFrame();
    }
    return false;
}

BOOL CQuavermill4App::SaveAllModified()
{
    return GetDocManager() == nullptr ? TRUE : CWinApp::SaveAllModified();
}

void CQuavermill4App::OpenQueuedFiles()
{
    std::vector<CString> paths;
    paths.swap(m_queuedPaths);
    for (const CString& strPath : paths) {
        PostTask([strPath] {
            if (CQuavermill4App* pApp = GetApp())
                pApp->OpenDocumentFile(strPath);
        });
    }
}

// ---------------------------------------------------------------- thread side

BOOL CQuavermill4App::PreTranslateMessage(MSG* pMsg)
{
    try {
        if (pMsg != nullptr && IsMidiPlaybackMessage(pMsg->message))
            return RouteMidiPlaybackMessage(pMsg);
        return CWinApp::PreTranslateMessage(pMsg);
    } catch (...) {
        AfxMessageBox(IDS_CRITICAL_ERROR, MB_ICONERROR);
        return TRUE;
    }
}

BOOL CQuavermill4App::IsIdleMessage(MSG*)
{
    return FALSE;
}

BOOL CQuavermill4App::RouteMidiPlaybackMessage(MSG* pMsg)
{
    if (pMsg == nullptr || !IsMidiPlaybackMessage(pMsg->message))
        return FALSE;
    // No playback object answers these until scores play.
    return FALSE;
}

int CQuavermill4App::ExitInstance()
{
    LOG(INFO) << "Program ends";
    ExitMidiPlayback();
    CScannerDeviceManager::Instance().Shutdown();
    return CWinApp::ExitInstance();
}

// ---------------------------------------------------------------- services

CView* CQuavermill4App::GetActiveView() const
{
    CMainFrame* pMainFrame = GetMainFrame();
    if (pMainFrame == nullptr)
        return nullptr;
    CFrameWnd* pFrame = pMainFrame->GetActiveFrame();
    return pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
}

unsigned CQuavermill4App::IsActiveViewOfKind(unsigned nMask) const
{
    CView* pView = GetActiveView();
    if (pView == nullptr)
        return 0;
    unsigned nKind = 0;
    if (pView->IsKindOf(RUNTIME_CLASS(CQuavermill4View)))
        nKind = kViewKindScore;
    else if (pView->IsKindOf(RUNTIME_CLASS(CImageView)))
        nKind = kViewKindImage;
    return nKind & nMask;
}

CDocTemplate* CQuavermill4App::GetDocTemplateByMask(unsigned nMask) const
{
    unsigned nBit = 1;
    for (CDocTemplate* pTemplate : m_templates) {
        if ((nMask & nBit) != 0 && pTemplate != nullptr)
            return pTemplate;
        nBit <<= 1;
    }
    return nullptr;
}

CQuavermill4Doc* CQuavermill4App::CreateDocumentFromPart(CQuavermill4Doc* pSource, CPart* pPart)
{
    auto* pTemplate = dynamic_cast<CMultiExtDocTemplate*>(m_templates[kTemplateScore]);
    // The score template's documents are the application's own.
    return pTemplate != nullptr ? dynamic_cast<CQuavermill4Doc*>(pTemplate->CreateDocumentFromPart(pSource, pPart))
                                : nullptr;
}

unsigned CQuavermill4App::CountDocuments(unsigned nMask) const
{
    unsigned nCount = 0;
    unsigned nBit = 1;
    for (CDocTemplate* pTemplate : m_templates) {
        if ((nMask & nBit) != 0 && pTemplate != nullptr) {
            POSITION pos = pTemplate->GetFirstDocPosition();
            while (pos != nullptr) {
                pTemplate->GetNextDoc(pos);
                ++nCount;
            }
        }
        nBit <<= 1;
    }
    return nCount;
}

void CQuavermill4App::UpdateAllDocuments(LPARAM lHint)
{
    ForEachDocument([lHint](CDocument* pDocument) { pDocument->UpdateAllViews(nullptr, lHint, nullptr); });
}

void CQuavermill4App::ForEachDocument(const std::function<void(CDocument*)>& visit) const
{
    for (CDocTemplate* pTemplate : m_templates) {
        if (pTemplate == nullptr)
            continue;
        POSITION pos = pTemplate->GetFirstDocPosition();
        while (pos != nullptr)
            visit(pTemplate->GetNextDoc(pos));
    }
}

void CQuavermill4App::ForEachScoreDocument(const std::function<void(CQuavermill4Doc*)>& visit) const
{
    ForEachDocument([&visit](CDocument* pDocument) {
        if (auto* pScoreDocument = dynamic_cast<CQuavermill4Doc*>(pDocument))
            visit(pScoreDocument);
    });
}

void CQuavermill4App::RecalcAllScores()
{
    ForEachScoreDocument([](CQuavermill4Doc* pDocument) {
        CScore* pScore = pDocument->GetScore();
        if (pScore == nullptr)
            return;
        for (int i = 0; i < pScore->GetPartCount(); ++i) {
            if (CPart* pPart = pScore->GetPart(i))
                pPart->GetSystemManager()->RebuildVerticalEvents();
        }
    });
}

void CQuavermill4App::OnMidiDevicesChanged()
{
    RecalcAllScores();
    const bool bVst = GetNativeSoundsDevice(kVstDeviceIndex) != nullptr;
    ForEachScoreDocument([bVst](CQuavermill4Doc* pDocument) {
        CMidi* pMidi = pDocument->GetMidi();
        if (pMidi == nullptr)
            return;
        // The next assignment gives every instrument a channel on the new ports.
        MarkForChannelAssignment(pMidi);
        // Every channel is locked while the instrument plug-in device exists
        // (it plays them as they are) and comes free with it; a model none
        // of that locked keeps the channels its file or its user fixed.
        if (bVst || pMidi->AreChannelsLocked())
            pMidi->SetAllChannelsLocked(bVst);
    });
    UpdateMidiConsole(nullptr, CMidiConsole::kHintDevices, nullptr);
}

void CQuavermill4App::OfferNextRecoveryCopy()
{
    CAutosave::PostFrameTask();
}

bool CQuavermill4App::IsPlayingJukebox() const
{
    return IsJukeboxPlaying();
}

bool CQuavermill4App::HasMainWindow() const
{
    return GetMainFrame() != nullptr;
}

CStatusBarMac* CQuavermill4App::GetShownStatusBar() const
{
    CMainFrame* pFrame = GetMainFrame();
    return pFrame != nullptr ? pFrame->GetShownStatusBar() : nullptr;
}

QWidget* CQuavermill4App::GetLineWidthButton() const
{
    CMainFrame* pFrame = GetMainFrame();
    return pFrame != nullptr ? pFrame->GetLineWidthButton() : nullptr;
}

void CQuavermill4App::RecognizeFile(const CString& strPath)
{
    RecognitionPresetFile() = strPath;
    OnRecognition();
    RecognitionPresetFile().Empty();
}

void CQuavermill4App::OpenSoundOutputs()
{
    OpenChosenOutputPorts();
    // The instrument plug-in plays each channel as the score gives it: a
    // score attached to its model before the device opened did not see it.
    if (GetNativeSoundsDevice(kVstDeviceIndex) == nullptr)
        return;
    ForEachScoreDocument([](CQuavermill4Doc* pDocument) {
        CMidi* pMidi = pDocument->GetMidi();
        if (pMidi != nullptr && pMidi->GetScorePartner() != nullptr)
            pMidi->SetAllChannelsLocked(true);
    });
}

} // namespace qv
