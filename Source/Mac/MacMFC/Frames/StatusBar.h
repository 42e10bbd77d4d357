// The status bar at the foot of a frame: a row of tool-button panes (texts
// that open the go-to and page-setup commands, five command buttons and a
// zoom drop-down) behind the palette-tool search field. Frames, documents and
// views write prompts into pane 0, a position into pane 3 and an image size
// into pane 4. GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtWidgets/QWidget>

#include <vector>

class QAbstractButton;
class QLineEdit;
class QToolButton;

namespace qv {

class CFrameWnd;

// The panes a bar has at most, and its control id.
inline constexpr int kStatusBarPaneCount = 11;
inline constexpr UINT kStatusBarID = 59393;

// What the bar takes from the program's palettes and dialogs. Each is filled
// in when its provider comes into being; without it the bar uses a plain
// line edit as search field, plain tool buttons as command buttons, and a
// click on a go-to pane sets no selector before its command runs.
struct StatusBarHooks {
    // The palette-tool search field, a child of pBar, and in *ppLineEdit the
    // line edit inside it that holds the typed text.
    QWidget* (*pfnCreateSearchField)(QWidget* pBar, QLineEdit** ppLineEdit) = nullptr;
    // A 30 x 20 button of pBar that runs command nID, without tool tip.
    QAbstractButton* (*pfnCreateCommandButton)(QWidget* pBar, int nID) = nullptr;
    // Tells the go-to dialog which field to start in (1 to 3).
    void (*pfnSetGoToSelector)(int nSelector) = nullptr;
};
StatusBarHooks& GetStatusBarHooks();

class CStatusBarMac : public QWidget, public CWnd {
    Q_OBJECT
    DECLARE_DYNAMIC(CStatusBarMac)
public:
    CStatusBarMac();
    ~CStatusBarMac() override;

    // Builds the eleven panes and lays out the first nPanes (1 to 11) behind
    // the search field. TRUE.
    BOOL Create(CFrameWnd* pFrame, int nPanes);
    // Indices outside the panes change nothing; bRedraw schedules a repaint in any case.
    void SetPaneText(int nIndex, const char* lpszText, BOOL bRedraw = TRUE);
    CString GetPaneText(int nIndex) const;
    // Minimum width in pixels; 0 or less hides the pane.
    void SetPaneWidth(int nIndex, int nWidth);
    // Panes 5 to 9, one flag each.
    void EnablePaneButtons(BOOL b5, BOOL b6, BOOL b7, BOOL b8, BOOL b9);
    CString GetSearchText() const;
    void SetSearchText(const char* lpszText);
    // Focuses the search field and selects its text.
    void FocusSearch();
    QWidget* GetSearchField() const { return m_pSearchField; }

    int GetPaneCount() const { return m_nCount; }
    // The button of a pane (all eleven exist), null outside them.
    QAbstractButton* GetPane(int nIndex) const;

    using CWnd::Create;

private:
    void ConnectPanes();

    int m_nCount = 0;
    std::vector<QAbstractButton*> m_panes; // Qt children of the bar
    QWidget* m_pSearchField = nullptr;     // a Qt child of the bar
    QLineEdit* m_pSearch = nullptr;        // the field's line edit
};

} // namespace qv
