// Buttons: push buttons, check boxes, radio buttons (single and grouped) and
// group boxes. A CButton either builds its widget (Create, by button style)
// or wraps a button of a dialog form. Changes made through it block the
// widget's Qt signals; it sends no notifications of its own: owners connect
// the widget's clicked and toggled signals themselves.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/OwnerDraw.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <vector>

class QAbstractButton;

namespace qv {

// Button styles (style & 0xF) that Create builds a widget for.
inline constexpr UINT BS_PUSHBUTTON = 0x0;
inline constexpr UINT BS_AUTOCHECKBOX = 0x3;
inline constexpr UINT BS_GROUPBOX = 0x7;
inline constexpr UINT BS_AUTORADIOBUTTON = 0x9;
inline constexpr UINT BS_OWNERDRAW = 0xB;
// A radio button of a button group (this library's own style).
inline constexpr UINT BS_GROUPRADIOBUTTON = 0xC;

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

// The objects whose signals change when pButton's check state changes: the
// button, its button group with every member, or the auto-exclusive buttons
// beside it. Blocking them all keeps a programmatic check quiet.
std::vector<QObject*> CheckStateSignalSources(QAbstractButton* pButton);

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton();
    ~CButton() override;

    // The widget follows the style: push button, check box, group box, radio
    // button or grouped radio button. FALSE (no widget) for other styles,
    // owner-drawn buttons among them.
    virtual BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);

    // 1 when the button is checked, else 0.
    int GetCheck() const;
    // Checks the button for a state above 0 (also 2), unchecks it otherwise;
    // the button becomes checkable when it is not.
    void SetCheck(int nCheck);
    // For a grouped radio button: the position of the checked button in its
    // group, -1 when none is (or it has no group). Otherwise GetCheck.
    int GetGroupCheck() const;
    // For a grouped radio button: checks the button at that position of its
    // group (nothing outside the group). Otherwise SetCheck.
    void SetGroupCheck(int nIndex);
    // The low byte of the stored window style.
    UINT GetButtonStyle() const;
    // Stores the whole window style; the widget is left as it is.
    LONG SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);

    // Buttons keep their own cursor.
    void SetCursor(CCursor* pCursor) override;
    void PreSubclassControl() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    using CWnd::Create;
};

} // namespace qv
