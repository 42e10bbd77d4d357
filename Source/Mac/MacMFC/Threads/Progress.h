// What a long job reports to, and how it is run.
//
// A task reports through nested ranges of steps (BeginRange, Step, EndRange),
// a status text and the cancel flag; whoever shows the progress reads those
// from another thread. The libraries that do long work (the score, its
// files, recognition, playback) see only these interfaces; the window that
// shows them belongs to the program, which installs its runner at start-up.
// Without one, a task runs on the calling thread and nothing is shown.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace qv {

// The progress of one task.
class IProgress {
public:
    // Divides the current step into n steps; EndRange goes back to where the
    // step began (follow it with Step(1) to move past it).
    virtual void BeginRange(int n) = 0;
    virtual void EndRange() = 0;
    // The position reached, 0 to 1.
    virtual double Step(int n = 1) = 0;
    virtual double SetStep(int n) = 0;
    virtual void SetStatusText(const CString& strText) = 0;
    virtual void SetStatusText(UINT nIDText) = 0;
    virtual void SetCancelled() = 0;
    // Raised by the user (or a task giving up); the task decides when to stop.
    virtual bool IsCancelled() const = 0;

protected:
    ~IProgress() = default;
};

// A job of several workers, each reporting through progress of its own; the
// job's own progress is shown as their combined position in units of work
// (a page each, say). (IProgress is a virtual base, so that one object can
// be both a job's progress and the task progress that implements its ranges.)
class IWorkerProgress : public virtual IProgress {
public:
    virtual int GetWorkerCount() const = 0;
    virtual IProgress* GetWorker(int i) const = 0;
    // The worker's ranges back to the start, with an empty status text.
    virtual void ResetWorker(int i) = 0;
    // One unit of the job is done.
    virtual void CountUnitDone() = 0;
    // The job moves on to a phase of nTotal units (merging the recognised
    // pages after recognising them): none done, the clock started again.
    virtual void BeginPhase(int nTotal) = 0;
    // Raises the cancel flag of every worker and of the job.
    virtual void CancelAll() = 0;

protected:
    ~IWorkerProgress() = default;
};

// The ranges, status text and cancel flag of a task: written by the task's
// thread, read by any (the position and the flag are atomic, the text is
// handed over under a lock).
class CTaskProgress : public virtual IProgress {
public:
    void BeginRange(int n) override;
    void EndRange() override;
    double Step(int n = 1) override;
    double SetStep(int n) override;
    void SetStatusText(const CString& strText) override;
    void SetStatusText(UINT nIDText) override;
    void SetCancelled() override { m_bCancelled = true; }
    bool IsCancelled() const override { return m_bCancelled; }

    double GetPosition() const { return m_dPosition; }
    void SetPosition(double dPosition) { m_dPosition = dPosition; }
    CString GetStatusText() const;
    // The current position of the task's ranges.
    double GetCurrent() const { return m_dCur; }
    // The range state back to the start, with an empty status text.
    void Reset();

private:
    struct SavedRange {
        double dCur;
        double dScale;
        double dBase;
        int nSteps;
        int nStep;
    };
    void MoveTo(double dCur);

    // Range state, written by the task only.
    double m_dCur = 0.0;
    double m_dScale = 1.0;
    double m_dBase = 0.0;
    int m_nSteps = 1;
    int m_nStep = 0;
    std::vector<SavedRange> m_ranges; // the most recent last

    std::atomic<double> m_dPosition{0.0};
    std::atomic<bool> m_bCancelled{false};
    mutable std::mutex m_statusMutex;
    CString m_strStatus; // guarded by m_statusMutex
};

// A task's result; what it throws leaves RunWithProgress as if it had run on
// the calling thread.
using ProgressTask = std::function<bool(IProgress* pProgress)>;

// A task that records one step undo reverts whole cannot stop half-way: its
// progress offers no cancel.
enum class ProgressCancel { kAllowed, kNotAllowed };

// Runs the task behind the installed runner's progress window, or on the
// calling thread without one; the task's result (false for an empty task).
bool RunWithProgress(const ProgressTask& task, ProgressCancel cancel = ProgressCancel::kAllowed);

using ProgressRunner = bool (*)(const ProgressTask& task, ProgressCancel cancel);
// Installs the runner (nullptr: the tasks run unshown); the one before.
ProgressRunner SetProgressRunner(ProgressRunner pRunner);

} // namespace qv
