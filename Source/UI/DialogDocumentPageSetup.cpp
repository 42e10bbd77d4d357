/*
 * Runs the page setup dialog and keeps its combo boxes, layout list and edited page setup in step.
 * The selected texts are the working state: handlers read them back as strings and turn them into
 * codes through the tables below. A change of mode refills the paper and orientation lists first
 * and the layouts last, because the layouts are filtered by the paper and orientation then
 * selected. Adding, editing and removing work on m_library in memory; CollectPageSetup moves the
 * choices into m_pageSetup on OK and Apply. List changes made by code block Qt's signals, so that
 * code calls the follow-up handlers itself.
 */
#include "UI/DialogDocumentPageSetup.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Strings/StringTable.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "UI/PageTemplateSettings.h"

#include "ui_DialogDocumentPageSetup.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace qv {

namespace {

// Mode texts and their codes.
constexpr struct {
    // String table ID; its loaded text is both the list entry and the key by which the mode is
    // found again, so two modes must not share a text.
    UINT nText;
    int nMode;
} kPageSetupModes[] = {
    {IDS_PAGE_SETUP_FROM_RECOGNITION, CPageTemplates::MODE_PAGE_LIST},
    {46001, CPageTemplates::MODE_ONE_VARIANT},
    {46002, CPageTemplates::MODE_FIRST_PAGE},
    {46003, CPageTemplates::MODE_FACING},
    {46004, CPageTemplates::MODE_FIRST_FACING},
    {IDS_PAGE_SETUP_CENTER_ON_PAGE, CPageTemplates::MODE_FITTED_LIST},
};
// Custom stays last: "Center on Page" leaves it out of the list, and the other papers then keep
// their indices 0 to 2, which OnPaperChanged stores.
constexpr struct {
    UINT nText;
    int nKind;
    // Title the group of available layouts takes while this paper is selected.
    UINT nGroupTitle;
} kPageSetupPapers[] = {
    {46007, PAPER_A4, 46022},
    {46008, PAPER_LETTER, 46023},
    {46009, PAPER_LEGAL, 46024},
    {IDS_PAGE_SETUP_CUSTOM, PAPER_CUSTOM, 46025},
};
// Application properties: default paper type and orientation, and where the
// paper type list's choice is kept.
constexpr int kPageSetupPaperChoiceProperty = 1536;
// Built-in layouts of a paper and orientation: header, centred, left, right.
constexpr int kPageSetupBuiltInRows = 4;
// The slot lists: slot, list, label.
constexpr struct {
    // Index for GetTemplate and SetVariant of the page setup. Slot 0 is the centre page and slot 1
    // the front page, while the form code below works in the order front, centre, left, right.
    int nSlot;
    int nList;
    int nLabel;
} kPageSetupSlots[] = {
    {0, CDialogDocumentPageSetup::IDC_CENTER_PAGE, CDialogDocumentPageSetup::IDC_CENTER_LABEL},
    {1, CDialogDocumentPageSetup::IDC_FRONT_PAGE, CDialogDocumentPageSetup::IDC_FRONT_LABEL},
    {2, CDialogDocumentPageSetup::IDC_LEFT_PAGE, CDialogDocumentPageSetup::IDC_LEFT_LABEL},
    {3, CDialogDocumentPageSetup::IDC_RIGHT_PAGE, CDialogDocumentPageSetup::IDC_RIGHT_LABEL},
};

// Null without an application object, so callers test the result before storing anything.
IPropertiesOwner* PageSetupProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

CString PageSetupText(UINT nID)
{
    return LoadStringText(nID);
}

// Compares with the loaded text of each table entry. The separator has no entry, so its text gives
// nDefault, as does the text of an empty selection; callers pass the current value to keep it
// unchanged.
int PageSetupModeOfText(const CString& strText, int nDefault)
{
    for (const auto& mode : kPageSetupModes) {
        if (strText == PageSetupText(mode.nText))
            return mode.nMode;
    }
    return nDefault;
}

// An unknown mode gives an empty string, which callers hand on to SelectText as a text to look
// for.
CString PageSetupTextOfMode(int nMode)
{
    for (const auto& mode : kPageSetupModes) {
        if (mode.nMode == nMode)
            return PageSetupText(mode.nText);
    }
    return CString();
}

// The default matters when the paper list is empty, as it is for pages from recognition:
// CollectPageSetup then keeps the paper the page setup already has.
int PageSetupPaperOfText(const CString& strText, int nDefault)
{
    for (const auto& paper : kPageSetupPapers) {
        if (strText == PageSetupText(paper.nText))
            return paper.nKind;
    }
    return nDefault;
}

CString PageSetupTextOfPaper(int nKind)
{
    for (const auto& paper : kPageSetupPapers) {
        if (paper.nKind == nKind)
            return PageSetupText(paper.nText);
    }
    return CString();
}

int PageSetupOrientationOfText(const CString& strText, int nDefault)
{
    if (strText == PageSetupText(IDS_PORTRAIT))
        return ORIENTATION_PORTRAIT;
    if (strText == PageSetupText(IDS_LANDSCAPE))
        return ORIENTATION_LANDSCAPE;
    return nDefault;
}

CString PageSetupTextOfOrientation(int nOrientation)
{
    if (nOrientation == ORIENTATION_PORTRAIT)
        return PageSetupText(IDS_PORTRAIT);
    if (nOrientation == ORIENTATION_LANDSCAPE)
        return PageSetupText(IDS_LANDSCAPE);
    return CString();
}

} // namespace

