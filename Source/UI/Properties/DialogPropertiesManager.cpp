/*
 * Shows a property set as pages of controls and writes the changes back. Values pass through three
 * stages: the controls, each item's edit value, and the set's own values. DoDataExchange moves
 * them between the first two, and CommitChanges takes the edit values into the set, saves it and
 * refreshes the active score. RunPropertiesDialog fills the edit values before the dialog opens;
 * OK and Apply both commit. CDPMExceptionalBehavior adds what depends on two controls at once, the
 * unit conversion and the enabling of the autosave fields, by comparing with the state it last
 * remembered.
 */
#include "UI/Properties/DialogPropertiesManager.h"

#include "UI/Properties/PropertiesPage.h"

#include "Mac/MacMFC/App/LanguageManager.h"
#include "UI/MainWindow.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Score.h"
#include "UI/Quavermill4View.h"

#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_PropertiesManagerDlg.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cstdlib>

namespace qv {

namespace {

constexpr double kCentimetresPerInch = 2.54;

// Checked downcast by the item's own type tag: null for a null item and for an item of another
// kind. The tag must match exactly, so a file path item is not found when asking for a string
// item.
template <class Item>
Item* PropertiesItemAs(CPropertyItem* pItem)
{
    return pItem != nullptr && pItem->GetType() == Item::kType ? static_cast<Item*>(pItem) : nullptr;
}

// The widget of the control id in the dialog, null when no page has it.
QWidget* PropertiesControl(const CWnd& dialog, int nID)
{
    return FindDlgItem(dialog.GetSafeHwnd(), nID);
}

// Its wrapper window; null (and quiet) when no page has the control.
CWnd* PropertiesWnd(const CWnd& dialog, int nID)
{
    return PropertiesControl(dialog, nID) != nullptr ? dialog.GetDlgItem(nID) : nullptr;
}

// Checks the radio button of the value. A value without a button clears
// them all, which Qt refuses for the checked button of an exclusive group
// unless the exclusion is lifted for the moment.
void LoadPropertiesRadio(CPropertyItem& item, int nValue)
{
    // Collects just the buttons whose exclusion was switched off here, so that buttons which were
    // not exclusive before do not become so afterwards.
    std::vector<QRadioButton*> exclusive;
    for (CWnd* pControl : item.GetBoundControls()) {
        auto* pRadio = qobject_cast<QRadioButton*>(pControl->GetSafeHwnd());
        if (pRadio != nullptr && pRadio->autoExclusive()) {
            pRadio->setAutoExclusive(false);
            exclusive.push_back(pRadio);
        }
    }
    item.SetRadio(nValue);
    for (QRadioButton* pRadio : exclusive)
        pRadio->setAutoExclusive(true);
}

// The dialog installs itself as the one the property owners run.
[[maybe_unused]] const bool g_bPropertiesDialogInstalled =
    (IPropertiesOwner::SetPropertiesDialogRunner(
         [](CPropertySet& set, CView* pView, BOOL bDocumentMode, int nInitialPage) {
             // Registered during static initialisation through the comma expression around it. The
             // lambda captures nothing and runs only when a property owner opens the dialog.
             return RunPropertiesDialog(set, pView, bDocumentMode, nInitialPage);
         }),
     true);

} // namespace

// ---------------------------------------------------------------- exceptional rules

CDPMExceptionalBehavior::~CDPMExceptionalBehavior() = default;

// Gives the checked autosave rule as an offset from the first rule's id, or -1 when no page has
// the buttons or none is checked.
int CDPMExceptionalBehavior::CheckedRule() const
{
    int nRule = -1;
    for (int nID = CDialogPropertiesManager::kIdAutosaveRuleFirst; nID <= CDialogPropertiesManager::kIdAutosaveRuleLast;
         ++nID) {
        if (PropertiesControl(*m_pDialog, nID) != nullptr && m_pDialog->IsDlgButtonChecked(nID) == BST_CHECKED)
            nRule = nID - CDialogPropertiesManager::kIdAutosaveRuleFirst;
    }
    return nRule;
}

void CDPMExceptionalBehavior::Update(BOOL bInitial)
{
    // The calibration length keeps describing the same length in the new unit.
    auto* pUnits = dynamic_cast<CComboBox*>(PropertiesWnd(*m_pDialog, CDialogPropertiesManager::kIdPageUnits));
    // The first pass skips the conversion: the length was just loaded and already belongs to the
    // loaded unit.
    if (!bInitial && pUnits != nullptr) {
        const int nUnits = pUnits->GetCurSel();
        // Converts only for a real change between entries 0 and 1; no selection or any other entry
        // leaves the text alone.
        if (nUnits != m_nLastUnits && (nUnits == 0 || nUnits == 1) && (m_nLastUnits == 0 || m_nLastUnits == 1)) {
            CString strLength;
            m_pDialog->GetDlgItemText(CDialogPropertiesManager::kIdCalibrationLength, strLength);
            double dLength = std::atof(strLength);
            // Entry 1 is centimetres: going from 0 to 1 turns 10 into 25.40, and going back gives
            // 10.00. Since the text keeps two decimals, switching to and fro can drift: 1.00 cm
            // becomes 0.39 inches and then 0.99 cm.
            dLength = nUnits == 1 ? dLength * kCentimetresPerInch : dLength / kCentimetresPerInch;
            strLength.Format("%.2lf", dLength);
            m_pDialog->SetDlgItemText(CDialogPropertiesManager::kIdCalibrationLength, strLength);
        }
    }

    // The autosave fields that the chosen rule uses are enabled.
    const int nRule = CheckedRule();
    // An unchanged rule needs no work, except on the first pass, where the fields have not been
    // set for any rule yet.
    if (nRule < 0 || (!bInitial && nRule == m_nLastRule))
        return;
    // Rule 0 uses the minutes, rule 1 the actions and rule 2 both; any other rule disables both
    // pairs.
    const bool bMinutes = nRule == 0 || nRule == 2;
    const bool bActions = nRule == 1 || nRule == 2;
    // Each field is a pair of controls with consecutive ids, and both are switched together.
    for (int nOffset : {0, 1}) {
        if (CWnd* pMinutes = PropertiesWnd(*m_pDialog, CDialogPropertiesManager::kIdAutosaveMinutes + nOffset))
            pMinutes->EnableWindow(bMinutes);
        if (CWnd* pActions = PropertiesWnd(*m_pDialog, CDialogPropertiesManager::kIdAutosaveActions + nOffset))
            pActions->EnableWindow(bActions);
    }
}

// Must run after Update: it makes the present state the one to compare with, so calling it first
// would hide the change from Update and the length would not be converted.
void CDPMExceptionalBehavior::Remember()
{
    if (auto* pUnits = dynamic_cast<CComboBox*>(PropertiesWnd(*m_pDialog, CDialogPropertiesManager::kIdPageUnits)))
        m_nLastUnits = pUnits->GetCurSel();
    // A missing rule is not stored, so the last real one stays as the state to compare with.
    if (const int nRule = CheckedRule(); nRule >= 0)
        m_nLastRule = nRule;
}

// ---------------------------------------------------------------- title

CPropertiesManagerCtrl::CPropertiesManagerCtrl() = default;

CPropertiesManagerCtrl::~CPropertiesManagerCtrl() = default;

// ---------------------------------------------------------------- dialog

IMPLEMENT_DYNAMIC(CDialogPropertiesManager, CPropertyPagesDialog)

CDialogPropertiesManager::CDialogPropertiesManager(CPropertySet& set, int nDocumentMode, int nInitialPage,
                                                   CWnd* pParentWnd)
    : CPropertyPagesDialog(IDD, set, nDocumentMode != 0, nInitialPage, pParentWnd)
    , m_nDocumentMode(nDocumentMode)
    , m_exceptional(this)
{
    // The negative height asks for a character height of 18 rather than a cell height. The font is
    // a member because the title label goes on using it after OnInitDialog has set it.
    m_titleFont.CreateFont(-18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
    RegisterFormFactory<Ui::CPropertiesManagerDlg>([this](Ui::CPropertiesManagerDlg& ui, QVQtDialog*) {
        SetControlID(ui.listWidget, kIdPageList, 0);
        SetControlID(ui.label, kIdPageTitle, 0);
        // The pages are built with the form; those the set does not list go
        // when the dialog opens.
        std::map<StringId, QWidget*> pages;
        for (const PropertiesPageEntry& entry : GetPropertiesPageTable()) {
            QVQtPropertiesPage* pPage = entry.pfnCreate(this);
            // The same page goes into two maps: m_pages serves GetPage for the life of the dialog,
            // while the local one only hands the pages to the stack. Until the form has been built
            // GetPage finds nothing.
            m_pages[entry.nTitle] = pPage;
            pages[entry.nTitle] = pPage;
        }
        SetPageStack(ui.stackedWidget, pages);
        // Apply is connected straight to its handler, which commits and leaves the dialog open.
        if (QPushButton* pApply = ui.buttonBox->button(QDialogButtonBox::Apply))
            connect(pApply, &QPushButton::clicked, this, [this] { OnApply(); });
    });
}

CDialogPropertiesManager::~CDialogPropertiesManager() = default;

// Callers must be ready for null, which stands for a title that has no page.
QVQtPropertiesPage* CDialogPropertiesManager::GetPage(StringId nTitle) const
{
    const auto found = m_pages.find(nTitle);
    return found != m_pages.end() ? found->second.data() : nullptr;
}

Ui::CPropertiesManagerDlg* CDialogPropertiesManager::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CPropertiesManagerDlg>() : nullptr;
}

BOOL CDialogPropertiesManager::OnInitDialog()
{
    if (QVQtPropertiesPage* pUserInterface = GetPage(kTitleUserInterface)) {
        CString strLanguage;
        if (IWindowsApp* pApp = GetWindowsApp())
            strLanguage = CString(LanguageManager::GetLanguageName(pApp->GetLanguageManager().GetLanguage()));
        // Without an application the name is empty. The language is chosen by name here because it
        // is kept by the language manager and not by an item of the property set.
        pUserInterface->SelectLanguage(strLanguage);
    }
    // The title control takes the label before the pages are shown in it.
    CDataExchange attach(this, FALSE);
    DDX_Control(&attach, kIdPageTitle, m_title);
    // Pages, bindings, initial page and swatches, then the edit values.
    const BOOL bResult = CPropertyPagesDialog::OnInitDialog();
    if (CListBox* pList = GetPageList())
        m_title.SetList(pList);
    if (CWnd* pTitle = PropertiesWnd(*this, kIdPageTitle))
        pTitle->SetFont(&m_titleFont);
    // Runs after the base call, when the controls hold their values. Remember then records the
    // unit and the rule shown, so that the user's first change is compared with these and not with
    // the members' starting values.
    m_exceptional.Update(TRUE);
    m_exceptional.Remember();
    return bResult;
}

void CDialogPropertiesManager::OnPageSelected()
{
    // With nothing selected the index is negative and the page on view stays.
    if (CListBox* pList = GetPageList(); pList != nullptr && pList->GetCurSel() >= 0)
        ShowPage(pList->GetCurSel());
    Invalidate(TRUE);
}

// Carries every item that has a control between that control and its edit value, in the direction
// pDX gives. The item's primary control kind picks the exchange and its type picks the value; a
// pair not handled here is left alone. The set's own values do not change in this method: that is
// left to CommitChanges.
void CDialogPropertiesManager::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPagesDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdPageTitle, m_title);
    const BOOL bSave = pDX->m_bSaveAndValidate;
    for (const auto& [id, pOwnedItem] : GetPropertySet().GetItems()) {
        const int nID = int(id);
        // An item whose control is on no page keeps its edit value; asking the exchange for a
        // missing control is avoided.
        if (PropertiesControl(*this, nID) == nullptr)
            continue;
        CPropertyItem* pItem = pOwnedItem.get();
        auto* pInt = PropertiesItemAs<CPropertyItem_int>(pItem);
        auto* pText = PropertiesItemAs<CPropertyItem_string>(pItem);
        // A file path is edited as text like a string item, but its type tag differs, so it takes
        // a second try.
        if (pText == nullptr)
            pText = PropertiesItemAs<CPropertyItem_filepath>(pItem);
        switch (pItem->GetPrimaryControlKind()) {
        case PROPERTY_CONTROL_CHECK:
            if (auto* pBool = PropertiesItemAs<CPropertyItem_bool>(pItem)) {
                // Most cases below follow this pattern: copy the edit value, let the exchange read
                // or write the copy, store it back. On loading the copy returns unchanged; on
                // saving it carries what the control holds.
                int nValue = pBool->GetEditValue();
                DDX_Check(pDX, nID, nValue);
                pBool->SetEditValue(nValue);
            } else if (pInt != nullptr) {
                int nValue = pInt->GetEditValue();
                DDX_Check(pDX, nID, nValue);
                pInt->SetEditValue(nValue);
            }
            break;
        case PROPERTY_CONTROL_RADIO:
            if (pInt != nullptr) {
                if (bSave)
                    pInt->SetEditValue(pItem->GetRadio());
                else
                    LoadPropertiesRadio(*pItem, pInt->GetEditValue());
            }
            break;
        case PROPERTY_CONTROL_EDIT:
            if (auto* pReal = PropertiesItemAs<CPropertyItem_double>(pItem)) {
                double dValue = pReal->GetEditValue();
                DDX_TextDouble(pDX, nID, dValue);
                pReal->SetEditValue(dValue);
            } else if (pInt != nullptr) {
                int nValue = pInt->GetEditValue();
                DDX_TextInt(pDX, nID, nValue);
                pInt->SetEditValue(nValue);
                // An integer edit may have a spin with the next id. On loading it is moved to the
                // same number, unless it already stands there; on saving only the edit's text
                // counts.
                auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(PropertiesWnd(*this, nID + 1));
                if (!bSave && pSpin != nullptr && pSpin->GetPos() != nValue)
                    pSpin->SetPos(nValue);
            } else if (pText != nullptr) {
                CString strValue = pText->GetEditValue();
                DDX_Text(pDX, nID, strValue);
                pText->SetEditValue(strValue);
            }
            break;
        case PROPERTY_CONTROL_SPIN:
            // Here the spin itself is the item's control, so its position is the value and no edit
            // text is read.
            if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(nID)); pSpin != nullptr && pInt != nullptr) {
                if (bSave)
                    pInt->SetEditValue(pSpin->GetPos());
                else
                    pSpin->SetPos(pInt->GetEditValue());
            }
            break;
        case PROPERTY_CONTROL_REAL_SPIN: {
            auto* pReal = PropertiesItemAs<CPropertyItem_double>(pItem);
            // The real-number spin is read and set directly as a Qt widget, as no wrapper class or
            // DDX function is used for it.
            auto* pBox = qobject_cast<QDoubleSpinBox*>(PropertiesControl(*this, nID));
            if (pReal != nullptr && pBox != nullptr) {
                if (bSave) {
                    pReal->SetEditValue(pBox->value());
                } else {
                    CSignalBlocker blocker(pBox);
                    pBox->setValue(pReal->GetEditValue());
                }
            }
            break;
        }
        case PROPERTY_CONTROL_COMBO:
            if (pInt != nullptr) {
                int nValue = pInt->GetEditValue();
                // For an integer item the value is the index of the chosen entry; for a text item,
                // below, it is the entry's text.
                DDX_CBIndex(pDX, nID, nValue);
                pInt->SetEditValue(nValue);
            } else if (pText != nullptr) {
                // A value that names no entry leaves the selection as it
                // was; no selection leaves the value as it was.
                auto* pCombo = dynamic_cast<CComboBox*>(GetDlgItem(nID));
                if (pCombo == nullptr)
                    break;
                if (bSave) {
                    if (const int nIndex = pCombo->GetCurSel(); nIndex >= 0) {
                        CString strEntry;
                        pCombo->GetLBText(nIndex, strEntry);
                        pText->SetEditValue(strEntry);
                    }
                } else {
                    // The first entry equal to the edit value is taken; a second one with the same
                    // text is not reached.
                    for (int nIndex = 0; nIndex < pCombo->GetCount(); ++nIndex) {
                        CString strEntry;
                        pCombo->GetLBText(nIndex, strEntry);
                        if (strEntry == pText->GetEditValue()) {
                            pCombo->SetCurSel(nIndex);
                            break;
                        }
                    }
                }
            }
            break;
        case PROPERTY_CONTROL_SLIDER:
            if (pInt != nullptr) {
                int nValue = pInt->GetEditValue();
                DDX_Slider(pDX, nID, nValue);
                pInt->SetEditValue(nValue);
                // Loading moves the slider, so the text beside it is brought in line with the new
                // position.
                if (!bSave)
                    UpdateSliderLabel(dynamic_cast<CSliderCtrl*>(GetDlgItem(nID)));
            }
            break;
        default:
            break;
        }
    }
}

