// Common dialogs: colour and font choosers on Qt's dialogs with the Win32
// results callers expect, the print dialogs that keep a Win32 print record
// but show nothing, and the print records views use while printing.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/GDI/Font.h"

#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFontDialog>

namespace qv {

class CDC;

// ------------------------------------------------------------ records

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNIC = 0x00000200;
inline constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
inline constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;

// The Win32 print record (120 bytes).
struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    void* hDevMode;
    void* hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    void* hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPPRINTHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    void* hPrintTemplate;
    void* hSetupTemplate;
};
static_assert(sizeof(PRINTDLG) == 120, "PRINTDLG keeps the Win32 layout");

inline constexpr DWORD CF_PRINTERFONTS = 0x00000002;
inline constexpr DWORD CF_ENABLEHOOK = 0x00000008;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;

// The Win32 font-choice record (104 bytes).
struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONT* lpLogFont;
    INT iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    WORD wReserved;
    INT nSizeMin;
    INT nSizeMax;
};
static_assert(sizeof(CHOOSEFONT) == 104, "CHOOSEFONT keeps the Win32 layout");

// ------------------------------------------------------------ dialogs

// A dialog of the common-dialog family: OK only validates the data and
// Cancel does nothing; neither ends the dialog.
class CCommonDialog : public CDialog {
public:
    explicit CCommonDialog(CWnd* pParentWnd);

    void OnOK() override;
    void OnCancel() override;
    // Help requests go on to the widget; FALSE.
    virtual BOOL OnHelpInfo(void* pHelpInfo);
    void OnPaint() override;

protected:
    DECLARE_MESSAGE_MAP()
};

// Keeps a Win32 print record; DoModal shows nothing and answers 0.
class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    int DoModal() override;
    // A new setup dialog that shares this dialog's record; the caller owns it.
    virtual CPrintDialog* AttachOnSetup();
    virtual void OnPrintSetup();

    // The record in use: this dialog's own, or the one it shares.
    PRINTDLG& GetPrintRecord() { return *m_pPrintRecord; }

protected:
    DECLARE_MESSAGE_MAP()

    PRINTDLG* m_pPrintRecord; // not owned when shared
    PRINTDLG m_printRecord{}; // this dialog's own record
};

// Qt's colour chooser with Win32 colour references.
class CColorDialog : public QColorDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    // 1 when the user accepted a colour, else 2.
    virtual int DoModal();
    COLORREF GetColor() const;
};

// Qt's font chooser that reads and writes a LOGFONT: the chosen font is
// written into the caller's record on OK and nothing changes on Cancel.
class CFontDialog : public QFontDialog {
public:
    explicit CFontDialog(LOGFONT* lplfInitial = nullptr, DWORD dwFlags = 0, CDC* pdcPrinter = nullptr,
                         CWnd* pParentWnd = nullptr);
    ~CFontDialog() override;

    static CRuntimeClass classCFontDialog;
    virtual CRuntimeClass* GetRuntimeClass() const;
    // 1 when the user chose a font (written to the record's LOGFONT), else 2.
    virtual int DoModal();

    CHOOSEFONT m_cf{};
    LOGFONT m_lf{};
    char m_szStyleName[64]{};

private:
    CWnd* m_pParentWnd; // kept; the dialog has no parent
};

// Closes the font dialog that runs modally, when there is one. TRUE.
BOOL AfxCloseModalFontDialog();

// ------------------------------------------------------------ printing records

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    BOOL m_bDocObject = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bDirect = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;
    CString m_strPageDesc;
    void* m_lpUserData = nullptr;
    CRect m_rectDraw;
    int m_nJobNumber = -1;
    QPrinter m_printer;
    QPrintDialog m_dialog;
};

struct CPrintPreviewState {
    // Print preview is not offered: closing it has nothing to do. 0.
    using CloseProc = BOOL (*)(CWnd* pFrameWnd);

    CPrintPreviewState();

    UINT nIDMainPane = 0xE900;
    void* hMenu = nullptr;
    DWORD dwStates = 2;
    CWnd* pViewActiveOld = nullptr;
    CloseProc lpfnCloseProc;
    void* hAccelTable = nullptr;
};

} // namespace qv
