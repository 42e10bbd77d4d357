// The proportions of a part's printed lines, kept across a change of page
// format: each former line keeps its measures in the same proportions and
// fills the new line width, so the line breaks stay where they were.
#pragma once

#include <vector>

namespace qv {

class CPart;
class IProgress;
class CSystemManager;
class CTransaction;

class CSpacingSnapshot {
public:
    // One printed line: its width for the columns and each column's
    // displayed width, in column order.
    struct LineWidths {
        int availableWidth = 0;
        std::vector<int> columnWidths;
    };

    // The progress dialog may be null.
    CSpacingSnapshot(IProgress* pProgress, CPart* pPart);
    ~CSpacingSnapshot();
    CSpacingSnapshot(const CSpacingSnapshot&) = delete;
    CSpacingSnapshot& operator=(const CSpacingSnapshot&) = delete;

    // Records every line of every page in order, after laying the part out
    // again when asked.
    void Capture(bool bRelayoutFirst);
    // Line by line, lays the part out and resizes the recorded columns to
    // the width of the line that now holds the first of them.
    void Restore(CTransaction* pTransaction);

    const std::vector<LineWidths>& GetLines() const { return m_lines; }

private:
    IProgress* m_pProgress = nullptr;
    CPart* m_pPart = nullptr;
    CSystemManager* m_pSystemManager = nullptr;
    std::vector<LineWidths> m_lines;
};

} // namespace qv