void CDialogPropertiesManager::OnOK()
{
    UpdateColorSwatches();
    // When the exchange fails the dialog stays open and nothing is committed, so the user can
    // correct the entry.
    if (!UpdateData(TRUE))
        return;
    CommitChanges();
    EndDialog(IDOK);
}

void CDialogPropertiesManager::OnApply()
{
    UpdateColorSwatches();
    UpdateData(TRUE);
    CommitChanges();
}

void CDialogPropertiesManager::OnDefaults()
{
    CPropertyPagesDialog::OnDefaults();
    Invalidate(TRUE);
}

void CDialogPropertiesManager::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // A slider reports itself in the scroll bar's place: find which one.
    for (const auto& [id, pItem] : GetPropertySet().GetItems()) {
        if (pItem->GetPrimaryControlKind() != PROPERTY_CONTROL_SLIDER)
            continue;
        auto* pSlider = dynamic_cast<CSliderCtrl*>(PropertiesWnd(*this, int(id)));
        // The pointer is only compared as an address and not used as a scroll bar. A slider
        // without a label text makes UpdateSliderLabel return FALSE, and the message then goes on
        // to the base class.
        if (pSlider != nullptr && reinterpret_cast<CScrollBar*>(pSlider) == pScrollBar && UpdateSliderLabel(pSlider))
            return;
    }
    CPropertyPagesDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Handles a command from a control in one of two ways. If the id belongs to an item whose control
