// What the image editor asks of the application object: the switch of the
// main window to the image editor's page, the status bar the main window
// shows and its "Line Width" button, the open documents and the recognition
// of a page file. The application object implements it; the image editor
// reaches it through GetImageEditorHost() and so never names the
// application's class.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QWidget;

namespace qv {

class CStatusBarMac;
class IPropertiesOwner;

class IImageEditorHost {
public:
    // Whether the main window is there (a grey page is offered for
    // conversion only then).
    virtual bool HasMainWindow() const = 0;
    // The active document's kind (32: an image) for the main window.
    virtual void SetActiveDocumentKind(int nViewKind, BOOL bFlag) = 0;
    // The status bar of the child frame in front, null when none is shown.
    virtual CStatusBarMac* GetShownStatusBar() const = 0;
    // The Image Editor page's "Line Width" button; null without one.
    virtual QWidget* GetLineWidthButton() const = 0;
    // Open documents of the templates whose bits are in the mask.
    virtual unsigned CountDocuments(unsigned nMask) const = 0;
    // The recognition command, its dialog offering the file first.
    virtual void RecognizeFile(const CString& strPath) = 0;

protected:
    ~IImageEditorHost() = default;
};

// The application object as the image editor sees it; null while there is
// none.
IImageEditorHost* GetImageEditorHost();
// The application object's own settings; null while there is no host.
IPropertiesOwner* GetImageEditorSettings();

} // namespace qv
