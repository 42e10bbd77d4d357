// The stored forms of the FluidSynth devices' settings and soundfont lists:
// parsing, the defaults, and how built-in soundfonts resolve.
#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "SoundSettingsOwner.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtWidgets/QListWidget>

namespace qv {
namespace {

using test::SoundSettingsOwner;

// Checks how FluidSynth settings and soundfont lists pass between their stored property text and
// the managers' own forms. Tests that read a property first build a SoundSettingsOwner, which
// registers the defaults and stands as the application for its life, so it is declared before the
// manager whose Load and Save depend on it. Tests that only call Parse or AddFile need no owner,
// as the text comes straight from the test. The numeric constructor argument picks the property a
// manager works on.
TEST(FluidSynthSettings, TheDefaultStringHoldsTheSevenSettingsInNameOrderAndSerialisesBackTheSame)
{
    SoundSettingsOwner owner;
    const std::string strStored = owner.GetString(8380).ToStdString();
    EXPECT_EQ(strStored, "synth.chorus.active:1;synth.chorus.depth:8.000000;synth.chorus.level:2.000000;"
                         "synth.chorus.nr:3;synth.chorus.speed:0.300000;synth.gain:1.000000;"
                         "synth.midi-bank-select:gs");
    CFluidSynthSettingsManager settings(8380);
    settings.Load();
    EXPECT_EQ(settings.GetSettings().size(), 7u);
    EXPECT_EQ(settings.Get("synth.gain"), "1.000000");
    std::string strAgain;
    settings.Serialise(strAgain);
    // Byte-for-byte equality matters: floats keep six decimals and integers none, so loading and
    // saving without a change leaves the stored text alone.
    EXPECT_EQ(strAgain, strStored);

    // Save and Load through the property keep what was set.
    settings.SetInt("synth.chorus.nr", -4);
    settings.SetFloat("synth.gain", 0.5);
    settings.Save();
    // A second manager on the same property sees only what Save wrote, so values held in the first
    // one's memory cannot satisfy the checks.
    CFluidSynthSettingsManager reread(8380);
    reread.Load();
    EXPECT_EQ(reread.Get("synth.chorus.nr"), "-4");
    EXPECT_EQ(reread.Get("synth.gain"), "0.500000");
    EXPECT_FALSE(reread.Has("audio.driver"));
    // Get answers an empty string for an absent name, so Has is the way to tell absent from empty.
    EXPECT_EQ(reread.Get("audio.driver"), "");
}

TEST(FluidSynthSettings, PiecesWithoutAColonAndFieldsAfterTheSecondAreIgnored)
{
    CFluidSynthSettingsManager settings(8364);
    // Set beforehand to show that Parse replaces the map instead of merging into it: left.over is
    // not in the expected result.
    settings.SetString("left.over", "x");
    // Split at semicolons this gives three pieces. "lonely" has no colon and is dropped, and
    // "audio.driver:file:extra" keeps "file" only. The gain stays the text "0.7", not reformatted
    // to six decimals.
    settings.Parse("synth.gain:0.7;lonely;audio.driver:file:extra");
    EXPECT_EQ(settings.GetSettings(),
              (std::map<std::string, std::string>{{"audio.driver", "file"}, {"synth.gain", "0.7"}}));
}

TEST(FluidSynthSoundfonts, EntriesSplitAtSemicolonsKeepingEmptyMiddlePiecesOnly)
{
    // A trailing semicolon ends the last entry and does not start an empty one, while two in a row
    // keep an empty entry between their neighbours, so "a.sf2;;b.sf2" gives three entries.
    const struct {
        const char* pszText;
        std::vector<std::string> entries;
    } cases[] = {
        {"", {}},
        {"a.sf2;", {"a.sf2"}},
        {"a.sf2;;b.sf2", {"a.sf2", "", "b.sf2"}},
        {"/x/a.sf2;FluidR3_GM.sf2", {"/x/a.sf2", "FluidR3_GM.sf2"}},
    };
    for (const auto& c : cases) {
        CFluidSynthSoundfontsManager soundfonts(8363);
        soundfonts.Parse(c.pszText);
        EXPECT_EQ(soundfonts.GetEntries(), c.entries) << c.pszText;
    }
}

TEST(FluidSynthSoundfonts, ABuiltInFileIsStoredByNameAndAnyOtherByPath)
{
    CFluidSynthSoundfontsManager soundfonts(8363);
    // Only the file name decides: the folder is dropped, and GetPath(0) below leads to the
    // resources path, not back to /somewhere/else.
    soundfonts.AddFile("/somewhere/else/FluidR3_GM.sf2");
    soundfonts.AddFile("/home/me/Strings.sf2");
    EXPECT_EQ(soundfonts.GetEntries(), (std::vector<std::string>{"FluidR3_GM.sf2", "/home/me/Strings.sf2"}));
    EXPECT_TRUE(soundfonts.IsBuiltIn(0));
    EXPECT_FALSE(soundfonts.IsBuiltIn(1));
    // Index 2 is one past the end. It answers false here and an empty path below.
    EXPECT_FALSE(soundfonts.IsBuiltIn(2));
    EXPECT_EQ(soundfonts.GetPath(0), CFluidSynthSoundfontsManager::GetResourcesPath("FluidR3_GM.sf2"));
    EXPECT_EQ(soundfonts.GetPath(1), "/home/me/Strings.sf2");
    EXPECT_EQ(soundfonts.GetPath(2), "");
}

// The program ships no soundfont of its own: the resources path of a built-in
// name (the stored default) finds the system's General MIDI soundfont.
TEST(FluidSynthSoundfonts, TheDefaultsFindTheSystemsGeneralMidiSoundfont)
{
    SoundSettingsOwner owner;
    EXPECT_EQ(owner.GetString(PROP_SOUNDFONT_LIBRARY).ToStdString(),
              "FluidR3_GM.sf2;SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2;GeneralUser_GS_v1.442.sf2");
    // This property holds a full resources path, unlike the library above, which stores bare
    // names.
    EXPECT_EQ(owner.GetString(8379).ToStdString(),
              CFluidSynthSoundfontsManager::GetResourcesPath("SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2"));
    CFluidSynthSoundfontsManager device(8363);
    device.Load();
    ASSERT_EQ(device.GetCount(), 1);
    EXPECT_EQ(device.GetPath(0), CFluidSynthSoundfontsManager::GetResourcesPath("FluidR3_GM.sf2"));
    // The resources path is only a name to look up; resolving it gives a file that exists. The
    // test therefore needs a General MIDI soundfont installed under /usr/share/sounds/sf2/.
    const std::string strPath = CFluidSynthSoundfontsManager::ResolveSoundfontFile(device.GetPath(0));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(strPath)).isFile()) << strPath;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(strPath.rfind("/usr/share/sounds/sf2/", 0), 0u) << strPath;
    // A path outside the resources folder comes back as it is, even though its file name is a
    // built-in one.
    EXPECT_EQ(CFluidSynthSoundfontsManager::ResolveSoundfontFile("/elsewhere/FluidR3_GM.sf2"),
              "/elsewhere/FluidR3_GM.sf2");
}

TEST(FluidSynthSoundfonts, FillListShowsNamesWithPathsAsDataAndToolTipsForOwnFiles)
{
    SoundSettingsOwner owner;
    owner.SetString(PROP_SOUNDFONT_LIBRARY, "GeneralUser_GS_v1.442.sf2;/data/Organ.sf2");
    CFluidSynthSoundfontsManager library(PROP_SOUNDFONT_LIBRARY);
    QListWidget list;
    // FillList must clear the list first: with this item kept, the count would be 3.
    list.addItem("stale");
    library.FillList(&list);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "GeneralUser_GS_v1.442.sf2");
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toString().toStdString(),
              CFluidSynthSoundfontsManager::GetResourcesPath("GeneralUser_GS_v1.442.sf2"));
    EXPECT_TRUE(list.item(0)->toolTip().isEmpty());
    EXPECT_EQ(list.item(1)->text(), "Organ.sf2");
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toString(), "/data/Organ.sf2");
    EXPECT_EQ(list.item(1)->toolTip(), "/data/Organ.sf2");
}

} // namespace
} // namespace qv