// is a button, the item's type decides: a font or colour dialog, or a command to run. If no item
// has the id, it may be the browse button of the item one id below. Other ids are ignored, while
// an item that is not a button still gets its swatches and the window repainted.
void CDialogPropertiesManager::OnPropertyCommand(UINT nID)
{
    CPropertySet& set = GetPropertySet();
    if (CPropertyItem* pItem = set.FindItem(PropertyId(nID))) {
        const int nKind = pItem->GetPrimaryControlKind();
        if (nKind == PROPERTY_CONTROL_BUTTON) {
            if (auto* pFont = PropertiesItemAs<CPropertyItem_font>(pItem)) {
                // The font dialog works on a copy, so leaving it without OK keeps the edit value.
                // A chosen font or colour changes just the edit value and reaches the set when the
                // changes are committed.
                LOGFONT font = pFont->GetEditValue();
                CFontDialog dialog(&font);
                if (dialog.DoModal() == IDOK)
                    pFont->SetEditValue(dialog.m_lf);
            } else if (auto* pColour = PropertiesItemAs<CPropertyItem_dword>(pItem)) {
                CColorDialog dialog(COLORREF(pColour->GetEditValue()), 0, this);
                if (dialog.DoModal() == IDOK)
                    pColour->SetEditValue(int(dialog.GetColor()));
            } else if (auto* pCommand = PropertiesItemAs<CPropertyItem_command>(pItem)) {
                // The command runs inside this dialog's modal loop, with the
                // values shown so far taken.
                UpdateColorSwatches();
                // Takes the controls into the edit values only; the set is not committed or saved
                // at this point.
                UpdateData(TRUE);
                if (QVQtAction* pAction = GetCommandRegistry().FindAction(pCommand->GetCommandId()))
                    pAction->trigger();
            }
        }
    } else if (CPropertyItem* pEdited = set.FindItem(PropertyId(nID - 1))) {
        // The browse button beside the edit of a file path.
        auto* pPath = PropertiesItemAs<CPropertyItem_filepath>(pEdited);
        // The item one id below must be a file path shown in an edit; otherwise the command came
        // from some unrelated control that happens to follow an item's id.
        if (pPath == nullptr || pEdited->GetPrimaryControlKind() != PROPERTY_CONTROL_EDIT)
            return;
        const QString strChosen =
            QVQtFileDialog::GetOpenFileName(FILE_FILTER_VST | FILE_FILTER_ALL, FILE_FILTER_VST, QString());
        // A cancelled file dialog gives an empty name, which leaves the path as it was.
        if (!strChosen.isEmpty())
            pPath->SetEditValue(CString(strChosen));
        UpdateColorSwatches();
        UpdateData(FALSE);
    } else {
        return;
    }
    UpdateColorSwatches();
    Invalidate(TRUE);
}

