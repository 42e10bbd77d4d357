#include "Mac/MacMFC/Properties/PropertyPages.h"

#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <set>

namespace qv {

namespace {

// The id that declarations of decorative controls get: they name no control.
constexpr int kUnboundControlId = 0xFFFF;
// An edit declared with this sub-kind has a spin button with the next id.
constexpr int kEditWithSpin = 7;

// The control of that id in the window, or null. Unlike GetDlgItem it stays
// quiet when there is none: a page set shows only some of the declared
// controls.
CWnd* FindControl(const CWnd& window, int nID)
{
    if (CWnd* pControl = window.GetDlgItemFromMap(nID))
        return pControl;
    if (FindDlgItem(window.GetSafeHwnd(), nID) == nullptr)
        return nullptr;
    return window.GetDlgItem(nID);
}

bool IsRadioButton(const CWnd* pWnd)
{
    const DWORD kind = pWnd->GetControlKind();
    return (kind == kKindRadioButton || kind == kKindGroupRadioButton) && pWnd->IsKindOf(RUNTIME_CLASS(CButton));
}

} // namespace

// ------------------------------------------------------------- bindings

void CPropertyItem::BindControls(CWnd& dialog)
{
    for (const PropertyControl& control : m_controls) {
        if (control.m_nControlId == 0 || control.m_nControlId == kUnboundControlId)
            continue;
        CWnd* pControl = FindControl(dialog, control.m_nControlId);
        if (pControl == nullptr)
            continue;
        CWnd* pBuddySpin = nullptr;
        switch (control.m_nKind) {
        case PROPERTY_CONTROL_EDIT:
            if (control.m_nSubKind == kEditWithSpin) {
                if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(FindControl(dialog, control.m_nControlId + 1))) {
                    pSpin->SetRange32(control.m_nMin, control.m_nMax);
                    pSpin->SetBuddy(pControl);
                    pBuddySpin = pSpin;
                }
            }
            break;
        case PROPERTY_CONTROL_SPIN:
            // The full range, not the 16 bits of a Win32 up-down control:
            // truncating would turn a large maximum into a negative one.
            if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(pControl))
                pSpin->SetRange32(control.m_nMin, control.m_nMax);
            break;
        case PROPERTY_CONTROL_REAL_SPIN:
            if (auto* pBox = qobject_cast<QDoubleSpinBox*>(pControl->GetSafeHwnd())) {
                CSignalBlocker blocker(pBox);
                pBox->setRange(control.m_dMin, control.m_dMax);
            }
            break;
        case PROPERTY_CONTROL_COMBO:
            if (auto* pCombo = dynamic_cast<CComboBox*>(pControl)) {
                for (const CString& entry : control.m_labels)
                    pCombo->AddString(entry);
            }
            break;
        case PROPERTY_CONTROL_SLIDER:
            if (auto* pSlider = dynamic_cast<CSliderCtrl*>(pControl))
                pSlider->SetRange(control.m_nMin, control.m_nMax, FALSE);
            break;
        default:
            break;
        }
        m_boundControls.push_back(pControl);
        if (pBuddySpin != nullptr)
            m_boundControls.push_back(pBuddySpin);
    }
}

// Radio buttons count whether they stand alone or in a button group.
void CPropertyItem::SetRadio(int nIndex)
{
    std::vector<CButton*> radios;
    for (CWnd* pControl : m_boundControls) {
        if (IsRadioButton(pControl))
            radios.push_back(static_cast<CButton*>(pControl));
    }
    // Checking first: an exclusive button is unchecked by checking another.
    if (nIndex >= 0 && nIndex < int(radios.size()))
        radios[std::size_t(nIndex)]->SetCheck(BST_CHECKED);
    for (int number = 0; number < int(radios.size()); ++number) {
        if (number != nIndex)
            radios[std::size_t(number)]->SetCheck(BST_UNCHECKED);
    }
}

int CPropertyItem::GetRadio() const
{
    int number = 0;
    for (const CWnd* pControl : m_boundControls) {
        if (!IsRadioButton(pControl))
            continue;
        if (static_cast<const CButton*>(pControl)->GetCheck() == BST_CHECKED)
            return number;
        ++number;
    }
    return number;
}

// Only the dependent declarations (role 2) count: the id 0xFFFF of a
// decorative control also has the dependent bit, and so may a property id.
void CPropertyItem::UpdateDependents(CPropertyPagesDialog& dialog)
{
    const int dependentId = int(GetId()) + CPropertyRegistry::kDependentIdBit;
    for (const PropertyControl& control : m_controls) {
        if (control.m_nControlId == dependentId)
            dialog.UpdateDependent(*this, control);
    }
}

void PropertyGroup::ReleaseBindings()
{
    for (const auto& [id, pItem] : m_items)
        pItem->ClearControls();
    for (CWnd* pWnd : m_ownedWindows)
        delete pWnd;
    m_ownedWindows.clear();
}

void PropertyPage::ReleaseBindings()
{
    for (const auto& [index, pGroup] : m_groups)
        pGroup->ReleaseBindings();
}

// Items declared outside any group are bound as well; they are let go of too.
void CPropertySet::ReleaseBindings()
{
    for (const auto& [index, pPage] : m_pages)
        pPage->ReleaseBindings();
    for (const auto& [id, pItem] : m_items)
        pItem->ClearControls();
}

void CPropertySet::UpdateDependents(CPropertyPagesDialog& dialog)
{
    for (const auto& [id, pItem] : m_items)
        pItem->UpdateDependents(dialog);
}

