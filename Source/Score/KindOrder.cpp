/*
 * Maps the tag of a score object to a number and sorts object lists by that number. A single
 * table, filled in its constructor from a constant list, is reached through Get, and
 * SortByKindOrder looks up both objects at each comparison. Ranks decide the order between kinds,
 * while a stable sort leaves objects of equal rank in the order they came.
 */
#include "Score/KindOrder.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace qv {

const KindOrderTable& KindOrderTable::Get()
{
    // A function-local static is built once, on the first call, even when several threads make
    // that call together.
    static const KindOrderTable table;
    return table;
}

KindOrderTable::KindOrderTable()
{
    // Ranks 38..41 are not used; several kinds share a rank.
    static constexpr std::pair<DWORD, int> kEntries[] = {
        {MakeTag("scor"), 0},  {MakeTag("part"), 1},  {MakeTag("staf"), 2},  {MakeTag("syst"), 3},
        {MakeTag("brln"), 4},  {MakeTag("meas"), 5},  {MakeTag("vert"), 6},  {MakeTag("stem"), 7},
        {MakeTag("tstm"), 7},  {MakeTag("rest"), 8},  {MakeTag("note"), 9},  {MakeTag("tnot"), 9},
        {MakeTag("clef"), 10}, {MakeTag("bea~"), 11}, {MakeTag("bea-"), 12}, {MakeTag("temp"), 13},
        {MakeTag("dyns"), 14}, {MakeTag("pedl"), 15}, {MakeTag("brth"), 16}, {MakeTag("fing"), 17},
        {MakeTag("slu~"), 18}, {MakeTag("slu-"), 19}, {MakeTag("slu["), 20}, {MakeTag("slu]"), 21},
        {MakeTag("tie~"), 22}, {MakeTag("tie-"), 23}, {MakeTag("gli~"), 24}, {MakeTag("gli-"), 25},
        {MakeTag("dyn~"), 26}, {MakeTag("dyn-"), 27}, {MakeTag("dyn["), 28}, {MakeTag("dyn]"), 29},
        {MakeTag("cre~"), 30}, {MakeTag("cre-"), 31}, {MakeTag("cre["), 32}, {MakeTag("cre]"), 33},
        {MakeTag("acc~"), 34}, {MakeTag("acc-"), 35}, {MakeTag("acc["), 36}, {MakeTag("acc]"), 37},
        {MakeTag("al8~"), 42}, {MakeTag("al8-"), 43}, {MakeTag("al8["), 44}, {MakeTag("al8]"), 45},
        {MakeTag("tri~"), 46}, {MakeTag("tri-"), 47}, {MakeTag("tri["), 48}, {MakeTag("tri]"), 49},
        {MakeTag("tup~"), 50}, {MakeTag("tup-"), 51}, {MakeTag("tup["), 52}, {MakeTag("tup]"), 53},
        {MakeTag("ped~"), 54}, {MakeTag("ped-"), 55}, {MakeTag("ped^"), 56}, {MakeTag("oss~"), 57},
        {MakeTag("oss-"), 58}, {MakeTag("oss["), 59}, {MakeTag("oss]"), 60}, {MakeTag("guch"), 61},
        {MakeTag("tmsg"), 62}, {MakeTag("kysg"), 63}, {MakeTag("repe"), 64}, {MakeTag("arpg"), 65},
        {MakeTag("text"), 66}, {MakeTag("chpr"), 67}, {MakeTag("kepr"), 68}, {MakeTag("ctrl"), 69},
        {MakeTag("bend"), 70}, {MakeTag("meta"), 71}, {MakeTag("sysx"), 72}, {MakeTag("expr"), 73},
        {MakeTag("tre-"), 74}, {MakeTag("tre~"), 75}, {MakeTag("pchg"), 76}, {MakeTag("pdv~"), 77},
        {MakeTag("lpv~"), 78},
    };
    // emplace ignores a tag that is already present, so if a tag were listed twice its first rank
    // would hold.
    for (const auto& [tag, rank] : kEntries)
        m_ranks.emplace(tag, rank);
}

int KindOrderTable::GetRank(DWORD nTag) const
{
    const auto found = m_ranks.find(nTag);
    // The table has 77 entries, so an unlisted tag gets 77: it shares the rank of pdv~ and sorts
    // ahead of lpv~ at 78. Adding an entry shifts this fallback by one.
    return found != m_ranks.end() ? found->second : GetEntryCount();
}

void SortByKindOrder(CScoreObjectList* pObjects)
{
    const KindOrderTable& table = KindOrderTable::Get();
    const auto rank = [&table](const CScoreObject* pObject) {
        // INT_MAX lies above every rank, so null entries gather at the end and are not
        // dereferenced by the comparison.
        return pObject != nullptr ? table.GetRank(pObject->GetTag()) : INT_MAX;
    };
    std::stable_sort(pObjects->begin(), pObjects->end(),
                     [&rank](const CScoreObject* a, const CScoreObject* b) { return rank(a) < rank(b); });
}

} // namespace qv
