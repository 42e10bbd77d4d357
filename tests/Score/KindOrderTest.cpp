// The kind order read objects are sorted by before they are linked.
#include "Score/KindOrder.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace qv;

namespace {

// (tag, reading position) pairs in sorted order.
using Sorted = std::vector<std::pair<DWORD, DWORD>>;

// Sorts one object per tag and returns the order found. Ids count from 1 in input order, so they
// show whether objects of equal rank kept their places. The list holds plain pointers, and the
// owned vector keeps the objects alive until the result is built.
Sorted SortedTags(const std::vector<const char*>& tags)
{
    std::vector<std::unique_ptr<CScoreObject>> owned;
    CScoreObjectList objects;
    DWORD id = 0;
    for (const char* pszTag : tags) {
        // Packs four letters with the first in the highest byte, so "note" becomes 0x6E6F7465.
        // This must agree with MakeTag, which builds the expected values.
        const DWORD tag = DWORD(pszTag[0]) << 24 | DWORD(pszTag[1]) << 16 | DWORD(pszTag[2]) << 8 | DWORD(pszTag[3]);
        owned.push_back(std::make_unique<CScoreObject>(tag, ++id));
        objects.push_back(owned.back().get());
    }
    SortByKindOrder(&objects);
    Sorted result;
    for (const CScoreObject* pObject : objects)
        result.emplace_back(pObject->GetTag(), pObject->GetId());
    return result;
}

// The parameter type takes only an array of five characters, which is a four-letter literal with
// its terminator.
std::pair<DWORD, DWORD> Entry(const char (&tag)[5], DWORD nId)
{
    return {MakeTag(tag), nId};
}

} // namespace

TEST(KindOrderTest, ContainersComeBeforeTheirContents)
{
    EXPECT_EQ(SortedTags({"note", "vert", "meas", "scor"}),
              (Sorted{Entry("scor", 4), Entry("meas", 3), Entry("vert", 2), Entry("note", 1)}));
    // Equal ranks keep the reading order: two texts, and a tablature note
    // beside a note.
    EXPECT_EQ(SortedTags({"text", "tnot", "text", "note", "syst"}),
              (Sorted{Entry("syst", 5), Entry("tnot", 2), Entry("note", 4), Entry("text", 1),
                                  Entry("text", 3)}));
}

TEST(KindOrderTest, TagsMissingFromTheTableRankBeforeTheLastEntry)
{
    const KindOrderTable& table = KindOrderTable::Get();
    EXPECT_EQ(table.GetEntryCount(), 77);
    // A tag the table doesn't know gets rank 77, still below the 78 of "lpv~", so such objects are
    // sorted before that last kind.
    EXPECT_EQ(table.GetRank(MakeTag("temk")), 77);
    EXPECT_EQ(table.GetRank(MakeTag("zzzz")), 77);
    EXPECT_EQ(table.GetRank(MakeTag("pdv~")), 77);
    EXPECT_EQ(table.GetRank(MakeTag("lpv~")), 78);
    EXPECT_EQ(table.GetRank(MakeTag("al8~")), 42); // ranks 38..41 are unused
    EXPECT_EQ(SortedTags({"lpv~", "temk", "pchg", "expr"}),
              (Sorted{Entry("expr", 4), Entry("pchg", 3), Entry("temk", 2), Entry("lpv~", 1)}));
}
