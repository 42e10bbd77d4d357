/*
 * Runs a frameless window of task buttons and keeps track of the open one, so that other code can
 * close it without holding a pointer. One table drives both the setup of the buttons in the form
 * factory and the description shown while the mouse is over one. Every closing path here clears
 * s_pOpen before it calls EndDialog, so a nested close request finds nothing left to end.
 */
#include "UI/TaskDlg.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "UI/QVToolBtn.h"
#include "UI/StyleSheets.h"
#include "UI/WindowPlacement.h"

#include "ui_TaskDlg.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace qv {

// Set by OnInitDialog and cleared on closing or destruction; it does not own the window.
CTaskDlg* CTaskDlg::s_pOpen = nullptr;
unsigned CTaskDlg::s_nOpened = 0;

namespace {

// Each task button: its command and the string of its description.
struct TaskWindowButton {
    // A pointer to member lets the table be constant and be applied to whichever form exists, as
    // in ui.*(entry.pButton).
    CQVToolBtn* Ui::CTaskDlg::*pButton;
    int nCommand;
    int nDescription;
};
constexpr TaskWindowButton kTaskWindowButtons[] = {
    {&Ui::CTaskDlg::btnOpenRecent, ID_TASK_OPEN_RECENT, 63534}, {&Ui::CTaskDlg::btnScanMusic, ID_SCAN, 63531},
    {&Ui::CTaskDlg::btnBrowseFiles, ID_TASK_BROWSE_FILES, 63535},
    {&Ui::CTaskDlg::btnRecognition, ID_RECOGNITION, 63532},
    {&Ui::CTaskDlg::btnImageEditor, ID_TASK_IMAGE_EDITOR, 63533}, {&Ui::CTaskDlg::btnNewScore, ID_FILE_NEW, 63536},
    {&Ui::CTaskDlg::btnViewMidi, ID_TASK_IMPORT_MIDI, 63538},
};
constexpr int kTaskWindowIconVariant = 2;
// The close button's pictures: normal, pressed and hover.
constexpr int kTaskWindowCloseUp = 64245;
constexpr int kTaskWindowCloseDown = 64246;
constexpr int kTaskWindowCloseOver = 64247;

// The title bar's ground stretches over the bar's width; the logo sits on it
// under a white rule. Rules by object name, so that the label and the close
// button inside keep their own looks.
const char* const kTaskWindowTitleSheet =
    "#titleBarBackgroundWidget { background-color: #3c4650;"
    " border-image: url(:/icons/task_window/TaskWindowTitleBar.svg) 0 0 0 0 stretch stretch; }";
const char* const kTaskWindowLogoSheet =
    "#titleBarWidget { border-top: 3px solid white;"
    " image: url(:/icons/task_window/TaskWindowLogo.svg); }";

} // namespace

CTaskDlg::CTaskDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CTaskDlg>([this](Ui::CTaskDlg& ui, QVQtDialog* pDialog) {
        // Without the system's frame there is no native title bar, so the form brings its own bar
        // and close button.
        pDialog->setWindowFlag(Qt::FramelessWindowHint, true);
        QString strShortcut;
        if (QVQtAction* pAction = GetCommandRegistry().FindAction(ID_TASK_WINDOW))
            strShortcut = pAction->shortcut().toString(QKeySequence::NativeText);
        m_strInformation = QCoreApplication::translate("CTaskDlg", "Open at any time with ") + strShortcut;
        ui.labelInfo->setText(m_strInformation);
        for (const TaskWindowButton& entry : kTaskWindowButtons) {
            CQVToolBtn* pButton = ui.*(entry.pButton);
            pButton->SetIconVariant(kTaskWindowIconVariant);
            pButton->SetCommand(entry.nCommand);
            // Qt sends HoverEnter and HoverLeave only to widgets with this attribute, and
            // eventFilter depends on both.
            pButton->setAttribute(Qt::WA_Hover, true);
            pButton->installEventFilter(this);
            // The button's own action runs the command; the window goes.
            QObject::connect(pButton, &QToolButton::clicked, this, [this] {
                // Cleared first, so that a CloseTaskWindow call made by the command does not end
                // the dialog a second time.
                s_pOpen = nullptr;
                EndDialog(0);
            });
        }
        ui.btnClose->setText(QString());
        // The pressed picture goes in as the checked one, which also supplies the ":pressed" rule;
        // the final 0 leaves out a disabled rule.
        ui.btnClose->setStyleSheet(
            BuildToolButtonStyleSheet(kTaskWindowCloseUp, kTaskWindowCloseDown, kTaskWindowCloseOver, 0));
        QObject::connect(ui.btnClose, &QToolButton::clicked, this, [] { CloseTaskWindow(); });
        ui.titleBarBackgroundWidget->setStyleSheet(QString::fromLatin1(kTaskWindowTitleSheet));
        ui.titleBarWidget->setStyleSheet(QString::fromLatin1(kTaskWindowLogoSheet));
    });
}

CTaskDlg::~CTaskDlg()
{
    // A window initialised later may have taken the pointer over, and its entry must survive this
    // destructor.
    if (s_pOpen == this)
        s_pOpen = nullptr;
    DestroyWindow();
}

Ui::CTaskDlg* CTaskDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CTaskDlg>() : nullptr;
}

BOOL CTaskDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    CentreOnItsScreen(GetSafeHwnd());
    s_pOpen = this;
    // Numbers start at 1 and grow with each window initialised, which CloseTaskWindowOpenedWithin
    // relies on.
    m_nNumber = ++s_nOpened;
    return TRUE;
}

void CTaskDlg::CloseTaskWindow()
{
    CTaskDlg* pOpen = s_pOpen;
    s_pOpen = nullptr;
    if (pOpen != nullptr)
        pOpen->EndDialog(IDCANCEL);
}

void CTaskDlg::CloseTaskWindowOpenedWithin(unsigned nCount)
{
    // Spares a window opened after the caller noted the count: with nCount 2, window 2 is closed
    // but window 3 stays, and nCount 0 closes none.
    if (s_pOpen != nullptr && s_pOpen->m_nNumber <= nCount)
        CloseTaskWindow();
}

bool CTaskDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    Ui::CTaskDlg* pForm = Form();
    // The filter can be called while no form exists, and then there is no label to write to.
    if (pForm == nullptr)
        return CDialog::eventFilter(pWatched, pEvent);
    if (pEvent->type() == QEvent::HoverEnter) {
        QString strText;
        for (const TaskWindowButton& entry : kTaskWindowButtons) {
            if (pWatched == pForm->*(entry.pButton)) {
                CString strDescription;
                strDescription.LoadString(StringId(entry.nDescription));
                strText = QString::fromUtf8(strDescription.GetString());
            }
        }
        pForm->labelInfo->setText(strText);
        // Returning true stops the event here, so the button does not receive it; HoverLeave is
        // passed on after the shortcut hint is restored.
        return true;
    }
    if (pEvent->type() == QEvent::HoverLeave)
        pForm->labelInfo->setText(m_strInformation);
    return CDialog::eventFilter(pWatched, pEvent);
}

} // namespace qv
