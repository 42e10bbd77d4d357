// The program's one main window: at once a Qt main window and the class
// library's MDI frame, so every part of the program reaches it both as the
// application's main window and as a widget. It holds the document area
// (score, image and MIDI frames live in it as sub-windows) and the status
// bar, restores and saves its window geometry, and hands the close of the
// program to the frame protocol that asks every document to save.
#pragma once

#include "Mac/MacMFC/Frames/MDIFrameWnd.h"

#include <QtWidgets/QMainWindow>

class QMdiArea;
class QStatusBar;

namespace qv {

class CMainFrame : public QMainWindow, public CMDIFrameWnd {
    Q_OBJECT
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Binds the frame's window to the main window itself, then loads the
    // frame of the resource id.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // Saves the window geometry, then lets every document save and closes
    // them; the program ends when the window has closed.
    void OnClose() override;

    // Restores the saved geometry and shows the window normally; without a
    // saved geometry it shows maximised.
    void ShowMainWindow();
    // Offers back the scores of an earlier run that did not end normally,
    // one recovery copy per call.
    virtual void OfferRecovery();

    QMdiArea* GetMdiClient() override;
    QMdiArea* GetMdiArea() override;
    QMdiArea* GetMDIArea() const { return m_pMdiArea; }

private:
    QMdiArea* m_pMdiArea = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
};

} // namespace qv
