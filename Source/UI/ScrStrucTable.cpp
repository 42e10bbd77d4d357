/*
 * Keeps a four-level tree of items as flat lists, one per column, in which a child points to its
 * parent by key rather than by index or pointer. Editing appends to, erases from and sorts these
 * lists, so methods that work across such steps hold on to keys and look the position up again
 * with FindByKey. The line numbers place items on the grid independently of list order; inserting,
 * removing and joining disturb them, and Arrange lays them out anew. Selection lives in the items'
 * flags: it drives MoveSelected and Join, and the checks use it to show which item failed.
 */
#include "UI/ScrStrucTable.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Goes in together with a source key of -1, so that an item's names and source keys keep the same
// length.
const char* const kScrStrucPlaceholderName = "---";

bool IsScrStrucColumn(int nColumn)
{
    return nColumn >= 0 && nColumn < CScrStrucTable::kColumns;
}

} // namespace

// A placeholder line is not blank and does show: the names "Violin", "" and "---" give "Violin /
// ---".
CString CScrStrucItem::GetJoinedName() const
{
    // Blank lines (those of an item renamed as a whole) add nothing.
    CString joined;
    for (const CString& name : m_names) {
        if (name.IsEmpty())
            continue;
        if (!joined.IsEmpty())
            joined += " / ";
        joined += name;
    }
    return joined;
}

// The new table starts with three visible columns, a line count of 0 and an empty name counter,
// whatever the other one had. Call SetVisibleColumns and UpdateLineCount where these matter.
CScrStrucTable::CScrStrucTable(const CScrStrucTable& other)
{
    for (int c = 0; c < kColumns; ++c)
        m_columns[c] = other.m_columns[c];
}

// The target keeps its own visible columns, name counter and line count, so the line count
// describes the old contents until UpdateLineCount or Arrange runs.
CScrStrucTable& CScrStrucTable::operator=(const CScrStrucTable& other)
{
    if (this != &other) {
        for (int c = 0; c < kColumns; ++c)
            m_columns[c] = other.m_columns[c];
    }
    return *this;
}

// The pointer leads into the column's vector: adding, removing or sorting items there invalidates
// it, so keep the key across such a step.
CScrStrucItem* CScrStrucTable::GetItem(const ScrStrucPos& pos)
{
    if (!IsScrStrucColumn(pos.nColumn) || pos.nIndex < 0 || pos.nIndex >= int(Items(pos.nColumn).size()))
        return nullptr;
    return &Items(pos.nColumn)[size_t(pos.nIndex)];
}

const CScrStrucItem* CScrStrucTable::GetItem(const ScrStrucPos& pos) const
{
    // The other overload merely looks the item up, so casting const away changes nothing in the
    // table.
    return const_cast<CScrStrucTable*>(this)->GetItem(pos);
}

int CScrStrucTable::AppendItem(int nColumn, const CScrStrucItem& item)
{
    if (!IsScrStrucColumn(nColumn))
        return -1;
    CScrStrucItem added = item;
    // Any key in the passed item is replaced. Removals do not turn the counter back, so while it
    // fits a short, a removed item's key is not given out again and a leftover reference finds
    // nothing rather than another item.
    added.m_nKey = short(m_columns[nColumn].nKeyCounter++);
    Items(nColumn).push_back(added);
    return int(Items(nColumn).size()) - 1;
}

// ---------------------------------------------------------------- selection

ScrStrucPos CScrStrucTable::FirstSelected() const
{
    // Goes by list order within a column, not by line. A selection in a hidden column is not seen,
    // and so cannot become the target of Join.
    for (int c = 0; c < m_nVisibleColumns; ++c) {
        for (size_t i = 0; i < Items(c).size(); ++i) {
            if (Items(c)[i].IsSelected())
                return {c, int(i)};
        }
    }
    return {};
}

