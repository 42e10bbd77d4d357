/*
 * Keeps named plug-in entries in a fixed order and presents them to Qt as the rows of a list.
 * AddPlugin alone decides where an entry stands; lookups go by name, from the top. Each change to
 * m_plugins is wrapped in Qt's begin and end calls, which attached views need to keep their rows
 * and selection right.
 */
#include "MIDI/NativeSounds/NativePluginsModel.h"

#include <cstring>

namespace qv {

CNativePluginsModel::CNativePluginsModel(PropertyId nPropertyId, QObject* pParent)
    : QAbstractListModel(pParent), CPropertyStringManager(nPropertyId)
{
}

CNativePluginsModel::~CNativePluginsModel() = default;

int CNativePluginsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: Qt also asks for the rows below an entry, and there are none.
    return parent.isValid() ? 0 : int(m_plugins.size());
}

QVariant CNativePluginsModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    if (nRole == Qt::DisplayRole)
        return m_plugins[size_t(index.row())]->m_strName.ToQString();
    if (nRole == Qt::ToolTipRole)
        return GetToolTip(index.row());
    return QVariant();
}

bool CNativePluginsModel::AddPlugin(std::unique_ptr<Plugin> pPlugin)
{
    if (!pPlugin || IndexOf(pPlugin->m_strName) >= 0)
        return false;
    int nRow = 0;
    if ((pPlugin->m_nFlags & kFlagDefault) != 0) {
        // There is one default at most: the old one is dropped, not sorted in among the others.
        if (!m_plugins.empty() && (m_plugins.front()->m_nFlags & kFlagDefault) != 0) {
            beginRemoveRows(QModelIndex(), 0, 0);
            m_plugins.erase(m_plugins.begin());
            endRemoveRows();
        }
    } else {
        // Starts below the default entry, if there is one. With D as default, then Alpha and Beta,
        // a new Bass starts at row 1, passes Alpha and stops at Beta: row 2. Bytes are compared,
        // so Zeta comes before alpha.
        nRow = !m_plugins.empty() && (m_plugins.front()->m_nFlags & kFlagDefault) != 0 ? 1 : 0;
        while (size_t(nRow) < m_plugins.size() &&
               std::strcmp(m_plugins[size_t(nRow)]->m_strName.GetString(), pPlugin->m_strName.GetString()) <= 0)
            ++nRow;
    }
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_plugins.insert(m_plugins.begin() + nRow, std::move(pPlugin));
    endInsertRows();
    return true;
}

int CNativePluginsModel::IndexOf(const CString& strName) const
{
    for (size_t i = 0; i < m_plugins.size(); ++i) {
        if (m_plugins[i]->m_strName == strName)
            return int(i);
    }
    return -1;
}

QModelIndex CNativePluginsModel::ModelIndexOf(const CString& strName) const
{
    const int nRow = IndexOf(strName);
    return nRow >= 0 ? index(nRow) : QModelIndex();
}

void CNativePluginsModel::RemoveByName(const CString& strName)
{
    const int nRow = IndexOf(strName);
    if (nRow < 0)
        return;
    beginRemoveRows(QModelIndex(), nRow, nRow);
    // strName can refer into the very entry erased here, as RemoveAt passes it, so it must not be
    // read after this line.
    m_plugins.erase(m_plugins.begin() + nRow);
    endRemoveRows();
}

void CNativePluginsModel::RemoveAt(const QModelIndex& index)
{
    if (index.isValid() && index.row() < rowCount())
        RemoveByName(m_plugins[size_t(index.row())]->m_strName);
}

void CNativePluginsModel::Clear()
{
    beginResetModel();
    m_plugins.clear();
    endResetModel();
}

const CNativePluginsModel::Plugin* CNativePluginsModel::GetPlugin(int nRow) const
{
    return nRow >= 0 && size_t(nRow) < m_plugins.size() ? m_plugins[size_t(nRow)].get() : nullptr;
}

std::vector<const CNativePluginsModel::Plugin*> CNativePluginsModel::GetPlugins(int nMask) const
{
    // The pointers stay the model's and end with their entries. A mask of 2 picks flags 2 and 3,
    // but not 1.
    std::vector<const Plugin*> plugins;
    for (const auto& pPlugin : m_plugins) {
        if (nMask == 0 || (pPlugin->m_nFlags & nMask) != 0)
            plugins.push_back(pPlugin.get());
    }
    return plugins;
}

} // namespace qv
