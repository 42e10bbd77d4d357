/*
 * Moves values between a window's members and its Qt controls, in the direction m_bSaveAndValidate
 * picks. Most exchange functions ask CDataExchange for a widget by id and kind, which also notes
 * the id in m_idLastControl, and then load or read that widget. Numbers travel as text and come
 * back through strict parsers. The validators act when saving and belong straight after the
 * exchange of the same control, because a failure uses the noted id. A rejected value shows a
 * message, then Fail moves the focus and throws, so the exchanges that follow do not run.
 */
#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

#include <cerrno>
#include <charconv>
#include <climits>
#include <limits>
#include <cstdlib>

namespace qv {

namespace {

constexpr UINT kMessageBoxExclamation = 0x30;

// The text of a line edit, or of a control of kind 'STTC' when it is a label;
// FALSE for anything else.
BOOL ReadControlText(QWidget* pControl, DWORD nKind, CString& text)
{
    // A group box or button matches neither branch and ends in FALSE with text untouched, which is
    // how DDX_Text leaves the member alone when saving from such a control.
    if (nKind == kKindEdit) {
        if (auto* pEdit = qobject_cast<QLineEdit*>(pControl)) {
            text = CString(pEdit->text());
            return TRUE;
        }
    } else if (nKind == kKindStatic) {
        if (auto* pLabel = qobject_cast<QLabel*>(pControl)) {
            text = CString(pLabel->text());
            return TRUE;
        }
    }
    return FALSE;
}

// Writes text into the control DDX_Text found, signals blocked.
void WriteControlText(QWidget* pControl, DWORD nKind, const CString& text)
{
    const QString qText = text.ToQString();
    // Must exist before any setter below runs; it lasts until the function returns and so covers
    // whichever branch does the write.
    CSignalBlocker blocker(pControl);
    if (nKind == kKindEdit) {
        if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
            pEdit->setText(qText);
    } else if (nKind == kKindStatic) {
        if (auto* pLabel = qobject_cast<QLabel*>(pControl))
            pLabel->setText(qText);
    } else if (auto* pButton = qobject_cast<QPushButton*>(pControl)) {
        pButton->setText(qText);
    } else if (auto* pGroup = qobject_cast<QGroupBox*>(pControl)) {
        pGroup->setTitle(qText);
    }
}

// Loading a number: its text goes where DDX_Text would put it.
void LoadNumberText(CDataExchange* pDX, int nIDC, const CString& text)
{
    DWORD nKind = 0;
    if (QWidget* pControl = pDX->PrepareControl(nIDC, {kKindEdit, kKindStatic, kKindGroupBox, kKindButton}, &nKind))
        WriteControlText(pControl, nKind, text);
}

// Reading a number: the text of the edit or label; FALSE when there is none.
BOOL SaveNumberText(CDataExchange* pDX, int nIDC, CString& text)
{
    DWORD nKind = 0;
    QWidget* pControl = pDX->PrepareControl(nIDC, {kKindEdit, kKindStatic}, &nKind);
    // Captions are not among the kinds asked for, so an id carried only by a group box or button
    // counts as no control and the number keeps its old value.
    return pControl != nullptr && ReadControlText(pControl, nKind, text);
}

// Shows the message, then leaves through the exception Fail throws. Callers rely on it not
// returning: the assignment after a failed parse must not be reached, so the member keeps its
// previous value.
[[noreturn]] void FailWithMessage(CDataExchange* pDX, UINT nIDPrompt)
{
    AfxMessageBox(nIDPrompt, 0, UINT(-1));
    pDX->Fail();
}

// A failed check whose message names its limits.
[[noreturn]] void FailWithPrompt(CDataExchange* pDX, CString& prompt, UINT nIDHelp)
{
    AfxMessageBox(prompt, kMessageBoxExclamation, nIDHelp);
    prompt.Empty();
    pDX->Fail();
}

// An integer written as an optional '-' (when bSigned) followed by decimal
// digits, within nMin..nMax. An empty text is 0. FALSE for anything else,
// including a lone '-' and values that do not fit.
BOOL ParseIntegerText(const CString& text, BOOL bSigned, long long nMin, long long nMax, long long* pnValue)
{
    const int nLength = text.GetLength();
    if (nLength == 0) {
        *pnValue = 0;
        return TRUE;
    }
    const char* psz = text.GetString();
    // For "-12" in a signed field the digits start at 1 and the result is -12. In an unsigned
    // field they start at 0, so the '-' fails the digit test below. A lone '-' has its first digit
    // position equal to the length and is refused.
    const int nFirstDigit = (bSigned && psz[0] == '-') ? 1 : 0;
    if (nFirstDigit == nLength)
        return FALSE;
    // strtoll alone is too lenient: it skips leading blanks, takes a '+' and stops quietly at the
    // "ab" of "12ab". Checking each character first rules these out.
    for (int i = nFirstDigit; i < nLength; ++i)
        if (psz[i] < '0' || psz[i] > '9')
            return FALSE;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number fail.
    errno = 0;
    const long long nValue = std::strtoll(psz, nullptr, 10);
    if (errno == ERANGE || nValue < nMin || nValue > nMax)
        return FALSE;
    *pnValue = nValue;
    return TRUE;
}

// A real number written with digits, at most one decimal separator ('.' or
// ','; the user's language decides which one people type) and an optional
// leading '-'. An empty text is 0.
BOOL ParseRealText(const CString& text, double* pValue)
{
    // Works on a copy, because a ',' is rewritten to '.' in place for from_chars.
    std::string digits = text.ToStdString();
    if (digits.empty()) {
        *pValue = 0.0;
        return TRUE;
    }
    int nSeparators = 0;
    bool bHasDigit = false;
    for (size_t i = 0; i < digits.size(); ++i) {
        char& ch = digits[i];
        if (ch >= '0' && ch <= '9') {
            bHasDigit = true;
        } else if (ch == '.' || ch == ',') {
            ch = '.';
            ++nSeparators;
        } else if (!(ch == '-' && i == 0)) {
            return FALSE;
        }
    }
    // "1,5" becomes 1.5 and "-,5" becomes -0.5. "1.234,50" has two separators and is refused, so
    // grouping marks are not accepted; "-" and "." hold no digit and are refused as well.
    if (!bHasDigit || nSeparators > 1)
        return FALSE;
    // from_chars reads the C locale's form whatever the process locale is.
    double value = 0.0;
    const char* pBegin = digits.data();
    const char* pEnd = pBegin + digits.size();
    const auto result = std::from_chars(pBegin, pEnd, value);
    // The whole text must be consumed, and a number beyond the range of double is reported through
    // ec; both cases leave *pValue unchanged.
    if (result.ec != std::errc() || result.ptr != pEnd)
        return FALSE;
    *pValue = value;
    return TRUE;
}

// Shared body of the integer exchanges. Loading formats the member and writes the text; saving
// parses into a long long and assigns only after the check has passed. pszFormat must suit T,
// since the value goes through a printf-style argument.
template <typename T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, BOOL bSigned, UINT nIDPrompt, const char* pszFormat)
{
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format(pszFormat, value);
        LoadNumberText(pDX, nIDC, text);
        return;
    }
    CString text;
    if (!SaveNumberText(pDX, nIDC, text))
        return;
    long long nValue = 0;
    // The limits come from the member's own type, which must fit in long long. For UINT they are 0
    // and 4294967295, so "4294967296" is refused instead of wrapping to 0.
    constexpr long long nMin = (long long)std::numeric_limits<T>::min();
    constexpr long long nMax = (long long)std::numeric_limits<T>::max();
    if (!ParseIntegerText(text, bSigned, nMin, nMax, &nValue))
        FailWithMessage(pDX, nIDPrompt);
    value = T(nValue);
}

