/*
 * Moves a score dialog from one printed system to another with six step buttons, and settles what
 * happens to unapplied edits on the way. A click reaches a virtual step, which hands its move to
 * Navigate; there the leave hook may refuse, then the context moves, and the views, the dialog and
 * the button states follow in that order. Derived dialogs take part through the leave, reload and
 * apply hooks and by setting m_bChangesPending, which AskApplyChanges reads. Without a context the
 * six buttons stay disabled.
 */
#include "UI/EMFPrevNextDialog.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Pagging/ScoreContext.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "UI/CheckedMessageBox.h"
#include "UI/ScrollListBox.h"

#include "ui_EMFPrevNextWidget.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

namespace qv {

namespace {

// Null when there is no application object; AskApplyChanges then acts as if no answer were stored
// and asks the user.
IPropertiesOwner* PrevNextAppProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

// The three-button box answers with the Yes/No/Cancel results.
constexpr int kPrevNextAnswerApply = IDYES;
constexpr int kPrevNextAnswerDiscard = IDNO;

} // namespace

void CEMFPrevNextDialog::PrepareColumnList(CScrollListBox& list, int nID, const std::vector<int>& tabStops,
                                           DWORD dwStyle)
{
    // Only the first call attaches the list, so a dialog may call this again later just to change
    // the stops or the style.
    if (list.GetSafeHwnd() == nullptr) {
        list.SubclassDlgItem(nID, this);
        list.EnableOwnerDraw();
    }
    list.SetTabStops(int(tabStops.size()), tabStops.data());
    list.SetListStyle(dwStyle);
    list.SetBkColorIndex(COLOR_BTNFACE);
    list.SetColumnGap(0);
}

CEMFPrevNextDialog::CEMFPrevNextDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CEMFDialog(nIDTemplate, pParentWnd), m_pNavigatorForm(std::make_unique<Ui::CEMFPrevNextWidget>())
{
    // Created without a parent: a derived form takes it over by placing it in a layout. The
    // QPointer member turns null by itself if that form deletes the widget.
    m_pNavigatorWidget = new QWidget();
    m_pNavigatorForm->setupUi(m_pNavigatorWidget);
    Ui::CEMFPrevNextWidget& form = *m_pNavigatorForm;
    const struct {
        QPushButton* pButton;
        int nID;
        NavigationMove move;
    } buttons[] = {
        {form.btnPrevPart, IDC_PREV_PART, NavigationMove::PrevPart},
        {form.btnPrevPage, IDC_PREV_PAGE, NavigationMove::PrevPage},
        {form.btnPrevSystem, IDC_PREV_SYSTEM, NavigationMove::PrevSystem},
        {form.btnNextPart, IDC_NEXT_PART, NavigationMove::NextPart},
        {form.btnNextPage, IDC_NEXT_PAGE, NavigationMove::NextPage},
        {form.btnNextSystem, IDC_NEXT_SYSTEM, NavigationMove::NextSystem},
    };
    for (const auto& button : buttons) {
        SetControlID(button.pButton, button.nID, 0);
        // Through the virtual steps, so that a derived dialog's own step
        // receives the click.
        const NavigationMove move = button.move;
        QObject::connect(button.pButton, &QPushButton::clicked, this, [this, move] {
            switch (move) {
            case NavigationMove::PrevPart:
                OnPrevPart();
                break;
            case NavigationMove::PrevPage:
                OnPrevPage();
                break;
            case NavigationMove::PrevSystem:
                OnPrevSystem();
                break;
            case NavigationMove::NextSystem:
                OnNextSystem();
                break;
            case NavigationMove::NextPage:
                OnNextPage();
                break;
            case NavigationMove::NextPart:
                OnNextPart();
                break;
            }
        });
    }
}

CEMFPrevNextDialog::~CEMFPrevNextDialog()
{
    // The window has to go first. If it takes the widget along, the pointer is null by the time of
    // the delete below, which then does nothing; a widget that was never placed is still freed
    // there.
    DestroyWindow();
    // Placed into the dialog's form, the widget went with the dialog window.
    delete m_pNavigatorWidget.data();
}

void CEMFPrevNextDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Counts on six consecutive control ids starting at IDC_PREV_PART.
    for (int i = 0; i < 6; ++i)
        DDX_Control(pDX, IDC_PREV_PART + i, m_navigatorButtons[i]);
}

BOOL CEMFPrevNextDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    UpdateNavigator(TRUE);
    return TRUE;
}

