// Single-line text fields. A CEdit builds a QLineEdit (Create) or wraps one of
// a dialog form; its text is read and written with GetWindowText and
// SetWindowText. Changes made through it block the widget's Qt signals.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Windows/Wnd.h"

#include <optional>

namespace qv {

// Edit styles (style & 0xF) that align the text; a multi-line style is
// accepted, but the field stays single-line.
inline constexpr DWORD ES_LEFT = 0x0;
inline constexpr DWORD ES_CENTER = 0x1;
inline constexpr DWORD ES_RIGHT = 0x2;
inline constexpr DWORD ES_MULTILINE = 0x4;

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    ~CEdit() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Start -1 removes the selection; (0, -1) selects the whole text;
    // otherwise the characters from nStartChar up to nEndChar (-1: to the
    // end) are selected.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);

    void PreSubclassControl() override;
    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    using CWnd::Create;
};

// The horizontal alignment of an edit or static style's low bits: 0 left,
// 1 centred, 2 right; nothing for other values, which keep Qt's default.
std::optional<Qt::Alignment> TextAlignmentOfStyle(DWORD dwStyle);

} // namespace qv