// The search includes the starting place itself, so a loop over the selection must go on from the
// found index plus one. It stays within the column, and an index past the end gives an invalid
// position.
ScrStrucPos CScrStrucTable::NextSelected(const ScrStrucPos& from) const
{
    if (!IsScrStrucColumn(from.nColumn) || from.nIndex < 0)
        return {};
    for (size_t i = size_t(from.nIndex); i < Items(from.nColumn).size(); ++i) {
        if (Items(from.nColumn)[i].IsSelected())
            return {from.nColumn, int(i)};
    }
    return {};
}

ScrStrucPos CScrStrucTable::NextUnselected(const ScrStrucPos& from) const
{
    if (!IsScrStrucColumn(from.nColumn) || from.nIndex < 0)
        return {};
    for (size_t i = size_t(from.nIndex); i < Items(from.nColumn).size(); ++i) {
        if (!Items(from.nColumn)[i].IsSelected())
            return {from.nColumn, int(i)};
    }
    return {};
}

int CScrStrucTable::SelectedCount() const
{
    // Counts the leftmost visible column that has a selection, the same one FirstSelected finds,
    // and not the whole table: two score parts and three parts selected give 2.
    for (int c = 0; c < m_nVisibleColumns; ++c) {
        const int n = int(std::count_if(Items(c).begin(), Items(c).end(),
                                        [](const CScrStrucItem& item) { return item.IsSelected(); }));
        if (n > 0)
            return n;
    }
    return 0;
}

void CScrStrucTable::ClearSelection(int nKeepColumn)
{
    // Hidden columns are cleared too, so no selection is left to reappear when the fourth column
    // is shown.
    for (int c = 0; c < kColumns; ++c) {
        if (c == nKeepColumn)
            continue;
        for (CScrStrucItem& item : Items(c))
            item.SetSelected(false);
    }
}

// An invalid position leaves the whole table without a selection.
void CScrStrucTable::SelectAlone(const ScrStrucPos& pos)
{
    ClearSelection(-1);
    if (CScrStrucItem* pItem = GetItem(pos))
        pItem->SetSelected(true);
}

bool CScrStrucTable::SelectRange(const ScrStrucPos& a, const ScrStrucPos& b)
{
    const CScrStrucItem* pA = GetItem(a);
    const CScrStrucItem* pB = GetItem(b);
    if (pA == nullptr || pB == nullptr || a.nColumn != b.nColumn || a.nColumn >= m_nVisibleColumns)
        return false;
    // Selects just this item, where the range below would also take another one starting on the
    // same line.
    if (a == b) {
        GetItem(a)->SetSelected(true);
        return true;
    }
    const int nLow = std::min(pA->m_nLine, pB->m_nLine);
    const int nHigh = std::max(pA->m_nLine, pB->m_nLine);
    for (CScrStrucItem& item : Items(a.nColumn)) {
        if (item.m_nLine >= nLow && item.m_nLine <= nHigh)
            item.SetSelected(true);
    }
    return true;
}

ScrStrucPos CScrStrucTable::HitTest(int nColumn, int nLine, bool bSpans) const
{
    if (!IsScrStrucColumn(nColumn))
        return {};
    for (size_t i = 0; i < Items(nColumn).size(); ++i) {
        const CScrStrucItem& item = Items(nColumn)[i];
        if (bSpans ? item.Covers(nLine) : item.m_nLine == nLine)
            return {nColumn, int(i)};
    }
    return {};
}

std::pair<int, int> CScrStrucTable::GetPlace(const ScrStrucPos& pos) const
{
    const CScrStrucItem* pItem = GetItem(pos);
    return pItem != nullptr ? std::make_pair(pos.nColumn, int(pItem->m_nLine)) : std::make_pair(-1, -1);
}

ScrStrucPos CScrStrucTable::FindParent(const ScrStrucPos& pos) const
{
    const CScrStrucItem* pItem = GetItem(pos);
    if (pItem == nullptr || pos.nColumn < 1)
        return {};
    // An item without a parent has the key -1, which FindByKey refuses, so the result is invalid.
    return FindByKey(pos.nColumn - 1, pItem->m_nParentKey);
}