CDialogDocumentPageSetup::CDialogDocumentPageSetup(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    // The IDs tie the form's widgets to the numbers that SelectedText, SelectText,
    // CollectPageSetup and the data exchange use. A widget without its ID here would not be found
    // by them.
    RegisterFormFactory<Ui::CDialogDocumentPageSetup>([this](Ui::CDialogDocumentPageSetup& ui, QVQtDialog*) {
        SetControlID(ui.groupBoxMargins, IDC_MODES_GROUP, 0);
        SetControlID(ui.comboBoxMargins, IDC_MODES, 0);
        SetControlID(ui.groupBoxTypes, IDC_TYPES_GROUP, 0);
        SetControlID(ui.comboBoxTypes, IDC_PAPER_TYPES, 0);
        SetControlID(ui.groupBoxOrientation, IDC_ORIENTATION_GROUP, 0);
        SetControlID(ui.comboBoxOrientation, IDC_ORIENTATIONS, 0);
        SetControlID(ui.groupBoxLayoutsForDocument, IDC_SLOTS_GROUP, 0);
        SetControlID(ui.labelFront, IDC_FRONT_LABEL, 0);
        SetControlID(ui.comboBoxFront, IDC_FRONT_PAGE, 0);
        SetControlID(ui.labelLeft, IDC_LEFT_LABEL, 0);
        SetControlID(ui.comboBoxLeft, IDC_LEFT_PAGE, 0);
        SetControlID(ui.labelRight, IDC_RIGHT_LABEL, 0);
        SetControlID(ui.comboBoxRight, IDC_RIGHT_PAGE, 0);
        SetControlID(ui.labelCenter, IDC_CENTER_LABEL, 0);
        SetControlID(ui.comboBoxCenter, IDC_CENTER_PAGE, 0);
        SetControlID(ui.groupBoxAvailableLayouts, IDC_AVAILABLE_GROUP, 0);
        SetControlID(ui.listWidget, IDC_LAYOUT_LIST, 0);
        SetControlID(ui.btnAdd, IDC_ADD, 0);
        SetControlID(ui.btnEdit, IDC_EDIT, 0);
        SetControlID(ui.btnRemove, IDC_REMOVE, 0);
        SetControlID(ui.checkBoxAllParts, IDC_ALL_PARTS, 0);
        // currentIndexChanged also fires when code changes the index, not just the user. That is
        // why the fill and select methods hold a QSignalBlocker; without it a half-filled list
        // would start these handlers.
        QObject::connect(ui.comboBoxMargins, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnModeChanged(); });
        QObject::connect(ui.comboBoxTypes, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnPaperChanged(); });
        QObject::connect(ui.comboBoxOrientation, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnPaperChanged(); });
        QObject::connect(ui.btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
        QObject::connect(ui.btnEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
        QObject::connect(ui.btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
        QObject::connect(ui.listWidget, &QListWidget::itemSelectionChanged, this, [this] { UpdateEditButtons(); });
        // Ends at once, without CollectPageSetup or SaveLibrary, so list choices and library edits
        // are not carried over.
        QObject::connect(ui.btnFitToPage, &QPushButton::clicked, this, [this] { EndDialog(kResultFitToPage); });
        QObject::connect(ui.btnFormatScore, &QPushButton::clicked, this, [this] { OnFormatScore(); });
        // Qt returns null when the button box has no Apply button, hence the test.
        if (QPushButton* pApply = ui.buttonBox->button(QDialogButtonBox::Apply))
            QObject::connect(pApply, &QPushButton::clicked, this, [this] { OnApply(); });
    });
}

