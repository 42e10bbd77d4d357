#include "UI/MidiVelocityDurationDialog.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include "ui_MidiVelocityDurationDialog.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The beep of a refused key (MB_ICONHAND).
constexpr UINT kRefusedTextBeep = 16;

QLineEdit* LineEditOf(const CEdit* pEdit)
{
    return pEdit != nullptr ? qobject_cast<QLineEdit*>(pEdit->GetSafeHwnd()) : nullptr;
}

// Empty, or digits of which one at least is not 0.
bool IsAcceptedPercentText(const QString& strText)
{
    bool bNonZero = false;
    for (const QChar c : strText) {
        if (c < u'0' || c > u'9')
            return false;
        bNonZero = bNonZero || c != u'0';
    }
    return strText.isEmpty() || bNonZero;
}

// The value of the leading digits, held below INT_MAX; -1 without any.
int LeadingNumber(const QString& strText)
{
    long long nValue = -1;
    for (const QChar c : strText) {
        if (c < u'0' || c > u'9')
            break;
        nValue = std::min<long long>(INT_MAX, std::max(0LL, nValue) * 10 + (c.unicode() - u'0'));
    }
    return int(nValue);
}

void WatchFocus(QLineEdit* pEdit, QObject* pParent, std::function<void()> onFocusIn, std::function<void()> onFocusOut)
{
    auto* pFilter = new LambdaEventFilter(pParent);
    pFilter->SetHandler(QEvent::FocusIn, [onFocusIn](QObject*, QEvent*) {
        onFocusIn();
        return false;
    });
    pFilter->SetHandler(QEvent::FocusOut, [onFocusOut](QObject*, QEvent*) {
        onFocusOut();
        return false;
    });
    pEdit->installEventFilter(pFilter);
}

} // namespace

CMidiVelocityDurationDialog::CMidiVelocityDurationDialog(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CMidiVelocityDurationDialog>([this](Ui::CMidiVelocityDurationDialog& ui, QVQtDialog*) {
        // The fixed alignment and the half marks are not offered.
        for (QWidget* pHidden : std::initializer_list<QWidget*>{ui.static3, ui.static5, ui.static10, ui.static12,
                                                                ui.static14, ui.radioLeft, ui.radioCenter,
                                                                ui.radioRight})
            pHidden->hide();
        SetControlID(ui.editVelocity, IDC_VELOCITY_EDIT, 0);
        SetControlID(ui.scrollVelocity, IDC_VELOCITY_SCROLL, 0);
        SetControlID(ui.editDuration, IDC_DURATION_EDIT, 0);
        SetControlID(ui.scrollDuration, IDC_DURATION_SCROLL, 0);
        SetControlID(ui.radioLeft, IDC_ALIGN_LEFT, 0);
        SetControlID(ui.radioCenter, IDC_ALIGN_CENTER, 0);
        SetControlID(ui.radioRight, IDC_ALIGN_RIGHT, 0);
        WatchFocus(
            ui.editDuration, ui.editDuration, [this] { OnDurationSetFocus(); }, [this] { OnDurationKillFocus(); });
        WatchFocus(
            ui.editVelocity, ui.editVelocity, [this] { OnVelocitySetFocus(); }, [this] { OnVelocityKillFocus(); });
        QObject::connect(ui.editDuration, &QLineEdit::textChanged, this, [this] { OnDurationChange(); });
        QObject::connect(ui.editVelocity, &QLineEdit::textChanged, this, [this] { OnVelocityChange(); });
    });
}

CMidiVelocityDurationDialog::~CMidiVelocityDurationDialog()
{
    DestroyWindow();
}

void CMidiVelocityDurationDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VELOCITY_SCROLL, m_scrollVelocity);
    DDX_Control(pDX, IDC_DURATION_SCROLL, m_scrollDuration);
    DDX_Control(pDX, IDC_VELOCITY_EDIT, m_editVelocity);
    DDX_Control(pDX, IDC_DURATION_EDIT, m_editDuration);
    DDX_TextUInt(pDX, IDC_DURATION_EDIT, m_nDurationPercent);
    DDX_TextUInt(pDX, IDC_VELOCITY_EDIT, m_nVelocityPercent);
    DDX_Radio(pDX, IDC_ALIGN_LEFT, m_nAlignment);
}

BOOL CMidiVelocityDurationDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (Percent* pPercent : {&m_velocity, &m_duration}) {
        pPercent->pScroll->SetScrollRange(0, 200);
        QObject::connect(pPercent->pScroll, &CScrollBar::scrollActionTriggered, this,
                         [this](UINT nCode, UINT nPos, CScrollBar* pBar) { OnHScroll(nCode, nPos, pBar); });
        UpdatePercent(*pPercent, int(std::min<UINT>(*pPercent->pValue, INT_MAX)));
    }
    return TRUE;
}