// The indexes hold until the child column is next sorted or loses an item, which is why the
// editing methods turn them into keys before they change anything.
std::vector<int> CScrStrucTable::ChildIndexes(const ScrStrucPos& pos) const
{
    std::vector<int> children;
    const CScrStrucItem* pItem = GetItem(pos);
    if (pItem == nullptr || pos.nColumn + 1 >= kColumns)
        return children;
    const std::vector<CScrStrucItem>& next = Items(pos.nColumn + 1);
    for (size_t i = 0; i < next.size(); ++i) {
        if (next[i].m_nParentKey == pItem->m_nKey)
            children.push_back(int(i));
    }
    return children;
}

int CScrStrucTable::CountChildren(int nColumn, short nKey) const
{
    // The last column has no children. The column must not be negative, as that is not checked
    // here.
    if (nColumn + 1 >= kColumns)
        return 0;
    return int(std::count_if(Items(nColumn + 1).begin(), Items(nColumn + 1).end(),
                             [nKey](const CScrStrucItem& item) { return item.m_nParentKey == nKey; }));
}

bool CScrStrucTable::HasChildren(const ScrStrucPos& pos) const
{
    const CScrStrucItem* pItem = GetItem(pos);
    return pItem != nullptr && CountChildren(pos.nColumn, pItem->m_nKey) > 0;
}

ScrStrucPos CScrStrucTable::FindByKey(int nColumn, int nKey) const
{
    // Negative keys mean "none" and must not match an item that still has its default key of -1.
    if (!IsScrStrucColumn(nColumn) || nKey < 0)
        return {};
    for (int i = int(Items(nColumn).size()) - 1; i >= 0; --i) {
        if (Items(nColumn)[size_t(i)].m_nKey == nKey)
            return {nColumn, i};
    }
    return {};
}

// ---------------------------------------------------------------- editing

int CScrStrucTable::InsertItem(int nColumn, int nLine)
{
    if (!IsScrStrucColumn(nColumn) || nLine < 0 || nLine > kMaxLine)
        return -1;
    std::vector<CScrStrucItem>& items = Items(nColumn);
    const auto covered = [&items](int nAt) {
        return std::any_of(items.begin(), items.end(), [nAt](const CScrStrucItem& item) { return item.Covers(nAt); });
    };
    // Makes room by pushing down the unbroken run of occupied lines from nLine to the first free
    // one, which absorbs the shift. With one-line items on 2, 3 and 5, an insertion at 2 moves the
    // first two to 3 and 4 and leaves the one on 5 alone.
    if (covered(nLine)) {
        int nFree = nLine;
        while (covered(nFree))
            ++nFree;
        for (CScrStrucItem& item : items) {
            bool bMoves = false;
            // One covered line in the run is enough to move an item, and the flag makes it move by
            // a single line however many it covers there.
            for (int l = nLine; l < nFree && !bMoves; ++l)
                bMoves = item.Covers(l);
            if (bMoves)
                ++item.m_nLine;
        }
    }
    // One blank name gives the item a span of 1. Its parent key stays -1, so outside the first
    // column Validate reports NO_PARENT until the caller sets one.
    CScrStrucItem item;
    item.m_sourceKeys = {-1};
    item.m_names = {CString("")};
    item.m_nLine = short(nLine);
    return AppendItem(nColumn, item);
}

