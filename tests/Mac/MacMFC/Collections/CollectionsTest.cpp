/*
 * Checks the list, array and map containers by filling them with small made-up values and
 * comparing what comes back. The pointer containers mostly receive integers cast to pointers, so
 * those elements must not be dereferenced. Where a rule shows only in the bookkeeping, such as
 * node blocks, spare capacity or bucket chains, small derived structs read the protected fields
 * while the inherited methods do the work. The typed variants store records, integers and strings
 * to cover zero filling, negative keys and the release of resources. Each test builds its own
 * containers, so none depends on another having run.
 */
#include "Mac/MacMFC/Collections/Collections.h"
#include "Mac/MacMFC/GDI/ImageList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using qv::CImageList;
using qv::CMapPtrToPtr;
using qv::CObject;
using qv::CObList;
using qv::CPtrArray;
using qv::CPtrList;
using qv::CString;
using qv::CStringArray;
using qv::FALSE;
using qv::POSITION;

namespace {

// Makes a distinct element value out of an integer: Ptr(3) is the address 3. Nothing lives there,
// so it may be stored and compared but not read through.
void* Ptr(std::uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// The containers' bookkeeping, read through their protected fields.
struct InspectablePtrList : CPtrList {
    // Walks the chain of node blocks from the newest field value down to the null link, so a list
    // that owns no block gives 0.
    int BlockCount() const
    {
        int blocks = 0;
        for (const qv::CPlex* block = m_pBlocks; block; block = block->pNext)
            ++blocks;
        return blocks;
    }
};

template <class ARRAY>
struct InspectableArray : ARRAY {
    // The base class depends on the template parameter, so the inherited field is found only when
    // named through this.
    int Capacity() const { return this->m_nMaxSize; }
};

struct InspectableMap : qv::CMapPtrToPtr {
    // Repeats the map's own bucket choice, hash modulo table size, and lists that chain from its
    // front. The table pointer is used unchecked, so store an entry before calling this.
    std::vector<void*> BucketKeys(void* key) const
    {
        std::vector<void*> keys;
        for (const CAssoc* assoc = m_pHashTable[qv::HashKey<void*>(key) % m_nHashTableSize]; assoc; assoc = assoc->pNext)
            keys.push_back(assoc->key);
        return keys;
    }
};

std::vector<void*> Elements(CPtrList& list)
{
    std::vector<void*> elements;
    // GetNext hands back the element and moves pos on in the same call; pos turns null after the
    // last one, which ends the loop.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        elements.push_back(list.GetNext(pos));
    return elements;
}

} // namespace

TEST(PtrList, AddsIteratesAndRemovesAtBothEnds)
{
    CPtrList list;
    EXPECT_TRUE(list.IsEmpty());
    for (std::uintptr_t i = 1; i <= 4; ++i)
        list.AddTail(Ptr(i));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Elements(list), (std::vector<void*>{Ptr(1), Ptr(2), Ptr(3), Ptr(4)}));

    std::vector<void*> backwards;
    for (POSITION pos = list.GetTailPosition(); pos;)
        backwards.push_back(list.GetPrev(pos));
    EXPECT_EQ(backwards, (std::vector<void*>{Ptr(4), Ptr(3), Ptr(2), Ptr(1)}));

