/*
 * Shows a time signature as editable text and turns the text back into a numerator and a
 * denominator. When the dialog opens, the inherited numbers become text that is pushed into the
 * combo box; on OK the text is fetched and parsed into the same numbers. A denominator of 0 marks
 * the two symbol forms, and the numerator then tells them apart.
 */
#include "UI/TimeSignaturePropertiesDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_TimeSignaturePropertiesDlg.h"

#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

constexpr int kTimePropsCommonNumerator = 4;
constexpr int kTimePropsCutNumerator = 2;
constexpr int kTimePropsLongestBeat = 128;

// Accepts the powers of two from 1 to 128, so 0, 6 and negative values fail.
bool TimePropsIsBeat(int nDenominator)
{
    for (int nBeat = 1; nBeat <= kTimePropsLongestBeat; nBeat *= 2) {
        if (nDenominator == nBeat)
            return true;
    }
    return false;
}

} // namespace

CTimeSignaturePropertiesDlg::CTimeSignaturePropertiesDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CTimeSignaturePropertiesDlg>([](Ui::CTimeSignaturePropertiesDlg& ui, QVQtDialog*) {
        // The list holds the usual meters; any other one is typed, so that
        // a signature that is not listed opens as itself and OK keeps it.
        ui.combo1->setEditable(true);
        // Keeps Enter from adding the typed text to the list.
        ui.combo1->setInsertPolicy(QComboBox::NoInsert);
        SetControlID(ui.combo1, IDC_SIGNATURE, 0);
        SetControlID(ui.check1, IDC_HIDE_CHANGE, 0);
    });
}

CTimeSignaturePropertiesDlg::~CTimeSignaturePropertiesDlg() = default;

void CTimeSignaturePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_SIGNATURE, m_strSignature);
    DDX_Check(pDX, IDC_HIDE_CHANGE, m_bHideChange);
}

CString CTimeSignaturePropertiesDlg::TextOfMeter(int nNumerator, int nDenominator)
{
    // 2 over 0 gives "C|"; any other numerator over 0 gives "C".
    if (nDenominator == 0)
        return CString(nNumerator == kTimePropsCutNumerator ? "C|" : "C");
    CString strText;
    strText.Format("%i/%i", nNumerator, nDenominator);
    return strText;
}

bool CTimeSignaturePropertiesDlg::ReadMeter(CString strText, int* pNumerator, int* pDenominator)
{
    strText.TrimLeft();
    strText.TrimRight();
    if (strText == "C" || strText == "c") {
        *pNumerator = kTimePropsCommonNumerator;
        *pDenominator = 0;
        return true;
    }
    if (strText == "C|" || strText == "c|") {
        *pNumerator = kTimePropsCutNumerator;
        *pDenominator = 0;
        return true;
    }
    // The pointer looks into strText, so the string must not change while it is in use.
    const char* pszText = static_cast<const char*>(strText);
    // atoi stops at the first character that is no digit, so "6/8" gives 6 here and the text after
    // the slash gives 8.
    const int nNumerator = std::atoi(pszText);
    const int nSlash = strText.Find("/", 0);
    // Without a slash the one number is read twice: "4" is 4/4.
    const int nDenominator = std::atoi(nSlash >= 0 ? pszText + nSlash + 1 : pszText);
    // "/4" and "4/6" are refused, and so is "12", since 12 is no beat. A leading minus is accepted
    // and dropped below.
    if (nNumerator == 0 || nSlash == 0 || !TimePropsIsBeat(nDenominator))
        return false;
    *pNumerator = std::abs(nNumerator);
    *pDenominator = nDenominator;
    return true;
}

BOOL CTimeSignaturePropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strSignature = TextOfMeter(m_nNumerator, m_nDenominator);
    UpdateData(FALSE);
    return TRUE;
}

void CTimeSignaturePropertiesDlg::OnOK()
{
    // The text must be fetched first, because ReadMeter works on the member and not on the
    // control.
    UpdateData(TRUE);
    ReadMeter(m_strSignature, &m_nNumerator, &m_nDenominator);
    CDialog::OnOK();
}

} // namespace qv