CDialogDocumentPageSetup::~CDialogDocumentPageSetup() = default;

// Null while the dialog has no widget, so methods that can run early test it and do nothing.
Ui::CDialogDocumentPageSetup* CDialogDocumentPageSetup::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CDialogDocumentPageSetup>() : nullptr;
}

void CDialogDocumentPageSetup::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Just the check box goes through the data exchange; the lists are read by CollectPageSetup.
    DDX_Check(pDX, IDC_ALL_PARTS, m_bAllParts);
}

// An absent control, one that is no combo box, and a list with nothing selected all give an empty
// string, so callers need a single test. The const_cast is there because GetDlgItem is called on a
// non-const dialog.
CString CDialogDocumentPageSetup::SelectedText(int nID) const
{
    CWnd* pControl = const_cast<CDialogDocumentPageSetup*>(this)->GetDlgItem(nID);
    if (pControl == nullptr)
        return CString();
    auto* pList = qobject_cast<QComboBox*>(pControl->GetSafeHwnd());
    if (pList == nullptr || pList->currentIndex() < 0)
        return CString();
    return CString(pList->currentText());
}

// A text that is not in the list leaves the selection as it was. As signals are blocked, the
// caller must run OnModeChanged or OnPaperChanged itself where the rest of the dialog has to
// follow.
bool CDialogDocumentPageSetup::SelectText(int nID, const CString& strText)
{
    CWnd* pControl = GetDlgItem(nID);
    auto* pList = pControl != nullptr ? qobject_cast<QComboBox*>(pControl->GetSafeHwnd()) : nullptr;
    if (pList == nullptr)
        return false;
    const int nIndex = pList->findText(strText.ToQString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex < 0)
        return false;
    const QSignalBlocker blocker(pList);
    pList->setCurrentIndex(nIndex);
    return true;
}

