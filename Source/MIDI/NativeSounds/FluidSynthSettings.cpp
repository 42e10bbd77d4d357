/*
 * Converts the FluidSynth devices' settings and soundfont lists between stored text and memory,
 * and registers their defaults. Both managers split text with SplitSoundSettingsText and join it
 * again with JoinSoundSettingsPieces. Built-in soundfonts are kept as bare names where possible
 * and become full paths only in GetPath, while ResolveSoundfontFile picks the file to load.
 * Nothing is escaped, so a name, value or path must not contain a separator of its text.
 */
#include "MIDI/NativeSounds/FluidSynthSettings.h"

#include "Ids/PropertyIds.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QListWidget>

#include <cstdio>

namespace qv {

namespace {

// Debian's General MIDI soundfont (an alternative that the soundfont packages
// point at their own file), then the files of the two packages that provide it.
const char* const kSystemGmSoundfonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// A path without '/' is returned whole, and one ending in '/' gives an empty name.
std::string SoundfontFileNamePart(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// No separator follows the last piece. A list holding just one empty piece gives empty text, which
// splits back into no pieces.
std::string JoinSoundSettingsPieces(const std::vector<std::string>& pieces)
{
    std::string strText;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            strText += ';';
        strText += pieces[i];
    }
    return strText;
}

} // namespace

std::vector<std::string> SplitSoundSettingsText(const std::string& strText, char chSeparator)
{
    // Splitting always yields at least one piece, so last() is valid even for empty text, whose
    // single empty piece is then removed. "a;;b;" splits into "a", "", "b", "" and comes out as
    // "a", "", "b".
    QStringList pieces = QString::fromStdString(strText).split(QChar(chSeparator));
    // A final separator ends the last piece rather than starting an empty one.
    if (pieces.last().isEmpty())
        pieces.removeLast();
    std::vector<std::string> result;
    for (const QString& strPiece : pieces)
        result.push_back(strPiece.toStdString());
    return result;
}

// ---------------------------------------------------------------- settings

void CFluidSynthSettingsManager::Parse(const std::string& strText)
{
    m_settings.clear();
    for (const std::string& strPiece : SplitSoundSettingsText(strText, ';')) {
        const std::vector<std::string> fields = SplitSoundSettingsText(strPiece, ':');
        // "synth.gain:1.000000" gives two fields and is kept. "synth.gain:" gives only one, since
        // the empty last field is dropped, so a setting with an empty value does not survive
        // storing. When a name occurs twice, the later value wins.
        if (fields.size() >= 2)
            m_settings[fields[0]] = fields[1];
    }
}

void CFluidSynthSettingsManager::Serialise(std::string& strText) const
{
    std::vector<std::string> pieces;
    // The map is sorted by name, so equal settings give equal text whatever order they were set
    // in.
    for (const auto& [strName, strValue] : m_settings)
        pieces.push_back(strName + ":" + strValue);
    strText = JoinSoundSettingsPieces(pieces);
}

bool CFluidSynthSettingsManager::Has(const std::string& strName) const
{
    return m_settings.count(strName) != 0;
}

std::string CFluidSynthSettingsManager::Get(const std::string& strName) const
{
    const auto it = m_settings.find(strName);
    // An absent name and an empty value look the same here; Has tells them apart.
    return it != m_settings.end() ? it->second : std::string();
}

void CFluidSynthSettingsManager::SetString(const std::string& strName, const std::string& strValue)
{
    m_settings[strName] = strValue;
}

void CFluidSynthSettingsManager::SetInt(const std::string& strName, int nValue)
{
    m_settings[strName] = std::to_string(nValue);
}

void CFluidSynthSettingsManager::SetFloat(const std::string& strName, double dValue)
{
    char buffer[64];
    // 0.3 is stored as "0.300000"; anything finer than six decimals is rounded away.
    std::snprintf(buffer, sizeof buffer, "%f", dValue);
    m_settings[strName] = buffer;
}

void RegisterFluidSynthSettingsDefault(IPropertiesOwner& owner, PropertyId nPropertyId)
{
    // This manager only formats the text and is neither loaded nor saved. The result begins
    // "synth.chorus.active:1;synth.chorus.depth:8.000000" and ends with
    // "synth.midi-bank-select:gs", the same form a saved property has.
    CFluidSynthSettingsManager defaults(nPropertyId);
    defaults.SetFloat("synth.gain", 1.0);
    defaults.SetString("synth.midi-bank-select", "gs");
    defaults.SetInt("synth.chorus.active", 1);
    defaults.SetFloat("synth.chorus.depth", 8.0);
    defaults.SetFloat("synth.chorus.level", 2.0);
    defaults.SetInt("synth.chorus.nr", 3);
    defaults.SetFloat("synth.chorus.speed", 0.3);
    std::string strText;
    defaults.Serialise(strText);
    owner.RegisterString(nPropertyId, TRUE, CString(strText), FALSE);
}

// ---------------------------------------------------------------- soundfonts

const char* const CFluidSynthSoundfontsManager::kBuiltInNames[3] = {
    "FluidR3_GM.sf2", "SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2", "GeneralUser_GS_v1.442.sf2"};

// Compares the whole string with regard to case, so a full path is never a built-in name; callers
// cut off the folder first.
bool CFluidSynthSoundfontsManager::IsBuiltInName(const std::string& strName)
{
    for (const char* pszName : kBuiltInNames) {
        if (strName == pszName)
            return true;
    }
    return false;
}

std::string CFluidSynthSoundfontsManager::GetResourcesPath(const std::string& strName)
{
    // Qt knows the application's folder only once the application object exists, so paths, and the
    // defaults made from them, have to be asked for after that.
    return QCoreApplication::applicationDirPath().toStdString() + "/resources/" + strName;
}

std::string CFluidSynthSoundfontsManager::ResolveSoundfontFile(const std::string& strPath)
{
    const std::string strName = SoundfontFileNamePart(strPath);
    // Only a built-in soundfont's own resources path can be replaced, and only when no file is
    // there. A missing file of the same name in another folder keeps its path, so the user's
    // choice is not silently swapped.
    if (!IsBuiltInName(strName) || strPath != GetResourcesPath(strName) ||
        QFileInfo(QString::fromStdString(strPath)).isFile())
        return strPath;
    // The first file present wins. All built-in names share this list, so devices with different
    // built-in soundfonts may end up playing the same file.
    for (const char* pszSystem : kSystemGmSoundfonts) {
        if (QFileInfo(QString::fromUtf8(pszSystem)).isFile())
            return pszSystem;
    }
    // With no system soundfont either, the original path goes back to the caller.
    return strPath;
}

void CFluidSynthSoundfontsManager::Parse(const std::string& strText)
{
    m_entries = SplitSoundSettingsText(strText, ';');
}

void CFluidSynthSoundfontsManager::Serialise(std::string& strText) const
{
    strText = JoinSoundSettingsPieces(m_entries);
}

bool CFluidSynthSoundfontsManager::IsBuiltIn(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() && IsBuiltInName(m_entries[size_t(nIndex)]);
}

std::string CFluidSynthSoundfontsManager::GetPath(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return std::string();
    const std::string& strEntry = m_entries[size_t(nIndex)];
    // With the program in /opt/app, the entry "FluidR3_GM.sf2" becomes
    // "/opt/app/resources/FluidR3_GM.sf2".
    return IsBuiltInName(strEntry) ? GetResourcesPath(strEntry) : strEntry;
}

std::string CFluidSynthSoundfontsManager::GetDisplayName(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? SoundfontFileNamePart(m_entries[size_t(nIndex)]) : std::string();
}

void CFluidSynthSoundfontsManager::AddFile(const std::string& strPath)
{
    const std::string strName = SoundfontFileNamePart(strPath);
    // A bare name keeps the entry valid when the program's folder moves, because GetPath works out
    // the folder anew each time.
    m_entries.push_back(IsBuiltInName(strName) ? strName : strPath);
}

void CFluidSynthSoundfontsManager::SetDefaults()
{
    m_entries.assign(std::begin(kBuiltInNames), std::end(kBuiltInNames));
}

void CFluidSynthSoundfontsManager::FillList(QListWidget* pList)
{
    // Loading comes before the null test, so the entries are refreshed even without a list to
    // fill.
    Load();
    if (pList == nullptr)
        return;
    pList->clear();
    for (int i = 0; i < GetCount(); ++i) {
        const QString strPath = QString::fromStdString(GetPath(i));
        // Passing the list to the constructor appends the item and hands its ownership to the
        // list.
        auto* pItem = new QListWidgetItem(QString::fromStdString(GetDisplayName(i)), pList);
        pItem->setData(Qt::UserRole, strPath);
        if (!IsBuiltIn(i))
            pItem->setToolTip(strPath);
    }
}

void RegisterSoundfontDefaults(IPropertiesOwner& owner)
{
    using Names = CFluidSynthSoundfontsManager;
    // There are four devices but three built-in soundfonts, so the last device uses the first one
    // again. The order matches kPropFluidSynthSoundfonts.
    const char* const deviceDefaults[4] = {Names::kBuiltInNames[0], Names::kBuiltInNames[1], Names::kBuiltInNames[2],
                                           Names::kBuiltInNames[0]};
    // Devices get the full resources path, the form ResolveSoundfontFile recognises, while the
    // library below stores bare names. GetPath returns the same path for both.
    for (int i = 0; i < 4; ++i)
        owner.RegisterString(kPropFluidSynthSoundfonts[i], TRUE,
                             CString(Names::GetResourcesPath(deviceDefaults[i])), FALSE);
    CFluidSynthSoundfontsManager library(PROP_SOUNDFONT_LIBRARY);
    library.SetDefaults();
    std::string strText;
    library.Serialise(strText);
    owner.RegisterString(PROP_SOUNDFONT_LIBRARY, TRUE, CString(strText), FALSE);
}

} // namespace qv
