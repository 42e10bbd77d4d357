// CLayoutChangeLog: which columns (systems) of a part changed since its
// pages were last built, so that the next build lays out again only the
// printed lines that hold them (and their neighbours') and keeps the other
// lines as they were placed. Every atom a step applies, done, undone or
// redone, notes the column it changed; an atom whose reach is not one
// column (a part, staff or spanner, a clef, key or time signature, a column
// inserted or deleted), or whose column cannot be found, marks the whole
// part. A part whose pages were never built counts as wholly changed.
#pragma once

#include <utility>
#include <vector>

namespace qv {

class CAtomOperation;
class CSystem;

class CLayoutChangeLog {
public:
    void MarkAll();
    void Mark(const CSystem* pSystem);
    // After the pages are built: nothing changed since.
    void Clear();
    bool IsAllChanged() const { return m_bAll; }
    // The changed columns when not all changed; each listed once.
    const std::vector<const CSystem*>& GetSystems() const { return m_systems; }

    // What else the pages were last built under (the view, the settings
    // that reach every line): a build under other conditions keeps no line.
    void SetBuildConditions(std::vector<int> conditions) { m_conditions = std::move(conditions); }
    const std::vector<int>& GetBuildConditions() const { return m_conditions; }

    // Notes in the logs of its score's parts what the atom just applied
    // changed (nothing for an atom of the MIDI model, which the score's own
    // atoms follow).
    static void NoteAppliedAtom(const CAtomOperation* pAtom);

private:
    bool m_bAll = true;
    std::vector<const CSystem*> m_systems;
    std::vector<int> m_conditions;
};

} // namespace qv
