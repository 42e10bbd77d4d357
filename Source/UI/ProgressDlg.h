// Long jobs on a worker thread behind a modal progress dialog.
//
// A task (a function of the dialog) runs on the dialog's worker thread while
// the GUI thread shows the dialog. The task reports through nested ranges of
// steps (BeginRange, Step, EndRange), a status text and the cancel flag; the
// dialog reads those on a 500 ms timer, shows the bar, the status line and the
// elapsed, remaining and total times, and ends itself once the task has
// returned. Cancel only raises the flag: the task decides when to stop.
//
// The worker touches no widget: it writes the position and the done flag
// (atomic values) and the status text (handed over under a lock); everything
// else of the dialog runs on the GUI thread. An exception that leaves the task
// is caught on the worker and raised again by Run on the calling thread, as if
// the task had run there.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Threads/MacThread.h"
#include "Mac/MacMFC/Threads/Progress.h"

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

class QLabel;
class QProgressBar;

namespace Ui {
class CProgressDlg;
}

namespace qv {

class CProgressDlg;

// The worker thread of a task-running progress dialog.
class CMacProgressThread : public CMacThread {
public:
    ~CMacProgressThread() override;
    CProgressDlg* m_pDialog = nullptr;

protected:
    void Run() override;
};

class CProgressDlg : public CDialog, public CTaskProgress, public CProgressDlgIds {
    Q_OBJECT
public:
    static constexpr UINT_PTR kTimerId = 17;
    static constexpr UINT kTimerMilliseconds = 500;
    static constexpr int kBarRange = 1000;

    using TaskCallback = bool (*)(CProgressDlg* pDialog, void* pData);
    using Task = std::function<bool(CProgressDlg* pDialog)>;

    // The window alone, without a task (the progress of one worker of a
    // multi-worker job is such an object, never shown).
    explicit CProgressDlg(CWnd* pParentWnd = nullptr);
    // The task is pfn(dialog, pData).
    CProgressDlg(TaskCallback pfn, void* pData);
    explicit CProgressDlg(Task task);
    ~CProgressDlg() override;

    // Runs the task on the worker thread behind the modal dialog and returns
    // the task's result. The dialog is shown only when the task is still
    // running after the first tick. In window-less mode, in a program
    // without widgets and off the GUI thread the task runs on the calling
    // thread and nothing is shown. A dialog without a task returns false
    // without showing anything.
    bool Run();
    // Whether progress tasks run without windows (set while the jukebox
    // loads scores in the background).
    static void SetWindowlessTasks(bool bWindowless);
    static bool IsWindowlessTasks();

    // Runs tasks of the libraries behind this dialog (RunWithProgress):
    // installed by the program at start-up.
    static void InstallProgressRunner();

    // ---------------------------------------------------------- for the task
    // (The ranges, the status text and the cancel flag are the task
    // progress's.) A task that cannot stop half-way: the dialog shows no Cancel, and
    // Escape and the close button do nothing. Set before Run.
    void SetCancellable(bool bCancellable) { m_bCancellable = bCancellable; }
    bool IsCancellable() const { return m_bCancellable; }

    // ---------------------------------------------------------- shown state
    bool IsDone() const { return m_bDone; }
    void SetDone() { m_bDone = true; }
    DWORD RestartClock();
    // The millisecond clock the times are worked out from (GetTickCount
    // unless replaced); replacing it starts the clock again from its current
    // value. Set before Run: the task's thread may restart the clock.
    using TickSource = std::function<DWORD()>;
    void SetTickSource(TickSource tickSource);

    // ---------------------------------------------------------- window
    BOOL OnInitDialog() override;
    // Raises the cancel flag and disables Cancel; the dialog stays open.
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // One tick: the bar, the times and the status line; ends the dialog once
    // the task is done.
    virtual void UpdateProgress();

    Ui::CProgressDlg* Form() const;
    // "%02i:%02i:%02i" of whole seconds; hours are not limited to two digits.
    static CString FormatDuration(DWORD nSeconds);

    void* m_pTaskData = nullptr;

protected:
    friend class CMacProgressThread;

    void RegisterForm();
    // Runs the task on the current thread: stores its result (false when it
    // throws, keeping the exception for Run) and sets the done flag.
    void RunTask();
    // Waits up to the time for the task to be done; whether it is.
    bool WaitForTask(UINT nMilliseconds) const;

    CMacProgressThread m_thread;
    bool m_bResult = false;
    Task m_task;
    std::exception_ptr m_pTaskException; // what the task threw, raised again by Run

    std::atomic<bool> m_bDone{false};
    bool m_bCancellable = true;
    TickSource m_tickSource;
    std::atomic<DWORD> m_nStartTick{0}; // a recognition job restarts the clock from its thread

    CProgressCtrl m_progress;
    CButton m_cancelButton;
    CString m_strElapsed;
    CString m_strRemaining;
    CString m_strTotal;
    CString m_strStatusShown;
};

class CMultithreadProgressDlg;

// The thread of a multi-worker job.
class CMProgressThread : public CMacThread {
public:
    ~CMProgressThread() override;
    CMultithreadProgressDlg* m_pDialog = nullptr;

protected:
    void Run() override;
};

// A job of several workers, each reporting through its own progress object;
// the dialog shows their combined position.
class CMultithreadProgressDlg : public CProgressDlg, public IWorkerProgress {
    Q_OBJECT
public:
    using JobFunction = bool (*)(CMultithreadProgressDlg* pDialog, void* pData);

    CMultithreadProgressDlg(int nWorkers, int nTotal, JobFunction pfnJob, void* pJobData, CWnd* pParentWnd = nullptr);
    ~CMultithreadProgressDlg() override;

    bool RunJob();
    CProgressDlg* GetWorker(int i) const override { return m_workers.at(size_t(i)); }
    void ResetWorker(int i) override;
    void CancelAll() override;
    // (units done + the workers' positions in their current units) / total.
    double GetCombinedPosition() const;
    int GetWorkerCount() const override { return m_nWorkers; }
    void CountUnitDone() override { ++m_nDone; }
    void BeginPhase(int nTotal) override;
    void SetTotal(int nTotal) { m_nTotal = nTotal; }

    // Below the whole job's bar, one row per worker: what it works on (its
    // status text) and how far it is with it.
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void UpdateProgress() override;

    std::atomic<int> m_nDone{0};
    void* m_pLexicon = nullptr;

private:
    friend class CMProgressThread;

    std::vector<CProgressDlg*> m_workers;
    std::vector<QLabel*> m_rowTexts;
    std::vector<QProgressBar*> m_rowBars;
    CMProgressThread m_mthread;
    std::atomic<int> m_nTotal;
    int m_nWorkers;
    bool m_bMResult = false;
    std::exception_ptr m_pJobException;
    JobFunction m_pfnJob;
    void* m_pJobData;
};

} // namespace qv
