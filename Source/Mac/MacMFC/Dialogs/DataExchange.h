// Dialog data exchange: moving values between a window's member variables and
// the controls of its form, found by control id. A window's DoDataExchange
// calls one DDX_ function per control (and a DDV_ function right after it to
// validate the value); UpdateData(FALSE) writes members into controls,
// UpdateData(TRUE) reads and validates them. A failed validation shows a
// message, gives the control the focus and throws a CUserException, which
// UpdateData turns into FALSE.
//
// Writing a control never triggers the window's own change handlers: its Qt
// signals are blocked for the write. A control id that no control of an
// accepted kind carries makes a function do nothing.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <initializer_list>

class QWidget;

namespace qv {

class CWnd;

// String ids of the validation messages.
inline constexpr UINT kIdsParseInt = 61712;         // "Please enter an integer"
inline constexpr UINT kIdsParseReal = 61713;        // "Please enter an real value"
inline constexpr UINT kIdsParseIntRange = 61714;    // "Please enter an integer between %d and %d."
inline constexpr UINT kIdsParseStringSize = 61716;  // "Please enter text shorter than %1 characters"
inline constexpr UINT kIdsParseUnsigned = 61719;    // "Please enter an unsigned integer"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    // Ends a failed validation: the control last prepared gets the focus
    // (when saving), then a CUserException is thrown.
    [[noreturn]] void Fail();

    // The first descendant of the window carrying the id with one of the
    // kinds, tried in order; null when none does. *pnKind receives the kind
    // found.
    QWidget* FindControl(int nIDC, std::initializer_list<DWORD> kinds, DWORD* pnKind = nullptr) const;
    // Notes the control an exchange function works on (for Fail and the DDV_
    // functions) and finds it as FindControl does.
    QWidget* PrepareControl(int nIDC, std::initializer_list<DWORD> kinds, DWORD* pnKind = nullptr);

    BOOL m_bSaveAndValidate; // TRUE: controls to members, with validation
    CWnd* m_pDlgWnd;         // the window whose controls are exchanged
    int m_idLastControl = 0; // the control most recently prepared
};

// Text of an edit, a label, a group-box title or a button caption (the last
// two are only written).
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Numbers as text. Saving accepts an optional leading '-' (not for unsigned
// values) and digits only, and rejects a value outside the member's range;
// an empty text stores 0.
void DDX_TextInt(CDataExchange* pDX, int nIDC, int& value);
void DDX_TextUInt(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_TextLong(CDataExchange* pDX, int nIDC, LONG& value);
// A real number shown with two decimals. Saving accepts digits, one decimal
// separator ('.' or ',', as languages such as German write it) and an
// optional leading '-'; an empty text stores 0.
void DDX_TextDouble(CDataExchange* pDX, int nIDC, double& value);
// A check box: 0 unchecked, 1 checked, 2 partially checked. Loading a value
// above 2 writes 0 back into the member.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A single radio button (1 checked, 0 not), or the index of the checked button
// in a grouped radio button's group (-1 when none is checked).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// The selected index of a combo box (-1 when none).
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// The current text of a combo box.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// The position of a scroll bar or slider.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
// Attaches a control wrapper to the form's control of the wrapper's kind and
// enters it among the window's children; done again on every exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Fails when the text is longer than nChars bytes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
// Fails when the value lies outside minVal..maxVal.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

} // namespace qv
