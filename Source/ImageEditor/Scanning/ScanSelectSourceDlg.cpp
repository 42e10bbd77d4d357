/*
 * Lets the user pick a scanner from a list and saves the choice through the device manager.
 * Opening the dialog starts a status timer, listens for the manager's refresh signal, asks for a
 * refresh if one is needed and shows the devices already known. When the signal arrives the list
 * is rebuilt and the refresh button works again. Each row carries the device's id, name and
 * description as item data, so OK rebuilds the record from the row without asking the manager
 * again.
 */
#include "ImageEditor/Scanning/ScanSelectSourceDlg.h"

#include "Ids/PropertyIds.h"
#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "ImageEditor/ImageEditorHost.h"
#include "Mac/MacMFC/Properties/Properties.h"

#include "ui_ScanSelectSourceDlg.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr int kDeviceIdRole = Qt::UserRole;
// Storing the description under the tooltip role makes Qt show it on hover, and OnOK reads it back
// from there.
constexpr int kDeviceDescriptionRole = Qt::ToolTipRole;
constexpr int kDeviceNameRole = Qt::UserRole + 1;

QString SourceText(const char* pszText)
{
    return QCoreApplication::translate("CScanSelectSourceDlg", pszText);
}

} // namespace

// Advances the dots by one step per call, keeping no state but the text itself. With n = 6, one
// dot becomes two and so on up to five; then (5 + 1) % 6 is 0, which max raises to 1. The count
// never reaches zero, because a text without a final dot is returned unchanged and the animation
// would stop. All dots in the text are counted and moved to the end.
CString AnimateTrailingDots(const CString& strText, int n)
{
    const QString text = strText.ToQString();
    if (!text.endsWith(QLatin1Char('.')) || n <= 0)
        return strText;
    const int nDots = int(text.count(QLatin1Char('.')));
    const int nFirst = int(text.indexOf(QLatin1Char('.')));
    QString result = text.left(nFirst) + text.mid(nFirst).remove(QLatin1Char('.'));
    result += QString(std::max(1, (nDots + 1) % n), QLatin1Char('.'));
    return CString(result);
}

CScanSelectSourceDlg::CScanSelectSourceDlg(CWnd* pParent) : CDialog(pParent)
{
    RegisterFormFactory<Ui::CScanSelectSourceDlg>([this](Ui::CScanSelectSourceDlg& ui, QVQtDialog*) {
        QObject::connect(ui.btnRefresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
        QObject::connect(ui.listWidget, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    });
}

CScanSelectSourceDlg::~CScanSelectSourceDlg() = default;

// Null while there is no dialog widget, so callers check the result.
Ui::CScanSelectSourceDlg* CScanSelectSourceDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CScanSelectSourceDlg>() : nullptr;
}

BOOL CScanSelectSourceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTimer(kDotsTimer, kDotsMilliseconds, nullptr);
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    // Connected before the refresh below, so that a signal sent during that call is not missed.
    if (CScannerSignals* pSignals = manager.GetSignals())
        QObject::connect(pSignals, &CScannerSignals::deviceListRefreshed, this, [this] { OnDeviceListRefreshed(); });
    if (manager.NeedsRefresh())
        OnRefresh();
    FillDeviceList();
    return TRUE;
}

void CScanSelectSourceDlg::OnRefresh()
{
    if (Ui::CScanSelectSourceDlg* pForm = Form()) {
        // The final dot is what makes the timer animate this text; the finished message has none
        // and stays still.
        pForm->status->setText(SourceText("Refreshing device list."));
        pForm->btnRefresh->setEnabled(false);
    }
    CScannerDeviceManager::Instance().RefreshDeviceList();
}

void CScanSelectSourceDlg::OnDeviceListRefreshed()
{
    FillDeviceList();
    if (Ui::CScanSelectSourceDlg* pForm = Form()) {
        pForm->status->setText(SourceText("Device list refreshed"));
        pForm->btnRefresh->setEnabled(true);
    }
}

void CScanSelectSourceDlg::FillDeviceList()
{
    Ui::CScanSelectSourceDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // Deletes the old items, so item pointers from before a refresh must not be kept.
    pForm->listWidget->clear();
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    const std::vector<ScannerDeviceInfo> devices = manager.GetDevices();
    const CString strCurrent = manager.GetCurrentDeviceId();
    QListWidgetItem* pCurrent = nullptr;
    for (const ScannerDeviceInfo& device : devices) {
        // Two scanners of one model report the same name; the device string
        // tells them apart.
        QString strText = device.name.ToQString();
        if (!device.id.IsEmpty())
            strText = strText.isEmpty() ? device.id.ToQString() : strText + " (" + device.id.ToQString() + ")";
        // Passing the list as parent adds the item and gives the list ownership.
        auto* pItem = new QListWidgetItem(strText, pForm->listWidget);
        pItem->setData(kDeviceIdRole, device.id.ToQString());
        pItem->setData(kDeviceNameRole, device.name.ToQString());
        pItem->setData(kDeviceDescriptionRole, device.description.ToQString());
        if (std::strcmp(device.id.GetString(), strCurrent.GetString()) == 0)
            pCurrent = pItem;
    }
    if (pCurrent != nullptr)
        pForm->listWidget->setCurrentItem(pCurrent);
}

void CScanSelectSourceDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kDotsTimer) {
        if (Ui::CScanSelectSourceDlg* pForm = Form())
            pForm->status->setText(AnimateTrailingDots(CString(pForm->status->text()), 6).ToQString());
    }
    CDialog::OnTimer(nIDEvent);
}

void CScanSelectSourceDlg::OnOK()
{
    if (Ui::CScanSelectSourceDlg* pForm = Form()) {
        const QList<QListWidgetItem*> selected = pForm->listWidget->selectedItems();
        // With nothing selected the first row is taken; an empty list gives null, so nothing is
        // saved but the dialog still closes with OK.
        QListWidgetItem* pItem = !selected.isEmpty() ? selected.front() : pForm->listWidget->item(0);
        if (pItem != nullptr) {
            ScannerDeviceInfo device;
            device.id = CString(pItem->data(kDeviceIdRole).toString());
            device.name = CString(pItem->data(kDeviceNameRole).toString());
            device.description = CString(pItem->data(kDeviceDescriptionRole).toString());
            CScannerDeviceManager::SaveDevice(device);
        }
    }
    KillTimer(kDotsTimer);
    CDialog::OnOK();
}

void CScanSelectSourceDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // Also covers closing without OK.
    KillTimer(kDotsTimer);
}

bool SelectScannerSource(CWnd* pParent)
{
    // Written before the dialog opens, so the depth stays set even if the user cancels.
    if (IPropertiesOwner* pSettings = GetImageEditorSettings())
        pSettings->SetInt(PROP_SCAN_DEPTH, 8);
    CScanSelectSourceDlg dialog(pParent);
    return dialog.DoModal() == IDOK;
}

} // namespace qv
