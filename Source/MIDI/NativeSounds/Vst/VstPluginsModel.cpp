/*
 * Turns lists of VST instruments into property text and back, and decides whether a library may
 * join such a list. Parse and Serialise are counterparts over the three fields that Piece writes.
 * Probe loads a library just long enough to read its name and category; ProbeAndAdd passes the
 * resulting entry to a model, which may still refuse it.
 */
#include "MIDI/NativeSounds/Vst/VstPluginsModel.h"

#include "MIDI/NativeSounds/Vst/VstPlugin.h"

#include "Base/Logging.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace qv {

namespace {

constexpr size_t kVstRegistryValueLimit = 16383;

} // namespace

void CVstPluginsModel::Parse(const std::string& strText)
{
    Clear();
    // Empty pieces vanish, but empty fields count towards the three: "Organ|/a|2;;bad|x" gives one
    // entry, since "bad|x" has only two fields.
    const QStringList pieces = QString::fromStdString(strText).split(';', Qt::SkipEmptyParts);
    for (const QString& strPiece : pieces) {
        const QStringList fields = strPiece.split('|');
        if (fields.size() != 3)
            continue;
        bool bNumber = false;
        const int nFlags = fields[2].toInt(&bNumber, 10);
        if (!bNumber)
            continue;
        AddPlugin(std::make_unique<VstPlugin>(CString(fields[0]), CString(fields[1]), nFlags));
    }
}

std::string CVstPluginsModel::Piece(const VstPlugin& plugin)
{
    // Only the low eight flag bits are written: 258 becomes 2.
    return plugin.m_strName.ToStdString() + "|" + plugin.m_strPath.ToStdString() + "|" +
           std::to_string(plugin.m_nFlags & 0xFF);
}

void CVstPluginsModel::Serialise(std::string& strText) const
{
    strText.clear();
    for (int i = 0; i < rowCount(); ++i) {
        const auto* pPlugin = dynamic_cast<const VstPlugin*>(GetPlugin(i));
        if (pPlugin == nullptr)
            continue;
        if (!strText.empty())
            strText += ';';
        strText += Piece(*pPlugin);
    }
    // Reaching the limit only logs; the text is still handed back whole.
    if (strText.size() >= kVstRegistryValueLimit)
        LOG(WARNING) << "Registry property value size greater than 16383";
}

QString CVstPluginsModel::GetPath(int nRow) const
{
    return GetPathText(nRow).ToQString();
}

CString CVstPluginsModel::GetPathText(int nRow) const
{
    const auto* pPlugin = dynamic_cast<const VstPlugin*>(GetPlugin(nRow));
    return pPlugin != nullptr ? pPlugin->m_strPath : CString();
}

std::optional<CVstPluginsModel::VstPlugin> CVstPluginsModel::Probe(const CString& strPath)
{
    CVstPluginImpl module;
    if (!module.Load(strPath) || !module.Instantiate(false))
        return std::nullopt;
    CVstEffect& effect = module.GetEffect();
    CString strName;
    int nCategory = 0;
    // Both answers are needed before Close, after which the effect is gone.
    effect.GetEffectName(strName);
    effect.GetPlugCategory(nCategory);
    // The plug-in made its effect for us: it gets the close that frees it.
    effect.Close();
    if (nCategory != int(vst::kPlugCategorySynth)) {
        LOG(WARNING) << "Only adding plugin of type Music Device is allowed";
        return std::nullopt;
    }
    // A name is the entry's key and is written between separators.
    strName = CString(strName.ToQString().remove('|').remove(';').trimmed());
    // Trimming came last because removing separators can bare blanks. A name with nothing left
    // falls back to the file name: "/Lib/Organ.vst" gives "Organ.vst".
    if (strName.IsEmpty())
        strName = CString(strPath.ToQString().section('/', -1));
    return VstPlugin(strName, strPath, kFlagInstrument);
}

bool CVstPluginsModel::ProbeAndAdd(CNativePluginsModel& model, const CString& strPath)
{
    std::optional<VstPlugin> plugin = Probe(strPath);
    return plugin.has_value() && model.AddPlugin(plugin->Clone());
}

QString CVstPluginsModel::RefusedText()
{
    // Context and source text together are the key for the translation lookup, so changing either
    // loses the translation.
    return QCoreApplication::translate(
        "CVstPluginsManageWidget",
        "Your selection wasn\u2019t added. Only valid VST instrument plug-ins are accepted.");
}

} // namespace qv