// Copies the item with its whole subtree. The copy gets new keys and no selection, and its parent
// key stays -1 for the caller to fill in; the children are linked to their copied parent here.
// Returns -1 when the source is missing or the line is out of range.
int CScrStrucTable::DuplicateItem(const ScrStrucPos& source, int nColumn, int nLine)
{
    const CScrStrucItem* pSource = GetItem(source);
    if (pSource == nullptr)
        return -1;
    // Read before the insertion, which may reallocate the source's column and leave pSource
    // dangling.
    const short nSourceKey = pSource->m_nKey;
    const int nIndex = InsertItem(nColumn, nLine);
    if (nIndex < 0)
        return -1;
    // The insertion may have moved the source's column: find it again.
    const ScrStrucPos from = FindByKey(source.nColumn, nSourceKey);
    const CScrStrucItem copyFrom = *GetItem(from);
    CScrStrucItem& copy = Items(nColumn)[size_t(nIndex)];
    copy.m_sourceKeys = copyFrom.m_sourceKeys;
    copy.m_names = copyFrom.m_names;
    copy.m_nColour = copyFrom.m_nColour;
    const short nCopyKey = copy.m_nKey;
    if (source.nColumn <= COLUMN_PARTS && nColumn + 1 < kColumns) {
        // The list of children is fixed before the first copy, because the copies may be appended
        // to the very column that is being read.
        std::vector<short> childKeys;
        for (int i : ChildIndexes(from))
            childKeys.push_back(Items(source.nColumn + 1)[size_t(i)].m_nKey);
        for (short nChildKey : childKeys) {
            const ScrStrucPos child = FindByKey(source.nColumn + 1, nChildKey);
            if (!child.IsValid())
                continue;
            const int nChildLine = GetItem(child)->m_nLine + 1;
            const int nChildCopy = DuplicateItem(child, nColumn + 1, nChildLine);
            if (nChildCopy >= 0)
                Items(nColumn + 1)[size_t(nChildCopy)].m_nParentKey = nCopyKey;
        }
    }
    return FindByKey(nColumn, nCopyKey).nIndex;
}

// Removes the subtree first and returns the number of items gone: a score part with two parts of
// two voices each gives 7. The lines below are not closed up; that is left to Arrange.
int CScrStrucTable::RemoveItem(const ScrStrucPos& pos)
{
    const CScrStrucItem* pItem = GetItem(pos);
    if (pItem == nullptr)
        return 0;
    const short nKey = pItem->m_nKey;
    int nRemoved = 0;
    if (pos.nColumn + 1 < kColumns) {
        // Runs backwards so that erasing a child does not shift those still to be visited. The
        // recursion touches later columns only, so pos.nIndex still names the right item for the
        // erase at the end.
        for (int i = int(Items(pos.nColumn + 1).size()) - 1; i >= 0; --i) {
            if (i < int(Items(pos.nColumn + 1).size()) && Items(pos.nColumn + 1)[size_t(i)].m_nParentKey == nKey)
                nRemoved += RemoveItem({pos.nColumn + 1, i});
        }
    }
    Items(pos.nColumn).erase(Items(pos.nColumn).begin() + pos.nIndex);
    return nRemoved + 1;
}

int CScrStrucTable::FindStartingOn(int nColumn, int nLine) const
{
    for (size_t i = 0; i < Items(nColumn).size(); ++i) {
        if (Items(nColumn)[i].m_nLine == nLine)
            return int(i);
    }
    return -1;
}

bool CScrStrucTable::MoveSelected(int nColumn, int nDelta)
{
    if (nColumn < 0 || nColumn >= m_nVisibleColumns || nDelta == 0 || std::abs(nDelta) >= 16384)
        return false;
    std::vector<CScrStrucItem>& items = Items(nColumn);
    bool bAny = false;
    int nExtreme = nDelta > 0 ? -1 : 0x7fff;
    for (const CScrStrucItem& item : items) {
        if (!item.IsSelected())
            continue;
        bAny = true;
        nExtreme = nDelta > 0 ? std::max<int>(nExtreme, item.m_nLine) : std::min<int>(nExtreme, item.m_nLine);
    }
    if (!bAny)
        return false;
    if (nDelta > 0) {
        // Starts with the lowest selected item so that a block moves as one. With 3 and 4 selected
        // and another item on 5, that item goes to 4 and then to 3, and the block ends on 4 and 5.
        for (int l = nExtreme; l >= 0; --l) {
            const int nAt = FindStartingOn(nColumn, l);
            if (nAt < 0 || !items[size_t(nAt)].IsSelected())
                continue;
            const int nBelow = FindStartingOn(nColumn, l + 1);
            if (nBelow >= 0)
                items[size_t(nBelow)].m_nLine = short(l);
            items[size_t(nAt)].m_nLine = short(l + 1);
        }
        return true;
    }
    if (nExtreme == 0)
        return false;
    // Moving up mirrors this, topmost first. The end of the walk comes from the stored line count,
    // so that has to be current for the lower selected items to be reached; the maximum guarantees
    // that at least the topmost one is.
    for (int l = nExtreme; l < std::max(m_nLineCount, nExtreme + 1); ++l) {
        const int nAt = FindStartingOn(nColumn, l);
        if (nAt < 0 || !items[size_t(nAt)].IsSelected())
            continue;
        const int nAbove = FindStartingOn(nColumn, l - 1);
        if (nAbove >= 0)
            items[size_t(nAbove)].m_nLine = short(l);
        items[size_t(nAt)].m_nLine = short(l - 1);
    }
    return true;
}

