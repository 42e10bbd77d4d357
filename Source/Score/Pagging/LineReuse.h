// CLineReuse: the printed lines of a part's former pages that a new build
// of its pages takes over as they were fitted and placed. After an edit only
// the lines that hold a changed column (or a column beside one: ties,
// hyphens and courtesy signatures cross the barline) are made and placed
// again; the line search still runs over the whole part, which is cheap,
// and wherever its lines coincide with the former ones those are kept, so
// that the pages come out as a full build would make them. The part's
// change log (CLayoutChangeLog) tells which columns changed; a log that
// knows nothing, or pages built under other conditions, keep no line.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace qv {

class CScorePage;
class CSystem;
class CSystemLayout;
class CSystemManager;

class CLineReuse {
public:
    // Takes the lines of the former pages when bKeep asks for it and the
    // log allows it (the pages keep none either way).
    CLineReuse(CSystemManager* pManager, std::vector<std::unique_ptr<CScorePage>>* pPages, bool bSingleLine,
               bool bKeep);
    // Deletes the former lines no new page took.
    ~CLineReuse();
    CLineReuse(const CLineReuse&) = delete;
    CLineReuse& operator=(const CLineReuse&) = delete;

    // The line just made gives way to the former line of the same columns
    // when none of them changed; the made line is deleted with the rest.
    void Substitute(std::unique_ptr<CSystemLayout>* ppLine);
    // Once the new pages hold their lines: the spanners follow the symbols
    // to their new places. Without kept lines every spanner of the part is
    // worked out again; otherwise those that touch a line made again, and a
    // kept line such a spanner crosses is placed again when next drawn.
    void RecalcSpanners(const std::vector<std::unique_ptr<CScorePage>>& pages);
    // The log is cleared and the conditions of this build recorded.
    void Finish();

    bool IsKeeping() const { return m_bKeeping; }
    int GetKeptCount() const { return int(m_kept.size()); }

private:
    std::vector<int> CurrentConditions() const;

    CSystemManager* m_pManager;
    bool m_bSingleLine;
    bool m_bKeeping = false;
    std::vector<std::unique_ptr<CSystemLayout>> m_former;
    std::unordered_map<const CSystem*, size_t> m_formerByFirst;
    // By column index: changed, or beside a changed column.
    std::vector<char> m_changed;
    // The lines taken over, with their column and fit counts then: a line
    // that took another column or was fitted again since (on a page of
    // another width) was made again after all.
    struct KeptLine {
        int columns = 0;
        int fits = 0;
    };
    std::unordered_map<const CSystemLayout*, KeptLine> m_kept;
};

} // namespace qv
