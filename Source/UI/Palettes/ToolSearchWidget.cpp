/*
 * Feeds a line edit's text to a completer and turns the chosen match into a command. Each text
 * change, and each focus-in of the field, goes to UpdateCompletion, which filters the model and
 * preselects the first row; a choice arrives in OnCompleterActivated, which looks the command
 * number up in the registry and triggers its action. None of this is wired until SetModel has been
 * called once, so a field without a model is a plain line edit.
 */
#include "UI/Palettes/ToolSearchWidget.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "UI/MainWindow.h"
#include "UI/WindowsApp.h"
#include "UI/Palettes/ToolSearch.h"

#include "ui_ToolSearchWidget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

namespace qv {

namespace {
constexpr int kToolSearchPopupCell = 40;
}

CToolSearchWidget::CToolSearchWidget(QWidget* pParent)
    : QVQtFormWidget(new QVQtDialogUIImpl<Ui::CToolSearchWidget>, pParent)
{
    m_pLineEdit = GetForm<Ui::CToolSearchWidget>()->lineEdit;
    // Focus given to the widget lands in the line edit, so callers can focus the widget without
    // knowing its inside.
    setFocusProxy(m_pLineEdit);
}

CToolSearchWidget::~CToolSearchWidget() = default;

QWidget* CToolSearchWidget::CreateForStatusBar(QWidget* pBar, QLineEdit** ppLineEdit)
{
    auto* pWidget = new CToolSearchWidget(pBar);
    IWindowsApp* pApp = GetWindowsApp();
    // Without an application or a main frame SetModel is not called, and UpdateCompletion then
    // returns at its null check.
    if (IMainWindow* pMainFrame = pApp != nullptr ? pApp->GetMainWindow() : nullptr)
        pWidget->SetModel(pMainFrame->GetToolSearchModel());
    *ppLineEdit = pWidget->GetLineEdit();
    return pWidget;
}

void CToolSearchWidget::SetModel(QAbstractItemModel* pModel)
{
    // Returning here also keeps the signals below from being connected a second time, which would
    // trigger a chosen command twice.
    if (m_pCompleter != nullptr) {
        m_pCompleter->setModel(pModel);
        return;
    }
    m_pCompleter = new QCompleter(pModel, this);
    m_pCompleter->setFilterMode(Qt::MatchContains);
    m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_pCompleter->setCompletionRole(CToolSearchItem::kKeyRole);
    // The completer is tied to the edit with setWidget, not with QLineEdit::setCompleter, so the
    // edit does not drive it: UpdateCompletion has to set the prefix and open the popup itself.
    m_pCompleter->setWidget(m_pLineEdit);
    if (auto* pList = qobject_cast<QListView*>(m_pCompleter->popup())) {
        pList->setGridSize(QSize(kToolSearchPopupCell, kToolSearchPopupCell));
        pList->setIconSize(QSize(kToolSearchPopupCell, kToolSearchPopupCell));
        pList->setItemDelegate(new QVQtActionItemDelegate(pList));
        pList->setUniformItemSizes(true);
    }
    connect(m_pLineEdit, &QLineEdit::textChanged, this, [this] { UpdateCompletion(); });
    connect(m_pCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { OnCompleterActivated(index); });
    m_pLineEdit->installEventFilter(this);
}

CString CToolSearchWidget::GetText() const
{
    return CString(m_pLineEdit->text());
}

void CToolSearchWidget::SetText(const CString& strText)
{
    m_pLineEdit->setText(strText.ToQString());
}

void CToolSearchWidget::SelectAll()
{
    m_pLineEdit->selectAll();
}

void CToolSearchWidget::UpdateCompletion()
{
    if (m_pCompleter == nullptr)
        return;
    m_pCompleter->setCompletionPrefix(m_pLineEdit->text());
    if (isVisible())
        m_pCompleter->complete();
    QAbstractItemView* pPopup = m_pCompleter->popup();
    // With a current row in the popup, Enter takes the first match without an arrow key.
    if (m_pCompleter->completionCount() > 0 && pPopup != nullptr)
        pPopup->setCurrentIndex(m_pCompleter->completionModel()->index(0, 0));
}

void CToolSearchWidget::OnCompleterActivated(const QModelIndex& index)
{
    bool bIsNumber = false;
    const int nCommand = index.data(CToolSearchItem::kCommandRole).toInt(&bIsNumber);
    // A row without a number under the command role is ignored, and the field keeps the focus.
    if (!bIsNumber)
        return;
    if (QVQtAction* pAction = GetCommandRegistry().FindAction(nCommand))
        pAction->trigger();
    emit Activated();
    m_pLineEdit->clearFocus();
}

bool CToolSearchWidget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pLineEdit && pEvent->type() == QEvent::FocusIn)
        UpdateCompletion();
    return QVQtFormWidget::eventFilter(pWatched, pEvent);
}

} // namespace qv
