// The FluidSynth page of Playback Setup on the first device's settings
// (8364) and soundfont list (8363): Apply writes what the controls show,
// keeps pairs the page does not edit, stores the first listed bank in place
// of one FluidSynth does not offer, and without a chosen soundfont leaves
// the device's list as it was.
#include "MIDI/NativeSounds/FluidSynthPlaybackSetupWidget.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "SoundSettingsOwner.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QListWidget>

namespace qv {
namespace {

using test::SoundSettingsOwner;

constexpr PropertyId kSettings = 8364;
constexpr PropertyId kSoundfonts = 8363;

template <typename T>
T* PageChild(QWidget& page, const char* pszName)
{
    T* pChild = page.findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

TEST(FluidSynthPlaybackSetupWidget, ApplyWritesTheControlsIntoTheDevicesSettings)
{
    SoundSettingsOwner owner;
    CFluidSynthSettingsManager stored(kSettings);
    stored.Load();
    stored.SetString("audio.period-size", "64");
    stored.Save();

    CFluidSynthPlaybackSetupWidget page;
    page.Load();
    ASSERT_EQ(page.GetSettingsProperty(), kSettings);
    PageChild<QDoubleSpinBox>(page, "spinBoxSynthGain")->setValue(0.7);
    PageChild<QCheckBox>(page, "checkChorusEnable")->setChecked(false);
    auto* pBank = PageChild<QComboBox>(page, "comboBoxMidiBank");
    ASSERT_GT(pBank->count(), 1);
    pBank->setCurrentIndex(1);
    const std::string strBank = pBank->currentText().toStdString();
    page.Save();

    CFluidSynthSettingsManager reread(kSettings);
    reread.Load();
    EXPECT_EQ(reread.Get("synth.gain"), "0.700000");
    EXPECT_EQ(reread.Get("synth.chorus.active"), "0");
    EXPECT_EQ(reread.Get("synth.midi-bank-select"), strBank);
    // A pair the page does not edit stays.
    EXPECT_EQ(reread.Get("audio.period-size"), "64");
}

TEST(FluidSynthPlaybackSetupWidget, ABankFluidSynthDoesNotOfferBecomesTheFirstItOffers)
{
    SoundSettingsOwner owner;
    CFluidSynthSettingsManager stored(kSettings);
    stored.Load();
    stored.SetString("synth.midi-bank-select", "no-such-bank");
    stored.Save();
    CFluidSynthPlaybackSetupWidget page;
    page.Load();
    auto* pBank = PageChild<QComboBox>(page, "comboBoxMidiBank");
    ASSERT_GT(pBank->count(), 0);
    EXPECT_EQ(pBank->currentIndex(), 0);
    page.Save();
    CFluidSynthSettingsManager reread(kSettings);
    reread.Load();
    EXPECT_EQ(reread.Get("synth.midi-bank-select"), pBank->itemText(0).toStdString());
}

TEST(FluidSynthPlaybackSetupWidget, WithoutAChosenSoundfontTheDevicesListStays)
{
    SoundSettingsOwner owner;
    const CString strBefore = owner.GetString(kSoundfonts);
    CFluidSynthPlaybackSetupWidget page;
    page.Load();
    auto* pList = PageChild<QListWidget>(page, "listWidgetSoundfonts");
    pList->clearSelection();
    pList->setCurrentItem(nullptr);
    page.Save();
    EXPECT_EQ(owner.GetString(kSoundfonts), strBefore);
}

} // namespace
} // namespace qv