void CDialogPropertiesManager::OnPropertyCommandEx(UINT nID)
{
    OnPropertyCommand(nID);
    // The command may have come from the unit box or from an autosave rule, so the dependent
    // controls are checked after each one. Update has to see the old state before Remember
    // replaces it.
    m_exceptional.Update(FALSE);
    m_exceptional.Remember();
}

// Does the same check for callers that have no command to run; the order of the two calls matters
// here as well.
void CDialogPropertiesManager::RunExceptionalBehavior()
{
    m_exceptional.Update(FALSE);
    m_exceptional.Remember();
}

// Writes the slider's position into the text control whose id follows the slider's. The first
// label of the control is the format: with "%d ms" and position 40 the text reads 40 ms. TRUE
// means that a text was written; a missing slider, item, format or text control gives FALSE, which
// OnHScroll takes as a sign to pass the message on.
BOOL CDialogPropertiesManager::UpdateSliderLabel(CSliderCtrl* pSlider)
{
    if (pSlider == nullptr)
        return FALSE;
    const int nID = pSlider->GetDlgCtrlID();
    CPropertyItem* pItem = GetPropertySet().FindItem(PropertyId(nID));
    if (pItem == nullptr)
        return FALSE;
    for (const PropertyControl& control : pItem->GetControls()) {
        // An item can be bound to several controls; only the entry of this very slider holds its
        // format.
        if (control.m_nControlId != nID)
            continue;
        if (control.m_nKind != PROPERTY_CONTROL_SLIDER || control.m_labels.empty() || control.m_labels.front().IsEmpty() ||
            PropertiesControl(*this, nID + 1) == nullptr)
            return FALSE;
        CString strValue;
        strValue.Format(control.m_labels.front(), pSlider->GetPos());
        SetDlgItemText(nID + 1, strValue);
        return TRUE;
    }
    return FALSE;
}

