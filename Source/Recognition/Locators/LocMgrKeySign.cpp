/*
 * Collects a page's key signatures as items, each a row of sign boxes plus the naturals before it,
 * and hands them to the score builder. Locate lets the recognisers fill candidate groups, prunes
 * these against each other and turns the survivors into items through AddAccidentals and
 * AddNaturals; AddPageKey brings in keys that are already read. Items share one list, and the
 * recognised flag marks those the pruning passes may drop. EmitAll first fills up a short key from
 * the other staves of its system, then sorts the items and emits them.
 */
#include "Recognition/Locators/LocMgrKeySign.h"

#include "Recognition/Locators/AreaMask.h"
#include "Recognition/Locators/KeyProfile.h"
#include "Recognition/Locators/KeySignatureRecognizer.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/KeySignature.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace qv {

namespace {

constexpr int kKeyKindFlats = CKeySignatureChunk::KIND_FLATS;
constexpr int kKeyKindSharps = CKeySignatureChunk::KIND_SHARPS;

// Converts position and size to edges. The right and bottom edges lie one past the last pixel,
// which is why later code subtracts 1 where it needs the last column itself.
IntRect KeyBoxEdges(const SizeRect& r) { return IntRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

// Strict comparisons: boxes that only share an edge do not meet. A box ending at 20 and one
// starting at 20 are apart.
bool KeyBoxesMeet(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The horizontal overlap of a and b in per mille of the narrower width.
int KeyWidthOverlap(const IntRect& a, const IntRect& b)
{
    // For a from 10 to 50 and b from 40 to 60 the overlap is 10 and the narrower width 20, giving
    // 500. Boxes that are apart, or a box without width, give 0, so nothing is divided by zero.
    const int overlap = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int narrower = std::min(a.Width(), b.Width());
    return overlap <= 0 || narrower <= 0 ? 0 : overlap * 1000 / narrower;
}

// The candidate's extent over its sign boxes; the count is capped at 7 here as in the other loops
// over these boxes.
IntRect KeyCandidateBounds(const KeySignatureCandidate& c)
{
    IntRect r;
    for (int k = 0; k < c.count && k < 7; ++k)
        UniteRect(r, KeyBoxEdges(c.boxes[k]));
    return r;
}

} // namespace

KeySignatureItem::KeySignatureItem(int nStaff, int nFlat)
{
    staff = nStaff;
    flat = nFlat;
}

void KeySignatureItem::AddAccidentalBox(const IntRect& r)
{
    AddKeyBox(accidentals, accidentalCount, naturalCount, r);
}

void KeySignatureItem::AddNaturalBox(const IntRect& r)
{
    AddKeyBox(naturals, naturalCount, accidentalCount, r);
}

// Shared by both lists: the caller passes the list to extend with its count, and the other list's
// count only to tell whether the item is still empty. The item's rectangle therefore spans signs
// and naturals together. A box beyond kMaxKeyBoxes is dropped and leaves the rectangle as it was.
void KeySignatureItem::AddKeyBox(std::array<IntRect, kMaxKeyBoxes>& boxes, int32_t& count, int32_t otherCount,
                                 const IntRect& r)
{
    if (count >= kMaxKeyBoxes)
        return;
    boxes[std::size_t(count++)] = r;
    // The item's first box of either list replaces its rectangle.
    if (count == 1 && otherCount == 0)
        rect = r;
    else
        UniteRect(rect, r);
}

// A full group refuses the record and stays unchanged. RunFlatRecognisers ignores the result, so
// what no longer fits is lost there.
bool KeyCandidateGroup::Add(const KeySignatureCandidate& c)
{
    if (count >= kMaxKeyCandidates)
        return false;
    records[std::size_t(count++)] = c;
    return true;
}

// Closes the gap by moving the later records down, so their order stays and index i now names the
// next record. A loop that removes must not advance, and a reference into records taken before the
// call then shows another candidate.
void KeyCandidateGroup::RemoveAt(int i)
{
    std::copy(records.begin() + i + 1, records.begin() + count, records.begin() + i);
    --count;
}

// Adds the item without comparing it to those present and without setting recognised, so the
// passes that drop only recognised rows leave it alone.
void CLocMgrKeySign::AddExternal(int nStaff, int nFlat, int nCount, const IntRect* pBoxes)
{
    auto pItem = std::make_unique<KeySignatureItem>(nStaff, nFlat);
    for (int k = 0; k < std::min(nCount, kMaxKeyBoxes); ++k)
        pItem->AddAccidentalBox(pBoxes[k]);
    Append(std::move(pItem));
}

// Adds a recognised row unless an item of the staff that it meets has the better claim; false
// means the row was not added. Items that lose against it are removed on the way, so one new row
// can replace several.
bool CLocMgrKeySign::AddAccidentals(int nStaff, int nFlat, int nCount, const SizeRect* pBoxes)
{
    auto pNew = std::make_unique<KeySignatureItem>(nStaff, nFlat);
    pNew->recognised = 1;
    for (int k = 0; k < std::min(nCount, kMaxKeyBoxes); ++k)
        pNew->AddAccidentalBox(KeyBoxEdges(pBoxes[k]));
    const int n = pNew->accidentalCount;
    for (int i = 0; i < GetCount();) {
        auto& o = static_cast<KeySignatureItem&>(GetAt(i));
        if (o.staff != nStaff || !KeyBoxesMeet(o.rect, pNew->rect)) {
            ++i;
            continue;
        }
        // A row of the other kind replaces one of no more signs: a longer
        // row, each sign named by the network, is not given away to a row
        // whose kind a few of its signs were mistaken for.
        if (o.flat != pNew->flat && o.accidentalCount > n)
            return false;
        // Reached with a row of the other kind only if that has no more signs than the new one. Of
        // two rows of the same kind the longer wins here.
        if (o.flat != pNew->flat || o.accidentalCount < n) {
            RemoveItem(i);
            continue;
        }
        // Only rows of the same kind with at least n signs get here. With equal counts the earlier
        // item stays, and a new row of one or two signs has too few gaps to judge a longer one by.
        if (o.accidentalCount == n || n < 3)
            return false;
        // The gaps tell a row followed by another from one row only where the
        // new row begins with o's first sign; one beginning inside o is a part
        // of it.
        if (pNew->accidentals[0].right <= o.accidentals[0].left || o.accidentals[0].right <= pNew->accidentals[0].left)
            return false;
        // o is longer: the new row followed by a second signature beyond a
        // wide gap, unless its own gaps are as wide. Signs set touching or
        // overlapping have no gap: counted as gaps below zero, the widest of
        // them would be narrower than none at all and give the longer row
        // away to a part of itself.
        auto gap = [&o](int j) {
            // The index j + 1 is valid up to j = n - 1, because o has more than n signs once the
            // checks above have passed.
            return std::max(0, o.accidentals[std::size_t(j + 1)].left - o.accidentals[std::size_t(j)].right);
        };
        int largest = 0;
        for (int j = 0; j <= n - 2; ++j)
            largest = std::max(largest, gap(j));
        // The gap after o's first n signs, where a second signature would begin. With n = 3, inner
        // gaps of 4 and 6 and a last gap of 20, 12 is below 20 and o gives way; with a last gap of
        // 12 o stays and the new row is refused.
        const int last = gap(n - 1);
        if (2 * largest >= last)
            return false;
        RemoveItem(i);
    }
    Append(std::move(pNew));
    return true;
}

// Joins a row of naturals to the key that follows it on the staff, or makes an item of its own for
// it. Returns false when the row lies over an existing item.
bool CLocMgrKeySign::AddNaturals(const KeySignatureCandidate& c)
{
    const IntRect B = KeyCandidateBounds(c);
    int reach = 3 * 20;
    // The reach is the distance from the first to the fourth staff line, three spaces, measured at
    // the row's last column. The 60 pixels set above hold where there is no staff or fewer than
    // four lines are found there.
    if (Owner() != nullptr)
        if (CLocStave* pStave = Owner()->GetStave(c.stave); pStave && pStave->Params().staff) {
            StaveBreakpoint lines;
            lines.x = B.right - 1;
            StaffEntryLinesAtX(lines, *pStave->Params().staff);
            if (lines.lineCount >= 4)
                reach = lines.lineY[3] - lines.lineY[0];
        }
    for (int i = 0; i < GetCount(); ++i) {
        auto& o = static_cast<KeySignatureItem&>(GetAt(i));
        if (o.staff != c.stave)
            continue;
        // More than a quarter of the narrower width in common means the same ink was already read.
        // With a narrower width of 40, 10 shared columns still pass and 11 refuse the row.
        if (KeyWidthOverlap(B, o.rect) > 250)
            return false;
        // The key must start no further left than the naturals and within reach of their last
        // column. For naturals from 100 to 140 and a reach of 60, a key starting at 199 is joined
        // and one at 200 is not. The first item that fits takes them and keeps its own kind.
        if (o.rect.left >= B.left && o.rect.left - (B.right - 1) <= reach) {
            for (int k = 0; k < c.count && k < 7; ++k)
                o.AddNaturalBox(KeyBoxEdges(c.boxes[k]));
            return true;
        }
    }
    // Naturals with no key after them become an item with a sign count of 0; the flat kind is then
    // only a placeholder that EmitItem starts from.
    auto pItem = std::make_unique<KeySignatureItem>(c.stave, 1);
    pItem->recognised = 1;
    for (int k = 0; k < c.count && k < 7; ++k)
        pItem->AddNaturalBox(KeyBoxEdges(c.boxes[k]));
    Append(std::move(pItem));
    return true;
}

// Lets the candidates of all groups compete, so that at most one reading of the same place on a
// staff remains. Every pair on one staff is compared, also within a group. The longer row wins;
// with equal counts the one further left does.
void CLocMgrKeySign::ResolveCandidates(KeyCandidateGroup* pGroups, int nGroups)
{
    for (int g = 0; g < nGroups; ++g)
        for (int r = 0; r < pGroups[g].count;) {
            bool removedR = false;
            for (int h = 0; h < nGroups && !removedR; ++h)
                for (int q = 0; q < pGroups[h].count && !removedR;) {
                    const KeySignatureCandidate& cr = pGroups[g].records[std::size_t(r)];
                    const KeySignatureCandidate& cq = pGroups[h].records[std::size_t(q)];
                    if ((h == g && q == r) || cq.stave != cr.stave) {
                        ++q;
                        continue;
                    }
                    const IntRect Rr = KeyCandidateBounds(cr), Rq = KeyCandidateBounds(cq);
                    // Rows sharing less than 15 percent of the narrower width are separate
                    // signatures, and both stay. With a narrower width of 100, 14 shared columns
                    // leave them apart and 15 make them compete.
                    if (KeyWidthOverlap(Rr, Rq) < 150) {
                        ++q;
                        continue;
                    }
                    // At equal count and equal left edge the outer record goes, so exactly one of
                    // two identical readings is left.
                    if (cq.count > cr.count || (cq.count == cr.count && Rr.left >= Rq.left)) {
                        pGroups[g].RemoveAt(r);
                        removedR = true;
                    } else {
                        pGroups[h].RemoveAt(q);
                        // Removing an earlier record of the same group moved record r down by one;
                        // without this step the scan would go on with a different candidate.
                        if (h == g && q < r)
                            --r;
                    }
                }
            // After a removal r already names the next record, so it advances only when its
            // candidate survived.
            if (!removedR)
                ++r;
        }
}

// True when two neighbouring signs start less than half a space apart. With a space of 20 an
// advance of 9 is crowded and one of 10 is not; a single sign has no advance and passes.
bool CLocMgrKeySign::SignsCrowded(const KeySignatureCandidate& c, int space)
{
    for (int k = 1; k < c.count && k < 7; ++k)
        if (2 * (c.boxes[k].x - c.boxes[k - 1].x) < space)
            return true;
    return false;
}

// Cuts the row before the first sign that follows its neighbour at half the smallest advance so
// far or less. Left edges 100, 120, 139 and 147 advance by 20, 19 and 8; twice 8 is below 19, so
// three signs stay. Rows of one or two signs are left as they are, having no earlier advance to
// compare with.
void CLocMgrKeySign::KeepEvenlySetSigns(KeySignatureCandidate& c)
{
    int least = 0;
    for (int k = 1; k < c.count && k < 7; ++k) {
        const int advance = c.boxes[k].x - c.boxes[k - 1].x;
        if (k >= 2 && 2 * advance <= least) {
            c.count = k;
            return;
        }
        least = k == 1 ? advance : std::min(least, advance);
    }
}

// Each kind runs into a fresh group of its own, and the results are then gathered in one, so a run
// does not start with the records of the kinds before it.
void CLocMgrKeySign::RunFlatRecognisers(KeyCandidateGroup& group, const KeyInkCounts* pCounts)
{
    for (int kind : {1, 2, 3, 5}) {
        auto pOwn = std::make_unique<KeyCandidateGroup>();
        FlatSignatureRecognizer recogniser(Owner(), kind);
        recogniser.SetInkCounts(pCounts);
        recogniser.RunAllStaves(*pOwn);
        for (int k = 0; k < pOwn->count; ++k)
            group.Add(pOwn->records[std::size_t(k)]);
    }
}

void CLocMgrKeySign::Locate()
{
    if (Owner() == nullptr)
        return;
    // Six groups of 128 records: too large for a thread's stack.
    auto pGroups = std::make_unique<std::array<KeyCandidateGroup, 6>>();
    std::array<KeyCandidateGroup, 6>& groups = *pGroups;
    // Built once for the page and lent to every recogniser by pointer; it must outlive all the
    // runs below.
    KeyInkCounts counts;
    counts.Build(*Owner());
    auto run = [&](KeySignatureRecognizer&& recogniser, KeyCandidateGroup& group) {
        recogniser.SetInkCounts(&counts);
        recogniser.RunAllStaves(group);
    };
    run(TrebleSharpSignatureRecognizer(Owner()), groups[0]);
    run(TrebleFlatSignatureRecognizer(Owner()), groups[1]);
    run(BassSharpSignatureRecognizer(Owner()), groups[2]);
    RunFlatRecognisers(groups[3], &counts);
    run(CClefSharpSignatureRecognizer(Owner()), groups[4]);
    run(NaturalSignatureRecognizer(Owner()), groups[5]);
    // Signs of one key stand side by side: a row whose signs advance less
    // than half a space each is a chord's accidentals stacked in columns.
    for (KeyCandidateGroup& group : groups)
        for (int k = 0; k < group.count;) {
            // This pruning has to come before ResolveCandidates, which prefers the longer row: a
            // crowded stack, or a row with stray signs at its end, could otherwise push out the
            // real key.
            const KeySignatureCandidate& c = group.records[std::size_t(k)];
            const CLocStave* pStave = Owner()->GetStave(c.stave);
            if (pStave != nullptr && pStave->Params().staff != nullptr &&
                SignsCrowded(c, pStave->Params().staff->lineSpacing))
                group.RemoveAt(k);
            else
                KeepEvenlySetSigns(group.records[std::size_t(k++)]);
        }
    ResolveCandidates(groups.data(), int(groups.size()));
    for (const KeyCandidateGroup& group : groups)
        for (int k = 0; k < group.count; ++k) {
            const KeySignatureCandidate& c = group.records[std::size_t(k)];
            // The groups are walked in the order they were filled, so the natural recogniser's
            // rows come last and find the rows of signs they may join.
            if (c.accidental == 2)
                AddNaturals(c);
            else
                AddAccidentals(c.stave, c.accidental == 1 ? 1 : 0, c.count, c.boxes);
        }
}

// Takes a key the page's set-up has read. One at a line's start becomes an item without being
// compared to others; a change inside the line goes through the same contest as the recognisers'
// rows and may be refused.
void CLocMgrKeySign::AddPageKey(int nStaff, bool bChange, int nFlat, const std::vector<IntRect>& signs,
                                const std::vector<IntRect>& naturals)
{
    if (!bChange) {
        AddExternal(nStaff, nFlat, int(signs.size()), signs.data());
        // A line's start may cancel the key before with naturals alone.
        auto& item = static_cast<KeySignatureItem&>(GetAt(GetCount() - 1));
        for (const IntRect& r : naturals)
            item.AddNaturalBox(r);
        return;
    }
    // The row of signs first, so that its naturals find it to join.
    if (!signs.empty()) {
        std::vector<SizeRect> boxes;
        for (const IntRect& r : signs)
            boxes.push_back(SizeRect{r.left, r.top, r.Width(), r.Height()});
        AddAccidentals(nStaff, nFlat, int(boxes.size()), boxes.data());
    }
    if (!naturals.empty()) {
        KeySignatureCandidate c;
        c.stave = nStaff;
        c.accidental = 2;
        // A candidate carries at most seven boxes, so further naturals are left out.
        for (const IntRect& r : naturals)
            if (c.count < 7)
                c.boxes[c.count++] = SizeRect{r.left, r.top, r.Width(), r.Height()};
        AddNaturals(c);
    }
}

// Drops recognised rows that end within two spaces of the staff's right end, since they announce
// the next line's key. With the staff ending at 2000 and a space of 20, a row whose right edge is
// 1960 or more goes.
void CLocMgrKeySign::DropCourtesyRows()
{
    if (Owner() == nullptr)
        return;
    for (int i = 0; i < GetCount();) {
        const KeySignatureItem& item = ItemAt(i);
        const CLocStave* pStave = Owner()->GetStave(item.staff);
        const StaffEntry* pEntry = pStave != nullptr ? pStave->Params().staff : nullptr;
        if (item.recognised && pEntry != nullptr && item.rect.right >= pEntry->right - 2 * pEntry->lineSpacing)
            RemoveItem(i);
        else
            ++i;
    }
}

// Removes stems that are really strokes of a key's signs. Each sign's box is tested instead of the
// item's whole rectangle, so a stem standing in a gap between two signs stays.
void CLocMgrKeySign::RemoveStemsInside()
{
    if (Owner() == nullptr)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        const KeySignatureItem& item = ItemAt(i);
        CLocStave* pStave = Owner()->GetStave(item.staff);
        if (pStave == nullptr)
            continue;
        auto removeIn = [&](const IntRect& box) {
            // The index stays put after a removal, because the later stems of the staff move down
            // by one.
            for (int k = 0; k < pStave->StemCount();)
                if (KeyBoxesMeet(pStave->GetStem(k).StemRect, box))
                    Owner()->RemoveStem(item.staff, k);
                else
                    ++k;
        };
        for (int k = 0; k < item.accidentalCount; ++k)
            removeIn(item.accidentals[std::size_t(k)]);
        for (int k = 0; k < item.naturalCount; ++k)
            removeIn(item.naturals[std::size_t(k)]);
    }
}

// Drops recognised rows of one or two signs that touch a stem's bounds or stand within a space
// before them, where they are more likely a note's accidentals than a key. Rows of three or more
// stay.
void CLocMgrKeySign::DropShortNearStems()
{
    if (Owner() == nullptr)
        return;
    for (int s = 0; s < Owner()->StaveCount(); ++s) {
        CLocStave* pStave = Owner()->GetStave(s);
        const int space = pStave->Params().staff ? pStave->Params().staff->lineSpacing : 0;
        for (int k = 0; k < pStave->StemCount(); ++k) {
            const IntRect& S = pStave->GetStem(k).Bounds;
            for (int i = 0; i < GetCount();) {
                const KeySignatureItem& o = ItemAt(i);
                IntRect R = o.rect;
                // Only the copy is widened, and only to the right. With a right edge of 300 and a
                // space of 20, bounds starting at 319 meet the row and those starting at 320 do
                // not; they must also share some height.
                R.right += space;
                if (o.staff == s && o.recognised && o.accidentalCount + o.naturalCount < 3 && KeyBoxesMeet(R, S))
                    RemoveItem(i);
                else
                    ++i;
            }
        }
    }
}

// Fills the single sign boxes, so the gaps between them stay open to later passes.
void CLocMgrKeySign::MarkAreas(AreaMask& mask) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const KeySignatureItem& item = ItemAt(i);
        for (int k = 0; k < item.accidentalCount; ++k)
            mask.FillRect(item.accidentals[std::size_t(k)]);
        for (int k = 0; k < item.naturalCount; ++k)
            mask.FillRect(item.naturals[std::size_t(k)]);
    }
}

