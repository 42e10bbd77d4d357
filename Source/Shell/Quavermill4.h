// The application object: the one CWinApp of the program (and so the Qt
// application), the owner of the application's property sets, the document
// templates and the UI language. It runs start-up (InitInstance) and
// shut-down (ExitInstance), and serves the process-wide requests every
// subsystem reaches it for: the active view, the templates by kind.
#pragma once

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/ResourceIds.h"
#include "Mac/MacMFC/App/LanguageManager.h"
#include "ImageEditor/ImageEditorHost.h"
#include "UI/WindowsApp.h"

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Score/DrumData.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QSplashScreen;

namespace qv {

class CCmdUI;
class CDocTemplate;
class CMainFrame;
class CPart;
class CQuavermill4Doc;
class Lexicon;
class CTheme;
class CView;
struct ImageDesc;
class CImage;

// A bit of the scan options (PROP_SCAN_OPTIONS).
inline constexpr DWORD kScanOptionOwnInterface = 0x8;

// The main window\'s style.
inline constexpr DWORD kMainFrameStyle = 0xCF8000;

// Window messages the playback object answers.
bool IsMidiPlaybackMessage(UINT message);


class CQuavermill4App : public CWinApp, public IPropertiesOwner, public IWindowsApp, public IImageEditorHost {
    DECLARE_DYNAMIC(CQuavermill4App)
public:
    CQuavermill4App(int& argc, char** argv);
    ~CQuavermill4App() override;

    LanguageManager& GetLanguageManager() override { return m_languageManager; }
    unsigned& RequestFlags() override { return m_nFlags; }
    void ShowStatusMessage(const CString& strMessage) override;

    // ---------------------------------------------------------- application side
    // Before the main window exists the path is queued and opened once it
    // does; null then. Otherwise the first template that would open the file
    // natively (or has it open) opens it, else the score template; the
    // document reports why a file does not open, and the result is logged.
    // ".startrecognition" and ".startscanning" (the file-name part, exactly)
    // post the Recognition or Scan command and open nothing.
    CDocument* OpenDocumentFile(const char* lpszFileName) override;
    // Puts the path first in the recent-file list, except while a recovery
    // copy opens: the copy is deleted once retrieved, so the list would offer
    // a file that is gone.
    void AddToRecentFileList(const char* lpszPathName) override;
    // A new score in the score template.
    void OnFileNew() override;
    // Asks for files in the folder and with the filter of the last kind of
    // file opened, and opens each chosen file in order.
    void OnFileOpen() override;
    // Asks every document to save; empties nothing else yet.
    BOOL SaveAllModified() override;
    IPropertiesOwner* GetAppProperties() override { return this; }

    // ---------------------------------------------------------- thread side
    BOOL InitInstance() override;
    // The event loop, unless the main window was closed while start-up still
    // ran (the program has ended then).
    int Run() override;
    // Routes the playback messages to the playback object; an exception on
    // the way shows the critical-error message and counts as handled.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL IsIdleMessage(MSG* pMsg) override;
    int ExitInstance() override;

    // ---------------------------------------------------------- services
    // The word list of text recognition by dictionary: 0 English, 1 German;
    // null for any other index. Loaded on the first request and kept.
    const Lexicon* GetLexicon(int nIndex);

    // The active view of the main window's active frame; null without one.
    CView* GetActiveView() const override;
    // The bits of the active view's kind that are in the mask; 0 without a view.
    unsigned IsActiveViewOfKind(unsigned nMask) const;
    // The first template, in registration order, whose bit is in the mask.
    CDocTemplate* GetDocTemplateByMask(unsigned nMask) const override;
    // "New score from part": a new score document, in a score window,
    // holding a copy of the part. Always the score template: the fourth
    // template is the MIDI event list, whose window cannot show a score.
    CQuavermill4Doc* CreateDocumentFromPart(CQuavermill4Doc* pSource, CPart* pPart);
    // Open documents of the templates whose bits are in the mask.
    unsigned CountDocuments(unsigned nMask) const override;
    void UpdateAllDocuments(LPARAM lHint);
    // Every open score rebuilds the vertical events of all its measures.
    void RecalcAllScores();
    // The MIDI output devices changed: every open score rebuilds its vertical
    // events, every score document's instruments get their channels assigned
    // anew, its channel lock applies again, and the MIDI console lists the
    // devices afresh.
    void OnMidiDevicesChanged() override;
    void OfferNextRecoveryCopy() override;
    bool IsPlayingJukebox() const override;
    // ---- IImageEditorHost
    bool HasMainWindow() const override;
    CStatusBarMac* GetShownStatusBar() const override;
    QWidget* GetLineWidthButton() const override;
    void RecognizeFile(const CString& strPath) override;
    // Start-up's last step: opens the sound outputs chosen at start, and
    // gives every score already open the channel lock the instrument plug-in
    // device brings, as a score opened after them gets it.
    void OpenSoundOutputs();
    // Posts one open per queued path.
    void OpenQueuedFiles();
    // Hands messages 1286 to 1289 and 1291 to the playback object (made when
    // needed) and answers whether it took them; FALSE for every other message.
    BOOL RouteMidiPlaybackMessage(MSG* pMsg);

    CMainFrame* GetMainFrame() const;
    IMainWindow* GetMainWindow() const override;

