#include "UI/MidiViews/MidiParamControls.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiTrackEvent.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace qv {

namespace {

// Lets through only the characters of the parameter's set (any character
// when the set is empty); a refused character beeps and changes nothing.
class CMidiParamCharFilter : public QValidator {
public:
    CMidiParamCharFilter(const QString& strValid, QObject* pParent) : QValidator(pParent), m_strValid(strValid) {}
    State validate(QString& strInput, int&) const override
    {
        if (m_strValid.isEmpty())
            return Acceptable;
        for (const QChar ch : strInput) {
            if (ch.isPrint() && !m_strValid.contains(ch)) {
                QApplication::beep();
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    QString m_strValid;
};

// The items of a list parameter and the item its value selects; false for
// a parameter that is edited as text.
bool ListItemsOf(CMidiParam* pParam, QStringList* pItems, int* pnSelected)
{
    auto* pBound = dynamic_cast<CMidiNumericBoundParam*>(pParam);
    std::vector<CString> items;
    if (pBound == nullptr || !pBound->GetListItems(&items, pnSelected))
        return false;
    for (const CString& strItem : items)
        pItems->append(strItem.ToQString());
    return true;
}

// Tells the owner, once the current handler has returned and while its
// context lives, that the editor of the id committed its value.
void PostParamChanged(IMidiParamOwner* pOwner, UINT nID)
{
    QObject* pContext = pOwner != nullptr ? pOwner->GetParamOwnerContext() : nullptr;
    if (pContext == nullptr)
        return;
    // The context object cancels the call when it goes first.
    QTimer::singleShot(0, pContext, [pOwner, nID] { pOwner->OnParamChanged(nID); });
}

// The keys and focus of an editor: Enter commits a list, Escape gives its
// parameter the event's value back, and an editor is not left with a
// value its parameter refuses.
class CMidiParamKeys : public QObject {
public:
    CMidiParamKeys(CWnd* pEditor, CMidiParam* pParam, UINT nID, IMidiParamOwner* pOwner, QObject* pParent)
        : QObject(pParent), m_pEditor(pEditor), m_pParam(pParam), m_nID(nID), m_pOwner(pOwner)
    {
    }

    void Commit() const
    {
        if (ReadMidiParamEditor(m_pParam, m_pEditor))
            PostParamChanged(m_pOwner, m_nID);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const bool bList = qobject_cast<QComboBox*>(pWatched) != nullptr;
        if (pEvent->type() == QEvent::KeyPress && bList) {
            const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
            if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
                Commit();
                return true;
            }
            if (nKey == Qt::Key_Escape) {
                m_pParam->Reload();
                return true;
            }
        }
        // A list's own drop-down takes the focus without leaving the list.
        if (pEvent->type() == QEvent::FocusOut && !m_bRefocusing
            && static_cast<QFocusEvent*>(pEvent)->reason() != Qt::PopupFocusReason) {
            if (!ReadMidiParamEditor(m_pParam, m_pEditor)) {
                MessageBeep(UINT(-1));
                m_bRefocusing = true;
                static_cast<QWidget*>(pWatched)->setFocus();
                m_bRefocusing = false;
            } else if (bList) {
                PostParamChanged(m_pOwner, m_nID);
            }
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    CWnd* m_pEditor;
    CMidiParam* m_pParam;
    UINT m_nID;
    IMidiParamOwner* m_pOwner;
    bool m_bRefocusing = false;
};

} // namespace

CWnd* CreateMidiParamEditor(CMidiParam* pParam, QWidget* pParent, UINT nID, IMidiParamOwner* pOwner)
{
    if (pParam == nullptr || pParent == nullptr)
        return nullptr;
    QStringList items;
    int nSelected = -1;
    if (ListItemsOf(pParam, &items, &nSelected)) {
        auto* pWidget = new QComboBox(pParent);
        pWidget->addItems(items);
        pWidget->setMaxVisibleItems(12);
        pWidget->setCurrentIndex(nSelected >= 0 && nSelected < items.size() ? nSelected : -1);
        CWnd::SetControlID(pWidget, int(nID), kKindComboBox);
        auto* pCombo = new CMidiParamCombo(pParam);
        pCombo->Attach(pWidget);
        auto* pKeys = new CMidiParamKeys(pCombo, pParam, nID, pOwner, pWidget);
        pWidget->installEventFilter(pKeys);
        QObject::connect(pWidget, &QComboBox::activated, pKeys, [pKeys] { pKeys->Commit(); });
        return pCombo;
    }
    auto* pWidget = new QLineEdit(pParent);
    pWidget->setText(pParam->GetText().ToQString());
    pWidget->setValidator(new CMidiParamCharFilter(pParam->GetValidChars().ToQString(), pWidget));
    CWnd::SetControlID(pWidget, int(nID), kKindEdit);
    auto* pEdit = new CMidiParamEdit(pParam);
    pEdit->Attach(pWidget);
    // An edit's value is read when its row is applied: it tells no owner.
    pWidget->installEventFilter(new CMidiParamKeys(pEdit, pParam, nID, nullptr, pWidget));
    return pEdit;
}

void DestroyMidiParamEditor(CWnd* pEditor)
{
    if (pEditor == nullptr)
        return;
    QWidget* pWidget = pEditor->Detach();
    delete pEditor;
    if (pWidget == nullptr)
        return;
    // The key and focus filter is a child of the widget.
    for (QObject* pChild : pWidget->children())
        pWidget->removeEventFilter(pChild);
    delete pWidget;
}

bool ReadMidiParamEditor(CMidiParam* pParam, CWnd* pEditor)
{
    if (pParam == nullptr || pEditor == nullptr)
        return false;
    if (auto* pWidget = qobject_cast<QComboBox*>(pEditor->GetSafeHwnd())) {
        auto* pBound = dynamic_cast<CMidiNumericBoundParam*>(pParam);
        const int nIndex = pWidget->currentIndex();
        if (pBound == nullptr || nIndex < 0)
            return false;
        pBound->SelectItem(nIndex);
        return true;
    }
    if (auto* pWidget = qobject_cast<QLineEdit*>(pEditor->GetSafeHwnd())) {
        const CString strText(pWidget->text());
        return pParam->IsValidText(strText) && pParam->SetText(strText);
    }
    return false;
}

bool ApplyParamEditors(CMidiTrackEvent* pEvent, const std::vector<CMidiParam*>& params,
                       const std::vector<CWnd*>& editors, CTransaction* pTransaction, bool* pbChanged,
                       int* pnRefused)
{
    if (pbChanged != nullptr)
        *pbChanged = false;
    if (pEvent == nullptr)
        return false;
    // Every value is read before any is applied: a refused one changes nothing.
    for (size_t i = 0; i < params.size(); ++i) {
        CWnd* pEditor = i < editors.size() ? editors[i] : nullptr;
        if (params[i] == nullptr || pEditor == nullptr)
            continue;
        if (!ReadMidiParamEditor(params[i], pEditor)) {
            if (pnRefused != nullptr)
                *pnRefused = int(i);
            return false;
        }
    }
    bool bChanged = false;
    for (size_t i = 0; i < params.size(); ++i) {
        CWnd* pEditor = i < editors.size() ? editors[i] : nullptr;
        if (params[i] != nullptr && pEditor != nullptr && params[i]->Apply(pTransaction))
            bChanged = true;
    }
    if (pbChanged != nullptr)
        *pbChanged = bChanged;
    return true;
}

} // namespace qv
