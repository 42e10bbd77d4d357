// The GUI thread object: the thread part of the application object. It
// carries the main window, runs the Qt event loop, refreshes the command
// state of all frames when asked (the idle step; the event loop itself never
// calls it) and takes part in message pre-translation. The program's worker
// threads use CMacThread instead.
//
// CDockState is the control-bar placement record of the class library's
// shape; it is made only through its class record. GUI thread only.
#pragma once

#include "Mac/MacMFC/Collections/Arrays.h"
#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Windows/Wnd.h"

namespace qv {

class CException;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance();
    // The Qt event loop; 1 when it has ended (its own exit code is dropped).
    virtual int Run();
    // Thread messages (no window) go to the thread's maps; then every window
    // from the target up to the main window, and the main window last.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // Count above 0: FALSE at once. Otherwise the main window and every other
    // frame get the idle command-state refresh; TRUE for a count below 0.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
    virtual BOOL ProcessMessageFilter(int code, MSG* lpMsg);
    // The active window when set, else the main window, else the window of
    // the active Qt top-level widget.
    virtual CWnd* GetMainWnd();
    virtual void Delete();

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    void* m_hThread = nullptr;
    UINT m_nThreadID = 0;
    void* m_pThreadParams = nullptr;
    UINT (*m_pfnThreadProc)(void*) = nullptr;
    void* m_pReserved = nullptr;
};

// The thread module's start-up step, run by the application's InitInstance:
// there is nothing to start on this platform (it reports so). TRUE.
BOOL AfxWinThreadStartup();

// One control bar's placement in a dock state.
struct CControlBarInfo {
    UINT m_nBarID = 0;
    BOOL m_bVisible = FALSE;
    BOOL m_bFloating = FALSE;
    CPoint m_pointPos;
    CPtrArray m_arrBarID; // the bars docked beside it
};

class CDockState : public CObject {
    DECLARE_SERIAL(CDockState)
public:
    // Both rectangles come from screen metrics that this platform answers 0: empty.
    CDockState();
    // Deletes every bar record.
    ~CDockState() override;

    CPtrArray m_arrBarInfo; // of CControlBarInfo*, owned
    CRect m_rectDevice;
    CRect m_rectClip;
    BOOL m_bScaling = FALSE;
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    DWORD m_dwVersion = 2;
};

} // namespace qv
