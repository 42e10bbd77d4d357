/*
 * Runs Qt's colour and font choosers modally and turns their results into Win32 values, while the
 * print dialogs only fill in and share a record. The font dialog's constructor decides which
 * LOGFONT is the target, and DoModal writes the choice there once the user accepts. While it runs,
 * a global guarded pointer lets AfxCloseModalFontDialog end it from elsewhere.
 */
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"

#include <QtCore/QPointer>

#include <cstring>

namespace qv {

namespace {

constexpr int kPrintSetupKey = 0x7009;
constexpr int kPrintKey = 0x7008;
constexpr UINT kPrintSetupCommand = 0x0400;
constexpr UINT kMaxPrintPage = 0xFFFF;

// The font dialog running modally, for AfxCloseModalFontDialog.
QPointer<CFontDialog> g_pRunningFontDialog;

// Stands in for both the print and the font hooks, whose types have the same signature, so the
// records' enabled hook flags go with a callable pointer.
UINT_PTR NoHook(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

} // namespace

// ------------------------------------------------------------ CCommonDialog

BEGIN_MESSAGE_MAP(CCommonDialog, CDialog)
    QV_WNDMSG_ENTRY(::qv::WM_HELP, AfxSig_i_p, QV_PFN_WND(::qv::BOOL, void*), OnHelpInfo)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog(0u, pParentWnd) {}

// When UpdateData fails, the handled flag is left as it was.
void CCommonDialog::OnOK()
{
    if (UpdateData(TRUE))
        SetEventHandled(FALSE);
}

void CCommonDialog::OnCancel()
{
    SetEventHandled(FALSE);
}

BOOL CCommonDialog::OnHelpInfo(void* /*pHelpInfo*/)
{
    SetEventHandled(FALSE);
    return FALSE;
}

void CCommonDialog::OnPaint()
{
    SetEventHandled(FALSE);
}

// ------------------------------------------------------------ CPrintDialog

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

BEGIN_MESSAGE_MAP(CPrintDialog, CCommonDialog)
    ON_COMMAND(kPrintSetupCommand, OnPrintSetup)
END_MESSAGE_MAP()

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_pPrintRecord(&m_printRecord)
{
    m_printRecord.lStructSize = sizeof(PRINTDLG);
    m_printRecord.Flags = dwFlags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    m_printRecord.lpfnPrintHook = &NoHook;
    m_printRecord.lpfnSetupHook = &NoHook;
    if (bPrintSetupOnly) {
        m_nIDHelp = kPrintSetupKey;
        m_printRecord.Flags |= PD_PRINTSETUP;
    } else {
        m_nIDHelp = kPrintKey;
        m_printRecord.Flags |= PD_RETURNDC;
    }
    // Cleared last so that a caller's own PD_RETURNIC is dropped too: dwFlags 0x200 for a print
    // dialog becomes 0x3300 on the way and ends as 0x3100.
    m_printRecord.Flags &= ~PD_RETURNIC;
}

int CPrintDialog::DoModal()
{
    return 0;
}

CPrintDialog* CPrintDialog::AttachOnSetup()
{
    // The constructor puts PD_PRINTSETUP into the new dialog's own record, which the next line
    // then sets aside, so the shared record's flags do not change. This dialog must outlive the
    // new one, which points into it.
    auto* pSetup = new CPrintDialog(TRUE, 0, m_pParentWnd);
    pSetup->m_pPrintRecord = m_pPrintRecord;
    return pSetup;
}

void CPrintDialog::OnPrintSetup()
{
    // Goes through the virtual AttachOnSetup, so an override supplies the dialog; it is deleted
    // again without being run.
    CPrintDialog* pSetup = AttachOnSetup();
    SetEventHandled(FALSE);
    delete pSetup;
}

// ------------------------------------------------------------ CColorDialog

CColorDialog::CColorDialog(COLORREF clrInit, DWORD /*dwFlags*/, CWnd* /*pParentWnd*/) : QColorDialog(nullptr)
{
    setCurrentColor(FromCOLORREF(clrInit));
}

int CColorDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

COLORREF CColorDialog::GetColor() const
{
    // Reads the current colour, so before DoModal this gives the initial one.
    return ToCOLORREF(currentColor());
}

// ------------------------------------------------------------ CFontDialog

CRuntimeClass CFontDialog::classCFontDialog = {"CFontDialog", int(sizeof(CFontDialog)), kNoSchema, nullptr,
                                               nullptr,       nullptr,                   nullptr};

CFontDialog::CFontDialog(LOGFONT* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : QFontDialog(nullptr), m_pParentWnd(pParentWnd)
{
    m_cf.lStructSize = sizeof(CHOOSEFONT);
    m_cf.lpszStyle = m_szStyleName;
    m_cf.Flags = dwFlags | CF_ENABLEHOOK;
    m_cf.lpfnHook = &NoHook;
    if (lplfInitial != nullptr) {
        CFont font;
        font.CreateFontIndirect(lplfInitial);
        setCurrentFont(font.GetQFont(this));
        // The caller's record becomes the target of DoModal and must live as long as the dialog
        // may run. m_lf then holds only a copy of the starting values; without an initial record
        // it is the target itself.
        m_cf.lpLogFont = lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
        std::memcpy(&m_lf, lplfInitial, sizeof(LOGFONT));
    } else {
        m_cf.lpLogFont = &m_lf;
    }
    if (pdcPrinter != nullptr) {
        m_cf.hDC = pdcPrinter->m_hDC;
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

CFontDialog::~CFontDialog() = default;

CRuntimeClass* CFontDialog::GetRuntimeClass() const
{
    // The record has no base, so IsDerivedFrom is TRUE only for this record itself.
    return &classCFontDialog;
}

int CFontDialog::DoModal()
{
    g_pRunningFontDialog = this;
    const int nResult = exec();
    g_pRunningFontDialog = nullptr;
    // Qt also returns Rejected when the dialog is closed or destroyed while exec runs. Leaving
    // here keeps the LOGFONT unchanged and avoids touching members of a destroyed dialog.
    if (nResult == QDialog::Rejected)
        return IDCANCEL;
    CFont font;
    font.CreateFromQFont(selectedFont(), this);
    font.GetLogFont(m_cf.lpLogFont);
    return IDOK;
}

BOOL AfxCloseModalFontDialog()
{
    if (CFontDialog* pDialog = g_pRunningFontDialog.data()) {
        // Closing a visible dialog rejects it, so the waiting DoModal returns IDCANCEL.
        pDialog->close();
        g_pRunningFontDialog = nullptr;
    }
    return TRUE;
}

// ------------------------------------------------------------ print records

CPrintInfo::CPrintInfo() : m_printer(QPrinter::ScreenResolution), m_dialog(&m_printer, nullptr)
{
    // m_printer is declared before m_dialog and so is already built when the dialog takes its
    // address; the order of the two members must stay. The upper limit, 65535, is the largest page
    // number a WORD can hold.
    m_dialog.setMinMax(1, int(kMaxPrintPage));
}

CPrintInfo::~CPrintInfo() = default;

// A lambda without captures converts to the plain function pointer, so lpfnCloseProc can be called
// from the start without a null test.
CPrintPreviewState::CPrintPreviewState() : lpfnCloseProc([](CWnd* /*pFrameWnd*/) -> BOOL { return 0; }) {}

} // namespace qv
