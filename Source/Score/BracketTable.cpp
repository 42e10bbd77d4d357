/*
 * Edits the grouping flags of a part's staves on a copy and writes them back on request. Build
 * drops earlier entries and takes the flags from the staves; the edits and the check then work on
 * the entries alone, so no staff changes before Commit. The copy does not follow the staves:
 * Commit overwrites flags changed elsewhere since Build.
 */
#include "Score/BracketTable.h"

#include "Ids/StringIds.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <algorithm>

namespace qv {

namespace {

struct GroupBits {
    int member;
    int first;
    int last;
};

// The order counts: InsertStaff treats index 0, the barline group, specially for an ossia, and
// FindGroupError takes brackets at 1 and grand staves at 2.
constexpr GroupBits kGroups[] = {
    {CStaff::FLAG_BARLINE_GROUP, CStaff::FLAG_BARLINE_FIRST, CStaff::FLAG_BARLINE_LAST},
    {CStaff::FLAG_BRACKET_GROUP, CStaff::FLAG_BRACKET_FIRST, CStaff::FLAG_BRACKET_LAST},
    {CStaff::FLAG_GRAND_STAFF, CStaff::FLAG_GRAND_STAFF_FIRST, CStaff::FLAG_GRAND_STAFF_LAST},
};

// How one kind's bits of an entry read walking down the entries: true when
// they break a group, given whether the walk is inside one; *pInside
// follows the entry.
bool BreaksGroup(int nFlags, const GroupBits& group, bool* pInside)
{
    const int nBits = nFlags & (group.member | group.first | group.last);
    if (nBits == group.member)
        return !*pInside;
    if (nBits == (group.member | group.first)) {
        const bool bBroken = *pInside;
        *pInside = true;
        return bBroken;
    }
    if (nBits == (group.member | group.last)) {
        const bool bBroken = !*pInside;
        *pInside = false;
        return bBroken;
    }
    // Left are non-members and one-staff groups with both ends: either is an error only inside an
    // open group, and neither opens nor closes one. An end bit without the member bit counts as a
    // non-member.
    return *pInside;
}

} // namespace

void CBracketTable::Build(CPart* pPart)
{
    m_pPart = pPart;
    m_entries.clear();
    if (pPart == nullptr)
        return;
    for (CStaff* pStaff : pPart->GetSystemManager()->GetStaves())
        m_entries.push_back({pStaff, pStaff->GetFlags()});
}

void CBracketTable::CompleteEnds()
{
    for (const GroupBits& group : kGroups) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            int& flags = m_entries[i].nFlags;
            const int above = i > 0 ? m_entries[i - 1].nFlags : 0;
            const int below = i + 1 < m_entries.size() ? m_entries[i + 1].nFlags : 0;
            if ((flags & group.member) == 0)
                continue;
            // Entries change in place from the top, so a last bit just given to the staff above
            // counts here. Three members without end bits become first, plain and last; if the
            // third already has a first bit, the second gets the last bit and the third forms its
            // own group.
            if ((above & group.member) == 0 || (above & group.last) != 0)
                flags |= group.first;
            if ((below & group.member) == 0 || (below & group.first) != 0)
                flags |= group.last;
        }
    }
}

void CBracketTable::DropStrayEnds()
{
    for (Entry& entry : m_entries) {
        for (const GroupBits& group : kGroups) {
            if ((entry.nFlags & group.member) == 0)
                entry.nFlags &= ~(group.first | group.last);
        }
    }
}

void CBracketTable::InsertStaff(int nIndex, CStaff* pStaff, CStaff* pReference)
{
    const size_t at = size_t(std::clamp(nIndex, 0, int(m_entries.size())));
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(at), Entry{pStaff, pStaff != nullptr ? pStaff->GetFlags() : 0});
    if (pReference == nullptr || pStaff == nullptr)
        return;
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [pReference](const Entry& entry) { return entry.pStaff == pReference; });
    if (found == m_entries.end())
        return;
    // The search follows the insertion, so a reference formerly at the index now stands one
    // further down. With index 2, a reference at 1 joins entry 1, one now at 3 joins entry 3.
    const bool bJoinPrevious = found - m_entries.begin() < std::ptrdiff_t(at);
    if ((bJoinPrevious && at == 0) || (!bJoinPrevious && at + 1 >= m_entries.size()))
        return;
    Entry& neighbour = m_entries[bJoinPrevious ? at - 1 : at + 1];
    int& flags = m_entries[at].nFlags;
    const bool bOssia = pStaff->GetOssiaKind() != CStaff::KIND_NORMAL;
    for (size_t kind = 0; kind < std::size(kGroups); ++kind) {
        const GroupBits& group = kGroups[kind];
        // Joining the next staff takes over its first bit; joining the
        // previous one its last bit.
        const int taken = bJoinPrevious ? group.last : group.first;
        if ((neighbour.nFlags & group.member) == 0) {
            flags &= ~(group.member | group.first | group.last);
            continue;
        }
        flags &= ~(group.first | group.last);
        // An ossia leaves the neighbour's bits alone: within a group it becomes a plain member,
        // beyond the group's edge it gets a barline group of its own.
        if (bOssia) {
            if ((neighbour.nFlags & taken) == 0)
                flags |= group.member;
            else if (kind == 0)
                flags |= group.member | group.first | group.last;
        } else {
            flags |= group.member;
            if ((neighbour.nFlags & taken) != 0) {
                // The end bit moves, so the group does not end twice: a neighbour that was first
                // and last, joined from below, stays first and the new staff becomes last.
                neighbour.nFlags &= ~taken;
                flags |= taken;
            }
        }
    }
}

int CBracketTable::FindGroupError() const
{
    bool bInBracket = false;
    bool bInGrandStaff = false;
    for (int i = 0; i < GetCount(); ++i) {
        const int nFlags = GetFlags(i);
        if (BreaksGroup(nFlags, kGroups[1], &bInBracket))
            return i;
        // A grand staff is split where a bracket starts or ends inside it.
        if ((nFlags & CStaff::FLAG_GRAND_STAFF) != 0) {
            // A bracket may enclose a grand staff or share its ends, but not start or stop partway
            // through it.
            if ((nFlags & CStaff::FLAG_BRACKET_FIRST) != 0 && (nFlags & CStaff::FLAG_GRAND_STAFF_FIRST) == 0)
                return i;
            if ((nFlags & CStaff::FLAG_BRACKET_LAST) != 0 && (nFlags & CStaff::FLAG_GRAND_STAFF_LAST) == 0)
                return i;
        }
        if (BreaksGroup(nFlags, kGroups[2], &bInGrandStaff))
            return i;
    }
    return -1;
}

CString CBracketTable::GetStaffName(int nIndex) const
{
    const CStaff* pStaff = m_entries[size_t(nIndex)].pStaff;
    return pStaff != nullptr ? pStaff->GetName() : CString();
}

void CBracketTable::Commit(CTransaction* pTransaction)
{
    if (pTransaction != nullptr)
        pTransaction->Begin(IDS_UNDO_CHANGE_BRACKETING);
    for (const Entry& entry : m_entries) {
        // Entries without a staff are skipped.
        if (entry.pStaff != nullptr && entry.pStaff->GetFlags() != entry.nFlags)
            entry.pStaff->SetFlagsUndoable(pTransaction, entry.nFlags);
    }
    if (pTransaction != nullptr)
        pTransaction->End();
}

} // namespace qv
