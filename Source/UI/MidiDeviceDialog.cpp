/*
 * Lets the user check the outputs for playback and edit the settings of the built-in devices, then
 * switches playback over. BuildPortList fills m_ports, whose entry 0 is the mapper; list row j
 * therefore stands for entry j + 1 and port index j, a shift that the filling, the highlighting
 * and Apply share. The highlighted row picks the settings page, while the check marks pick the
 * outputs. Apply saves the pages, builds the port mask and the name list from the marks, and hands
 * the mask to the channel map.
 */
#include "UI/MidiDeviceDialog.h"

#include "Ids/PropertyIds.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/NativeSounds/FluidSynthPlaybackSetupWidget.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPluginsManageWidget.h"
#include "MIDI/Timer/MidiOut16.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/WindowsApp.h"

#include "ui_MidiDeviceDialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

namespace qv {

namespace {

constexpr int kFluidSynthDevices = 4;
// A port index, not an entry in m_ports: the VST device has index 4 and is entry 5.
constexpr int kVstPort = 4;
// The values are page positions in settingsWidget, so they must follow the order in which the
// constructor adds the pages.
enum SettingsPage { kPageFluidSynth, kPageVst, kPageNone };

// Restores the cursor however Apply ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A row's port letter: 'A' for port index 0, 'Z' from the 26th row on.
char PortLetter(int nEntry)
{
    // Entry 1 gives char(65), 'A', and entry 25 gives 'Y'; entry 0 would give '@', but
    // FillPortList starts at 1.
    return nEntry < 26 ? char(64 + nEntry) : 'Z';
}

} // namespace

CMidiDeviceDialog::CMidiDeviceDialog(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    LoadPorts();
    RegisterFormFactory<Ui::CMidiDeviceDlg>([this](Ui::CMidiDeviceDlg& ui, QVQtDialog*) {
        SetControlID(ui.listOutput, IDC_PORT_LIST, 0);
        QObject::connect(ui.btnRefresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
        QObject::connect(ui.listOutput, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
        QObject::connect(ui.buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
                         [this] { Apply(); });
        // The names in the rows line up under "Sound Source".
        auto* pResize = new LambdaEventFilter(ui.widget);
        // The name column moves with the layout. Returning false lets the widget handle the resize
        // as usual.
        pResize->SetHandler(QEvent::Resize, [this](QObject*, QEvent*) {
            UpdateTabStops();
            return false;
        });
        ui.widget->installEventFilter(pResize);
        // The header's check box only keeps the width of the rows' marks.
        QSizePolicy keep = ui.checkBox->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        ui.checkBox->setSizePolicy(keep);
        ui.checkBox->hide();
        ui.labelSettings->setStyleSheet("QLabel { background-color : rgb(0,0,168); color: rgb(255,255,255); "
                                        "padding-top: 8px; padding-bottom: 8px; padding-left: 9px;}");
        ui.settingsWidget->addWidget(new CFluidSynthPlaybackSetupWidget(ui.settingsWidget));
        ui.settingsWidget->addWidget(new CVstPluginsManageWidget(ui.settingsWidget));
        ui.settingsWidget->addWidget(new QWidget(ui.settingsWidget));
    });
}

CMidiDeviceDialog::~CMidiDeviceDialog()
{
    // m_list has subclassed a control of this window, so it lets go before the window is
    // destroyed.
    m_list.Detach();
    DestroyWindow();
}

Ui::CMidiDeviceDlg* CMidiDeviceDialog::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CMidiDeviceDlg>() : nullptr;
}

void CMidiDeviceDialog::LoadPorts()
{
    // Rereads the mask as well as the ports, so a refresh drops check marks that were not applied.
    m_ports = BuildPortList();
    m_dwMask = GetSelectedOutputPorts();
}

BOOL CMidiDeviceDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    Ui::CMidiDeviceDlg* pForm = Form();
    if (pForm == nullptr)
        return TRUE;
    for (int i = 0; i < pForm->settingsWidget->count(); ++i) {
        // The blank last page is a plain QWidget, so the cast gives null and it is skipped.
        if (auto* pPage = dynamic_cast<IPlaybackSetupWidget*>(pForm->settingsWidget->widget(i)))
            pPage->Load();
    }
    // Subclassed once: a list that already has its control is left as it is.
    if (m_list.GetSafeHwnd() == nullptr) {
        m_list.SubclassDlgItem(IDC_PORT_LIST, this);
        m_list.EnableOwnerDraw();
    }
    UpdateTabStops();
    FillPortList();
    return TRUE;
}

void CMidiDeviceDialog::UpdateTabStops()
{
    if (Ui::CMidiDeviceDlg* pForm = Form()) {
        const int nNameStop = pForm->labelName->x();
        m_list.SetTabStops(1, &nNameStop);
    }
}

void CMidiDeviceDialog::FillPortList()
{
    Ui::CMidiDeviceDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    QListWidget* pList = pForm->listOutput;
    // Refilling would otherwise run OnSelChange on a half-built list; with the signal blocked,
    // UpdateSettingsPage is called once at the end.
    const QSignalBlocker blocker(pList);
    m_list.ResetContent();
    // The mapper, entry 0, is never listed.
    const int nEntries = std::min<int>(int(m_ports.size()), kMaxListedEntries);
    for (int i = 1; i < nEntries; ++i) {
        QString strName = QString::fromUtf8(m_ports[size_t(i)].GetCaps().szPname);
        if (strName.size() >= 9 && strName.contains("Soundfont"))
            strName = "Soundfont";
        const int nRow = m_list.AddString(QString("%1\t%2").arg(QChar(PortLetter(i)), strName).toUtf8().constData());
        // Row 0 is entry 1 and carries port index 0, which HighlightedPort reads back.
        m_list.SetItemUserData(nRow, i - 1);
        m_list.SetCheck(nRow, m_ports[size_t(i)].IsSelectedIn(m_dwMask));
    }
    if (pList->count() > 0)
        pList->setCurrentRow(0);
    UpdateSettingsPage();
}

int CMidiDeviceDialog::HighlightedPort() const
{
    Ui::CMidiDeviceDlg* pForm = Form();
    const QList<QListWidgetItem*> selected = pForm != nullptr ? pForm->listOutput->selectedItems() : QList<QListWidgetItem*>();
    return selected.isEmpty() ? -2 : int(m_list.GetItemUserData(pForm->listOutput->row(selected.front())));
}

bool CMidiDeviceDialog::IsPortSelected(int nPortIndex) const
{
    // HighlightedPort gives -2 for no row, so the lower bound keeps a caller's -2 from matching an
    // empty selection.
    return nPortIndex >= -1 && HighlightedPort() == nPortIndex;
}

void CMidiDeviceDialog::OnSelChange()
{
    UpdateSettingsPage();
}

void CMidiDeviceDialog::UpdateSettingsPage()
{
    Ui::CMidiDeviceDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    QStackedWidget* pPages = pForm->settingsWidget;
    const int nPort = HighlightedPort();
    // Ports 0 to 3 share one page, whose contents are exchanged as the row changes. Save therefore
    // runs on a change of row too, and those settings do not wait for Apply.
    if (nPort >= 0 && nPort < kFluidSynthDevices) {
        pPages->setCurrentIndex(kPageFluidSynth);
        auto* pPage = static_cast<CFluidSynthPlaybackSetupWidget*>(pPages->widget(kPageFluidSynth));
        // What was edited belongs to the device shown so far.
        pPage->Save();
        pPage->SetDeviceProperties(kPropFluidSynthSettings[nPort], kPropFluidSynthSoundfonts[nPort]);
    } else {
        pPages->setCurrentIndex(nPort == kVstPort ? kPageVst : kPageNone);
    }
    const QList<QListWidgetItem*> selected = pForm->listOutput->selectedItems();
    if (selected.isEmpty()) {
        pForm->labelSettings->hide();
        return;
    }
    // A row holding A, a tab and Soundfont becomes "Soundfont (Port A)"; a text without a tab
    // gives an empty label.
    const QStringList pieces = selected.front()->text().split('\t');
    pForm->labelSettings->setText(pieces.size() < 2 ? QString()
                                                     : pieces[1] + " (Port " + pieces[0] + ")");
    pForm->labelSettings->show();
}

void CMidiDeviceDialog::Apply()
{
    Ui::CMidiDeviceDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const WaitCursor wait;
    const IPropertiesOwner* pProperties = GetAppPointerSlot();
    // Read before the pages save, because saving may change this property and the comparison
    // further down needs the old value.
    const CString strVstBefore = pProperties != nullptr ? pProperties->GetString(PROP_VST_PLUGINS_IN_USE) : CString();
    for (int i = 0; i < pForm->settingsWidget->count(); ++i) {
        if (auto* pPage = dynamic_cast<IPlaybackSetupWidget*>(pForm->settingsWidget->widget(i)))
            pPage->Save();
    }
    // Playback needs an output: the first row when none is checked.
    if (m_list.GetCheckedCount() == 0 && m_list.GetCount() > 0)
        m_list.SetCheck(0, true);
    DWORD dwMask = 0;
    std::string strNames;
    for (int j = 0; j < m_list.GetCount(); ++j) {
        if (!m_list.GetCheck(j))
            continue;
        // Row j is entry j + 1, which holds as long as m_ports is not reloaded without refilling
        // the list.
        const CMidiPortInfo& port = m_ports[size_t(j) + 1];
        dwMask |= port.GetPortBit();
        // The full name, not the row's "Soundfont".
        strNames += std::string(port.GetCaps().szPname) + "\n";
    }
    m_dwMask = dwMask;
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, strNames.c_str());
    // This and the VST device are read before SetPorts, so that the state before and after the
    // switch can be compared.
    const bool bHadMap = HasMidiChannelMap();
    const CNativeSoundsDevice* pVstBefore = GetNativeSoundsDevice(kVstPort);
    bool bWorked = GetMidiChannelMap()->SetPorts(m_ports, dwMask);
    if (IWindowsApp* pApp = GetWindowsApp())
        pApp->OnMidiDevicesChanged();
    // An instrument device that was open plays another plug-in only once it
    // loads anew; one opened just now has loaded the new choice.
    CNativeSoundsDevice* pVst = GetNativeSoundsDevice(kVstPort);
    if (bWorked && pVst != nullptr && pVst == pVstBefore && pProperties != nullptr &&
        pProperties->GetString(PROP_VST_PLUGINS_IN_USE) != strVstBefore) {
        pVst->Close();
        bWorked = pVst->Open();
    }
    // A chosen plug-in that does not load leaves its port closed, and the
    // output silent.
    if (bWorked && m_ports.size() > size_t(kVstPort) + 1 && m_ports[size_t(kVstPort) + 1].IsSelectedIn(dwMask))
        bWorked = GetOpenPort16(m_ports[size_t(kVstPort) + 1].GetPortNumber()) != nullptr;
    // The message needs the VST row to be highlighted, not just checked, and a map that existed
    // before this call; in other cases a failure is not reported here.
    if (!bWorked && bHadMap && IsPortSelected(kVstPort))
        MessageBox(QCoreApplication::translate("CMidiDeviceDialog",
                                               "The plug-in you selected didn’t work for some reason. Pleased try "
                                               "another plug-in. There are lots of them out there.")
                       .toUtf8()
                       .constData());
}

void CMidiDeviceDialog::OnOK()
{
    // The dialog closes even when Apply has shown its message, since Apply returns no result.
    Apply();
    CDialog::OnOK();
}

void CMidiDeviceDialog::OnRefresh()
{
    LoadPorts();
    FillPortList();
}

} // namespace qv
