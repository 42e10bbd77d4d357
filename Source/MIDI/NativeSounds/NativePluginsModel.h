// CNativePluginsModel: a list of sound plug-ins kept in one string property,
// shown in list views. Names are unique; the entry marked as the default
// (flag bit 0) comes first, the others follow in byte order of their names.
// A derived model gives the text form and the plug-in's path.
#pragma once

#include "MIDI/NativeSounds/PropertyStringManager.h"

#include "Mac/MacMFC/Strings/CString.h"

#include <QtCore/QAbstractListModel>

#include <memory>
#include <string>
#include <vector>

namespace qv {

class CNativePluginsModel : public QAbstractListModel, public CPropertyStringManager {
public:
    static constexpr int kFlagDefault = 1;
    static constexpr int kFlagInstrument = 2;

    struct Plugin {
        Plugin() = default;
        Plugin(const CString& strName, int nFlags) : m_strName(strName), m_nFlags(nFlags) {}
        virtual ~Plugin() = default;
        virtual std::unique_ptr<Plugin> Clone() const { return std::make_unique<Plugin>(*this); }

        CString m_strName;
        int m_nFlags = 0;
    };

    explicit CNativePluginsModel(PropertyId nPropertyId, QObject* pParent = nullptr);
    ~CNativePluginsModel() override;

    // The entry's path, for the tool tip and for loading.
    virtual QString GetPath(int nRow) const = 0;
    virtual QString GetToolTip(int nRow) const { return GetPath(nRow); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;

    // FALSE (the entry dropped) when the name is taken. A default entry
    // replaces the one before it at the top.
    bool AddPlugin(std::unique_ptr<Plugin> pPlugin);
    int IndexOf(const CString& strName) const;
    QModelIndex ModelIndexOf(const CString& strName) const;
    void RemoveByName(const CString& strName);
    void RemoveAt(const QModelIndex& index);
    void Clear();
    const Plugin* GetPlugin(int nRow) const;
    // The entries sharing a bit with the mask, in order; all for 0.
    std::vector<const Plugin*> GetPlugins(int nMask) const;

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

} // namespace qv
