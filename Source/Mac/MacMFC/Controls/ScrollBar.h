// Scroll bars: a CScrollBar builds a QScrollBar (Create) or wraps one of a
// form, and reports the user's scroll actions in Win32 terms through its
// scrollActionTriggered signal, which owners connect to OnHScroll or
// OnVScroll. Programmatic changes are made with the widget's signals blocked.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <vector>

class QAbstractSlider;

namespace qv {

// Scroll codes.
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

// Scroll-bar ids of the window operations, and the vertical style.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;
inline constexpr DWORD SBS_VERT = 0x0001;

// Parts of SCROLLINFO to read or write.
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_LINESTEP = 0x0020; // this library's line step
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// The Win32 record plus the line step of the arrows; cbSize is 32.
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0; // includes the last page
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
    int nLineStep = 0;
};
static_assert(sizeof(SCROLLINFO) == 32, "SCROLLINFO keeps its extended Win32 layout");
using LPSCROLLINFO = SCROLLINFO*;

// The Win32 scroll code of a Qt slider action; SB_ENDSCROLL for others.
UINT ScrollCodeOfSliderAction(int nAction);

class CScrollBar : public QObject, public CWnd {
    Q_OBJECT
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar();
    ~CScrollBar() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetScrollPos() const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    // A themed look for a slider widget (a style sheet built from the five
    // values); any other widget loses its style sheet.
    void SetSliderStyle(int a, int b, int c, int d, int e);

    void PreSubclassControl() override;
    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    using CWnd::Create;

signals:
    void scrollActionTriggered(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

public slots:
    void sliderActionHandler(int nAction);

protected:
    QAbstractSlider* GetSliderWidget() const;
    // Connects the slider's actions to this object, dropping older connections.
    void ConnectWidget(QAbstractSlider* pSlider);
    // Lets a scroll area holding the bar decide again whether its bars show.
    void RefreshScrollArea() const;

    int m_nPage = 0;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace qv
