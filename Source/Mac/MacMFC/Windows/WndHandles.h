// Window handles: a handle is the QWidget* of a window, and the window layer
// keeps what Qt does not know (control id and kind, Win32 styles, the window
// object) as dynamic properties on the widget, so that these functions work on
// bare handles. The handle values 0, 1, -1 and -2 are the z-order markers
// top, bottom, top-most and not-top-most, never widgets.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QMetaType>

class QObject;
class QWidget;

namespace qv {

// Names of the dynamic properties the window layer stores on widgets.
inline constexpr char kPropWindowObject[] = "CWnd"; // CWnd*: the widget's permanent window object
inline constexpr char kPropControlID[] = "WPID";    // ControlID of a control, or int id of a plain window
inline constexpr char kPropStyle[] = "CPWS";        // 4 little-endian bytes: Win32 style of a control
inline constexpr char kPropExStyle[] = "CPES";      // 4 little-endian bytes: extended style of a control

// A control kind is four ASCII letters, the first in the most significant byte.
constexpr DWORD MakeControlKind(const char (&tag)[5])
{
    return (DWORD(BYTE(tag[0])) << 24) | (DWORD(BYTE(tag[1])) << 16) | (DWORD(BYTE(tag[2])) << 8) | DWORD(BYTE(tag[3]));
}

inline constexpr DWORD kKindButton = MakeControlKind("Bton");
inline constexpr DWORD kKindCheckBox = MakeControlKind("CBox");
inline constexpr DWORD kKindRadioButton = MakeControlKind("RBut");
inline constexpr DWORD kKindGroupRadioButton = MakeControlKind("GBut");
inline constexpr DWORD kKindGroupBox = MakeControlKind("GBox");
inline constexpr DWORD kKindStatic = MakeControlKind("STTC");
inline constexpr DWORD kKindStaticColor = MakeControlKind("StCr");
inline constexpr DWORD kKindEdit = MakeControlKind("Edit");
inline constexpr DWORD kKindComboBox = MakeControlKind("Comb");
inline constexpr DWORD kKindEditComboBox = MakeControlKind("ComE");
inline constexpr DWORD kKindListBox = MakeControlKind("LBox");
inline constexpr DWORD kKindListCtrl = MakeControlKind("LCtr");
inline constexpr DWORD kKindTreeCtrl = MakeControlKind("TCtr");
inline constexpr DWORD kKindTabCtrl = MakeControlKind("Tabs");
inline constexpr DWORD kKindSpin = MakeControlKind("Spin");
inline constexpr DWORD kKindDoubleSpin = MakeControlKind("SpiD");
inline constexpr DWORD kKindSlider = MakeControlKind("Slid");
inline constexpr DWORD kKindScrollBar = MakeControlKind("Scrl");
inline constexpr DWORD kKindProgressBar = MakeControlKind("PrBr");
inline constexpr DWORD kKindWidget = MakeControlKind("Wdgt");
inline constexpr DWORD kKindView = MakeControlKind("View");

// Control id and kind of a control or view widget.
struct ControlID {
    int id = 0;
    DWORD kind = 0;

    bool operator==(const ControlID& other) const = default;
};

// Win32 style bits and window-long indexes.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
// GetWindow commands.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_CHILD = 5;

// TRUE for the handle values that stand for z-order placements (0, 1, -1, -2);
// null is the first of them.
BOOL IsZOrderMarker(const QWidget* hWnd);

// FALSE for a marker or a widget without a ControlID; otherwise TRUE, with the
// value in *pControlID when it is given.
BOOL GetControlID(const QWidget* hWnd, ControlID* pControlID);
void SetControlIDProperty(QWidget* hWnd, const ControlID& controlID);
BOOL HasControlID(const QWidget* hWnd);
// A widget without ControlID, or a view, behaves as a window rather than as a control.
BOOL IsWindowLike(const QWidget* hWnd);
// A real widget that is window-like or a control.
BOOL IsWindow(const QWidget* hWnd);

// The first descendant of hWnd, depth first in Qt's child order, whose
// ControlID equals controlID. FALSE, with *ppFound null, when there is none.
BOOL FindChildByControlID(QWidget* hWnd, const ControlID& controlID, QWidget** ppFound);
// The control with id nID under a window-like hWnd, trying the kinds that
// dialogs address by id; progress bars, list controls and views are not found.
// Null when nothing matches.
QWidget* FindDlgItem(QWidget* hWnd, int nID);
// FindDlgItem, printing the not-implemented warning "HiView API" when nothing
// matches.
QWidget* GetDlgItem(QWidget* hWnd, int nID);
// The id of a control; 0 for a widget without ControlID.
int GetDlgCtrlID(QWidget* hWnd);
// A control's parent widget; for a window-like widget the main window's widget.
QWidget* GetParent(QWidget* hWnd);
// Schedules a window-like widget or a control for deletion; FALSE for anything else.
BOOL DestroyWidget(QWidget* hWnd);

// Styles: a control keeps the values it was given ("CPWS", "CPES"); a
// window-like widget's style is computed from its Qt window flags and state,
// and setting it stores nothing. GWL_ID reads and writes a control's id.
LONG GetWindowLongA(QWidget* hWnd, int nIndex);
LONG SetWindowLongA(QWidget* hWnd, int nIndex, LONG dwNewLong);

// The first child of hWnd that is a widget.
QWidget* GetTopWindow(QWidget* hWnd);
// Next (2) or previous (3) sibling, or first child (5), for window-like widgets only.
QWidget* GetWindow(QWidget* hWnd, UINT nCmd);
// hWnd itself when it is window-like and the active window.
QWidget* GetLastActivePopup(QWidget* hWnd);

} // namespace qv

Q_DECLARE_METATYPE(qv::ControlID)