void CEMFPrevNextDialog::UpdateNavigator(BOOL bFromContext)
{
    const bool bContext = bFromContext && m_pContext != nullptr;
    // The entries follow the control ids, not the table in the constructor: entry 3 is Next System
    // and goes to IDC_PREV_PART + 3. Testing bContext first keeps a null context from being
    // called.
    const bool enabled[6] = {
        bContext && m_pContext->CanPrevPart(),   bContext && m_pContext->CanPrevPage(),
        bContext && m_pContext->CanPrevSystem(), bContext && m_pContext->CanNextSystem(),
        bContext && m_pContext->CanNextPage(),   bContext && m_pContext->CanNextPart(),
    };
    for (int i = 0; i < 6; ++i) {
        if (CWnd* pButton = GetDlgItem(IDC_PREV_PART + i))
            pButton->EnableWindow(enabled[i] ? TRUE : FALSE);
    }
}

void CEMFPrevNextDialog::RefreshViews()
{
    if (m_pContext != nullptr)
        m_pContext->RefreshViews();
}

void CEMFPrevNextDialog::Navigate(NavigationMove move)
{
    // Asked while the old system is still current, so that edits applied by the hook land where
    // they were made. A refusal leaves the position, the views and the buttons untouched.
    if (!LeaveSystem())
        return;
    if (m_pContext != nullptr) {
        switch (move) {
        case NavigationMove::PrevPart:
            m_pContext->PrevPart();
            break;
        case NavigationMove::PrevPage:
            m_pContext->PrevPage();
            break;
        case NavigationMove::PrevSystem:
            m_pContext->PrevSystem();
            break;
        case NavigationMove::NextSystem:
            m_pContext->NextSystem();
            break;
        case NavigationMove::NextPage:
            m_pContext->NextPage();
            break;
        case NavigationMove::NextPart:
            m_pContext->NextPart();
            break;
        }
        RefreshViews();
        ReloadSystem();
    }
    UpdateNavigator(TRUE);
}

void CEMFPrevNextDialog::OnPrevPart()
{
    Navigate(NavigationMove::PrevPart);
}

void CEMFPrevNextDialog::OnPrevPage()
{
    Navigate(NavigationMove::PrevPage);
}

void CEMFPrevNextDialog::OnPrevSystem()
{
    Navigate(NavigationMove::PrevSystem);
}

void CEMFPrevNextDialog::OnNextSystem()
{
    Navigate(NavigationMove::NextSystem);
}

void CEMFPrevNextDialog::OnNextPage()
{
    Navigate(NavigationMove::NextPage);
}

void CEMFPrevNextDialog::OnNextPart()
{
    Navigate(NavigationMove::NextPart);
}

BOOL CEMFPrevNextDialog::AskApplyChanges()
{
    if (m_bChangesPending == 0)
        return TRUE;
    IPropertiesOwner* pProperties = PrevNextAppProperties();
    // A stored 1 applies without asking, 0 or missing properties ask, and any other value lets the
    // move go on without applying.
    const int nChoice = pProperties != nullptr ? pProperties->GetLocalInt(PROP_NAVIGATION_CHANGES) : 0;
    if (nChoice == 1) {
        ApplyChanges();
        return TRUE;
    }
    if (nChoice != 0)
        return TRUE;
    CString strApply;
    CString strDiscard;
    CString strCancel;
    strApply.LoadString(IDS_BUTTON_APPLY);
    strDiscard.LoadString(IDS_BUTTON_DISCARD);
    strCancel.LoadString(IDS_BUTTON_CANCEL);
    int nCheck = 0;
    const int nAnswer
        = CheckedMessageBoxText(CCheckedMessageBox::kProductTitleId, IDS_CHANGES_DONE, IDS_DO_NOT_DISPLAY_AGAIN,
                                strApply.GetString(), strDiscard.GetString(), strCancel.GetString(), &nCheck);
    if (nAnswer == kPrevNextAnswerApply) {
        ApplyChanges();
        // The tick is stored with Apply (1) or Discard (2) but not with Cancel, so a remembered
        // answer can never be one that blocks every move.
        if (nCheck != 0 && pProperties != nullptr)
            pProperties->SetLocalInt(PROP_NAVIGATION_CHANGES, 1);
        return TRUE;
    }
    if (nAnswer == kPrevNextAnswerDiscard) {
        m_bChangesPending = 0;
        if (nCheck != 0 && pProperties != nullptr)
            pProperties->SetLocalInt(PROP_NAVIGATION_CHANGES, 2);
        return TRUE;
    }
    // The pending flag stays set, so the next attempt to leave asks again.
    return FALSE;
}

} // namespace qv