    EXPECT_EQ(list.RemoveHead(), Ptr(1));
    EXPECT_EQ(list.RemoveTail(), Ptr(4));
    // Find supplies the position that RemoveAt needs. With 1 and 4 already gone, taking out 2
    // leaves 3 as both head and tail.
    list.RemoveAt(list.Find(Ptr(2)));
    EXPECT_EQ(Elements(list), std::vector<void*>{Ptr(3)});
    EXPECT_EQ(list.GetHead(), Ptr(3));
    EXPECT_EQ(list.GetTail(), Ptr(3));
    EXPECT_EQ(list.RemoveTail(), Ptr(3));
    // Removing the last element must clear both end positions, or a later walk would start from a
    // node that is gone.
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(PtrList, FindStartsAfterTheGivenPosition)
{
    CPtrList list;
    const POSITION first = list.AddTail(Ptr(7));
    list.AddTail(Ptr(8));
    const POSITION second = list.AddTail(Ptr(7));

    EXPECT_EQ(list.Find(Ptr(7)), first);
    // The search begins behind the given position, so passing the first 7 skips it, passes over
    // the 8 and stops at the second 7. Passing the second leaves nothing to search.
    EXPECT_EQ(list.Find(Ptr(7), first), second);
    EXPECT_EQ(list.Find(Ptr(7), second), nullptr);
    EXPECT_EQ(list.Find(Ptr(9)), nullptr);
}

TEST(PtrList, NodesComeFromBlocksFreedWhenTheLastElementGoes)
{
    InspectablePtrList list;
    EXPECT_EQ(list.BlockCount(), 0);
    // A default block holds ten nodes: ten elements fit in one block and the eleventh needs a
    // second.
    for (std::uintptr_t i = 1; i <= 10; ++i)
        list.AddTail(Ptr(i));
    EXPECT_EQ(list.BlockCount(), 1);
    list.AddTail(Ptr(11));
    EXPECT_EQ(list.BlockCount(), 2);

    // A freed node is reused before any new block is made.
    list.RemoveHead();
    list.AddTail(Ptr(12));
    EXPECT_EQ(list.BlockCount(), 2);

    // The list holds 11 elements here. Ten removals bring it down to one, and both blocks stay
    // throughout, because blocks are given back together when the count reaches zero and not as
    // they fall empty.
    for (int remaining = list.GetCount(); remaining > 1; --remaining) {
        list.RemoveHead();
        EXPECT_EQ(list.BlockCount(), 2);
    }
    list.RemoveHead();
    EXPECT_EQ(list.BlockCount(), 0);
    EXPECT_TRUE(list.IsEmpty());

    // The list must remain usable after its blocks are gone, so the next element has to start from
    // a fresh block.
    list.AddTail(Ptr(13));
    EXPECT_EQ(Elements(list), std::vector<void*>{Ptr(13)});

    // A block size of 0 would make empty blocks; the default is taken instead.
    CPtrList zeroBlocks(0);
    zeroBlocks.AddTail(Ptr(1));
    EXPECT_EQ(zeroBlocks.GetHead(), Ptr(1));
}

TEST(PtrList, EmptyListsAndNullPositionsGiveNoElement)
{
    CPtrList list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_EQ(list.GetHead(), nullptr);
    // GetNext changes the position it is given, so it needs a variable here and not a literal
    // null.
    POSITION pos = nullptr;
    EXPECT_EQ(list.GetNext(pos), nullptr);
    EXPECT_EQ(list.GetAt(nullptr), nullptr);
    list.RemoveAt(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(TypedPtrList, ElementsComeBackTyped)
{
    struct Page {
        int number;
    };
    Page one{1}, two{2};
    // The wrapper returns Page pointers, so number is reached without a cast. The pages live on
    // the stack and the list must not outlive them.
    qv::CTypedPtrList<CPtrList, Page*> pages;
    pages.AddTail(&one);
    pages.AddTail(&two);
    int sum = 0;
    for (POSITION pos = pages.GetHeadPosition(); pos;)
        sum += pages.GetNext(pos)->number;
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(pages.Find(&two), pages.GetTailPosition());
    EXPECT_EQ(pages.RemoveHead()->number, 1);
}

TEST(CollectionClasses, RecordsNameBasesAndCreation)
{
    // CreateObject returns a new object through its root class; the unique_ptr owns it and deletes
    // it at the end of the test.
    std::unique_ptr<CObject> list(RUNTIME_CLASS(CObList)->CreateObject());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRuntimeClass(), RUNTIME_CLASS(CObList));
    EXPECT_TRUE(list->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(RUNTIME_CLASS(CObList)->m_wSchema, 0u);

    std::unique_ptr<CObject> strings(RUNTIME_CLASS(CStringArray)->CreateObject());
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetRuntimeClass(), RUNTIME_CLASS(CStringArray));
    EXPECT_EQ(RUNTIME_CLASS(CStringArray)->m_wSchema, 0u);

    std::unique_ptr<CObject> images(RUNTIME_CLASS(CImageList)->CreateObject());
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(static_cast<CImageList*>(images.get())->m_hImageList, nullptr);

    // The pointer containers cannot be created by name.
    EXPECT_EQ(RUNTIME_CLASS(CPtrList)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CPtrArray)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CMapPtrToPtr)->CreateObject(), nullptr);
    // Classes that can be created carry schema 0, while those that cannot carry kNoSchema.
    EXPECT_EQ(RUNTIME_CLASS(CPtrList)->m_wSchema, qv::kNoSchema);
    EXPECT_FALSE(CPtrList().IsKindOf(RUNTIME_CLASS(CObList)));
}