// Replaces the placeholders of a range message in order; each may be written
// "%d" or "%1", "%2".
CString FillRangePrompt(UINT nIDPrompt, int nFirst, int nSecond)
{
    CString prompt;
    prompt.LoadString(nIDPrompt);
    CString first;
    CString second;
    first.Format("%d", nFirst);
    second.Format("%d", nSecond);
    // Each pass searches from the start and finds the next placeholder, because the previous one
    // has been replaced. With 1 and 10, "between %d and %d" becomes "between 1 and %d", then
    // "between 1 and 10".
    for (const CString* pArg : {&first, &second}) {
        const int nPos = prompt.Find("%d");
        if (nPos < 0)
            break;
        prompt.Delete(nPos, 2);
        prompt.Insert(nPos, *pArg);
    }
    const char* args[] = {first.GetString(), second.GetString()};
    CString filled;
    // A prompt written with "%1" and "%2" leaves the loop unchanged and is filled here.
    AfxFormatStrings(filled, prompt, args, 2);
    return filled;
}

// The value of a slider or scroll bar, in the exchange's direction.
void ExchangeSliderValue(BOOL bSave, QAbstractSlider* pSlider, int& value)
{
    if (pSlider == nullptr)
        return;
    if (bSave) {
        value = pSlider->value();
        return;
    }
    CSignalBlocker blocker(pSlider);
    // Qt bounds the position to the slider's range, so an outlying value shows as the nearest end
    // while the member keeps its number until the next save.
    pSlider->setValue(value);
}