// Each page goes in at the row its list entry got, so that the two stay
// aligned even when the stack holds pages of its own after them. A widget can
// stand in the stack only once: a second page with the same title gets an
// empty one.
void CPropertySet::FillPages(CListBox* pList, QStackedWidget* pStack,
                             const std::map<StringId, QWidget*>& pageWidgets) const
{
    if (pList == nullptr || pStack == nullptr)
        return;
    std::set<QWidget*> taken;
    for (const auto& [index, pPage] : m_pages) {
        const int row = pList->InsertString(-1, LoadStringText(pPage->m_nTitle));
        QWidget* pWidget = nullptr;
        const auto found = pageWidgets.find(pPage->m_nTitle);
        if (found != pageWidgets.end() && found->second != nullptr && taken.insert(found->second).second)
            pWidget = found->second;
        if (pWidget == nullptr)
            pWidget = new QWidget;
        pStack->insertWidget(row, pWidget);
    }
}

// ---------------------------------------------------------------- dialog

IMPLEMENT_DYNAMIC(CPropertyPagesDialog, CDialog)

CPropertyPagesDialog::CPropertyPagesDialog(UINT nIDTemplate, CPropertySet& set, BOOL bReloadOnDefaults,
                                           int nInitialPage, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd)
    , m_set(set)
    , m_bReloadOnDefaults(bReloadOnDefaults)
    , m_nInitialPage(nInitialPage)
{
}

CPropertyPagesDialog::~CPropertyPagesDialog()
{
    // The base class destroys the window after this class is gone, without
    // reaching OnDestroy here.
    m_set.ReleaseBindings();
    DeleteUntakenPages();
}

void CPropertyPagesDialog::SetPageStack(QStackedWidget* pStack, const std::map<StringId, QWidget*>& pageWidgets)
{
    DeleteUntakenPages();
    m_pPageStack = pStack;
    for (const auto& [title, pWidget] : pageWidgets)
        m_pageWidgets[title] = pWidget;
}

// Pages are made without parent; those no page of the set took still have none.
void CPropertyPagesDialog::DeleteUntakenPages()
{
    for (const auto& [title, pWidget] : m_pageWidgets) {
        if (pWidget != nullptr && pWidget->parentWidget() == nullptr)
            delete pWidget.data();
    }
    m_pageWidgets.clear();
}

CListBox* CPropertyPagesDialog::GetPageList() const
{
    return dynamic_cast<CListBox*>(FindControl(*this, kIdPageList));
}

BOOL CPropertyPagesDialog::OnInitDialog()
{
    SetWindowText(m_set.GetName());
    CListBox* pList = GetPageList();
    if (pList != nullptr && m_pPageStack != nullptr) {
        std::map<StringId, QWidget*> pages;
        for (const auto& [title, pWidget] : m_pageWidgets)
            pages[title] = pWidget.data();
        m_set.FillPages(pList, m_pPageStack, pages);
    }
    DeleteUntakenPages();
    for (const auto& [id, pItem] : m_set.GetItems())
        pItem->BindControls(*this);
    if (pList != nullptr) {
        SelectInitialPage(*pList);
        WirePageControls(*pList);
    }
    if (QVQtDialog* pWidget = GetDialogWidget()) {
        QDialogButtonBox* pBox = pWidget->GetDialogUI() != nullptr ? pWidget->GetDialogUI()->GetButtonBox() : nullptr;
        if (QPushButton* pDefaults = pBox != nullptr ? pBox->button(QDialogButtonBox::RestoreDefaults) : nullptr)
            connect(pDefaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    }
    m_set.UpdateDependents(*this);
    return CDialog::OnInitDialog();
}

// The title is compared byte for byte with the list entries.
void CPropertyPagesDialog::SelectInitialPage(CListBox& list)
{
    if (list.GetCount() <= 0)
        return;
    int row = 0;
    if (m_nInitialPage > 0) {
        const CString wanted = LoadStringText(StringId(m_nInitialPage));
        CString entry;
        for (int candidate = 0; candidate < list.GetCount(); ++candidate) {
            list.GetText(candidate, entry);
            if (entry == wanted) {
                row = candidate;
                break;
            }
        }
    }
    list.SetCurSel(row);
    ShowPage(row);
}

void CPropertyPagesDialog::WirePageControls(CListBox& list)
{
    if (auto* pListWidget = qobject_cast<QListWidget*>(list.GetSafeHwnd())) {
        connect(pListWidget, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0)
                ShowPage(row);
        });
    }
}

void CPropertyPagesDialog::ShowPage(int nRow)
{
    if (m_pPageStack != nullptr)
        m_pPageStack->setCurrentIndex(nRow);
    CString title;
    if (CListBox* pList = GetPageList())
        pList->GetText(nRow, title);
    if (CWnd* pTitle = FindControl(*this, kIdPageTitle))
        pTitle->SetWindowText(title);
}

void CPropertyPagesDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_set.ExchangeAll(TRUE);
    m_set.SaveAll();
    EndDialog(IDOK);
}

void CPropertyPagesDialog::OnDefaults()
{
    m_set.ResetEditAll();
    if (m_bReloadOnDefaults)
        m_set.LoadAll(TRUE);
    m_set.UpdateDependents(*this);
    UpdateData(FALSE);
}

void CPropertyPagesDialog::OnDestroy()
{
    m_set.ReleaseBindings();
    DeleteUntakenPages();
    CDialog::OnDestroy();
}

} // namespace qv