TEST(PtrArray, GrowsByAnEighthClampedToFourAndTo1024)
{
    // The first allocation is exact. Going from 1 to 2 elements asks for an eighth of 1, which is
    // 0 and is raised to 4, giving 1 + 4 = 5 slots.
    InspectableArray<CPtrArray> array;
    array.SetSize(1);
    EXPECT_EQ(array.Capacity(), 1);
    array.SetSize(2);
    EXPECT_EQ(array.Capacity(), 5);

    array.SetSize(100);
    // Emptying the array drops its storage, so the next SetSize allocates exactly 100 slots
    // whatever the earlier capacity was. One element more then adds 100 / 8 = 12, giving 112.
    array.SetSize(0);
    array.SetSize(100);
    EXPECT_EQ(array.Capacity(), 100);
    array.SetSize(101);
    EXPECT_EQ(array.Capacity(), 112);

    InspectableArray<CPtrArray> big;
    // An eighth of 16000 is 2000, which is cut to 1024, so the capacity becomes 16000 + 1024 =
    // 17024.
    big.SetSize(16000);
    big.SetSize(16001);
    EXPECT_EQ(big.Capacity(), 17024);

    // A step of its own, kept until replaced.
    InspectableArray<CPtrArray> stepped;
    stepped.SetSize(1, 50);
    // No step is passed here, so the 50 given before still applies: 1 + 50 = 51.
    stepped.SetSize(2);
    EXPECT_EQ(stepped.Capacity(), 51);
}

TEST(PtrArray, ShrinkingAndRegrowingClearsTheSlots)
{
    CPtrArray array;
    array.SetSize(4);
    for (int i = 0; i < 4; ++i)
        array[i] = Ptr(i + 1);
    // Slots 2 and 3 held the values 3 and 4. After shrinking and growing again they must read
    // null, so that dropped elements do not reappear.
    array.SetSize(2);
    array.SetSize(4);
    EXPECT_EQ(array[1], Ptr(2));
    EXPECT_EQ(array[2], nullptr);
    EXPECT_EQ(array[3], nullptr);
    array.SetSize(0);
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.GetUpperBound(), -1);
}

TEST(PtrArray, InsertAtMovesOrPads)
{
    CPtrArray array;
    array.Add(Ptr(1));
    array.Add(Ptr(2));
    // The last argument is a repeat count: two copies of 9 go in at index 1, and the old element
    // there moves to index 3.
    array.InsertAt(1, Ptr(9), 2);
    EXPECT_EQ(array.GetSize(), 4);
    EXPECT_EQ(array[0], Ptr(1));
    EXPECT_EQ(array[1], Ptr(9));
    EXPECT_EQ(array[2], Ptr(9));
    EXPECT_EQ(array[3], Ptr(2));

    // Beyond the end the gap holds nulls.
    array.InsertAt(6, Ptr(5));
    EXPECT_EQ(array.GetSize(), 7);
    EXPECT_EQ(array[4], nullptr);
    EXPECT_EQ(array[5], nullptr);
    EXPECT_EQ(array[6], Ptr(5));

    // Takes out both nines, leaving 1, 2, null, null, 5. The next removal asks for 100 elements
    // from index 3 and is cut to the two that exist.
    array.RemoveAt(1, 2);
    EXPECT_EQ(array.GetSize(), 5);
    EXPECT_EQ(array[1], Ptr(2));
    array.RemoveAt(3, 100);
    EXPECT_EQ(array.GetSize(), 3);
}

