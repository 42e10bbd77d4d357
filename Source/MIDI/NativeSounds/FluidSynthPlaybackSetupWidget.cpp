/*
 * Shows and edits one FluidSynth device's stored settings and soundfont. Load fills the form in
 * two passes: first the limits and choices FluidSynth itself reports, then the stored values. Save
 * goes the other way, from the form into the settings and soundfont managers and from there into
 * the properties. SetDeviceProperties swaps both managers for another device's and loads again.
 * Load has to run before Save, so that form and managers agree.
 */
#include "MIDI/NativeSounds/FluidSynthPlaybackSetupWidget.h"

#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsLibraryDlg.h"

#include "ui_FluidSynthPlaybackSetupWidget.h"

#include <fluidsynth.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <cstdlib>

namespace qv {

namespace {

// These strings are FluidSynth's setting names and also the keys of the stored text, so they have
// to match the ones RegisterFluidSynthSettingsDefault writes.
constexpr const char* kGain = "synth.gain";
constexpr const char* kBankSelect = "synth.midi-bank-select";
constexpr const char* kChorusActive = "synth.chorus.active";
constexpr const char* kChorusDepth = "synth.chorus.depth";
constexpr const char* kChorusLevel = "synth.chorus.level";
constexpr const char* kChorusVoices = "synth.chorus.nr";
constexpr const char* kChorusSpeed = "synth.chorus.speed";

// FluidSynth calls this once per option. The cast holds only because Load passes the combo box
// itself as pData.
void AddBankOption(void* pData, const char*, const char* pszOption)
{
    static_cast<QComboBox*>(pData)->addItem(QString::fromUtf8(pszOption));
}

// The range FluidSynth gives a number setting; the box is usable only
// when FluidSynth knows the setting.
void SetNumberRange(fluid_settings_t* pSettings, const char* pszName, QDoubleSpinBox* pBox)
{
    double dMin = 0.0;
    double dMax = 0.0;
    // On failure the box keeps the range it already had.
    if (fluid_settings_getnum_range(pSettings, pszName, &dMin, &dMax) == FLUID_OK)
        pBox->setRange(dMin, dMax);
}

// Get returns an empty string for an absent name, which selects the default. Text that does not
// start with a number reads as 0, not as the default.
double StoredNumber(const CFluidSynthSettingsManager& settings, const char* pszName, double dDefault)
{
    const std::string strValue = settings.Get(pszName);
    return strValue.empty() ? dDefault : std::strtod(strValue.c_str(), nullptr);
}

} // namespace

CFluidSynthPlaybackSetupWidget::CFluidSynthPlaybackSetupWidget(QWidget* pParent)
    : QVQtFormWidget(new QVQtDialogUIImpl<Ui::CFluidSynthPlaybackSetupWidget>, pParent)
    , m_library(PROP_SOUNDFONT_LIBRARY)
    , m_settings(kPropFluidSynthSettings[0])
    , m_soundfonts(kPropFluidSynthSoundfonts[0])
{
    connect(Form()->btnSoundfontLibrary, &QPushButton::clicked, this, [this] { OnSoundfontLibrary(); });
}

CFluidSynthPlaybackSetupWidget::~CFluidSynthPlaybackSetupWidget() = default;

Ui::CFluidSynthPlaybackSetupWidget* CFluidSynthPlaybackSetupWidget::Form()
{
    return GetForm<Ui::CFluidSynthPlaybackSetupWidget>();
}

void CFluidSynthPlaybackSetupWidget::Load()
{
    Ui::CFluidSynthPlaybackSetupWidget& ui = *Form();
    // What FluidSynth offers: ranges, the chorus it knows and the bank
    // select styles, from a settings object of its own.
    fluid_settings_t* pDefaults = new_fluid_settings();
    // Ranges have to be set before the stored values below, because a spin box clamps what
    // setValue gives it: with a maximum of 10, a stored 12 would show as 10.
    SetNumberRange(pDefaults, kGain, ui.spinBoxSynthGain);
    const std::pair<const char*, QDoubleSpinBox*> chorus[] = {
        {kChorusDepth, ui.spinBoxChorusDepth}, {kChorusLevel, ui.spinBoxChorusLevel}, {kChorusSpeed, ui.spinBoxChorusSpeed}};
    for (const auto& [pszName, pBox] : chorus) {
        SetNumberRange(pDefaults, pszName, pBox);
        pBox->setEnabled(fluid_settings_get_type(pDefaults, pszName) != FLUID_NO_TYPE);
    }
    int nMinVoices = 0;
    int nMaxVoices = 0;
    if (fluid_settings_getint_range(pDefaults, kChorusVoices, &nMinVoices, &nMaxVoices) == FLUID_OK)
        ui.spinBoxChorusVoices->setRange(nMinVoices, nMaxVoices);
    ui.spinBoxChorusVoices->setEnabled(fluid_settings_get_type(pDefaults, kChorusVoices) != FLUID_NO_TYPE);
    // Load runs again for each device shown; without the clear the styles would be listed twice.
    ui.comboBoxMidiBank->clear();
    fluid_settings_foreach_option(pDefaults, kBankSelect, ui.comboBoxMidiBank, &AddBankOption);
    delete_fluid_settings(pDefaults);

    m_settings.Load();
    // The box's present value serves as default, so a setting missing from the stored text leaves
    // its box unchanged.
    ui.spinBoxSynthGain->setValue(StoredNumber(m_settings, kGain, ui.spinBoxSynthGain->value()));
    ui.spinBoxChorusDepth->setValue(StoredNumber(m_settings, kChorusDepth, ui.spinBoxChorusDepth->value()));
    ui.spinBoxChorusLevel->setValue(StoredNumber(m_settings, kChorusLevel, ui.spinBoxChorusLevel->value()));
    ui.spinBoxChorusSpeed->setValue(StoredNumber(m_settings, kChorusSpeed, ui.spinBoxChorusSpeed->value()));
    ui.spinBoxChorusVoices->setValue(int(StoredNumber(m_settings, kChorusVoices, ui.spinBoxChorusVoices->value())));
    // Unlike the boxes, a missing entry here means off: the default 0 is not above 0.
    ui.checkChorusEnable->setChecked(StoredNumber(m_settings, kChorusActive, 0) > 0);
    // A stored style FluidSynth does not list leaves its first one.
    const int nBank = ui.comboBoxMidiBank->findText(QString::fromStdString(m_settings.Get(kBankSelect)));
    ui.comboBoxMidiBank->setCurrentIndex(nBank >= 0 ? nBank : 0);
    FillSoundfonts();
}

void CFluidSynthPlaybackSetupWidget::FillSoundfonts()
{
    QListWidget* pList = Form()->listWidgetSoundfonts;
    m_library.FillList(pList);
    m_soundfonts.Load();
    // Only the first entry of the device's list counts. GetPath gives built-in soundfonts their
    // resources path, as FillList does for the items, so a bare name and a full path stored for
    // the same built-in file compare equal. An empty list gives an empty path, which normally
    // matches no item and leaves row 0.
    const QString strPath = QString::fromStdString(m_soundfonts.GetPath(0));
    int nRow = 0;
    for (int i = 0; i < pList->count(); ++i) {
        if (pList->item(i)->data(Qt::UserRole).toString() == strPath) {
            nRow = i;
            break;
        }
    }
    if (pList->count() > 0)
        pList->setCurrentRow(nRow);
}

void CFluidSynthPlaybackSetupWidget::Save()
{
    Ui::CFluidSynthPlaybackSetupWidget& ui = *Form();
    // The setters replace single entries, so settings loaded from the property that this page does
    // not show are stored again unchanged.
    m_settings.SetFloat(kGain, ui.spinBoxSynthGain->value());
    m_settings.SetString(kBankSelect, ui.comboBoxMidiBank->currentText().toStdString());
    m_settings.SetInt(kChorusActive, ui.checkChorusEnable->isChecked() ? 1 : 0);
    m_settings.SetFloat(kChorusDepth, ui.spinBoxChorusDepth->value());
    m_settings.SetFloat(kChorusLevel, ui.spinBoxChorusLevel->value());
    m_settings.SetInt(kChorusVoices, ui.spinBoxChorusVoices->value());
    m_settings.SetFloat(kChorusSpeed, ui.spinBoxChorusSpeed->value());
    m_settings.Save();
    // A device plays the one soundfont chosen here; without a choice its
    // list stays as it is.
    if (QListWidgetItem* pItem = ui.listWidgetSoundfonts->currentItem(); pItem != nullptr && pItem->isSelected()) {
        // AddFile appends, so the old entries have to go first for the choice to become entry 0,
        // the one FillSoundfonts reads back.
        m_soundfonts.Clear();
        m_soundfonts.AddFile(pItem->data(Qt::UserRole).toString().toStdString());
        m_soundfonts.Save();
    }
}

void CFluidSynthPlaybackSetupWidget::SetDeviceProperties(PropertyId nSettingsProperty, PropertyId nSoundfontsProperty)
{
    // Values edited for the previous device and not saved are dropped here, as Load refills the
    // whole form.
    m_settings = CFluidSynthSettingsManager(nSettingsProperty);
    m_soundfonts = CFluidSynthSoundfontsManager(nSoundfontsProperty);
    Load();
}

void CFluidSynthPlaybackSetupWidget::OnSoundfontLibrary()
{
    CFluidSynthSoundfontsLibraryDlg dialog;
    // Only the soundfont list is refilled, so unsaved values in the other controls survive. The
    // selection returns to the device's stored soundfont.
    if (dialog.DoModal() == IDOK)
        FillSoundfonts();
}

} // namespace qv