    // The active document's kind (1 score, 30 MIDI, 32 image, else none) and
    // the main frame's document-kind switch; nothing without a main frame.
    void SetActiveDocumentKind(int nViewKind, BOOL bFlag) override;
    void SetDocumentKind(int nKind, BOOL bForce) override; // the ribbon mode, see CMainFrame::SetRibbonMode
    void ShowAboutBox(CWnd* pParent);

    // ---------------------------------------------------------- commands
    void OnFileNewMidi();
    // The automatic drum track dialog's way out to a new document: a new
    // score of the drum template to write a pattern in, or a document that
    // opens the style's notes on a drum staff to change them; either saves
    // the pattern with its "Save Pattern" banner.
    void NewDrumScore() override;
    void NewDrumPatternDocument(const CDrumData& pattern) override;
    void OnRecognition();
    void OnUpdateRecognition(CCmdUI* pCmdUI);
    void OnTaskBrowseFiles();
    void OnTaskImageEditor();
    void OnTaskOpenRecent();
    void OnUpdateTaskOpenRecent(CCmdUI* pCmdUI);
    void OnTaskImportMidi();
    void OnScan();
    void OnUpdateScan(CCmdUI* pCmdUI);
    // Whether the scanner selection ended with OK.
    BOOL OnSelectScanner();
    void OnSelectScannerCommand();
    void OnOwnScanInterface();
    void OnUpdateOwnScanInterface(CCmdUI* pCmdUI);
    void OnScannerScanInterface();
    void OnUpdateScannerScanInterface(CCmdUI* pCmdUI);
    void OnMidiTimeAsMeasures();
    void OnUpdateMidiTimeAsMeasures(CCmdUI* pCmdUI);
    void OnMidiTimeAsTicks();
    void OnUpdateMidiTimeAsTicks(CCmdUI* pCmdUI);
    void OnMidiVelocityAsValue();
    void OnUpdateMidiVelocityAsValue(CCmdUI* pCmdUI);
    void OnMidiVelocityAsPercent();
    void OnUpdateMidiVelocityAsPercent(CCmdUI* pCmdUI);
    void OnProgramPreferences();
    void OnAppAbout();
    void OnWebCommand(UINT nID);
    void OnDevelopmentBuild();
    void OnResetToFactory();

    // Writes the scanned pages as one multi-page TIFF file the user names and
    // puts it first in the recognition's page list; with bRecognize a new
    // score is recognised from it. A file that is not written whole is
    // neither listed nor recognised. FALSE when cancelled or not written.
    BOOL SaveScanAndRecognize(const std::vector<const ImageDesc*>& pages, BOOL bRecognize);
    // A new image document of the scanned pages, which it takes (the list is
    // emptied); 0 without pages.
    int OpenScanInImageEditor(std::vector<CImage>& pages);

    // ---------------------------------------------------------- start-up steps
    // A stored factory-reset request clears the language, every setting and
    // the user's page layouts.
    void CheckFactoryReset();
    // Copies the sample images into the user's Documents folder, leaving
    // those already there alone.
    void InstallSampleFiles();
    // Writes the per-user marker file HOME/.cadorix/.qvpairrun.
    void WriteUserMarker() override;
    // Reads the start counter, counts this start and shows what every
    // 1000th start shows.
    void CountStart();
    // Whether no open runs and no modal window is up: start-up's own opens
    // are over.
    bool IsStartUpQuiet() const;
    // Once start-up's own open is over and no modal window is up: the
    // recovery offer when autosaved scores wait for it, else (when the
    // setting is on and no file was asked for) the welcome dialog and then
    // the task window.
    void ShowStartupWindows(bool bFileAsked);

    unsigned m_nFlags = 0;
    // The style the next drum pattern document opens.
    CDrumData m_drumPattern;
    DWORD m_nStartTick = 0;
    CString m_strCurrentDocumentPath;

private:
    // OpenDocumentFile once the path is neither queued nor a start-up name.
    CDocument* OpenDocumentFileNow(const char* lpszFileName);
    // Closes the score windows of a still open document of a MIDI file
    // without a score while a MIDI window shows it.
    void CloseEmptyScoreWindows(CQuavermill4Doc* pDocument) const;
    // Every open document of every template, in template order.
    void ForEachDocument(const std::function<void(CDocument*)>& visit) const;
    void ForEachScoreDocument(const std::function<void(CQuavermill4Doc*)>& visit) const;
    // A file asked for again while its document is open: an unmodified one
    // is only shown again; a modified one is closed, its changes given up,
    // when the user asks to reload it. True when the file is to be opened.
    bool ReplaceOpenDocument(CDocument* pDocument);
    // Registers the document templates in their order; FALSE when one cannot be made.
    BOOL RegisterDocTemplates();
    void ShowSplash();
    void HideSplash();

    LanguageManager m_languageManager;
    std::array<CDocTemplate*, kTemplateCount> m_templates{};
    std::vector<CString> m_queuedPaths;
    bool m_bOpeningDocument = false;
    std::unique_ptr<QSplashScreen> m_pSplash;
    std::unique_ptr<CTheme> m_pTheme;
};

// The application object; null while there is none.
CQuavermill4App* GetApp();

// The program folder, stored by InitInstance.
const CString& GetProgramFolder();

// "BalladerSplash_" + the stored language's code + ".png".
CString GetSplashResourceName();

} // namespace qv