TEST(PtrArray, OutOfRangeIndexesReachTheFirstElementOrNothing)
{
    CPtrArray array;
    EXPECT_EQ(array.GetAt(0), nullptr);
    array[3] = Ptr(1); // lost: there is no element to take it
    EXPECT_EQ(array.GetAt(3), nullptr);
    // Negative indexes are ignored by the growing, inserting and removing calls alike, so the size
    // stays 0.
    array.SetAtGrow(-1, Ptr(1));
    array.InsertAt(-2, Ptr(1));
    array.RemoveAt(-1);
    EXPECT_EQ(array.GetSize(), 0);

    array.SetAtGrow(2, Ptr(7));
    array[0] = Ptr(3);
    EXPECT_EQ(array.GetSize(), 3);
    // Reads below and beyond the array both land on element 0. Writing with SetAt does not follow
    // that rule: the value for index 5 is dropped and element 0 keeps its 3.
    EXPECT_EQ(array.GetAt(-1), Ptr(3));
    EXPECT_EQ(array.GetAt(3), Ptr(3));
    array.SetAt(5, Ptr(8));
    EXPECT_EQ(array.GetAt(0), Ptr(3));
}

TEST(StringArray, NewSlotsHoldEmptyStringsAndStoredStringsShareTheirText)
{
    CStringArray strings;
    const CString page("page");
    strings.SetAtGrow(2, page);
    ASSERT_EQ(strings.GetSize(), 3);
    EXPECT_TRUE(strings[0].IsEmpty());
    EXPECT_TRUE(strings[1].IsEmpty());
    // Compares the addresses of the characters, not the text, so this holds only when the array's
    // copy uses the same buffer as page.
    EXPECT_EQ(static_cast<const char*>(strings[2]), static_cast<const char*>(page));

    strings.InsertAt(5, "tail");
    EXPECT_EQ(strings.GetSize(), 6);
    EXPECT_TRUE(strings[4].IsEmpty());
    EXPECT_EQ(strings[5], "tail");

    // Inserting at the front shifts every element up by one, so "page" moves from index 2 to 3.
    strings.InsertAt(0, "head");
    EXPECT_EQ(strings[0], "head");
    EXPECT_EQ(strings[3], "page");
    EXPECT_EQ(strings.GetAt(99), "head");

    strings.SetSize(1);
    strings.SetSize(3);
    EXPECT_EQ(strings[0], "head");
    EXPECT_TRUE(strings[2].IsEmpty());
}

TEST(StringArray, AddingAnElementOfTheArrayItselfSurvivesTheGrowth)
{
    CStringArray strings;
    strings.Add("first");
    // The argument refers to a string inside the array's own storage. When Add has to move that
    // storage, the value must be secured before the old block is freed; 40 additions pass through
    // several such moves.
    for (int i = 0; i < 40; ++i)
        strings.Add(strings[0]);
    EXPECT_EQ(strings.GetSize(), 41);
    EXPECT_EQ(strings[40], "first");
}

TEST(TypedArray, NewRecordsAreZeroFilled)
{
    struct Record {
        int a;
        double b;
        void* c;
    };
    qv::CArray<Record, const Record&> records;
    records.SetSize(3);
    records[1] = Record{5, 1.5, &records};
    // Drops the filled record, so the regrown slot 1 must come back zeroed and not with the old 5
    // and 1.5.
    records.SetSize(1);
    records.SetSize(3, 0);
    EXPECT_EQ(records[1].a, 0);
    EXPECT_EQ(records[1].b, 0.0);
    EXPECT_EQ(records[1].c, nullptr);
    EXPECT_EQ(records.Add(Record{7, 0, nullptr}), 3);
    EXPECT_EQ(records[3].a, 7);
}

