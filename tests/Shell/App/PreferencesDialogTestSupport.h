// What the tests of the Properties dialog share: running code inside the
// dialog's modal loop, its widgets by object name, its page list, and the
// values of the properties a test changes put back afterwards.
#pragma once

#include "AppTestSupport.h"

#include "Shell/Quavermill4.h"
#include "UI/Properties/DialogPropertiesManager.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include <functional>
#include <vector>

namespace qv::testing {

// Runs fn once the next Properties dialog is open; a dialog fn leaves open
// is cancelled, so that a failing test cannot hang.
inline void WhilePreferencesOpen(std::function<void(CDialogPropertiesManager&)> fn)
{
    QTimer::singleShot(0, [fn] {
        auto* pWidget = qobject_cast<QVQtDialog*>(QApplication::activeModalWidget());
        auto* pDialog = pWidget != nullptr ? dynamic_cast<CDialogPropertiesManager*>(pWidget->GetOwnerDialog()) : nullptr;
        if (pDialog == nullptr) {
            ADD_FAILURE() << "no Properties dialog open";
            return;
        }
        fn(*pDialog);
        if (pDialog->GetSafeHwnd() != nullptr && pDialog->GetSafeHwnd()->isVisible()) {
            ADD_FAILURE() << "the Properties dialog is still open";
            pDialog->EndDialog(IDCANCEL);
        }
    });
}

template <class Widget>
Widget* PreferencesChild(CDialogPropertiesManager& dialog, const char* pszName)
{
    auto* pChild = dialog.GetSafeHwnd()->findChild<Widget*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

inline QStringList PreferencesPageList(CDialogPropertiesManager& dialog)
{
    QStringList entries;
    if (auto* pList = PreferencesChild<QListWidget>(dialog, "listWidget")) {
        for (int row = 0; row < pList->count(); ++row)
            entries << pList->item(row)->text();
    }
    return entries;
}

// Puts the application's values of the ids back, stored, when it goes.
class PreferencesValueGuard {
public:
    explicit PreferencesValueGuard(const std::vector<PropertyId>& ids)
    {
        CPropertySet* pSet = TheApp().GetLocalSet();
        for (PropertyId nId : ids) {
            Kept kept;
            kept.pItem = pSet->FindItem(nId);
            if (kept.pItem == nullptr)
                continue;
            if (auto* pBool = pSet->FindTyped<CPropertyItem_bool>(nId))
                kept.nValue = pBool->GetValue();
            else if (auto* pReal = pSet->FindTyped<CPropertyItem_double>(nId))
                kept.dValue = pReal->GetValue();
            else if (auto* pText = pSet->FindTyped<CPropertyItem_string>(nId))
                kept.strValue = pText->GetValue();
            else if (auto* pInt = dynamic_cast<CPropertyItem_int*>(kept.pItem))
                kept.nValue = pInt->GetValue();
            m_kept.push_back(kept);
        }
    }
    ~PreferencesValueGuard()
    {
        for (const Kept& kept : m_kept) {
            if (auto* pBool = dynamic_cast<CPropertyItem_bool*>(kept.pItem))
                pBool->SetValue(kept.nValue);
            else if (auto* pReal = dynamic_cast<CPropertyItem_double*>(kept.pItem))
                pReal->SetValue(kept.dValue);
            else if (auto* pText = dynamic_cast<CPropertyItem_string*>(kept.pItem))
                pText->SetValue(kept.strValue);
            else if (auto* pInt = dynamic_cast<CPropertyItem_int*>(kept.pItem))
                pInt->SetValue(kept.nValue);
            kept.pItem->Save();
        }
    }

private:
    struct Kept {
        CPropertyItem* pItem = nullptr;
        int nValue = 0;
        double dValue = 0.0;
        CString strValue;
    };
    std::vector<Kept> m_kept;
};

} // namespace qv::testing
