/*
 * Edits the stored list of VST instruments in a list widget. OnInitDialog reads the property text
 * and Fill turns it into items, each of which carries its piece of that text as item data. The
 * buttons then add, replace, move or delete items without touching the property. OnOK joins the
 * pieces in the order shown and writes them back, so leaving the dialog without it stores nothing.
 */
#include "MIDI/NativeSounds/Vst/VstPlaybackSetupDialog.h"

#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPluginsManageWidget.h"
#include "MIDI/NativeSounds/Vst/VstPluginsModel.h"


#include "ui_VstPlaybackSetupDialog.h"

#include <QtCore/QStringList>

namespace qv {

namespace {

// An item holds its entry's piece of the text form; a piece the host cannot
// read (a bare path stored by an older version) is shown and kept as it is.
constexpr int kVstPieceRole = Qt::UserRole;

// A piece has three fields split by '|': the name, a text for the tooltip, and the flags. "a|b|1"
// is shown as a with the tooltip b, while a piece with another field count is shown whole. The
// full piece goes into the item data, because OnOK stores that and not the label.
QListWidgetItem* MakeVstSetupItem(const QString& strPiece)
{
    const QStringList fields = strPiece.split('|');
    auto* pItem = new QListWidgetItem(fields.size() == 3 ? fields[0] : strPiece);
    pItem->setData(kVstPieceRole, strPiece);
    pItem->setToolTip(fields.size() == 3 ? fields[1] : strPiece);
    return pItem;
}

} // namespace

CVstPlaybackSetupDialog::CVstPlaybackSetupDialog(CWnd* pParentWnd) : CDialog(pParentWnd)
{
    // The connections have the dialog as their context object, so Qt drops them when it is
    // destroyed and the captured pointer is not used after that.
    RegisterFormFactory<Ui::CVstPlaybackSetupDialog>([this](Ui::CVstPlaybackSetupDialog& ui, QVQtDialog*) {
        connect(ui.btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
        connect(ui.btnChange, &QPushButton::clicked, this, [this] { OnChange(); });
        connect(ui.btnMoveUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
        connect(ui.btnMoveDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
        connect(ui.btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
        connect(ui.btnDefaultPlugins, &QPushButton::clicked, this, [this] { OnDefaultPlugins(); });
    });
}

CVstPlaybackSetupDialog::~CVstPlaybackSetupDialog() = default;

// Null while there is no form; the callers test for this before they touch the list.
QListWidget* CVstPlaybackSetupDialog::GetList() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    auto* pForm = pWidget != nullptr ? pWidget->GetForm<Ui::CVstPlaybackSetupDialog>() : nullptr;
    return pForm != nullptr ? pForm->listWidget : nullptr;
}

BOOL CVstPlaybackSetupDialog::OnInitDialog()
{
    // The base call comes first because Fill does nothing while GetList has no list to give.
    if (!CDialog::OnInitDialog())
        return FALSE;
    const IPropertiesOwner* pOwner = GetAppPointerSlot();
    Fill(pOwner != nullptr ? pOwner->GetString(PROP_VST_PLUGINS_IN_USE) : CString());
    return TRUE;
}

void CVstPlaybackSetupDialog::Fill(const CString& strText)
{
    QListWidget* pList = GetList();
    if (pList == nullptr)
        return;
    pList->clear();
    // The readable entries in the order the host takes them, the one it
    // plays first on top; then the pieces it cannot read.
    CVstPluginsModel model(PROP_VST_PLUGINS_IN_USE);
    model.Parse(strText.ToStdString());
    for (int i = 0; i < model.rowCount(); ++i) {
        if (const auto* pPlugin = dynamic_cast<const CVstPluginsModel::VstPlugin*>(model.GetPlugin(i)))
            pList->addItem(MakeVstSetupItem(QString::fromStdString(CVstPluginsModel::Piece(*pPlugin))));
    }
    // The first pass passes over unreadable pieces without a sign, so each piece is parsed again
    // on its own. A model left with no rows marks one that must be kept as text.
    for (const QString& strPiece : strText.ToQString().split(';', Qt::SkipEmptyParts)) {
        CVstPluginsModel one(PROP_VST_PLUGINS_IN_USE);
        one.Parse(strPiece.toStdString());
        if (one.rowCount() == 0)
            pList->addItem(MakeVstSetupItem(strPiece));
    }
    if (pList->count() > 0)
        pList->setCurrentRow(0);
}

QString CVstPlaybackSetupDialog::ChooseInstrument()
{
    const auto plugin = ChooseVstInstrument();
    return plugin.has_value() ? QString::fromStdString(CVstPluginsModel::Piece(*plugin)) : QString();
}

void CVstPlaybackSetupDialog::OnAdd()
{
    QListWidget* pList = GetList();
    if (pList == nullptr)
        return;
    const QString strPiece = ChooseInstrument();
    if (strPiece.isEmpty())
        return;
    // One entry a name: the host's list keeps names unique.
    const QString strName = strPiece.section('|', 0, 0);
    // An entry of the same name is removed and the new one goes to the bottom, so adding a plug-in
    // again also moves it. takeItem hands the item to the caller, hence the delete.
    for (int i = 0; i < pList->count(); ++i) {
        if (pList->item(i)->text() == strName) {
            delete pList->takeItem(i);
            break;
        }
    }
    pList->addItem(MakeVstSetupItem(strPiece));
    pList->setCurrentRow(pList->count() - 1);
}

void CVstPlaybackSetupDialog::OnChange()
{
    QListWidget* pList = GetList();
    if (pList == nullptr || pList->currentItem() == nullptr)
        return;
    const int nRow = pList->currentRow();
    // Asked before anything is removed, so an empty answer leaves the list as it was.
    const QString strPiece = ChooseInstrument();
    if (strPiece.isEmpty())
        return;
    const QString strName = strPiece.section('|', 0, 0);
    // Going from the bottom up keeps the rows still to be visited at their indexes when one is
    // taken out.
    for (int i = pList->count() - 1; i >= 0; --i) {
        if (i != nRow && pList->item(i)->text() == strName)
            delete pList->takeItem(i);
    }
    const int nAt = std::min(nRow, pList->count() - 1);
    delete pList->takeItem(nAt);
    pList->insertItem(nAt, MakeVstSetupItem(strPiece));
    pList->setCurrentRow(nAt);
}

void CVstPlaybackSetupDialog::Move(int nBy)
{
    QListWidget* pList = GetList();
    if (pList == nullptr || pList->currentItem() == nullptr)
        return;
    const int nRow = pList->currentRow();
    const int nTo = nRow + nBy;
    if (nTo < 0 || nTo >= pList->count())
        return;
    // The row is taken out first, so nTo is its final index in both directions: in A, B, C, moving
    // A by 1 leaves B, C, and inserting at 1 gives B, A, C. The selection is set again so that
    // repeated clicks move the same entry.
    QListWidgetItem* pItem = pList->takeItem(nRow);
    pList->insertItem(nTo, pItem);
    pList->setCurrentRow(nTo);
}

void CVstPlaybackSetupDialog::OnMoveUp()
{
    Move(-1);
}

void CVstPlaybackSetupDialog::OnMoveDown()
{
    Move(1);
}

void CVstPlaybackSetupDialog::OnRemove()
{
    QListWidget* pList = GetList();
    if (pList != nullptr && pList->currentItem() != nullptr)
        delete pList->takeItem(pList->currentRow());
}

void CVstPlaybackSetupDialog::OnDefaultPlugins()
{
    // This throws away the edits made so far, but the property changes only on OK.
    Fill(MakeDefaultVstPluginSettings().second);
}

void CVstPlaybackSetupDialog::OnOK()
{
    if (QListWidget* pList = GetList()) {
        // The host reads the pieces by name, putting the default first: the
        // top entry is marked as the default, so the list's order decides
        // which plug-in plays.
        QStringList pieces;
        // Stays true past pieces without three fields, so the mark goes to the topmost readable
        // entry even when an unreadable one is above it. The others lose the flag, which leaves
        // one default at most.
        bool bFirst = true;
        for (int i = 0; i < pList->count(); ++i) {
            QString strPiece = pList->item(i)->data(kVstPieceRole).toString();
            QStringList fields = strPiece.split('|');
            if (fields.size() == 3) {
                int nFlags = fields[2].toInt() & ~CNativePluginsModel::kFlagDefault;
                if (bFirst)
                    nFlags |= CNativePluginsModel::kFlagDefault;
                bFirst = false;
                fields[2] = QString::number(nFlags);
                strPiece = fields.join('|');
            }
            pieces.push_back(strPiece);
        }
        if (IPropertiesOwner* pOwner = GetAppPointerSlot())
            pOwner->SetString(PROP_VST_PLUGINS_IN_USE, CString(pieces.join(';')));
    }
    // Comes last because the list has to be read before the dialog ends.
    CDialog::OnOK();
}

} // namespace qv
