#include "Recognition/Locators/LocMgrKeySign.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace qv {

namespace {

constexpr int kKeyKindFlats = 0x20;
constexpr int kKeyKindSharps = 0x80;

IntRect KeyBoxEdges(const SizeRect& r) { return IntRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

bool KeyBoxesMeet(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The horizontal overlap of a and b in per mille of the narrower width.
int KeyWidthOverlap(const IntRect& a, const IntRect& b)
{
    const int overlap = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int narrower = std::min(a.Width(), b.Width());
    return overlap <= 0 || narrower <= 0 ? 0 : overlap * 1000 / narrower;
}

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

bool KeyCandidateGroup::Add(const KeySignatureCandidate& c)
{
    if (count >= kMaxKeyCandidates)
        return false;
    records[std::size_t(count++)] = c;
    return true;
}

void KeyCandidateGroup::RemoveAt(int i)
{
    std::copy(records.begin() + i + 1, records.begin() + count, records.begin() + i);
    --count;
}

void CLocMgrKeySign::AddExternal(int nStaff, int nFlat, int nCount, const IntRect* pBoxes)
{
    auto pItem = std::make_unique<KeySignatureItem>(nStaff, nFlat);
    for (int k = 0; k < std::min(nCount, kMaxKeyBoxes); ++k)
        pItem->AddAccidentalBox(pBoxes[k]);
    Append(std::move(pItem));
}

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
        if (o.flat != pNew->flat || o.accidentalCount < n) {
            RemoveItem(i);
            continue;
        }
        if (o.accidentalCount == n || n < 3)
            return false;
        // o is longer: the new row followed by a second signature beyond a
        // wide gap, unless its own gaps are as wide.
        auto gap = [&o](int j) {
            return o.accidentals[std::size_t(j + 1)].left - o.accidentals[std::size_t(j)].right;
        };
        int largest = 0;
        for (int j = 0; j <= n - 2; ++j)
            largest = std::max(largest, gap(j));
        const int last = gap(n - 1);
        if (2 * largest >= last)
            return false;
        RemoveItem(i);
    }
    Append(std::move(pNew));
    return true;
}

bool CLocMgrKeySign::AddNaturals(const KeySignatureCandidate& c)
{
    const IntRect B = KeyCandidateBounds(c);
    int reach = 3 * 20;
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
        if (KeyWidthOverlap(B, o.rect) > 250)
            return false;
        if (o.rect.left >= B.left && o.rect.left - (B.right - 1) <= reach) {
            for (int k = 0; k < c.count && k < 7; ++k)
                o.AddNaturalBox(KeyBoxEdges(c.boxes[k]));
            return true;
        }
    }
    auto pItem = std::make_unique<KeySignatureItem>(c.stave, 1);
    pItem->recognised = 1;
    for (int k = 0; k < c.count && k < 7; ++k)
        pItem->AddNaturalBox(KeyBoxEdges(c.boxes[k]));
    Append(std::move(pItem));
    return true;
}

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
                    if (KeyWidthOverlap(Rr, Rq) < 150) {
                        ++q;
                        continue;
                    }
                    if (cq.count > cr.count || (cq.count == cr.count && Rr.left >= Rq.left)) {
                        pGroups[g].RemoveAt(r);
                        removedR = true;
                    } else {
                        pGroups[h].RemoveAt(q);
                        if (h == g && q < r)
                            --r;
                    }
                }
            if (!removedR)
                ++r;
        }
}

void CLocMgrKeySign::AddPageKey(int nStaff, bool bChange, int nFlat, const std::vector<IntRect>& signs,
                                const std::vector<IntRect>& naturals)
{
    if (!bChange) {
        AddExternal(nStaff, nFlat, int(signs.size()), signs.data());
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
        for (const IntRect& r : naturals)
            if (c.count < 7)
                c.boxes[c.count++] = SizeRect{r.left, r.top, r.Width(), r.Height()};
        AddNaturals(c);
    }
}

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
                R.right += space;
                if (o.staff == s && o.recognised && o.accidentalCount + o.naturalCount < 3 && KeyBoxesMeet(R, S))
                    RemoveItem(i);
                else
                    ++i;
            }
        }
    }
}

void CLocMgrKeySign::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    const KeySignatureItem& item = ItemAt(i);
    IntRect r = item.rect;
    if (item.naturalCount > 0)
        r.left = item.naturals[0].right + 5;
    builder.EmitKeySignature(nCursor, r, item.flat ? kKeyKindFlats : kKeyKindSharps, item.accidentalCount);
}

} // namespace qv