CMidiVelocityDurationDialog::Percent* CMidiVelocityDurationDialog::PercentOfScrollBar(const CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        return nullptr;
    switch (pScrollBar->GetDlgCtrlID()) {
    case IDC_VELOCITY_SCROLL:
        return &m_velocity;
    case IDC_DURATION_SCROLL:
        return &m_duration;
    default:
        return nullptr;
    }
}

void CMidiVelocityDurationDialog::UpdatePercent(Percent& percent, int nValue)
{
    nValue = std::max(nValue, 1);
    int nMin = 0;
    int nMax = 0;
    percent.pScroll->GetScrollRange(&nMin, &nMax);
    if (nValue < nMin || nValue > nMax)
        percent.pScroll->SetScrollRange(std::min(nMin, nValue), std::max(nMax, nValue));
    percent.pScroll->SetScrollPos(nValue);
    *percent.pValue = UINT(nValue);
    percent.strAccepted = QString::number(nValue);
    if (QLineEdit* pEdit = LineEditOf(percent.pEdit)) {
        const QSignalBlocker blocker(pEdit);
        pEdit->setText(percent.strAccepted);
    }
}

void CMidiVelocityDurationDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr) {
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    Percent* pPercent = PercentOfScrollBar(pScrollBar);
    if (pPercent == nullptr || nSBCode > SB_BOTTOM)
        return;
    int nMin = 0;
    int nMax = 0;
    pScrollBar->GetScrollRange(&nMin, &nMax);
    const long long nValue = *pPercent->pValue;
    long long nNew = nValue;
    switch (nSBCode) {
    case SB_LINEUP:
        nNew = nValue - 1;
        break;
    case SB_LINEDOWN:
        nNew = nValue + 1;
        break;
    case SB_PAGEUP:
        nNew = nValue - 10;
        break;
    case SB_PAGEDOWN:
        nNew = nValue + 10;
        break;
    case SB_TOP:
        nNew = nMin;
        break;
    case SB_BOTTOM:
        nNew = nMax;
        break;
    default: // the thumb
        nNew = int(nPos);
        break;
    }
    UpdatePercent(*pPercent, int(std::clamp<long long>(nNew, nMin, nMax)));
}

void CMidiVelocityDurationDialog::RefuseText(Percent& percent)
{
    QLineEdit* pEdit = LineEditOf(percent.pEdit);
    if (pEdit == nullptr)
        return;
    {
        const QSignalBlocker blocker(pEdit);
        pEdit->setText(percent.strAccepted);
    }
    MessageBeep(kRefusedTextBeep);
    pEdit->selectAll();
}

bool CMidiVelocityDurationDialog::ReadPercent(Percent& percent)
{
    QLineEdit* pEdit = LineEditOf(percent.pEdit);
    if (pEdit == nullptr)
        return false;
    const int nValue = LeadingNumber(pEdit->text());
    if (nValue < 0) {
        RefuseText(percent);
        return false;
    }
    UpdatePercent(percent, nValue);
    return true;
}

void CMidiVelocityDurationDialog::CheckPercentText(Percent& percent)
{
    QLineEdit* pEdit = LineEditOf(percent.pEdit);
    if (pEdit == nullptr)
        return;
    const QString strText = pEdit->text();
    if (!IsAcceptedPercentText(strText)) {
        RefuseText(percent);
        return;
    }
    if (!strText.isEmpty())
        percent.strAccepted = strText;
}

void CMidiVelocityDurationDialog::OnVelocitySetFocus()
{
    m_editVelocity.SetSel(0, -1);
}

void CMidiVelocityDurationDialog::OnDurationSetFocus()
{
    m_editDuration.SetSel(0, -1);
}

void CMidiVelocityDurationDialog::OnVelocityKillFocus()
{
    ReadPercent(m_velocity);
}

void CMidiVelocityDurationDialog::OnDurationKillFocus()
{
    ReadPercent(m_duration);
}

void CMidiVelocityDurationDialog::OnVelocityChange()
{
    CheckPercentText(m_velocity);
}

void CMidiVelocityDurationDialog::OnDurationChange()
{
    CheckPercentText(m_duration);
}

void CMidiVelocityDurationDialog::OnOK()
{
    // An empty field would read as 0 percent: every note silent or gone.
    for (Percent* pPercent : {&m_velocity, &m_duration}) {
        if (!ReadPercent(*pPercent))
            return;
    }
    CDialog::OnOK();
}

} // namespace qv