// Restores signs lost at the front of a staff's key when the other keys of its system agree on a
// longer one. All of them must have the same kind and count and no naturals, so at most one staff
// of a system is completed. Staves without a key are passed over: they neither object nor receive
// one.
void CLocMgrKeySign::CompleteKeysBySystem()
{
    const StaffTable* pTable = Owner() != nullptr ? Owner()->Table() : nullptr;
    if (pTable == nullptr)
        return;
    const int total = std::min(pTable->staffCount, kMaxStaves);
    // Each staff's key at its line's start: its leftmost item.
    std::vector<int> first(std::size_t(total), -1);
    // Items with naturals alone do not count as a key here. The stored indexes hold through the
    // whole method, since nothing is added to or removed from the list below.
    for (int i = 0; i < GetCount(); ++i) {
        const KeySignatureItem& item = ItemAt(i);
        if (item.staff < 0 || item.staff >= total || item.accidentalCount < 1)
            continue;
        int& f = first[std::size_t(item.staff)];
        if (f < 0 || item.rect.left < ItemAt(f).rect.left)
            f = i;
    }
    for (int top = 0; top < total; top = LastStaffOfSystem(*pTable, top) + 1) {
        const int last = LastStaffOfSystem(*pTable, top);
        for (int staff = top; staff <= last; ++staff) {
            if (first[std::size_t(staff)] < 0)
                continue;
            auto& item = static_cast<KeySignatureItem&>(GetAt(first[std::size_t(staff)]));
            const int s = std::max(1, int(pTable->entries[staff].lineSpacing));
            const int n = std::min<int>(item.accidentalCount, kMaxKeyBoxes);
            int count = 0, others = 0, lost = 0;
            const KeySignatureItem* pModel = nullptr;
            bool alike = true;
            for (int other = top; other <= last && alike; ++other) {
                if (other == staff || first[std::size_t(other)] < 0)
                    continue;
                const KeySignatureItem& o = ItemAt(first[std::size_t(other)]);
                const int m = std::min<int>(o.accidentalCount, kMaxKeyBoxes);
                // A single staff with another kind, with naturals, with no more signs than this
                // one or with a count unlike the others' stops the completion.
                if (o.flat != item.flat || o.naturalCount > 0 || m <= n || (count > 0 && m != count)) {
                    alike = false;
                    break;
                }
                count = m;
                ++others;
                // Where this staff's first sign stands among the other's.
                int k = 0;
                // Example with a spacing of 16: the other's signs start at 100, 115, 130 and 145,
                // this staff's three at 116, 131 and 146. The first is 16 away and more than 8,
                // the second 1 away, so k stops at 1, and 1 + 3 = 4 accounts for the whole row.
                while (k < m && std::abs(o.accidentals[std::size_t(k)].left - item.accidentals[0].left) > s / 2)
                    ++k;
                if (k == 0 || k + n != m || (lost > 0 && k != lost))
                    alike = false;
                lost = k;
                pModel = &o;
            }
            // One other staff is not enough evidence: at least two must show the same longer key.
            if (!alike || others < 2 || pModel == nullptr)
                continue;
            // The lost signs at the others' columns, on this staff's rows.
            std::array<IntRect, kMaxKeyBoxes> boxes{};
            // The height difference is taken from a sign both staves have, the model's first one
            // that was not lost here; it carries the lost signs over to this staff.
            const int dy = item.accidentals[0].top - pModel->accidentals[std::size_t(lost)].top;
            for (int k = 0; k < count; ++k) {
                const IntRect& b = pModel->accidentals[std::size_t(k)];
                boxes[std::size_t(k)] = k < lost ? IntRect{b.left, b.top + dy, b.right, b.bottom + dy}
                                                 : item.accidentals[std::size_t(k - lost)];
            }
            item.accidentals = boxes;
            item.accidentalCount = count;
            // Naturals before them where the others have none were those
            // signs, a scan's thinned strokes read as a natural's.
            item.naturals = {};
            item.naturalCount = 0;
            item.rect.left = std::min(item.rect.left, boxes[0].left);
        }
    }
}