// Reaches a control wrapper's attachment state, which only window classes may
// set: the member pointers are formed inside a class derived from CWnd.
struct WrapperAttachment : CWnd {
    // The member pointers belong to the class that declares the members, so they apply to any
    // CWnd; naming them through this derived struct is what satisfies the protected access check.
    // No WrapperAttachment object is needed.
    static void Attach(CWnd& rControl, QWidget* pWidget, CWnd* pParent)
    {
        rControl.*(&WrapperAttachment::m_hWnd) = pWidget;
        rControl.SetHandleProperty();
        rControl.*(&WrapperAttachment::m_pControlWidget) = pWidget;
        rControl.*(&WrapperAttachment::m_pParentWnd) = pParent;
        // The control shares its parent's window widget, so pParent must not be null; DDX_Control
        // checks that before calling.
        rControl.*(&WrapperAttachment::m_pWindowWidget) = pParent->*(&WrapperAttachment::m_pWindowWidget);
    }
    static QWidget* WindowWidget(const CWnd& rWnd) { return rWnd.*(&WrapperAttachment::m_pWindowWidget); }
};

} // namespace

// ------------------------------------------------------------ CDataExchange

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

void CDataExchange::Fail()
{
    // An id of 0 means no control has been prepared yet. The focus has to move before the throw,
    // since nothing after it runs.
    if (m_bSaveAndValidate && m_idLastControl != 0 && m_pDlgWnd != nullptr) {
        if (CWnd* pControl = m_pDlgWnd->GetDlgItem(m_idLastControl))
            pControl->SetFocus();
    }
    AfxThrowUserException();
}

QWidget* CDataExchange::FindControl(int nIDC, std::initializer_list<DWORD> kinds, DWORD* pnKind) const
{
    if (m_pDlgWnd == nullptr || m_pDlgWnd->m_hWnd == nullptr)
        return nullptr;
    // The kinds are the outer loop, so their order outranks the position in the form: if an edit
    // and a label share an id, {edit, static} picks the edit wherever it sits.
    for (DWORD nKind : kinds) {
        QWidget* pFound = nullptr;
        if (FindChildByControlID(m_pDlgWnd->m_hWnd, ControlID{nIDC, nKind}, &pFound)) {
            if (pnKind != nullptr)
                *pnKind = nKind;
            return pFound;
        }
    }
    return nullptr;
}

QWidget* CDataExchange::PrepareControl(int nIDC, std::initializer_list<DWORD> kinds, DWORD* pnKind)
{
    // Noted even when the search below finds nothing, so users of the id must cope with a missing
    // control.
    m_idLastControl = nIDC;
    return FindControl(nIDC, kinds, pnKind);
}

// ------------------------------------------------------------ exchange functions

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    DWORD nKind = 0;
    QWidget* pControl = pDX->PrepareControl(nIDC, {kKindEdit, kKindStatic, kKindGroupBox, kKindButton}, &nKind);
    if (pControl == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        ReadControlText(pControl, nKind, value);
    else
        WriteControlText(pControl, nKind, value);
}

void DDX_TextInt(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeInteger(pDX, nIDC, value, TRUE, kIdsParseInt, "%d");
}

void DDX_TextUInt(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeInteger(pDX, nIDC, value, FALSE, kIdsParseUnsigned, "%u");
}

void DDX_TextLong(CDataExchange* pDX, int nIDC, LONG& value)
{
    ExchangeInteger(pDX, nIDC, value, TRUE, kIdsParseInt, "%d");
}

