/*
 * Runs a job on a worker thread while the GUI thread polls its progress from a timer. Run waits
 * briefly for the task and opens the modal dialog only if it is still busy; RunJob opens the
 * dialog at once for a job with several workers. On each tick UpdateProgress copies position,
 * status and times into the controls and ends the dialog when the done flag is up. The worker sets
 * that flag last, and results and exceptions are read only after the thread has been joined.
 */
#include "UI/ProgressDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include "ui_ProgressDlg.h"

#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QWidget>

#include <chrono>
#include <thread>
#include <utility>

namespace qv {

namespace {

std::atomic<bool> g_bWindowlessTasks{false};
constexpr int kShowWindow = 5;

// A window can be shown only on the GUI thread of a widget application (a
// command-line tool that opens scores has none).
bool CanShowProgressWindow()
{
    // The cast gives null for a plain QCoreApplication and when there is no application object, so
    // both count as unable to show a window.
    const auto* pApplication = qobject_cast<QApplication*>(QCoreApplication::instance());
    return pApplication != nullptr && QThread::currentThread() == pApplication->thread();
}

} // namespace

// ---------------------------------------------------------------- threads

CMacProgressThread::~CMacProgressThread()
{
    // The join belongs in this destructor and not only in a base class: Run is an override, and
    // the thread must have left it before this part of the object is gone.
    Join();
}

void CMacProgressThread::Run()
{
    m_pDialog->RunTask();
}

CMProgressThread::~CMProgressThread()
{
    Join();
}

void CMProgressThread::Run()
{
    CMultithreadProgressDlg* pDialog = m_pDialog;
    try {
        // The result and the exception are plain members, not atomic ones. RunJob reads them only
        // after joining this thread.
        pDialog->m_bMResult = pDialog->m_pfnJob(pDialog, pDialog->m_pJobData);
    } catch (...) {
        pDialog->m_bMResult = false;
        pDialog->m_pJobException = std::current_exception();
    }
    // Last: the GUI thread may end the dialog as soon as it sees the flag.
    pDialog->SetDone();
}

// ---------------------------------------------------------------- the dialog

CProgressDlg::CProgressDlg(CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_tickSource(&GetTickCount)
    , m_nStartTick(m_tickSource())
{
    RegisterForm();
}

CProgressDlg::CProgressDlg(TaskCallback pfn, void* pData)
    : CProgressDlg(Task([pfn, pData](CProgressDlg* pDialog) { return pfn(pDialog, pData); }))
{
}

// The start tick is initialised by calling m_tickSource, so the class must go on declaring
// m_tickSource before m_nStartTick; the same holds for the window constructor.
CProgressDlg::CProgressDlg(Task task)
    : CDialog(IDD, nullptr)
    , m_task(std::move(task))
    , m_tickSource(&GetTickCount)
    , m_nStartTick(m_tickSource())
{
    RegisterForm();
}

CProgressDlg::~CProgressDlg()
{
    // Members are destroyed in reverse order of declaration, so m_task and the done flag would go
    // before m_thread. Joining here lets a running task finish while they still exist.
    m_thread.Join();
}

void CProgressDlg::RegisterForm()
{
    RegisterFormFactory<Ui::CProgressDlg>([this](Ui::CProgressDlg& ui, QVQtDialog*) {
        SetControlID(ui.messageLabel, IDC_STATUS, 0);
        SetControlID(ui.progressBar, IDC_PROGRESS, 0);
        SetControlID(ui.time1Label, IDC_ELAPSED, 0);
        SetControlID(ui.time2Label, IDC_REMAINING, 0);
        SetControlID(ui.time3Label, IDC_TOTAL, 0);
        SetSizePolicy(kSizePolicyFixed, kSizePolicyFixed);
    });
}

Ui::CProgressDlg* CProgressDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CProgressDlg>() : nullptr;
}

void CProgressDlg::SetWindowlessTasks(bool bWindowless)
{
    g_bWindowlessTasks = bWindowless;
}

bool CProgressDlg::IsWindowlessTasks()
{
    return g_bWindowlessTasks;
}

void CProgressDlg::RunTask()
{
    // An exception that left the thread's function would end the program, so whatever the task
    // throws is kept for Run.
    try {
        m_bResult = m_task(this);
    } catch (...) {
        m_bResult = false;
        m_pTaskException = std::current_exception();
    }
    // Last: the GUI thread may end the dialog as soon as it sees the flag.
    SetDone();
}

void CProgressDlg::InstallProgressRunner()
{
    SetProgressRunner([](const ProgressTask& task, ProgressCancel cancel) {
        // Capturing the task by reference is enough: the dialog is local, and Run comes back only
        // after the task has finished.
        CProgressDlg dialog([&task](CProgressDlg* pDialog) { return task(pDialog); });
        dialog.SetCancellable(cancel == ProgressCancel::kAllowed);
        return dialog.Run();
    });
}

bool CProgressDlg::Run()
{
    if (!m_task)
        return false;
    m_thread.m_pDialog = this;
    if (IsWindowlessTasks() || !CanShowProgressWindow()) {
        RunTask();
    } else {
        // Cleared before the thread starts, since clearing it later could wipe the first text the
        // task sets.
        SetStatusText(CString());
        m_thread.Start();
        // The first tick shows the window: a task done before it (most
        // score files open in a fraction of a second) needs none, and is
        // not kept waiting for a tick to close it.
        if (!WaitForTask(kTimerMilliseconds))
            DoModal();
        // The done flag goes up just before the thread ends, so the join is still needed before
        // the result and the exception are read.
        m_thread.Join();
    }
    // The exchange leaves the member null, so the dialog does not hold on to an exception it has
    // handed over.
    if (m_pTaskException)
        std::rethrow_exception(std::exchange(m_pTaskException, nullptr));
    return m_bResult;
}

bool CProgressDlg::WaitForTask(UINT nMilliseconds) const
{
    // The deadline uses the steady clock and not m_tickSource, which may be replaced by one that
    // does not advance in real time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (!m_bDone) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Polling in steps of 1 ms lets a task of 30 ms return after about that time instead of
        // 500 ms. The calling thread handles no events while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// ---------------------------------------------------------------- clock

void CProgressDlg::SetTickSource(TickSource tickSource)
{
    // An empty function falls back to GetTickCount, because calling an empty std::function throws.
    m_tickSource = tickSource ? std::move(tickSource) : TickSource(&GetTickCount);
    m_nStartTick = m_tickSource();
}

DWORD CProgressDlg::RestartClock()
{
    const DWORD nNow = m_tickSource();
    m_nStartTick = nNow;
    SetPosition(0.0);
    return nNow;
}

// ---------------------------------------------------------------- window

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTimer(kTimerId, kTimerMilliseconds, nullptr);
    m_progress.SetRange(0, kBarRange);
    if (!m_bCancellable)
        m_cancelButton.ShowWindow(SW_HIDE);
    return TRUE;
}

void CProgressDlg::OnCancel()
{
    // The base OnCancel is not called on either path: it would close the dialog while the task
    // still reports to it.
    if (!m_bCancellable)
        return;
    SetCancelled();
    m_cancelButton.EnableWindow(FALSE);
}

void CProgressDlg::OnTimer(UINT_PTR nIDEvent)
{
    UpdateProgress();
    CDialog::OnTimer(nIDEvent);
}

BOOL CProgressDlg::DestroyWindow()
{
    KillTimer(kTimerId);
    return CDialog::DestroyWindow();
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_ELAPSED, m_strElapsed);
    DDX_Text(pDX, IDC_REMAINING, m_strRemaining);
    DDX_Text(pDX, IDC_TOTAL, m_strTotal);
    DDX_Text(pDX, IDC_STATUS, m_strStatusShown);
    DDX_Control(pDX, IDCANCEL, m_cancelButton);
}