BOOL CDialogDocumentPageSetup::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    Ui::CDialogDocumentPageSetup* pForm = Form();
    if (pForm == nullptr)
        return FALSE;
    SetWindowText(PageSetupText(IDS_PAGE_SETUP_TITLE));
    // The choice to set all parts makes sense from two parts on; with one part the box is hidden.
    pForm->checkBoxAllParts->setVisible(m_nPartCount >= 2);
    pForm->groupBoxMargins->setTitle(PageSetupText(46017).ToQString());
    pForm->groupBoxAvailableLayouts->setTitle(PageSetupText(46019).ToQString());
    pForm->groupBoxTypes->setTitle(PageSetupText(46018).ToQString());
    pForm->groupBoxLayoutsForDocument->setTitle(PageSetupText(46020).ToQString());
    pForm->labelFront->setText(PageSetupText(46013).ToQString());
    pForm->labelCenter->setText(PageSetupText(46014).ToQString());
    pForm->labelLeft->setText(PageSetupText(46015).ToQString());
    pForm->labelRight->setText(PageSetupText(46016).ToQString());

    {
        const QSignalBlocker blocker(pForm->comboBoxMargins);
        pForm->comboBoxMargins->clear();
        // The recognition entries need page templates to work on. With them the list has seven
        // entries, the separator at index 2; without them it has the four layout modes.
        if (m_pageSetup.GetPageTemplateCount() > 0) {
            for (UINT nText : {IDS_PAGE_SETUP_FROM_RECOGNITION, IDS_PAGE_SETUP_CENTER_ON_PAGE, IDS_PAGE_SETUP_SEPARATOR})
                pForm->comboBoxMargins->addItem(PageSetupText(nText).ToQString());
        }
        for (UINT nText : {46001u, 46002u, 46003u, 46004u})
            pForm->comboBoxMargins->addItem(PageSetupText(nText).ToQString());
        // Qt selects the first item added to an empty combo box. Clearing that keeps a mode with
        // no entry from showing as the first one.
        pForm->comboBoxMargins->setCurrentIndex(-1);
    }
    // Must come before the fills below, which decide by the selected mode text what they offer.
    SelectText(IDC_MODES, PageSetupTextOfMode(m_pageSetup.GetMode()));
    FillPaperTypes();
    FillOrientations();
    UpdateModeControls();
    LoadPageLayouts(m_library);
    RefreshLayoutLists();
    if (m_pageSetup.GetMode() >= CPageTemplates::MODE_PAGE_LIST && m_pageSetup.GetMode() <= CPageTemplates::MODE_FIRST_FACING)
        SelectText(IDC_MODES, PageSetupTextOfMode(m_pageSetup.GetMode()));
    // SelectText raised no signal, so both handlers are run by hand to bring the controls, now
    // with the library loaded, in line with the mode and paper.
    OnModeChanged();
    OnPaperChanged();
    // Comes after the last RefreshLayoutLists, which puts default rows into the slots. A layout
    // name that is not among those listed for this paper and orientation leaves the default row
    // selected.
    for (const auto& slot : kPageSetupSlots)
        SelectText(slot.nList, m_pageSetup.GetTemplate(slot.nSlot).GetDisplayName());
    UpdateEditButtons();
    return TRUE;
}

// Rebuilds the list for the selected mode: no entries for recognised pages, three for "Center on
// Page", otherwise four. The selection then comes from m_pageSetup, not from what the list showed
// before. If that paper is not offered, such as Custom with "Center on Page", the first entry, A4,
// stays selected because Qt picked it on filling.
void CDialogDocumentPageSetup::FillPaperTypes()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    if (pForm == nullptr)
        return;
    const CString strMode = SelectedText(IDC_MODES);
    {
        const QSignalBlocker blocker(pForm->comboBoxTypes);
        pForm->comboBoxTypes->clear();
        if (strMode != PageSetupText(IDS_PAGE_SETUP_FROM_RECOGNITION)) {
            for (const auto& paper : kPageSetupPapers) {
                if (paper.nKind == PAPER_CUSTOM && strMode == PageSetupText(IDS_PAGE_SETUP_CENTER_ON_PAGE))
                    continue;
                pForm->comboBoxTypes->addItem(PageSetupText(paper.nText).ToQString());
            }
        }
    }
    // The preference is written into m_pageSetup itself, so the paper is settled from here on,
    // even when the list is empty.
    if (m_pageSetup.GetPaperKind() == PAPER_NONE)
        m_pageSetup.SetPaperKind(GetPageLayoutPreference(PROP_DEFAULT_PAPER, PAPER_LETTER));
    SelectText(IDC_PAPER_TYPES, PageSetupTextOfPaper(m_pageSetup.GetPaperKind()));
}

// Works like FillPaperTypes and also reads the mode text, so the mode must be selected first.
// Recognised pages get an empty list, which later makes RefreshLayoutLists stop early.
void CDialogDocumentPageSetup::FillOrientations()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    if (pForm == nullptr)
        return;
    {
        const QSignalBlocker blocker(pForm->comboBoxOrientation);
        pForm->comboBoxOrientation->clear();
        if (SelectedText(IDC_MODES) != PageSetupText(IDS_PAGE_SETUP_FROM_RECOGNITION)) {
            pForm->comboBoxOrientation->addItem(PageSetupText(IDS_PORTRAIT).ToQString());
            pForm->comboBoxOrientation->addItem(PageSetupText(IDS_LANDSCAPE).ToQString());
        }
    }
    if (m_pageSetup.GetOrientation() == ORIENTATION_NONE)
        m_pageSetup.SetOrientation(GetPageLayoutPreference(PROP_DEFAULT_ORIENTATION, ORIENTATION_PORTRAIT));
    SelectText(IDC_ORIENTATIONS, PageSetupTextOfOrientation(m_pageSetup.GetOrientation()));
}