void DDX_TextDouble(CDataExchange* pDX, int nIDC, double& value)
{
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        // Only two decimals survive a round trip: a member of 3.14159 is shown as 3.14, and saving
        // the untouched field stores 3.14.
        text.Format("%0.2f", value);
        LoadNumberText(pDX, nIDC, text);
        return;
    }
    CString text;
    if (!SaveNumberText(pDX, nIDC, text))
        return;
    double parsed = 0.0;
    if (!ParseRealText(text, &parsed))
        FailWithMessage(pDX, kIdsParseReal);
    value = parsed;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    auto* pButton = qobject_cast<QAbstractButton*>(pDX->PrepareControl(nIDC, {kKindCheckBox, kKindRadioButton}));
    if (pButton == nullptr)
        return;
    // Null for a radio button. The partial state is tested before isChecked(), whose yes or no
    // cannot express it.
    auto* pCheckBox = qobject_cast<QCheckBox*>(pButton);
    if (pDX->m_bSaveAndValidate) {
        // A radio button has no third state: checked or not.
        if (pCheckBox != nullptr && pCheckBox->checkState() == Qt::PartiallyChecked)
            value = BST_INDETERMINATE;
        else
            value = pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return;
    }
    // The cast turns negative values into large ones, so this single test catches both -1 and 3.
    // The reset also reaches the caller's member, as value is a reference.
    if (UINT(value) > BST_INDETERMINATE)
        value = BST_UNCHECKED;
    CSignalBlocker blocker(CheckStateSignalSources(pButton));
    if (pCheckBox != nullptr && value == BST_INDETERMINATE)
        pCheckBox->setCheckState(Qt::PartiallyChecked);
    else
        pButton->setChecked(value != BST_UNCHECKED);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    DWORD nKind = 0;
    auto* pButton = qobject_cast<QAbstractButton*>(
        pDX->PrepareControl(nIDC, {kKindRadioButton, kKindGroupRadioButton}, &nKind));
    if (pButton == nullptr)
        return;
    // For a grouped button the id names one button but the value describes its whole group, so
    // reading and writing go through the index helpers.
    if (nKind == kKindGroupRadioButton) {
        if (pDX->m_bSaveAndValidate) {
            value = GetCheckedRadioIndex(pButton);
        } else {
            CSignalBlocker blocker(CheckStateSignalSources(pButton));
            SetCheckedRadioIndex(pButton, value);
        }
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = pButton->isChecked() ? 1 : 0;
        return;
    }
    // As in DDX_Check, a negative value becomes large through the cast and is stored back as 0.
    if (UINT(value) > 2)
        value = 0;
    CSignalBlocker blocker(CheckStateSignalSources(pButton));
    pButton->setChecked(value != 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    auto* pCombo = qobject_cast<QComboBox*>(pDX->PrepareControl(nIDC, {kKindComboBox}));
    if (pCombo == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        index = pCombo->currentIndex();
        return;
    }
    // m_pDlgWnd cannot be null here, because PrepareControl finds nothing without a window.
    // Loading goes through the wrapper's SetCurSel and does nothing if the id yields another class
    // of wrapper.
    if (auto* pWrapper = dynamic_cast<CComboBox*>(pDX->m_pDlgWnd->GetDlgItem(nIDC)))
        pWrapper->SetCurSel(index);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* pCombo = qobject_cast<QComboBox*>(pDX->PrepareControl(nIDC, {kKindComboBox, kKindEditComboBox}));
    if (pCombo == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = CString(pCombo->currentText());
        return;
    }
    CSignalBlocker blocker(pCombo);
    // On an editable combo box this replaces the typed text; on a fixed list Qt selects the
    // matching entry and leaves the selection alone when there is none.
    pCombo->setCurrentText(value.ToQString());
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeSliderValue(pDX->m_bSaveAndValidate, qobject_cast<QSlider*>(pDX->PrepareControl(nIDC, {kKindSlider})),
                        value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    // Looks the control up by id alone, with no list of kinds; the cast to QAbstractSlider then
    // decides whether it can take part, which admits scroll bars and sliders alike.
    CWnd* pControl = pDX->m_pDlgWnd != nullptr ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    ExchangeSliderValue(pDX->m_bSaveAndValidate,
                        pControl != nullptr ? qobject_cast<QAbstractSlider*>(pControl->m_hWnd) : nullptr, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (pDX == nullptr || pDX->m_pDlgWnd == nullptr)
        return;
    CWnd* pWnd = pDX->m_pDlgWnd;
    QWidget* pWindowWidget = WrapperAttachment::WindowWidget(*pWnd);
    if (pWindowWidget == nullptr || !IsWindowLike(pWindowWidget))
        return;
    pDX->m_idLastControl = nIDC;
    QWidget* pFound = nullptr;
    // The wrapper states its own kind, so a control with the right id but another kind is passed
    // over and the wrapper stays as it was.
    if (!FindChildByControlID(pWindowWidget, ControlID{nIDC, rControl.GetControlKind()}, &pFound))
        return;
    // Attachment comes first so that the filters and PreSubclassControl, where a subclass can do
    // its setup, find the wrapper already tied to its widget.
    WrapperAttachment::Attach(rControl, pFound, pWnd);
    rControl.InstallEventFilters();
    rControl.PreSubclassControl();
    CWnd::AddChildWindow(pWnd, nIDC, &rControl);
}

// ------------------------------------------------------------ validation

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    // Uses FindControl, not PrepareControl, so the noted id stays as the exchange left it for
    // Fail.
    if (!pDX->m_bSaveAndValidate || pDX->FindControl(pDX->m_idLastControl, {kKindEdit, kKindStatic}) == nullptr)
        return;
    // The limit itself is allowed: with nChars 10, a length of 10 passes and 11 fails.
    if (value.GetLength() <= nChars)
        return;
    CString count;
    count.Format("%d", nChars);
    CString prompt;
    AfxFormatString1(prompt, kIdsParseStringSize, count);
    FailWithPrompt(pDX, prompt, kIdsParseStringSize);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Both ends belong to the range: for 1 to 10, the values 1 and 10 pass while 0 and 11 bring up
    // the message.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString prompt = FillRangePrompt(kIdsParseIntRange, minVal, maxVal);
    FailWithPrompt(pDX, prompt, kIdsParseIntRange);
}

} // namespace qv