CString CProgressDlg::FormatDuration(DWORD nSeconds)
{
    const DWORD nHours = nSeconds / 3600;
    const DWORD nMinutes = (nSeconds - nHours * 3600) / 60;
    CString strText;
    // 3725 seconds give 1 hour, (3725 - 3600) / 60 = 2 minutes and 3725 % 60 = 5 seconds:
    // 01:02:05.
    strText.Format("%02i:%02i:%02i", int(nHours), int(nMinutes), int(nSeconds % 60));
    return strText;
}

void CProgressDlg::UpdateProgress()
{
    const double dPosition = GetPosition();
    m_progress.SetPos(int(dPosition * kBarRange));
    // The unsigned subtraction stays right when the tick count wraps past its maximum between the
    // start and now.
    const DWORD nElapsed = (m_tickSource() - m_nStartTick.load()) / 1000;
    m_strElapsed = FormatDuration(nElapsed);
    // Up to one percent the estimate would be wild, or a division by zero, so the two texts stay
    // as they were. Above it, 30 seconds at position 0.25 give a total of 120 and 90 remaining.
    if (dPosition > 0.01) {
        const DWORD nTotal = DWORD(double(nElapsed) / dPosition);
        m_strTotal = FormatDuration(nTotal);
        m_strRemaining = FormatDuration(nTotal - nElapsed);
    }
    m_strStatusShown = GetStatusText();
    UpdateData(FALSE);
    // Checked after the controls were updated, so the last tick still shows the final state.
    if (m_bDone)
        EndDialog(0);
    else
        ShowWindow(kShowWindow);
}

// ---------------------------------------------------------------- several workers

