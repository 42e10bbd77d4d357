// The stored settings of the FluidSynth devices: each device keeps a settings
// string (FluidSynth setting names with their values) and a soundfont list in
// application properties, and one more property holds the soundfont library
// the user chooses from.
//
// Settings text: "name:value" pairs in byte order of their names, joined with
// ";". Soundfont text: entries joined with ";", each either the bare name of
// a built-in soundfont or a full path.
#pragma once

#include "MIDI/NativeSounds/PropertyStringManager.h"

#include <map>
#include <string>
#include <vector>

class QListWidget;

namespace qv {

// Settings strings of devices 0 to 3.
inline constexpr PropertyId kPropFluidSynthSettings[4] = {8364, 8380, 8382, 8384};
// Soundfont lists of devices 0 to 3.
inline constexpr PropertyId kPropFluidSynthSoundfonts[4] = {8363, 8379, 8381, 8383};

class CFluidSynthSettingsManager : public CPropertyStringManager {
public:
    explicit CFluidSynthSettingsManager(PropertyId nPropertyId) : CPropertyStringManager(nPropertyId) {}

    // Pieces without a ':' are ignored; fields after the second are too.
    void Parse(const std::string& strText) override;
    void Serialise(std::string& strText) const override;

    bool Has(const std::string& strName) const;
    // Empty when absent.
    std::string Get(const std::string& strName) const;
    void SetString(const std::string& strName, const std::string& strValue);
    void SetInt(const std::string& strName, int nValue);
    // Six decimals ("%f").
    void SetFloat(const std::string& strName, double dValue);

    // Name order, as stored.
    const std::map<std::string, std::string>& GetSettings() const { return m_settings; }

private:
    std::map<std::string, std::string> m_settings;
};

class CFluidSynthSoundfontsManager : public CPropertyStringManager {
public:
    // The soundfonts the program names itself, in the library's order.
    static const char* const kBuiltInNames[3];

    explicit CFluidSynthSoundfontsManager(PropertyId nPropertyId) : CPropertyStringManager(nPropertyId) {}

    void Parse(const std::string& strText) override;
    void Serialise(std::string& strText) const override;

    int GetCount() const { return int(m_entries.size()); }
    bool IsBuiltIn(int nIndex) const;
    // For a built-in entry its resources path, for another the entry itself;
    // empty beyond the list.
    std::string GetPath(int nIndex) const;
    // What the lists show of an entry: the part after its last '/'.
    std::string GetDisplayName(int nIndex) const;
    // Appends the bare file name when it is a built-in one, else the path.
    void AddFile(const std::string& strPath);
    void Clear() { m_entries.clear(); }
    // The three built-in names, in the library's order.
    void SetDefaults();
    // Load, then one item per entry: its display name, GetPath as the item's
    // user data, and as tool tip for entries that are not built in.
    void FillList(QListWidget* pList);

    const std::vector<std::string>& GetEntries() const { return m_entries; }

    // The application's folder + "/resources/" + the name.
    static std::string GetResourcesPath(const std::string& strName);
    // The file a device loads for a path: the path itself, except that the
    // resources path of a built-in soundfont that is not there becomes the
    // system's General MIDI soundfont (Debian installs one under
    // /usr/share/sounds/sf2), so that a device sounds without a path typed
    // by the user.
    static std::string ResolveSoundfontFile(const std::string& strPath);
    static bool IsBuiltInName(const std::string& strName);

private:
    std::vector<std::string> m_entries;
};

// Registers the stored form of the seven default settings as the default of
// a device's settings property.
void RegisterFluidSynthSettingsDefault(IPropertiesOwner& owner, PropertyId nPropertyId);
// Registers the defaults of the four soundfont lists and of the library.
void RegisterSoundfontDefaults(IPropertiesOwner& owner);

// The pieces of a text between ';' separators: an empty piece between two
// separators is kept, a final separator adds none.
std::vector<std::string> SplitSoundSettingsText(const std::string& strText, char chSeparator);

} // namespace qv