// Switches everything on and then off again by mode, so no state of the previous mode lingers.
// This also enables Edit and Remove regardless of the selected row, so UpdateEditButtons has to
// run afterwards, as OnModeChanged does.
void CDialogDocumentPageSetup::UpdateModeControls()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    if (pForm == nullptr)
        return;
    QWidget* const paperControls[] = {pForm->comboBoxTypes, pForm->groupBoxTypes, pForm->comboBoxOrientation,
                                      pForm->groupBoxOrientation};
    QWidget* const layoutControls[] = {pForm->groupBoxAvailableLayouts, pForm->groupBoxLayoutsForDocument,
                                       pForm->listWidget, pForm->btnAdd, pForm->btnEdit, pForm->btnRemove};
    for (QWidget* pControl : paperControls)
        pControl->setEnabled(true);
    for (QWidget* pControl : layoutControls)
        pControl->setEnabled(true);
    const CString strMode = SelectedText(IDC_MODES);
    // Shown slots by mode: front, general, left, right.
    bool shown[4] = {false, false, false, false};
    bool bKnown = true;
    // No slot is shown in this mode or the next. Hidden slots are skipped by CollectPageSetup, so
    // their layouts survive the change of mode.
    if (strMode == PageSetupText(IDS_PAGE_SETUP_FROM_RECOGNITION)) {
        for (QWidget* pControl : paperControls)
            pControl->setEnabled(false);
        for (QWidget* pControl : layoutControls)
            pControl->setEnabled(false);
    } else if (strMode == PageSetupText(IDS_PAGE_SETUP_CENTER_ON_PAGE)) {
        for (QWidget* pControl : layoutControls)
            pControl->setEnabled(false);
    } else if (strMode == PageSetupText(46001)) {
        shown[1] = true;
    } else if (strMode == PageSetupText(46002)) {
        shown[0] = shown[1] = true;
    } else if (strMode == PageSetupText(46003)) {
        shown[2] = shown[3] = true;
    } else if (strMode == PageSetupText(46004)) {
        shown[0] = shown[2] = shown[3] = true;
    } else {
        // No mode or the separator is selected: the slots keep the visibility they had.
        bKnown = false;
    }
    if (!bKnown)
        return;
    // Same order as shown, front first, which differs from the slot numbers in kPageSetupSlots.
    // For mode 46002, shown[0] and shown[1] show the front and centre lists, which are slots 1 and
    // 0.
    const std::pair<QWidget*, QWidget*> rows[4] = {{pForm->labelFront, pForm->comboBoxFront},
                                                   {pForm->labelCenter, pForm->comboBoxCenter},
                                                   {pForm->labelLeft, pForm->comboBoxLeft},
                                                   {pForm->labelRight, pForm->comboBoxRight}};
    for (int i = 0; i < 4; ++i) {
        rows[i].first->setVisible(shown[i]);
        rows[i].second->setVisible(shown[i]);
    }
}

