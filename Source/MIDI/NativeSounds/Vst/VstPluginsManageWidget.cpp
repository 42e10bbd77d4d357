#include "MIDI/NativeSounds/Vst/VstPluginsManageWidget.h"

#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QListView>

namespace qv {

namespace {

void ShowVstRefusal()
{
    AfxMessageBox(CVstPluginsModel::RefusedText().toUtf8().constData());
}

} // namespace

std::optional<CVstPluginsModel::VstPlugin> ChooseVstInstrument()
{
    const QString strPath = QVQtFileDialog::GetOpenFileName(FILE_FILTER_VST, FILE_FILTER_VST, QString());
    if (strPath.isEmpty())
        return std::nullopt;
    // Probing loads the library and starts the plug-in: it can take a while.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<CVstPluginsModel::VstPlugin> plugin = CVstPluginsModel::Probe(CString(strPath));
    QGuiApplication::restoreOverrideCursor();
    if (!plugin.has_value())
        ShowVstRefusal();
    return plugin;
}

CVstPluginsManageWidget::CVstPluginsManageWidget(QWidget* pParent)
    : CNativePluginsManagerWidget(pParent), m_known(PROP_VST_PLUGINS_KNOWN), m_inUse(PROP_VST_PLUGINS_IN_USE)
{
}

CVstPluginsManageWidget::~CVstPluginsManageWidget()
{
    // The list view lets go of the model before the model goes.
    GetListView()->setModel(nullptr);
}

bool CVstPluginsManageWidget::BindModels()
{
    SetLibraryModel(&m_known);
    SetInUseModel(&m_inUse);
    return true;
}

void CVstPluginsManageWidget::Add()
{
    const std::optional<CVstPluginsModel::VstPlugin> plugin = ChooseVstInstrument();
    if (!plugin.has_value())
        return;
    // A name is listed once.
    if (!m_known.AddPlugin(plugin->Clone())) {
        ShowVstRefusal();
        return;
    }
    // The instrument just added is the one the user means to play.
    GetListView()->setCurrentIndex(m_known.ModelIndexOf(plugin->m_strName));
}

void CVstPluginsManageWidget::Defaults()
{
    const auto [strKnown, strInUse] = MakeDefaultVstPluginSettings();
    m_known.Parse(strKnown.ToStdString());
    m_inUse.Parse(strInUse.ToStdString());
}

} // namespace qv