// Level 0 pairs children by their first name, deeper levels by colour. X itself stays where it is,
// and Join removes it later along with its old parent. nLine and nSpan matter only when no match
// is found and a copy is made.
ScrStrucPos CScrStrucTable::JoinChild(const ScrStrucPos& x, const ScrStrucPos& t, int nLine, int nSpan, int nLevel)
{
    const CScrStrucItem* pX = GetItem(x);
    const CScrStrucItem* pT = GetItem(t);
    if (pX == nullptr || pT == nullptr)
        return {};
    const short nXKey = pX->m_nKey;
    const short nTKey = pT->m_nKey;
    const std::vector<CScrStrucItem>& column = Items(x.nColumn);

    int nMatch = -1;
    if (nLevel == 0) {
        const CString name = pX->m_names.empty() ? CString("") : pX->m_names.front();
        // Repeated names are paired in order: the counter tells how often this name has come up
        // before. If T and the joined item both have two children called "Violin", the first finds
        // k = 0 and the first match, the second k = 1 and the second match.
        int k = 0;
        auto counted = std::find_if(m_nameCounter.begin(), m_nameCounter.end(),
                                    [&name](const std::pair<CString, int>& entry) { return entry.first == name; });
        if (counted != m_nameCounter.end()) {
            k = counted->second;
            ++counted->second;
        } else {
            m_nameCounter.emplace_back(name, 1);
        }
        int nSeen = 0;
        for (size_t i = 0; i < column.size() && nMatch < 0; ++i) {
            const CScrStrucItem& item = column[i];
            if (item.m_nParentKey == nTKey && !item.m_names.empty() && item.m_names.front() == name) {
                if (nSeen == k)
                    nMatch = int(i);
                ++nSeen;
            }
        }
    } else {
        // The first child of T with the same colour takes X in.
        for (size_t i = 0; i < column.size() && nMatch < 0; ++i) {
            if (column[i].m_nParentKey == nTKey && column[i].m_nColour == pX->m_nColour)
                nMatch = int(i);
        }
    }

    if (nMatch >= 0) {
        const short nMatchKey = column[size_t(nMatch)].m_nKey;
        {
            // A copy, so that the ranges being inserted do not depend on the vectors that grow.
            const CScrStrucItem xCopy = *pX;
            CScrStrucItem& match = Items(x.nColumn)[size_t(nMatch)];
            match.m_sourceKeys.insert(match.m_sourceKeys.end(), xCopy.m_sourceKeys.begin(), xCopy.m_sourceKeys.end());
            match.m_names.insert(match.m_names.end(), xCopy.m_names.begin(), xCopy.m_names.end());
        }
        if (x.nColumn + 1 < kColumns) {
            std::vector<short> childKeys;
            for (int i : ChildIndexes(FindByKey(x.nColumn, nXKey)))
                childKeys.push_back(Items(x.nColumn + 1)[size_t(i)].m_nKey);
            // The children of X are merged into those of the match in the same way, by colour. The
            // match is looked up by key on each round, since a copy may have been added meanwhile.
            for (short nChildKey : childKeys) {
                const ScrStrucPos y = FindByKey(x.nColumn + 1, nChildKey);
                if (!y.IsValid())
                    continue;
                const ScrStrucPos result =
                    JoinChild(y, FindByKey(x.nColumn, nMatchKey), GetItem(y)->m_nLine, nSpan, 1);
                if (CScrStrucItem* pResult = GetItem(result))
                    pResult->m_nParentKey = nMatchKey;
            }
        }
        return FindByKey(x.nColumn, nMatchKey);
    }

    const int nCopy = DuplicateItem(x, x.nColumn, nLine);
    if (nCopy < 0)
        return {};
    CScrStrucItem& copy = Items(x.nColumn)[size_t(nCopy)];
    // Placeholders go in front, so that the copy's own lines stand last, level with the source
    // that was just joined. If T had one line and one is added, a "Flute" found only in the new
    // source becomes "---", "Flute".
    while (copy.GetSpan() < nSpan) {
        copy.m_sourceKeys.insert(copy.m_sourceKeys.begin(), short(-1));
        copy.m_names.insert(copy.m_names.begin(), CString(kScrStrucPlaceholderName));
    }
    copy.m_nParentKey = GetItem(FindByKey(t.nColumn, nTKey))->m_nKey;
    const short nCopyKey = copy.m_nKey;
    UpdateLineCount();
    return FindByKey(x.nColumn, nCopyKey);
}