// Lists the library layouts whose paper and orientation both match the selection, the same texts
// in the layout list and in the four slot lists. Everything is cleared first, so an early return
// leaves empty lists. Earlier slot choices and the selected row are lost; callers run
// UpdateEditButtons next.
void CDialogDocumentPageSetup::RefreshLayoutLists()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    if (pForm == nullptr)
        return;
    QComboBox* const slotLists[] = {pForm->comboBoxFront, pForm->comboBoxCenter, pForm->comboBoxLeft,
                                    pForm->comboBoxRight};
    // Otherwise clearing the list could call UpdateEditButtons in the middle of the rebuild.
    const QSignalBlocker listBlocker(pForm->listWidget);
    pForm->listWidget->clear();
    for (QComboBox* pList : slotLists) {
        const QSignalBlocker blocker(pList);
        pList->clear();
    }
    const CString strMode = SelectedText(IDC_MODES);
    const CString strPaper = SelectedText(IDC_PAPER_TYPES);
    const CString strOrientation = SelectedText(IDC_ORIENTATIONS);
    // Without a mode that uses layouts, or without a paper and orientation to filter by, there is
    // nothing to list.
    if (strMode.IsEmpty() || strMode == PageSetupText(IDS_PAGE_SETUP_FROM_RECOGNITION) ||
        strMode == PageSetupText(IDS_PAGE_SETUP_CENTER_ON_PAGE) || strPaper.IsEmpty() || strOrientation.IsEmpty())
        return;
    const int nPaper = PageSetupPaperOfText(strPaper, -1);
    const int nOrientation = PageSetupOrientationOfText(strOrientation, -1);
    for (const auto& paper : kPageSetupPapers) {
        if (paper.nKind == nPaper)
            pForm->groupBoxAvailableLayouts->setTitle(PageSetupText(paper.nGroupTitle).ToQString());
    }
    for (const CPageTemplate& layout : m_library) {
        if (layout.paperKind != nPaper || layout.orientation != nOrientation)
            continue;
        const QString strText = layout.GetDisplayName().ToQString();
        pForm->listWidget->addItem(strText);
        for (QComboBox* pList : slotLists) {
            const QSignalBlocker blocker(pList);
            pList->addItem(strText);
        }
    }
    // Front, general, left and right take the built-in rows 0 to 3 of the
    // paper and orientation.
    for (int i = 0; i < 4; ++i) {
        QComboBox* pList = slotLists[i];
        const QSignalBlocker blocker(pList);
        // With fewer than four layouts the missing rows fall back to the first. With two, front
        // takes row 0, centre row 1, and left and right row 0; an empty list gets -1.
        pList->setCurrentIndex(pList->count() == 0 ? -1 : (i < pList->count() ? i : 0));
    }
}

// Brings the dialog in line with the selected mode. The fills come before RefreshLayoutLists,
// which filters by their selections, and UpdateEditButtons comes last because UpdateModeControls
// has just enabled the buttons.
void CDialogDocumentPageSetup::OnModeChanged()
{
    if (SelectedText(IDC_MODES) == PageSetupText(IDS_PAGE_SETUP_SEPARATOR)) {
        if (Ui::CDialogDocumentPageSetup* pForm = Form()) {
            const QSignalBlocker blocker(pForm->comboBoxMargins);
            // The separator is no mode, so the choice moves to the first entry, the pages from
            // recognition. Index 0 is that entry whenever a separator exists, as the two are added
            // together. The blocked signal keeps this handler from being entered again.
            pForm->comboBoxMargins->setCurrentIndex(0);
        }
    }
    FillPaperTypes();
    FillOrientations();
    UpdateModeControls();
    RefreshLayoutLists();
    UpdateEditButtons();
}

void CDialogDocumentPageSetup::OnPaperChanged()
{
    if (IPropertiesOwner* pOwner = PageSetupProperties()) {
        // Runs for a change of orientation too, but stores just the index of the paper list, -1
        // when that list is empty.
        if (Ui::CDialogDocumentPageSetup* pForm = Form())
            pOwner->SetInt(PropertyId(kPageSetupPaperChoiceProperty), pForm->comboBoxTypes->currentIndex());
    }
    RefreshLayoutLists();
    UpdateEditButtons();
}

void CDialogDocumentPageSetup::UpdateEditButtons()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    if (pForm == nullptr)
        return;
    // Qt can keep a current item that is not selected, so both are tested; such a row counts as
    // none.
    const int nRow = pForm->listWidget->currentItem() != nullptr && pForm->listWidget->currentItem()->isSelected()
                         ? pForm->listWidget->currentRow()
                         : -1;
    // The row counts within the filtered list, so this relies on the library holding the four
    // built-in layouts of a paper and orientation ahead of added ones. On A4, row 3 is locked and
    // row 4 can be edited; on Custom, row 0 can be as well.
    const bool bEditable =
        nRow >= 0 && (nRow >= kPageSetupBuiltInRows || SelectedText(IDC_PAPER_TYPES) == PageSetupText(IDS_PAGE_SETUP_CUSTOM));
    pForm->btnEdit->setEnabled(bEditable);
    pForm->btnRemove->setEnabled(bEditable);
    // The library file holds no more layouts than its count byte can say.
    if (int(m_library.size()) >= PAGE_LAYOUT_LIBRARY_MAX)
        pForm->btnAdd->setEnabled(false);
}

