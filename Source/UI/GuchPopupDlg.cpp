/*
 * Provides a frameless message box that closes itself and the fixed list of augmentations.
 * ShowReadyPopup runs the box modally, so its caller waits until the single-shot timer started in
 * OnInitDialog reaches OnTimer, which ends the box with IDOK.
 */
#include "UI/GuchPopupDlg.h"

#include "ui_GuchPopupDlg.h"

#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

constexpr const char* kGuchAugmentations[] = {"",   "(b5)", "(b9)", "(#5)", "(add9)", "(add13)", "-5",
                                          "+5", "#7",   "-9",   "+9",   "+11",    "#",       "b",
                                          "sus", "(maj7)", "-",  "+",    "O"};
// Adjacent string literals join silently, so a lost comma would merge two entries; the count
// catches that at compile time.
static_assert(std::size(kGuchAugmentations) == 19);

} // namespace

CGuchPopupDlg::CGuchPopupDlg(int nMilliseconds, CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_nMilliseconds(std::clamp(nMilliseconds, kMinMilliseconds, kMaxMilliseconds))
{
    RegisterFormFactory<Ui::CGuchPopupDlg>([this](Ui::CGuchPopupDlg&, QVQtDialog* pWidget) {
        // A confirmation, not a window to handle: no frame, no size grip.
        pWidget->setWindowFlags(pWidget->windowFlags() | Qt::FramelessWindowHint);
        pWidget->setSizeGripEnabled(false);
        SetSizePolicy(kSizePolicyFixed, kSizePolicyFixed);
    });
}

CGuchPopupDlg::~CGuchPopupDlg() = default;

BOOL CGuchPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The box's own clock: it needs nothing but the modal loop it runs in.
    auto* pTimer = new QTimer(this);
    pTimer->setSingleShot(true);
    QObject::connect(pTimer, &QTimer::timeout, this, [this] { OnTimer(kCloseTimer); });
    pTimer->start(m_nMilliseconds);
    // Without a running timer nothing here would close the box, so it ends at once with IDCANCEL.
    if (!pTimer->isActive())
        EndDialog(IDCANCEL);
    return TRUE;
}

void CGuchPopupDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kCloseTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    EndDialog(IDOK);
}

int ShowReadyPopup(int nMilliseconds)
{
    CGuchPopupDlg popup(nMilliseconds);
    return popup.DoModal();
}

void FillAugmentationList(QComboBox* pCombo)
{
    if (pCombo == nullptr)
        return;
    // Emptied first so that a second call does not double the entries; items added by a dialog go
    // too.
    pCombo->clear();
    for (const char* pszText : kGuchAugmentations)
        pCombo->addItem(QString::fromLatin1(pszText));
}

} // namespace qv