// Fills up at the end, the opposite of JoinChild: a "Flute" that the latest source lacks becomes
// "Flute", "---". No items are added or removed, so the indexes hold during the recursion, and the
// lines are left for Arrange to set.
void CScrStrucTable::PadChildren(const ScrStrucPos& t, int nSpan)
{
    if (GetItem(t) == nullptr || t.nColumn + 1 >= kColumns)
        return;
    for (int i : ChildIndexes(t)) {
        CScrStrucItem& child = Items(t.nColumn + 1)[size_t(i)];
        while (child.GetSpan() < nSpan) {
            child.m_sourceKeys.push_back(-1);
            child.m_names.emplace_back(kScrStrucPlaceholderName);
        }
        PadChildren({t.nColumn + 1, i}, nSpan);
    }
}

void CScrStrucTable::Join()
{
    const ScrStrucPos first = FirstSelected();
    CScrStrucItem* pTarget = GetItem(first);
    if (pTarget == nullptr)
        return;
    // Deselected first, so that the loop below does not collect the target among the items to be
    // merged into it.
    pTarget->SetSelected(false);
    const int nColumn = first.nColumn;
    const short nTargetKey = pTarget->m_nKey;
    int w = pTarget->GetSpan();

    // The further selected items, by key: removals shift the indexes.
    std::vector<short> others;
    for (const CScrStrucItem& item : Items(nColumn)) {
        if (item.IsSelected())
            others.push_back(item.m_nKey);
    }
    for (short nKey : others) {
        const ScrStrucPos c = FindByKey(nColumn, nKey);
        if (!c.IsValid())
            continue;
        // The width has to grow before the children are joined, because JoinChild pads new copies
        // to the width that includes this item.
        w += GetItem(c)->GetSpan();
        bool bMerged = false;
        if (nColumn + 1 < kColumns) {
            std::vector<short> childKeys;
            for (int i : ChildIndexes(c))
                childKeys.push_back(Items(nColumn + 1)[size_t(i)].m_nKey);
            for (short nChildKey : childKeys) {
                const ScrStrucPos x = FindByKey(nColumn + 1, nChildKey);
                if (!x.IsValid())
                    continue;
                const ScrStrucPos result =
                    JoinChild(x, FindByKey(nColumn, nTargetKey), GetItem(x)->m_nLine, w, 0);
                if (CScrStrucItem* pResult = GetItem(result)) {
                    pResult->m_nParentKey = nTargetKey;
                    UpdateLineCount();
                    bMerged = true;
                }
            }
        }
        const ScrStrucPos cNow = FindByKey(nColumn, nKey);
        // Once a child has gone over, the item's names and sources are appended to the target and
        // the item is removed with its old children. Joining "Violin II" into "Violin I" gives a
        // target of two lines. An item that passed nothing on, such as one without children, stays
        // and just loses its selection.
        if (bMerged) {
            const CScrStrucItem merged = *GetItem(cNow);
            CScrStrucItem* pT = GetItem(FindByKey(nColumn, nTargetKey));
            pT->m_sourceKeys.insert(pT->m_sourceKeys.end(), merged.m_sourceKeys.begin(), merged.m_sourceKeys.end());
            pT->m_names.insert(pT->m_names.end(), merged.m_names.begin(), merged.m_names.end());
            RemoveItem(cNow);
            UpdateLineCount();
        } else {
            GetItem(cNow)->SetSelected(false);
        }
        PadChildren(FindByKey(nColumn, nTargetKey), w);
    }
    // Spans have grown without any item making way, so the lines must be laid out afresh.
    Arrange();
}