void CDialogPropertiesManager::UpdateColorSwatches()
{
    // The set is handed this dialog so that it can come back through UpdateDependent for the
    // controls that show another item's value.
    GetPropertySet().UpdateDependents(*this);
}

void CDialogPropertiesManager::UpdateDependent(CPropertyItem& item, const PropertyControl& control)
{
    auto* pColour = PropertiesItemAs<CPropertyItem_dword>(&item);
    auto* pSwatch = qobject_cast<QVQtStaticColor*>(PropertiesControl(*this, control.m_nControlId));
    // Dependents that are not a colour shown in a colour swatch are left alone.
    if (pColour == nullptr || pSwatch == nullptr)
        return;
    // Opaque whatever the top byte holds.
    QColor colour = FromCOLORREF(COLORREF(pColour->GetEditValue()) & 0xFFFFFF);
    colour.setAlpha(255);
    // Qt fills a child widget with its Window colour only when this is on; without it the palette
    // change below might not show.
    pSwatch->setAutoFillBackground(true);
    QPalette palette = pSwatch->palette();
    palette.setColor(QPalette::Window, colour);
    pSwatch->setPalette(palette);
    pSwatch->update();
}

// Makes the edit values permanent, so they must already hold what the controls show: OnOK and
// OnApply call UpdateData first. The language is handled before the set, as it is kept by the
// language manager.
void CDialogPropertiesManager::CommitChanges()
{
    IWindowsApp* pApp = GetWindowsApp();
    if (QVQtPropertiesPage* pUserInterface = GetPage(kTitleUserInterface); pUserInterface != nullptr && pApp != nullptr) {
        LanguageManager& languages = pApp->GetLanguageManager();
        const QLocale::Language before = languages.GetLanguage();
        CString strChosen;
        if (pUserInterface->GetSelectedLanguage(strChosen)) {
            languages.SetLanguageByName(strChosen.ToQString());
            // Comparing the language before and after, rather than the names, keeps the message
            // away when the same language was chosen again or the manager did not switch.
            if (languages.GetLanguage() != before) {
                const QString strText = QCoreApplication::translate(
                    "CDialogPropertiesManager", "The language change will take effect after restart.");
                AfxMessageBox(CString(strText));
            }
        }
    }
    CPropertySet& set = GetPropertySet();
    // Takes the edit values into the set, the reverse of the call in RunPropertiesDialog. It must
    // come before SaveAll, which would otherwise store the old values, and before the score is
    // laid out again.
    set.ExchangeAll(TRUE);
    set.SaveAll();
    RefreshActiveScore();
    if (pApp != nullptr) {
        pApp->WriteUserMarker();
        if (CWnd* pMainWnd = AfxGetApp()->m_pMainWnd)
            pMainWnd->Invalidate(TRUE);
    }
}

