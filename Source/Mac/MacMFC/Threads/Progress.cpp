/*
 * Keeps a task's progress as nested ranges, each a slice of the step it was opened in, and runs
 * tasks through a replaceable runner. The task's thread alone changes the range fields, while
 * MoveTo copies each new position to an atomic and the status text goes through a mutex for
 * readers elsewhere. Each BeginRange needs its own EndRange.
 */
#include "Mac/MacMFC/Threads/Progress.h"

namespace qv {

namespace {

std::atomic<ProgressRunner> g_pRunner{nullptr};

} // namespace

// ---------------------------------------------------------------- ranges

void CTaskProgress::MoveTo(double dCur)
{
    m_dCur = dCur;
    m_dPosition = dCur;
}

void CTaskProgress::BeginRange(int n)
{
    m_ranges.push_back(SavedRange{m_dCur, m_dScale, m_dBase, m_nSteps, m_nStep});
    // An empty range (a score without parts) keeps the step whole, so the
    // position never becomes a division by zero.
    m_nSteps = n > 0 ? n : 1;
    // From a fresh object, BeginRange(4) and Step(1) give 0.25; a nested BeginRange(5) then scales
    // by 0.05 from base 0.25, so Step(2) gives 0.35.
    m_dScale /= m_nSteps;
    m_dBase = m_dCur;
    m_nStep = 0;
    MoveTo(m_dBase);
}

void CTaskProgress::EndRange()
{
    if (m_ranges.empty())
        return;
    const SavedRange& saved = m_ranges.back();
    // Only the task's own state goes back; m_dPosition keeps its last value until the next step,
    // so the shown bar doesn't jump backwards here.
    m_dCur = saved.dCur;
    m_dScale = saved.dScale;
    m_dBase = saved.dBase;
    m_nSteps = saved.nSteps;
    m_nStep = saved.nStep;
    m_ranges.pop_back();
}

double CTaskProgress::Step(int n)
{
    m_nStep += n;
    MoveTo(m_nStep * m_dScale + m_dBase);
    return m_dCur;
}

double CTaskProgress::SetStep(int n)
{
    m_nStep = n;
    MoveTo(n * m_dScale + m_dBase);
    return m_dCur;
}

void CTaskProgress::SetStatusText(const CString& strText)
{
    {
        std::lock_guard lock(m_statusMutex);
        m_strStatus = strText;
    }
    Step(0);
}

void CTaskProgress::SetStatusText(UINT nIDText)
{
    CString strText;
    strText.LoadString(nIDText);
    SetStatusText(strText);
}

CString CTaskProgress::GetStatusText() const
{
    std::lock_guard lock(m_statusMutex);
    return m_strStatus;
}

void CTaskProgress::Reset()
{
    // Ranges still open are dropped, and the cancel flag stays as it was.
    m_ranges.clear();
    m_dScale = 1.0;
    m_dBase = 0.0;
    m_nSteps = 1;
    m_nStep = 0;
    MoveTo(0.0);
    std::lock_guard lock(m_statusMutex);
    m_strStatus.Empty();
}

// ---------------------------------------------------------------- running

bool RunWithProgress(const ProgressTask& task, ProgressCancel cancel)
{
    if (!task)
        return false;
    // One load serves both test and call, so a concurrent SetProgressRunner cannot turn the
    // pointer null in between.
    if (const ProgressRunner pRunner = g_pRunner.load())
        return pRunner(task, cancel);
    CTaskProgress progress;
    return task(&progress);
}

ProgressRunner SetProgressRunner(ProgressRunner pRunner)
{
    return g_pRunner.exchange(pRunner);
}

} // namespace qv