// ---------------------------------------------------------------- arranging

void CScrStrucTable::SortColumn(int nColumn)
{
    if (!IsScrStrucColumn(nColumn))
        return;
    // A stable sort keeps items on the same line in their list order. Positions held by a caller
    // may name other items afterwards; keys still hold.
    std::stable_sort(Items(nColumn).begin(), Items(nColumn).end(),
                     [](const CScrStrucItem& a, const CScrStrucItem& b) { return a.m_nLine < b.m_nLine; });
}

int CScrStrucTable::SortAll()
{
    int nCount = 0;
    for (int c = 0; c < kColumns; ++c) {
        SortColumn(c);
        nCount += int(Items(c).size());
    }
    return nCount;
}

void CScrStrucTable::UpdateLineCount()
{
    int nCount = 0;
    for (int c = 0; c < m_nVisibleColumns; ++c) {
        for (const CScrStrucItem& item : Items(c))
            nCount = std::max(nCount, item.m_nLine + 1);
    }
    m_nLineCount = nCount;
}

void CScrStrucTable::StackColumns(int nParent, int nChild)
{
    SortColumn(nParent);
    SortColumn(nChild);
    std::vector<CScrStrucItem>& children = Items(nChild);
    int s = 0;
    for (const CScrStrucItem& parent : Items(nParent)) {
        for (CScrStrucItem& child : children) {
            if (child.m_nParentKey != parent.m_nKey)
                continue;
            child.m_nLine = short(s);
            s += child.GetSpan();
            // Tells the second loop which children are already placed; that loop clears the mark
            // again, so it does not outlive the call.
            child.m_nFlags |= CScrStrucItem::kMarked;
        }
    }
    for (CScrStrucItem& child : children) {
        if ((child.m_nFlags & CScrStrucItem::kMarked) == 0) {
            child.m_nLine = short(s);
            s += child.GetSpan();
        }
        child.m_nFlags &= ~CScrStrucItem::kMarked;
    }
}

// Puts each parent on the mean of its children's starting lines, rounded down: children on 2, 3
// and 5 give 10 / 3 = 3. Childless items follow below the largest mean, one line each. It reads
// the next column, so it must not be called for the last one.
void CScrStrucTable::CentreColumn(int nColumn)
{
    SortColumn(nColumn);
    std::vector<CScrStrucItem>& items = Items(nColumn);
    int m = 0;
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        CScrStrucItem& item = items[size_t(i)];
        long long nSum = 0;
        int nCount = 0;
        for (const CScrStrucItem& child : Items(nColumn + 1)) {
            if (child.m_nParentKey == item.m_nKey) {
                nSum += child.m_nLine;
                ++nCount;
            }
        }
        if (nCount > 0) {
            const int nMean = int(nSum / nCount);
            item.m_nLine = short(nMean);
            item.m_nFlags |= CScrStrucItem::kMarked;
            m = std::max(m, nMean);
        }
    }
    for (CScrStrucItem& item : items) {
        if ((item.m_nFlags & CScrStrucItem::kMarked) != 0)
            item.m_nFlags &= ~CScrStrucItem::kMarked;
        else
            item.m_nLine = short(++m);
    }
}

// Stacking runs left to right, because the order of the children depends on that of their parents.
// Centring then runs right to left, because a parent's line depends on the final lines of its
// children. The last visible column keeps its stacked lines, so hidden voices do not spread the
// parts apart.
void CScrStrucTable::Arrange()
{
    StackColumns(0, 1);
    StackColumns(1, 2);
    StackColumns(2, 3);
    for (int a = m_nVisibleColumns - 2; a >= 0; --a)
        CentreColumn(a);
    UpdateLineCount();
}

// ---------------------------------------------------------------- checks