void CDialogPropertiesManager::RefreshActiveScore()
{
    IWindowsApp* pApp = GetWindowsApp();
    // The cast gives null when there is no active view or it is of another class; there is then no
    // score to refresh.
    auto* pView = pApp != nullptr ? dynamic_cast<CQuavermill4View*>(pApp->GetActiveView()) : nullptr;
    if (pView == nullptr)
        return;
    CScore* pScore = pView->GetScore();
    if (pScore == nullptr)
        return;
    // The measures are renumbered before the layout, so that the new layout is made with the new
    // numbers.
    pScore->RenumberMeasures();
    pScore->RelayoutParts();
    // A null sender means that no view is left out of the update, so the active one is redrawn
    // too.
    if (CDocument* pDocument = pView->GetDocument())
        pDocument->UpdateAllViews(nullptr);
}

// Opens the dialog over the set and returns the result of DoModal. A result other than IDOK does
// not mean that nothing changed, since Apply may have committed values before the dialog was
// cancelled.
int RunPropertiesDialog(CPropertySet& set, CView* pView, int nDocumentMode, int nInitialPage)
{
    CDialogPropertiesManager dialog(set, nDocumentMode, nInitialPage);
    dialog.SetView(pView);
    // Fills the edit values from the set before the window exists, because OnInitDialog shows the
    // edit values. Without this the pages would show whatever an earlier, cancelled run had left
    // in them.
    set.ExchangeAll(FALSE);
    return dialog.DoModal();
}

} // namespace qv