// The editor works on its own copy, so the caller's layout stays untouched unless the editor ends
// with OK. The name comes back in a separate member and has to be put into the layout here.
bool CDialogDocumentPageSetup::EditLayout(CPageTemplate& layout)
{
    CPageTemplateSettings editor;
    editor.m_layout = layout;
    if (editor.DoModal() != IDOK)
        return false;
    layout = editor.m_layout;
    layout.name = editor.m_strName;
    return true;
}

// Moves the paper and orientation lists to those of the layout, so that the next
// RefreshLayoutLists shows it even if the editor changed them. The callers do that refresh, since
// no signal is raised.
void CDialogDocumentPageSetup::SelectLayoutKind(const CPageTemplate& layout)
{
    SelectText(IDC_PAPER_TYPES, PageSetupTextOfPaper(layout.paperKind));
    SelectText(IDC_ORIENTATIONS, PageSetupTextOfOrientation(layout.orientation));
}

void CDialogDocumentPageSetup::OnAdd()
{
    CPageTemplate layout;
    layout.paperKind = PageSetupPaperOfText(SelectedText(IDC_PAPER_TYPES), layout.paperKind);
    layout.orientation = PageSetupOrientationOfText(SelectedText(IDC_ORIENTATIONS), layout.orientation);
    // Custom paper has no standard size and keeps the default width and height of a new layout.
    if (layout.paperKind != PAPER_CUSTOM && layout.paperKind != PAPER_NONE)
        GetPaperSize(layout.paperKind, &layout.width, &layout.height);
    const int nLarger = std::max(layout.width, layout.height);
    const int nSmaller = std::min(layout.width, layout.height);
    // Turns the size to fit the orientation, whichever way round it came: 210 by 297 becomes 297
    // by 210 for landscape and stays as it is otherwise.
    layout.width = layout.orientation == ORIENTATION_LANDSCAPE ? nLarger : nSmaller;
    layout.height = layout.orientation == ORIENTATION_LANDSCAPE ? nSmaller : nLarger;
    layout.name = PageSetupText(IDS_PAGE_SETUP_NEW_LAYOUT);
    if (EditLayout(layout)) {
        m_library.push_back(layout);
        SelectLayoutKind(layout);
    }
    RefreshLayoutLists();
    UpdateEditButtons();
}

void CDialogDocumentPageSetup::OnEdit()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    QListWidgetItem* pItem = pForm != nullptr ? pForm->listWidget->currentItem() : nullptr;
    // The layout is found by its text because the list shows a filtered part of the library: its
    // row is no index into m_library.
    const int nFound = pItem != nullptr && pItem->isSelected() ? FindPageLayout(m_library, CString(pItem->text())) : -1;
    if (nFound >= 0) {
        CPageTemplate layout = m_library[size_t(nFound)];
        if (EditLayout(layout)) {
            SelectLayoutKind(layout);
            m_library[size_t(nFound)] = layout;
        }
    }
    // Also deletes the list items, so pItem must not be used after this.
    RefreshLayoutLists();
    UpdateEditButtons();
}

void CDialogDocumentPageSetup::OnRemove()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    QListWidgetItem* pItem = pForm != nullptr ? pForm->listWidget->currentItem() : nullptr;
    const int nFound = pItem != nullptr && pItem->isSelected() ? FindPageLayout(m_library, CString(pItem->text())) : -1;
    if (nFound >= 0) {
        CString strQuestion;
        // The question text serves as a format string and has to take exactly one string, the
        // layout's name.
        strQuestion.Format(PageSetupText(IDS_PAGE_SETUP_REMOVE_QUESTION).GetString(), CString(pItem->text()).GetString());
        if (MessageBox(strQuestion, PageSetupText(IDS_PAGE_SETUP_TITLE), MB_OKCANCEL) == IDOK) {
            // A copy, not a reference: erase_if moves elements within the vector while it
            // compares, so a reference could come to mean another layout. Every layout equal to
            // this one goes, not just the one found.
            const CPageTemplate found = m_library[size_t(nFound)];
            std::erase_if(m_library, [&found](const CPageTemplate& layout) { return layout.Equals(found); });
        }
    }
    RefreshLayoutLists();
    UpdateEditButtons();
}

