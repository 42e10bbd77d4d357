// What the windows ask of the application object: its main window, the
// active view, the document templates, the document-kind switch, the UI
// language and the one-shot requests to the next new document. The
// application object implements it; the windows reach it through
// GetWindowsApp() and so never name the application's own class.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CDocTemplate;
class CDrumData;
class CView;
class IMainWindow;
class IPropertiesOwner;
class LanguageManager;

// The product title: the application name, the settings store's name and the
// main window's title.
inline constexpr char kProductTitle[] = "Quavermill 64 ZR Ballader Edition";
inline constexpr char kOrganisationName[] = "Cadorix";

// One-shot requests between the application and the next new document.
enum AppFlags : unsigned {
    kAppFlagRecognition = 0x1,
    kAppFlagOpenFromTaskWindow = 0x4,
    kAppFlagScannerPresent = 0x1000,
    // The new document is built from the score structure being applied.
    kAppFlagScoreStructure = 0x2000,
    // The document being opened is an autosave recovery copy.
    kAppFlagRecovery = 0x10000,
    kAppFlagNewMidiDocument = 0x20000,
    kAppFlagMidiImport = 0x80000,
    // A new score in which the user writes a drum pattern.
    kAppFlagDrumScore = 0x100000,
    // A new document holding the pending drum pattern to edit.
    kAppFlagDrumPattern = 0x200000,
};

// The document templates in registration order; bit i of a template mask
// stands for template i.
enum DocTemplateIndex : int {
    kTemplateScore = 0,       // 129: score document, score frame, score view
    kTemplateMidiOverview,    // 20753
    kTemplatePianoRoll,       // 20753
    kTemplateEventList,       // 20753
    kTemplateKaraoke,         // 271
    kTemplateImage,           // 130
    kTemplateCount,
};

// Kinds of view, as masks of IsActiveViewOfKind.
inline constexpr unsigned kViewKindScore = 0x1;
inline constexpr unsigned kViewKindMidi = 0x1E;
inline constexpr unsigned kViewKindImage = 0x20;

class IWindowsApp {
public:
    // The main window; null while there is none.
    virtual IMainWindow* GetMainWindow() const = 0;
    // The active view of the main window's active frame; null without one.
    virtual CView* GetActiveView() const = 0;
    // The first template, in registration order, whose bit is in the mask.
    virtual CDocTemplate* GetDocTemplateByMask(unsigned nMask) const = 0;
    // The active document's kind (1 score, 30 MIDI, 32 image, else none) and
    // the main frame's document-kind switch.
    virtual void SetActiveDocumentKind(int nViewKind, BOOL bFlag) = 0;
    virtual void SetDocumentKind(int nKind, BOOL bForce) = 0;
    // The MIDI output devices changed.
    virtual void OnMidiDevicesChanged() = 0;
    // The main window offers the next autosave recovery copy, later on the
    // GUI thread.
    virtual void OfferNextRecoveryCopy() = 0;
    // The jukebox has a file that plays.
    virtual bool IsPlayingJukebox() const = 0;
    virtual LanguageManager& GetLanguageManager() = 0;
    // Writes the per-user marker file (the language chosen is in it).
    virtual void WriteUserMarker() = 0;
    // The AppFlags word, and the bits other windows keep in it.
    virtual unsigned& RequestFlags() = 0;
    // In the main window's status bar, when there is one.
    virtual void ShowStatusMessage(const CString& strMessage) = 0;
    // A new score of the drum template to write a drum pattern in, and a
    // document that opens the style's notes on a drum staff to change them.
    virtual void NewDrumScore() = 0;
    virtual void NewDrumPatternDocument(const CDrumData& pattern) = 0;

protected:
    ~IWindowsApp() = default;
};

// The application object as the windows see it; null while there is none.
IWindowsApp* GetWindowsApp();
// The application object's own settings; null while there is no application
// object (another CWinApp's settings are not the program's).
IPropertiesOwner* GetWindowsAppSettings();

// The file the recognition dialog offers first; set by a saved scan.
CString& RecognitionPresetFile();

// Says in the main window's status bar that the command is not available in
// this build (its short name from the string table).
void ReportCommandNotAvailable(UINT nID);

} // namespace qv
