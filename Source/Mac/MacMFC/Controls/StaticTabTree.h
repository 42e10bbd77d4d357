// Statics, tab controls and tree controls.
// - CStatic builds a QLabel (Create) or wraps a label, frame or paint frame
//   of a form; it is the base of the program's drawn controls, which paint in
//   OnDraw when their widget is a paint frame.
// - CTabCtrl and CTreeCtrl only let the program address a form's QTabWidget
//   and QTreeWidget as windows: they build no widget (Create fails).
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/OwnerDraw.h"
#include "Mac/MacMFC/Windows/Wnd.h"

namespace qv {

// Static styles (style & 0xF) and the notify style.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_NOTIFY = 0x100;

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic();
    ~CStatic() override;

    // A label with the text, aligned by the style.
    virtual BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Without SS_NOTIFY the press goes on to the widget; with it, it stops here.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // A black frame (SS_BLACKFRAME) draws its client rectangle's outline;
    // other statics leave the paint event to the widget.
    void OnDraw(CDC* pDC) override;
    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    using CWnd::Create;

protected:
    DECLARE_MESSAGE_MAP()
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl();
    ~CTabCtrl() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    using CWnd::Create;
    using CWnd::CreateEx;

protected:
    DECLARE_MESSAGE_MAP()
    // A selection change is left to the widget; the parent is not notified.
    LRESULT OnSelChange(WPARAM wParam, LPARAM lParam);
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    using CWnd::Create;
    using CWnd::CreateEx;

protected:
    DECLARE_MESSAGE_MAP()
};

} // namespace qv
