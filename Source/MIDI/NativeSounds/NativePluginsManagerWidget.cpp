/*
 * Carries one choice between two plug-in models: the library, shown in the list view, and the
 * in-use list, which has no view here. The two are matched by plug-in name alone. Load has the
 * derived page bind both models, fills them and highlights the entry in use; Save copies the
 * highlighted entry back and stores both. The models are borrowed pointers and are not deleted
 * here.
 */
#include "MIDI/NativeSounds/NativePluginsManagerWidget.h"

#include "MIDI/NativeSounds/NativePluginsModel.h"

#include "Base/Logging.h"

#include "ui_NativePluginsManagerWidget.h"

#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

namespace qv {

CNativePluginsManagerWidget::CNativePluginsManagerWidget(QWidget* pParent)
    : QVQtFormWidget(new QVQtDialogUIImpl<Ui::CNativePluginsManagerWidget>, pParent)
{
    Ui::CNativePluginsManagerWidget& ui = *Form();
    connect(ui.btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(ui.btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(ui.btnReset, &QPushButton::clicked, this, [this] { OnReset(); });
}

CNativePluginsManagerWidget::~CNativePluginsManagerWidget() = default;

Ui::CNativePluginsManagerWidget* CNativePluginsManagerWidget::Form()
{
    return GetForm<Ui::CNativePluginsManagerWidget>();
}

QListView* CNativePluginsManagerWidget::GetListView()
{
    return Form()->listViewLibrary;
}

void CNativePluginsManagerWidget::SetLibraryModel(CNativePluginsModel* pModel)
{
    m_pLibrary = pModel;
    GetListView()->setModel(pModel);
}

void CNativePluginsManagerWidget::SetInUseModel(CNativePluginsModel* pModel)
{
    m_pInUse = pModel;
}

void CNativePluginsManagerWidget::Load()
{
    // BindModels is called here and not in the constructor, where a virtual call could not reach
    // the derived page.
    if (!BindModels() || m_pLibrary == nullptr || m_pInUse == nullptr)
        return;
    m_pLibrary->Load();
    m_pInUse->Load();
    SelectInUse();
}

void CNativePluginsManagerWidget::SelectInUse()
{
    QModelIndex current;
    // The model keeps a default entry at the top, so the first hit is the one in use. Neither
    // model pointer is tested here; Load and OnReset do that before the call.
    const auto inUse = m_pInUse->GetPlugins(CNativePluginsModel::kFlagDefault);
    if (!inUse.empty())
        current = m_pLibrary->ModelIndexOf(inUse.front()->m_strName);
    // With nothing highlighted, saving changes nothing the device plays.
    GetListView()->setCurrentIndex(current);
    if (!current.isValid())
        GetListView()->clearSelection();
}

void CNativePluginsManagerWidget::Save()
{
    if (m_pLibrary == nullptr || m_pInUse == nullptr)
        return;
    const QModelIndex current = GetListView()->currentIndex();
    if (const CNativePluginsModel::Plugin* pChosen = current.isValid() ? m_pLibrary->GetPlugin(current.row()) : nullptr) {
        // The library goes on owning its entry, so the in-use list gets a copy.
        std::unique_ptr<CNativePluginsModel::Plugin> pClone = pChosen->Clone();
        if ((pClone->m_nFlags & CNativePluginsModel::kFlagInstrument) != 0)
            pClone->m_nFlags |= CNativePluginsModel::kFlagDefault;
        else
            LOG(WARNING) << "Adding plugin of type effect is not allowed";
        // Chosen again after another one: it moves to the top, else the
        // device would go on playing the other one.
        m_pInUse->RemoveByName(pClone->m_strName);
        // AddPlugin refuses a taken name, hence the removal above. A default entry pushes out the
        // default before it: with A in use, saving instrument B leaves B at the top and A gone.
        m_pInUse->AddPlugin(std::move(pClone));
    }
    m_pInUse->Save();
    m_pLibrary->Save();
}

void CNativePluginsManagerWidget::OnRemove()
{
    if (m_pLibrary == nullptr)
        return;
    // Only the library loses the entry; a plug-in in use stays in the in-use list.
    m_pLibrary->RemoveAt(GetListView()->currentIndex());
    // Removing one plug-in does not choose its neighbour.
    GetListView()->setCurrentIndex(QModelIndex());
    GetListView()->clearSelection();
}

void CNativePluginsManagerWidget::OnReset()
{
    if (m_pLibrary == nullptr || m_pInUse == nullptr)
        return;
    Defaults();
    SelectInUse();
}

} // namespace qv