TEST(MapPtrToPtr, IndexingCreatesNullValuesAndLookupFindsThem)
{
    qv::CMapPtrToPtr map;
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    // Starts with a known value to show that a failed lookup leaves the caller's variable
    // untouched.
    void* value = Ptr(1);
    EXPECT_FALSE(map.Lookup(Ptr(0x10), value));
    EXPECT_EQ(value, Ptr(1));

    // Merely reading through the index operator adds the key with a null value, which is why the
    // count is now 1. Use Lookup to test for a key without adding it.
    EXPECT_EQ(map[Ptr(0x10)], nullptr);
    EXPECT_EQ(map.GetCount(), 1);
    map[Ptr(0x10)] = Ptr(0xAB);
    map.SetAt(Ptr(0x20), Ptr(0xCD));
    EXPECT_EQ(map.GetCount(), 2);
    ASSERT_TRUE(map.Lookup(Ptr(0x10), value));
    EXPECT_EQ(value, Ptr(0xAB));
    ASSERT_TRUE(map.Lookup(Ptr(0x20), value));
    EXPECT_EQ(value, Ptr(0xCD));

    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_FALSE(map.Lookup(Ptr(0x10), value));
}

TEST(MapPtrToPtr, KeysOfOneBucketChainNewestFirst)
{
    InspectableMap map;
    // The keys differ by 17 * 16, a multiple of the 17 buckets, so they share a bucket whether the
    // hash takes the address whole or divided by 16.
    const std::uintptr_t first = 0x10, second = 0x10 + 17 * 16;
    map[Ptr(first)] = Ptr(1);
    map[Ptr(second)] = Ptr(2);
    EXPECT_EQ(map.BucketKeys(Ptr(first)), (std::vector<void*>{Ptr(second), Ptr(first)}));
}

TEST(MapPtrToPtr, ANewBucketTableKeepsTheEntries)
{
    InspectableMap map;
    // A size of 0 would leave no bucket to choose, so the default of 17 is used.
    map.InitHashTable(0, FALSE);
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    // Key 0 is the null pointer, which is a valid key. Values start at 1 so that a found entry
    // cannot be confused with a null one.
    for (std::uintptr_t key = 0; key < 40; ++key)
        map[Ptr(key << 4)] = Ptr(key + 1);

    map.InitHashTable(3);
    EXPECT_EQ(map.GetHashTableSize(), 3u);
    EXPECT_EQ(map.GetCount(), 40);
    for (std::uintptr_t key = 0; key < 40; ++key) {
        void* value = nullptr;
        ASSERT_TRUE(map.Lookup(Ptr(key << 4), value)) << key;
        EXPECT_EQ(value, Ptr(key + 1));
    }
    // With 3 buckets, the bucket of key 0 holds the entries numbered 0, 3, 6 up to 39, which makes
    // 14.
    EXPECT_EQ(map.BucketKeys(Ptr(0)).size(), 14u);
}

TEST(TypedMap, NegativeIntegerKeys)
{
    qv::CMap<int, int, int, int> map;
    // A negative key must still yield an index inside the table; a signed remainder such as -1 %
    // 17 would be negative.
    map[-1] = 5;
    map[-17] = 6;
    map[3] = 7;
    int value = 0;
    ASSERT_TRUE(map.Lookup(-1, value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(map.Lookup(-17, value));
    EXPECT_EQ(value, 6);
    EXPECT_EQ(map[3], 7);
    // This read adds key 4 with the value 0, so the count that follows is 4 and not 3.
    EXPECT_EQ(map[4], 0);
    EXPECT_EQ(map.GetCount(), 4);
}

TEST(TypedContainers, ElementsWithResourcesAreReleased)
{
    // Run under the leak checker: every string left in a container when it is
    // emptied or destroyed must be released.
    qv::CList<CString, const CString&> names;
    names.AddTail(CString("first"));
    names.AddTail(CString("second"));
    names.AddTail(CString("third"));
    EXPECT_EQ(names.RemoveHead(), "first");
    EXPECT_EQ(names.GetTail(), "third");

    qv::CMap<int, int, CString, const CString&> titles;
    titles[1] = CString("Allegro");
    titles.SetAt(2, CString("Adagio"));
    CString title;
    ASSERT_TRUE(titles.Lookup(2, title));
    EXPECT_EQ(title, "Adagio");
    // Releases two titles here, while "Presto" is left to the map's destructor, as "second" and
    // "third" are to the list's. Both ways of releasing strings are thus exercised.
    titles.RemoveAll();
    titles[3] = CString("Presto");
}