void CLocMgrKeySign::EmitAll(CScoreBuilder& builder, int nCursor)
{
    // Runs ahead of the sort because it can move an item's left edge.
    CompleteKeysBySystem();
    // Sorted by staff, and right to left within one.
    Sort();
    for (int end = 0; end < GetCount();) {
        const int begin = end;
        while (end < GetCount() && GetAt(end).staff == GetAt(begin).staff)
            ++end;
        // A staff beyond the page's systems leaves the cursor where it was.
        builder.SelectStave(nCursor, GetAt(begin).staff);
        for (int i = end - 1; i >= begin; --i)
            EmitItem(i, builder, nCursor);
    }
}

// Emits one key, or nothing if the builder's check turns it down. With naturals present, the
// rectangle handed over starts 5 pixels after the first natural's box instead of at the item's
// left edge.
void CLocMgrKeySign::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    const KeySignatureItem& item = ItemAt(i);
    IntRect r = item.rect;
    if (item.naturalCount > 0)
        r.left = item.naturals[0].right + 5;
    int kind = item.flat ? kKeyKindFlats : kKeyKindSharps;
    int count = item.accidentalCount;
    // A key inside a line, or naturals at a line's start, are checked by
    // the builder against the key in force before them; the keys at the
    // staves' starts were read with their clefs.
    const StaffTable* pTable = Owner() != nullptr ? Owner()->Table() : nullptr;
    // The table test also covers a null owner, which the block below uses without asking again,
    // and the range test guards the table entry read for the staff.
    if ((item.recognised || item.naturalCount > 0) && pTable != nullptr && item.staff >= 0 &&
        item.staff < std::min(pTable->staffCount, kMaxStaves)) {
        // The first box is taken as it is; uniting it with the default rectangle could stretch the
        // result to the origin. With no boxes the result stays empty.
        auto united = [](const std::array<IntRect, kMaxKeyBoxes>& boxes, int n) {
            IntRect u;
            for (int k = 0; k < std::min(n, kMaxKeyBoxes); ++k)
                u = u.IsEmpty() ? boxes[std::size_t(k)]
                                : IntRect{std::min(u.left, boxes[std::size_t(k)].left),
                                          std::min(u.top, boxes[std::size_t(k)].top),
                                          std::max(u.right, boxes[std::size_t(k)].right),
                                          std::max(u.bottom, boxes[std::size_t(k)].bottom)};
            return u;
        };
        // A change inside a line of a page read from specks has its
        // signs in beads as the line's start has: the network names the
        // first and the profiles must read on from it by the bars alone.
        KeyProfileSearch profiles(Owner()->Runs(), builder.GetDpi() / 64);
        profiles.SetBeadedStrokes(Owner()->BeadedStrokes());
        // A key at a line's start that comes here because of its naturals passes an empty
        // rectangle for its signs; only recognised rows pass their signs' area.
        if (!builder.CheckKeySignature(nCursor, profiles, pTable->entries[item.staff],
                                       united(item.naturals, item.naturalCount),
                                       item.recognised ? united(item.accidentals, item.accidentalCount) : IntRect{},
                                       kind, count))
            return;
    }
    builder.EmitKeySignature(nCursor, r, kind, count);
}

} // namespace qv
