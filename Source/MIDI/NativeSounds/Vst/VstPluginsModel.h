// CVstPluginsModel: a list of VST instrument plug-ins in the text form of
// properties 8374 (known plug-ins) and 1824 (plug-ins in use): one piece per
// entry, "name|path|flags", the pieces joined with ";". A probing add admits
// only libraries that load as VST instruments.
#pragma once

#include "MIDI/NativeSounds/NativePluginsModel.h"

#include <optional>

namespace qv {

class CVstPluginsModel : public CNativePluginsModel {
public:
    struct VstPlugin : Plugin {
        VstPlugin(const CString& strName, const CString& strPath, int nFlags)
            : Plugin(strName, nFlags), m_strPath(strPath)
        {
        }
        std::unique_ptr<Plugin> Clone() const override { return std::make_unique<VstPlugin>(*this); }

        CString m_strPath;
    };

    using CNativePluginsModel::CNativePluginsModel;

    // Empties the model and adds each well-formed piece; others are skipped.
    void Parse(const std::string& strText) override;
    void Serialise(std::string& strText) const override;
    QString GetPath(int nRow) const override;
    CString GetPathText(int nRow) const;

    // Loads the library with the probe callback and adds it as an instrument
    // entry named after the effect; FALSE (and a warning for another
    // category) when it is no VST instrument or the name is taken.
    static bool ProbeAndAdd(CNativePluginsModel& model, const CString& strPath);
    // The entry a library would make (name, path, flags 2), or none when it
    // does not load as a VST instrument.
    static std::optional<VstPlugin> Probe(const CString& strPath);
    // "Your selection wasn't added. Only valid VST instrument plug-ins are
    // accepted.", translated.
    static QString RefusedText();
    // One entry's piece of the text form.
    static std::string Piece(const VstPlugin& plugin);
};

} // namespace qv