CMultithreadProgressDlg::CMultithreadProgressDlg(int nWorkers, int nTotal, JobFunction pfnJob, void* pJobData,
                                                 CWnd* pParentWnd)
    : CProgressDlg(pParentWnd)
    , m_nTotal(nTotal)
    , m_nWorkers(nWorkers)
    , m_pfnJob(pfnJob)
    , m_pJobData(pJobData)
{
    // The cast picks the window constructor: these objects have no task and serve as position,
    // status and cancel flag of one worker. This dialog owns them.
    for (int i = 0; i < nWorkers; ++i)
        m_workers.push_back(new CProgressDlg(static_cast<CWnd*>(nullptr)));
}

CMultithreadProgressDlg::~CMultithreadProgressDlg()
{
    // The job may still report to the workers, so its thread has to end before they are deleted.
    m_mthread.Join();
    for (CProgressDlg* pWorker : m_workers)
        delete pWorker;
}

bool CMultithreadProgressDlg::RunJob()
{
    // Uses its own thread, not the m_thread of the base, and must set the thread's dialog before
    // the start. Unlike Run it opens the dialog however short the job is, and the tick that finds
    // the done flag ends it.
    m_mthread.m_pDialog = this;
    m_mthread.Start();
    DoModal();
    m_mthread.Join();
    if (m_pJobException)
        std::rethrow_exception(std::exchange(m_pJobException, nullptr));
    return m_bMResult;
}

void CMultithreadProgressDlg::ResetWorker(int i)
{
    m_workers.at(size_t(i))->Reset();
}

void CMultithreadProgressDlg::BeginPhase(int nTotal)
{
    // Count, total and start tick are atomic, so a timer tick may fall between these steps. The
    // workers' own positions are not touched here.
    m_nDone = 0;
    SetTotal(nTotal);
    RestartClock();
}

void CMultithreadProgressDlg::CancelAll()
{
    for (CProgressDlg* pWorker : m_workers)
        pWorker->SetCancelled();
    SetCancelled();
}

double CMultithreadProgressDlg::GetCombinedPosition() const
{
    // One copy of the atomic total serves both the check and the division, so a phase change in
    // between cannot bring in a zero.
    const int nTotal = m_nTotal;
    if (nTotal <= 0)
        return 0.0;
    // With 3 of 10 units done and two workers at 0.5 and 0.25 the sum is 3.75 and the position
    // 0.375.
    double dSum = m_nDone;
    for (const CProgressDlg* pWorker : m_workers)
        dSum += pWorker->GetPosition();
    return dSum / nTotal;
}

void CMultithreadProgressDlg::OnCancel()
{
    CProgressDlg::OnCancel();
    CancelAll();
}

BOOL CMultithreadProgressDlg::OnInitDialog()
{
    CProgressDlg::OnInitDialog();
    Ui::CProgressDlg* pForm = Form();
    if (pForm == nullptr)
        return TRUE;
    auto* pRows = new QWidget(pForm->progressBar->parentWidget());
    pRows->setObjectName("workerRows");
    auto* pLayout = new QGridLayout(pRows);
    pLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_nWorkers; ++i) {
        auto* pText = new QLabel(pRows);
        pText->setObjectName(QString("workerStatus%1").arg(i));
        pText->setMinimumWidth(240);
        auto* pBar = new QProgressBar(pRows);
        pBar->setObjectName(QString("workerProgress%1").arg(i));
        pBar->setRange(0, kBarRange);
        pBar->setValue(0);
        pBar->setTextVisible(false);
        pBar->setMaximumHeight(pForm->progressBar->sizeHint().height() / 2 + 4);
        pLayout->addWidget(pText, i, 0);
        pLayout->addWidget(pBar, i, 1);
        m_rowTexts.push_back(pText);
        m_rowBars.push_back(pBar);
    }
    // The rows go between the times and the buttons.
    QGridLayout* pGrid = pForm->gridLayout;
    // The button box is taken out and added again below the rows. rowCount is asked anew each time
    // because adding the rows raises it: from 6, the rows go to row 6 and the buttons to row 7.
    pGrid->removeWidget(pForm->buttonBox);
    pGrid->addWidget(pRows, pGrid->rowCount(), 0, 1, 2);
    pGrid->addWidget(pForm->buttonBox, pGrid->rowCount(), 0, 1, 2);
    if (QWidget* pWindow = pForm->progressBar->window())
        pWindow->adjustSize();
    return TRUE;
}

void CMultithreadProgressDlg::UpdateProgress()
{
    // The combined position is stored first because the base call draws the main bar from it; the
    // base call comes last because it may end the dialog.
    SetPosition(GetCombinedPosition());
    for (std::size_t i = 0; i < m_rowTexts.size() && i < m_workers.size(); ++i) {
        m_rowTexts[i]->setText(m_workers[i]->GetStatusText().ToQString());
        m_rowBars[i]->setValue(int(m_workers[i]->GetPosition() * kBarRange));
    }
    CProgressDlg::UpdateProgress();
}

} // namespace qv
