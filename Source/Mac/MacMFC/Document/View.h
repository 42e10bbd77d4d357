// Views: a view shows one document inside a frame and routes commands to it.
// It joins its document when it is created, leaves it when it goes, draws
// through OnDraw, takes part in frame activation, and prints through Qt's
// print dialog and QPrinter with the classic protocol: OnPreparePrinting,
// OnBeginPrinting, then per page OnPrepareDC and OnPrint, and OnEndPrinting.
//
// A view is not a widget itself: the base view has none, and each kind of
// view builds its widget in OnCreate (a scrolling view its scroll area).
// GUI thread only.
#pragma once

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Windows/Wnd.h"

namespace qv {

class CDocument;
class CFrameWnd;
struct CPrintInfo;

// The class name of views and frames without one of their own.
inline constexpr char kFrameOrViewClassName[] = "AfxFrameOrView70s";

// Commands a view answers itself.

// Mouse-activation answers that keep a window from being activated.
inline constexpr int MA_NOACTIVATE = 3;
inline constexpr int MA_NOACTIVATEANDEAT = 4;

// Print dialogs offer pages up to this number; a view that does not know its
// page count prints while OnPrepareDC lets it.
inline constexpr UINT kPrintPageUnknown = 0xFFFF;

// The creation record windows hand to OnCreate.
CREATESTRUCT MakeCreateStruct(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                              CWnd* pParentWnd, UINT_PTR nID, LPVOID lpCreateParams, DWORD dwExStyle = 0);

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    // Leaves the document.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // ---------------------------------------------------------- printing
    // Called once before the page loop and once at the start of every page.
    virtual void OnPreparePrintPage(CPrintInfo* pInfo);
    // TRUE makes printing write the PDF file GetPrintFileName names, without the dialog.
    virtual BOOL IsPrintingToFile();
    virtual CString GetPrintFileName();
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CView* pView);
    // Prints through the print dialog (or into the print file) page by page.
    // A printer or file that cannot be written is reported to the user and
    // nothing is printed.
    virtual void OnFilePrint();
    // Print preview is not offered: says so.
    virtual void OnFilePrintPreview();

    // ---------------------------------------------------------- scrolling
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

    // ---------------------------------------------------------- drawing and updates
    // With print information: printing goes on while the page count is known
    // or this is the first page.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnInitialUpdate();
    // Activating takes the focus when the top-level window is active; either
    // way the command states are refreshed after the current event.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);

    // ---------------------------------------------------------- splitting and panes
    virtual void OnUpdateSplitCmd(CCmdUI* pCmdUI);
    virtual BOOL OnSplitCmd(UINT nID);
    virtual void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);
    virtual BOOL OnNextPaneCmd(UINT nID);

    // Shows the print dialog, or names the printer's output file when the view
    // prints to a file. FALSE when the dialog is cancelled or the file name is empty.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // The splitter window holding pWnd, or null; without bAnyState also null
    // while pWnd or an ancestor is minimised.
    static CWnd* GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);
    // The nearest frame among the view's parents (also for a view without widget).
    CFrameWnd* GetOwningFrame() const;

    // ---------------------------------------------------------- CWnd overrides
    // The view gets no widget here: it is entered in the parent's children
    // under nID, and OnCreate builds what the kind of view needs.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr) override;
    using CWnd::CreateEx;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CScrollBar* GetScrollBarCtrl(int nBar) const override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnPaint() override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr; // set and cleared by the document

protected:
    DECLARE_MESSAGE_MAP()

    LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    // Enters the view (without widget) in the parent's children under nID.
    void EnterParent(CWnd* pParentWnd, UINT nID);
    void OnUpdateNextPaneMenuRange(CCmdUI* pCmdUI, UINT nID);
};

// Runs the refresh of every command's state after the current event.
void PostUpdateAllActions();

} // namespace qv