int CScrStrucTable::Validate(ScrStrucPos* pOffender)
{
    // Every failure leaves through here, so the reported item is also the one selected. A valid
    // table keeps its selection.
    const auto fail = [this, pOffender](int nCode, const ScrStrucPos& pos) {
        SelectAlone(pos);
        if (pOffender != nullptr)
            *pOffender = pos;
        return nCode;
    };
    // Missing parents are looked for in all columns, hidden ones included, before any children are
    // counted.
    for (int c = 1; c < kColumns; ++c) {
        for (size_t i = 0; i < Items(c).size(); ++i) {
            if (Items(c)[i].m_nParentKey == -1)
                return fail(NO_PARENT, {c, int(i)});
        }
    }
    for (int c = 0; c <= COLUMN_PARTS; ++c) {
        for (size_t i = 0; i < Items(c).size(); ++i) {
            const int n = CountChildren(c, Items(c)[i].m_nKey);
            // A part without voices passes; documents and score parts need at least one child.
            if (n == 0 && c <= COLUMN_SCORE_PARTS)
                return fail(NO_CHILD, {c, int(i)});
            if (c == COLUMN_DOCUMENTS && n > kMaxScoreParts)
                return fail(TOO_MANY_SCORE_PARTS, {c, int(i)});
            if (c == COLUMN_SCORE_PARTS && n > kMaxParts)
                return fail(TOO_MANY_PARTS, {c, int(i)});
            if (c == COLUMN_PARTS && n > kMaxVoices)
                return fail(TOO_MANY_VOICES, {c, int(i)});
        }
    }
    if (pOffender != nullptr)
        *pOffender = {};
    return VALID;
}

// Source keys serve as indexes into the initial voices, so the initial table must still be as
// AppendItem filled it, with key equal to index, neither sorted nor reduced. Voices from initial
// voices 0 and 5 with different parents give MIXED_VOICE_SOURCES. For a joined voice only the
// first source counts, and placeholders are skipped.
int CScrStrucTable::CheckVoiceSources(const CScrStrucTable& initial, ScrStrucPos* pOffender)
{
    const std::vector<CScrStrucItem>& initialVoices = initial.Items(COLUMN_VOICES);
    for (size_t p = 0; p < Items(COLUMN_PARTS).size(); ++p) {
        const short nPartKey = Items(COLUMN_PARTS)[p].m_nKey;
        // A separate flag is needed because -1 is also the parent key of an initial voice that has
        // no parent.
        bool bFirst = true;
        short nSourceStaff = -1;
        for (const CScrStrucItem& voice : Items(COLUMN_VOICES)) {
            if (voice.m_nParentKey != nPartKey || voice.m_sourceKeys.empty())
                continue;
            const int nSource = voice.m_sourceKeys.front();
            if (nSource < 0 || nSource >= int(initialVoices.size()))
                continue;
            const short nParent = initialVoices[size_t(nSource)].m_nParentKey;
            if (bFirst) {
                nSourceStaff = nParent;
                bFirst = false;
            } else if (nParent != nSourceStaff) {
                SelectAlone({COLUMN_PARTS, int(p)});
                if (pOffender != nullptr)
                    *pOffender = {COLUMN_PARTS, int(p)};
                return MIXED_VOICE_SOURCES;
            }
        }
    }
    if (pOffender != nullptr)
        *pOffender = {};
    return VALID;
}

// Runs backwards so that removals do not shift the items still to be checked. Lines and line count
// are left as they were.
void CScrStrucTable::RemoveChildless(int nColumn)
{
    for (int i = int(Items(nColumn).size()) - 1; i >= 0; --i) {
        if (!HasChildren({nColumn, i}))
            RemoveItem({nColumn, i});
    }
}

void CScrStrucTable::RemoveChildlessScoreParts()
{
    RemoveChildless(COLUMN_SCORE_PARTS);
}

// Belongs after RemoveChildlessScoreParts, since removing score parts can leave a document without
// children.
void CScrStrucTable::RemoveChildlessDocuments()
{
    RemoveChildless(COLUMN_DOCUMENTS);
}

} // namespace qv