// Reads the slot lists first and the three choices last. A slot text that is not in the library
// ends the collection there, before mode, paper and orientation are taken. The slot lists are
// filled from m_library, so they must be refreshed after each change to it.
void CDialogDocumentPageSetup::CollectPageSetup()
{
    Ui::CDialogDocumentPageSetup* pForm = Form();
    if (pForm == nullptr)
        return;
    for (const auto& slot : kPageSetupSlots) {
        auto* pList = qobject_cast<QComboBox*>(GetDlgItem(slot.nList) != nullptr ? GetDlgItem(slot.nList)->GetSafeHwnd()
                                                                                : nullptr);
        // A slot the mode does not use keeps its layout.
        if (pList == nullptr || pList->isHidden() || pList->currentIndex() < 0)
            continue;
        const int nFound = FindPageLayout(m_library, CString(pList->currentText()));
        if (nFound < 0)
            return;
        m_pageSetup.SetVariant(slot.nSlot, m_library[size_t(nFound)]);
    }
    // The present values are the defaults, so an empty list, such as the papers for recognised
    // pages, changes nothing.
    m_pageSetup.SetMode(PageSetupModeOfText(SelectedText(IDC_MODES), m_pageSetup.GetMode()));
    m_pageSetup.SetPaperKind(PageSetupPaperOfText(SelectedText(IDC_PAPER_TYPES), m_pageSetup.GetPaperKind()));
    m_pageSetup.SetOrientation(PageSetupOrientationOfText(SelectedText(IDC_ORIENTATIONS), m_pageSetup.GetOrientation()));
}

// Reports a failure but returns nothing, so OK and Apply still go on to end the dialog. The
// message joins the path of the library and the cause given by SavePageLayouts.
void CDialogDocumentPageSetup::SaveLibrary()
{
    CString strCause;
    if (SavePageLayouts(m_library, &strCause))
        return;
    // The layouts would be lost without a word when the dialog closes.
    CString strMessage = PageSetupText(IDS_FILE_SAVE_FAILED);
    strMessage += GetPageLayoutsPath(false);
    strMessage += "\n";
    strMessage += strCause;
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
}

void CDialogDocumentPageSetup::OnOK()
{
    // The lists have to be read while the form still exists, so the base class ends the dialog
    // last.
    CollectPageSetup();
    SaveLibrary();
    CDialog::OnOK();
}

void CDialogDocumentPageSetup::OnApply()
{
    CollectPageSetup();
    SaveLibrary();
    // EndDialog does no data exchange of its own, so without this call m_bAllParts would miss the
    // check box. If the exchange fails, the dialog stays open, with the library already written.
    if (UpdateData(TRUE))
        EndDialog(kResultApply);
}

void CDialogDocumentPageSetup::OnFormatScore()
{
    GetCommandRegistry().PostCommand(ID_FORMAT_SCORE);
    // Ends without collecting or saving, unlike OK and Apply.
    OnCancel();
}

// Needs the form set up by OnInitDialog and at least one page template; without templates the mode
// list has no "Center on Page" entry to select.
int CDialogDocumentPageSetup::CenterOnPage()
{
    const CPageTemplate first = m_pageSetup.GetPageTemplate(0);
    SelectText(IDC_MODES, PageSetupText(IDS_PAGE_SETUP_CENTER_ON_PAGE));
    // Must come before the orientation is selected, because FillOrientations sets that list back
    // to the value in m_pageSetup.
    OnModeChanged();
    int nOrientation = first.orientation;
    if (nOrientation == ORIENTATION_NONE)
        nOrientation = first.height > first.width ? ORIENTATION_PORTRAIT : ORIENTATION_LANDSCAPE;
    else if (nOrientation != ORIENTATION_PORTRAIT)
        nOrientation = ORIENTATION_LANDSCAPE;
    SelectText(IDC_ORIENTATIONS, PageSetupTextOfOrientation(nOrientation));
    OnPaperChanged();
    OnOK();
    return IDOK;
}

} // namespace qv
