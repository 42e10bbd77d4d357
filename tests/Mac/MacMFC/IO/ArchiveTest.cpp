/*
 * Drives CArchive through real files and compares both the stored bytes and the loaded values. Two
 * fixture helpers carry nearly all of the data: one runs a writing callback and returns the file's
 * bytes, the other puts given bytes into the same file and runs a reading callback on them.
 * Failures are read as the cause of a thrown CArchiveException, so damaged input can be tested as
 * a table. A static count of live test items shows whether a failed load deleted what it had
 * created. That count outlives a single test, so an item leaked in one test would upset the exact
 * counts expected in a later one.
 */
#include "Mac/MacMFC/IO/Archive.h"

#include "Mac/MacMFC/Collections/Arrays.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Collections/Lists.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {
namespace {

// A small serialisable object: a number and a name.
class CArchiveTestItem : public CObject {
    DECLARE_SERIAL(CArchiveTestItem)
public:
    // Loading creates the object through this constructor and then calls Serialize to fill it, so
    // a serialisable class needs one without arguments.
    CArchiveTestItem() = default;
    CArchiveTestItem(LONG nValue, const char* pszName) : m_nValue(nValue), m_strName(pszName) {}
    ~CArchiveTestItem() override { --s_nLive; }

    void Serialize(CArchive& ar) override
    {
        // Both branches must name the fields in the same order, because the archive stores no
        // field names. The item (7, "x") becomes 07 00 00 00 for the number, then 01 for the
        // length and the letter itself.
        if (ar.IsStoring())
            ar << m_nValue << m_strName;
        else
            ar >> m_nValue >> m_strName;
    }

    LONG m_nValue = 0;
    CString m_strName;
    // Items alive: those a failed load leaves behind are leaks.
    static inline int s_nLive = 0;

private:
    // The count goes up in a member's constructor, so both constructors of the item are covered
    // without a line in either. The item's destructor takes it down again.
    struct CLiveCount {
        CLiveCount() { ++s_nLive; }
    } m_liveCount;
};

IMPLEMENT_SERIAL(CArchiveTestItem, CObject, 0)

QByteArray ArchiveBytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// The class record of CArchiveTestItem as it is stored the first time.
QByteArray ItemClassRecord()
{
    // Little-endian words: the tag FFFF announces a new class, then come schema 0 and name length
    // 0x10. The name has 16 letters and is stored without a terminating null.
    return ArchiveBytes({0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00}) + "CArchiveTestItem";
}

// The cause of the CArchiveException that action throws, -1 when it throws none.
int ArchiveCause(const std::function<void()>& action)
{
    try {
        action();
    } catch (CArchiveException* e) {
        // The exception is thrown as a pointer and Delete frees it, so the cause has to be copied
        // out first. Exceptions of other types are not caught here and reach the test.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Deletes the objects of a loaded list, each once, nested lists included.
void DeleteLoaded(CObList& list, std::set<CObject*>& deleted)
{
    while (!list.IsEmpty()) {
        CObject* pObject = list.RemoveHead();
        // A shared object turns up in the list more than once. The set remembers addresses already
        // handled, so a later occurrence is merely compared and not deleted again. Entering the
        // address before descending also ends the recursion for a list that contains itself.
        if (pObject == nullptr || !deleted.insert(pObject).second)
            continue;
        // CObList does not own its elements, so they must be deleted before the list that holds
        // the last pointers to them.
        if (auto* pNested = dynamic_cast<CObList*>(pObject))
            DeleteLoaded(*pNested, deleted);
        delete pObject;
    }
}

// A file that records the size of every read asked of it.
class CReadSpyFile : public CFile {
public:
    UINT Read(void* lpBuf, UINT nCount) override
    {
        // Recorded before the call, so a read that returns nothing still leaves its requested size
        // behind.
        m_asked.push_back(nCount);
        return CFile::Read(lpBuf, nCount);
    }
    std::vector<UINT> m_asked;
};

// GoogleTest builds a new fixture for each test, which gives each one its own temporary folder and
// archive file.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Path() const { return (m_dir.path() + "/archive.bin").toStdString(); }

    QByteArray Store(const std::function<void(CArchive&)>& write, int nBufSize = 4096)
    {
        // The file is declared outside the inner block so that it outlives the archive writing to
        // it.
        CFile file(Path().c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        {
            CArchive ar(&file, CArchive::store, nBufSize);
            write(ar);
            // Closing the archive flushes its buffer into the file. The file must then be closed
            // as well before the bytes are read back through a second handle.
            ar.Close();
        }
        file.Close();
        QFile stored(QString::fromStdString(Path()));
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns the bytes.
        EXPECT_TRUE(stored.open(QIODevice::ReadOnly));
        return stored.readAll();
    }

    void Load(const QByteArray& bytes, const std::function<void(CArchive&)>& read, int nBufSize = 4096)
    {
        QFile stored(QString::fromStdString(Path()));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stored.write(bytes);
        stored.close();
        CFile file(Path().c_str(), CFile::modeRead | CFile::typeBinary);
        // Many callbacks stop early or make a read fail. The flag keeps the archive's destructor
        // from closing it implicitly afterwards. Declared after the file, the archive is also
        // destroyed before it.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, nBufSize);
        read(ar);
    }

    QTemporaryDir m_dir;
};

TEST_F(ArchiveTest, CountsUseTheShortFormBelowTheEscape)
{
    struct Case {
        DWORD_PTR count;
        QByteArray bytes;
    };
    // A count below 0xFFFF takes one word. From 0xFFFF on, that word is an escape and the count
    // follows in four bytes, so 0x12345 is FF FF 45 23 01 00. The value 0xFFFF itself needs the
    // long form, because as a short count it would read as the escape.
    const Case cases[] = {
        {0, ArchiveBytes({0x00, 0x00})},
        {0xFFFE, ArchiveBytes({0xFE, 0xFF})},
        {0xFFFF, ArchiveBytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x12345, ArchiveBytes({0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
        Load(c.bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
    // The long form is also accepted for a count that would have fitted the short one.
    Load(ArchiveBytes({0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00}), [](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), 16u); });
}

TEST_F(ArchiveTest, StringsRoundTripWithTheirLengthForm)
{
    struct Case {
        int length;
        QByteArray prefix;
    };
    // The lengths sit on the borders of the forms. Up to 254 one byte is enough; 255 needs the
    // escape FF and a word; 70000, which is 0x11170, needs FF, the word FFFF and then four bytes.
    const Case cases[] = {
        {0, ArchiveBytes({0x00})},
        {254, ArchiveBytes({0xFE})},
        {255, ArchiveBytes({0xFF, 0xFF, 0x00})},
        {0xFFFE, ArchiveBytes({0xFF, 0xFE, 0xFF})},
        {70000, ArchiveBytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string letters;
        for (int i = 0; i < c.length; ++i)
            letters += char('a' + i % 26);
        const CString text(letters);
        // The second string shows that reading the first consumed exactly its own bytes. The
        // 128-byte buffer makes the longer strings cross buffer borders.
        const QByteArray bytes = Store([&](CArchive& ar) { ar << text << CString("Grüße"); }, 128);
        EXPECT_EQ(bytes.left(c.prefix.size()), c.prefix);
        // The last 8 bytes are the second string: one length byte and 7 bytes of UTF-8, since ü
        // and ß take two bytes each. For length 254 the total is 1 + 254 + 8 = 263.
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.length + 1 + 7);
        Load(bytes, [&](CArchive& ar) {
            CString loaded;
            CString second;
            ar >> loaded >> second;
            EXPECT_EQ(loaded, text);
            EXPECT_EQ(second, "Grüße");
        }, 128);
    }
}

TEST_F(ArchiveTest, AnObjectIsWrittenOnceThenReferredToByIndex)
{
    CArchiveTestItem item(7, "x");
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar << &item;
        ar << &item;
        ar << static_cast<CObject*>(nullptr);
    });
    // Class 1, object 2, the object's own bytes, then its index and null.
    const QByteArray expected = ItemClassRecord() + ArchiveBytes({0x07, 0x00, 0x00, 0x00, 0x01, 'x'})
                                + ArchiveBytes({0x02, 0x00}) + ArchiveBytes({0x00, 0x00});
    EXPECT_EQ(bytes, expected);

    Load(bytes, [](CArchive& ar) {
        CArchiveTestItem* pFirst = nullptr;
        CArchiveTestItem* pSecond = nullptr;
        CArchiveTestItem sentinel;
        // Starts out non-null, so the later check proves that reading the tag 0 really overwrites
        // the pointer.
        CObject* pNull = &sentinel;
        ar >> pFirst >> pSecond >> pNull;
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pFirst->m_nValue, 7);
        EXPECT_EQ(pFirst->m_strName, "x");
        // Both pointers must be the same object, not two equal copies, which is why a single
        // delete below is enough.
        EXPECT_EQ(pSecond, pFirst);
        EXPECT_EQ(pNull, nullptr);
        delete pFirst;
    });
}

TEST_F(ArchiveTest, ListsOfObjectsRoundTrip)
{
    CArchiveTestItem a(1, "a");
    CArchiveTestItem b(2, "b");
    CArchiveTestItem c(3, "c");
    CObList nested;
    nested.AddTail(&b);
    // The item b is reachable from the outer and the nested list. After loading, both must again
    // point to one object, which the check on the nested head confirms.
    nested.AddTail(&c);
    CObList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&a);
    list.AddTail(nullptr);
    list.AddTail(&nested);

    // Calling Serialize directly writes the count and the elements but no class record or tag for
    // the outer list. The loading side therefore has to call Serialize on an existing list too.
    const QByteArray bytes = Store([&](CArchive& ar) { list.Serialize(ar); });

    CObList loaded;
    Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    ASSERT_EQ(loaded.GetCount(), 5);
    // GetNext returns the current element and moves the position on, so these calls must stay in
    // the stored order. The count of 5 was asserted first, because stepping past the end is not
    // allowed.
    POSITION position = loaded.GetHeadPosition();
    auto* pA = dynamic_cast<CArchiveTestItem*>(loaded.GetNext(position));
    auto* pB = dynamic_cast<CArchiveTestItem*>(loaded.GetNext(position));
    CObject* pAAgain = loaded.GetNext(position);
    CObject* pNull = loaded.GetNext(position);
    CObject* pNested = loaded.GetNext(position);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pA->m_strName, "a");
    EXPECT_EQ(pB->m_nValue, 2);
    EXPECT_EQ(pAAgain, pA);
    EXPECT_EQ(pNull, nullptr);
    ASSERT_TRUE(pNested->IsKindOf(RUNTIME_CLASS(CObList)));
    auto* pNestedList = static_cast<CObList*>(pNested);
    ASSERT_EQ(pNestedList->GetCount(), 2);
    EXPECT_EQ(pNestedList->GetHead(), pB);
    EXPECT_EQ(static_cast<CArchiveTestItem*>(pNestedList->GetTail())->m_strName, "c");

    std::set<CObject*> deleted;
    DeleteLoaded(loaded, deleted);
}

TEST_F(ArchiveTest, ManyObjectsThroughASmallBuffer)
{
    std::vector<CArchiveTestItem> items;
    // The list keeps the addresses of the vector's elements. Without the reserved room a growing
    // vector would move them and leave those pointers dangling.
    items.reserve(400);
    CObList list;
    for (int i = 0; i < 400; ++i) {
        // Name lengths run from 0 to 299 and then from 0 to 99. This mixes empty names, names
        // longer than the 128-byte buffer and, from 255 on, the longer length form.
        items.emplace_back(i, CString('n', i % 300));
        list.AddTail(&items.back());
    }
    const QByteArray bytes = Store([&](CArchive& ar) { list.Serialize(ar); }, 128);

    CObList loaded;
    Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }, 128);
    ASSERT_EQ(loaded.GetCount(), 400);
    int i = 0;
    for (POSITION position = loaded.GetHeadPosition(); position != nullptr; ++i) {
        auto* pItem = static_cast<CArchiveTestItem*>(loaded.GetNext(position));
        EXPECT_EQ(pItem->m_nValue, i);
        EXPECT_EQ(pItem->m_strName.GetLength(), i % 300);
    }
    std::set<CObject*> deleted;
    DeleteLoaded(loaded, deleted);
}

TEST_F(ArchiveTest, RawBytesAcrossTheBuffer)
{
    QByteArray data;
    // The pattern repeats after 256 bytes, not after 128, so a block lost or repeated at a buffer
    // border shows up: 128 * 7 leaves 128 modulo 256.
    for (int i = 0; i < 1000; ++i)
        data.append(char(i * 7));
    const QByteArray bytes = Store([&](CArchive& ar) { ar.Write(data.constData(), UINT(data.size())); }, 128);
    EXPECT_EQ(bytes, data);

    Load(bytes, [&](CArchive& ar) {
        QByteArray read(1000, '\0');
        // Three bytes put the reads out of step with the buffer, so the next call has to join
        // buffered bytes to bytes still in the file.
        EXPECT_EQ(ar.Read(read.data(), 3), 3u);
        EXPECT_EQ(ar.Read(read.data() + 3, 900), 900u); // whole buffers straight from the file
        EXPECT_EQ(ar.Read(read.data() + 903, 200), 97u); // short at the end
        EXPECT_EQ(read, data);
    }, 128);
    // Raw reads report a short count at the end of the file, unlike the typed reads, which throw
    // endOfFile.
    Load(ArchiveBytes({1, 2}), [](CArchive& ar) {
        char buffer[3];
        EXPECT_EQ(ar.Read(buffer, 3), 2u);
    });
}

TEST_F(ArchiveTest, DamagedArchivesThrowTheirCause)
{
    // 28 bytes in all: 22 for the class record and 6 for the object. Cutting off three leaves 07
    // 00 00, so the case below fails inside the number.
    const QByteArray item = ItemClassRecord() + ArchiveBytes({0x07, 0x00, 0x00, 0x00, 0x01, 'x'});
    struct Case {
        const char* what;
        QByteArray bytes;
        int cause;
    };
    // A few of these depend on the order of checks. The name length 0x40 has no name after it, yet
    // the cause is badClass, so the length is refused before the name is read. In 0x8001 the top
    // bit marks a class and the rest is index 1; the long tag does the same with 0x80000005 after
    // the escape 0x7FFF. The cut string claims 0x0FFFFFF0 characters but has one, and must still
    // end as endOfFile.
    const Case cases[] = {
        {"empty", QByteArray(), CArchiveException::endOfFile},
        {"half a tag", ArchiveBytes({0x01}), CArchiveException::endOfFile},
        {"unknown class", ArchiveBytes({0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CNoSuch", CArchiveException::badClass},
        {"name too long", ArchiveBytes({0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00}), CArchiveException::badClass},
        {"other schema", ArchiveBytes({0xFF, 0xFF, 0x05, 0x00, 0x10, 0x00}) + "CArchiveTestItem", CArchiveException::badSchema},
        {"object never read", ArchiveBytes({0x05, 0x00}), CArchiveException::badIndex},
        {"class never read", ArchiveBytes({0x01, 0x80}), CArchiveException::badIndex},
        {"long class tag", ArchiveBytes({0xFF, 0x7F, 0x05, 0x00, 0x00, 0x80}), CArchiveException::badIndex},
        {"object cut short", item.left(item.size() - 3), CArchiveException::endOfFile},
        {"string cut short", ItemClassRecord() + ArchiveBytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x0F, 'a'}),
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh archive per case starts the numbering anew, so no index from an earlier case can
        // make a bad one valid.
        Load(c.bytes, [&](CArchive& ar) {
            EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(nullptr); }), c.cause);
        });
    }

    // An object tag naming a class, and an object of the wrong kind.
    Load(item + ArchiveBytes({0x01, 0x00}), [](CArchive& ar) {
        // This read gives the class index 1 and the object index 2. The next tag, 1, therefore
        // hits an entry that exists but is a class.
        delete ar.ReadObject(nullptr);
        EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(nullptr); }), CArchiveException::badIndex);
    });
    Load(item, [](CArchive& ar) {
        EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(RUNTIME_CLASS(CObList)); }), CArchiveException::badClass);
    });

    // A list cut short is left as it was, and what it read is deleted.
    Load(ArchiveBytes({0x03, 0x00}) + item, [](CArchive& ar) {
        // The stored count promises three elements and one follows. This item is in the list
        // beforehand and counts as the single live item expected at the end.
        CArchiveTestItem kept;
        CObList list;
        list.AddTail(&kept);
        EXPECT_EQ(ArchiveCause([&] { list.Serialize(ar); }), CArchiveException::endOfFile);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetHead(), &kept);
        EXPECT_EQ(CArchiveTestItem::s_nLive, 1);
    });
}

// Lists nested nDepth deep, the innermost one empty.
QByteArray NestedLists(int nDepth)
{
    // The first list brings its class record, which gets index 1. Deeper levels can then refer to
    // it with the four bytes 01 80 01 00.
    QByteArray bytes = ArchiveBytes({0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CObList" + ArchiveBytes({0x01, 0x00});
    for (int nLevel = 1; nLevel < nDepth; ++nLevel)
        bytes += ArchiveBytes({0x01, 0x80, 0x01, 0x00}); // the list class again, one element
    // Turns the low byte of the last count from 1 to 0, so the innermost list expects no element.
    // Depth 2 ends in 01 80 00 00.
    bytes[bytes.size() - 2] = 0;
    return bytes;
}

TEST_F(ArchiveTest, ObjectsNestTooDeepFailAsABadFormat)
{
    Load(NestedLists(CArchive::kMaxObjectDepth), [](CArchive& ar) {
        CObject* pOuter = ar.ReadObject(RUNTIME_CLASS(CObList));
        ASSERT_NE(pOuter, nullptr);
        int nDepth = 1;
        // The outer list counts as level 1, and each step down adds one until the empty innermost
        // list ends the loop.
        for (auto* pList = static_cast<CObList*>(pOuter); !pList->IsEmpty(); ++nDepth)
            pList = static_cast<CObList*>(pList->GetHead());
        EXPECT_EQ(nDepth, CArchive::kMaxObjectDepth);
        // The helper deletes the elements of a list but not the list itself, so the outer list is
        // wrapped in another one.
        CObList all;
        all.AddTail(pOuter);
        std::set<CObject*> deleted;
        DeleteLoaded(all, deleted);
    });
    // One level more, and a crafted file deep enough to exhaust the stack.
    for (const int nDepth : {CArchive::kMaxObjectDepth + 1, 200000}) {
        SCOPED_TRACE(nDepth);
        Load(NestedLists(nDepth), [](CArchive& ar) {
            // The error has to come up at the depth limit itself. Descending through the 200000
            // levels first would use up the stack before anything could be reported.
            EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(nullptr); }), CArchiveException::badSchema);
        });
    }
}

TEST_F(ArchiveTest, AListThatFailsPartWayDeletesWhatItRead)
{
    // The body alone: the number 7 and a one-letter name. The class record or class tag before it
    // is written separately.
    const auto itemBody = [](char name) { return ArchiveBytes({0x07, 0x00, 0x00, 0x00, 0x01, name}); };
    const QByteArray bytes = ItemClassRecord() + itemBody('a')         // A: index 2, read first
        + ArchiveBytes({0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00}) + "CObList"       // list class 3, list 4
        + ArchiveBytes({0x04, 0x00})                                           // four elements, of which
        + ArchiveBytes({0x02, 0x00})                                           //   A again
        + ArchiveBytes({0x01, 0x80}) + itemBody('b')                           //   new B: 5
        + ArchiveBytes({0x03, 0x80, 0x02, 0x00})                               //   a list: 6, of two:
        + ArchiveBytes({0x05, 0x00})                                           //     B again
        + ArchiveBytes({0x01, 0x80}) + itemBody('c');                          //     new C
                                                                        //   and the fourth is missing
    Load(bytes, [](CArchive& ar) {
        // Owns A, which the failing list also holds as an element. If the list deleted it during
        // clean-up, this pointer would free it a second time.
        std::unique_ptr<CObject> pFirst(ar.ReadObject(nullptr));
        ASSERT_NE(pFirst, nullptr);
        // B sits in both the outer and the inner list when the fourth element turns out missing,
        // so the clean-up must delete it once. A second delete would take the live count below 1.
        EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(nullptr); }), CArchiveException::endOfFile);
        // A belongs to the caller that read it; B, C and the inner list went
        // with the failed list.
        EXPECT_EQ(CArchiveTestItem::s_nLive, 1);
    });
    EXPECT_EQ(CArchiveTestItem::s_nLive, 0);
}

TEST_F(ArchiveTest, TheWrongDirectionIsRefused)
{
    CFile file(Path().c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    // Both archives share a file opened for reading and writing. A refusal therefore comes from
    // the archive's own direction and not from the file.
    CArchive storing(&file, CArchive::store);
    char buffer[2];
    EXPECT_EQ(ArchiveCause([&] { storing.ReadCount(); }), CArchiveException::writeOnly);
    EXPECT_EQ(ArchiveCause([&] { storing.Read(buffer, 2); }), CArchiveException::writeOnly);
    EXPECT_EQ(ArchiveCause([&] { storing.ReadObject(nullptr); }), CArchiveException::writeOnly);
    // ReadClass reports a different cause from the calls around it.
    EXPECT_EQ(ArchiveCause([&] { storing.ReadClass(); }), CArchiveException::genericException);
    UINT nSchema = 0;
    EXPECT_EQ(ArchiveCause([&] { CRuntimeClass::Load(storing, &nSchema); }), CArchiveException::writeOnly);

    CArchive loading(&file, CArchive::load);
    CArchiveTestItem item;
    EXPECT_EQ(ArchiveCause([&] { loading.WriteCount(1); }), CArchiveException::readOnly);
    EXPECT_EQ(ArchiveCause([&] { loading.Write(buffer, 2); }), CArchiveException::readOnly);
    EXPECT_EQ(ArchiveCause([&] { loading << &item; }), CArchiveException::readOnly);

    // An object whose class cannot be created again is refused when stored.
    CPtrArray notSerialisable;
    // The direction is right this time, so the refusal can only come from the class.
    EXPECT_EQ(ArchiveCause([&] { storing << &notSerialisable; }), CArchiveException::badClass);
}

TEST_F(ArchiveTest, ClassRecordsAreFoundByName)
{
    // The record without its leading FFFF tag: schema, name length and name, 2 + 2 + 7 = 11 bytes.
    // The letters after it show where reading stopped.
    const QByteArray bytes = ArchiveBytes({0x00, 0x00, 0x07, 0x00}) + "CObList" + "tail";
    Load(bytes, [](CArchive& ar) {
        UINT nSchema = 99;
        EXPECT_EQ(CRuntimeClass::Load(ar, &nSchema), RUNTIME_CLASS(CObList));
        EXPECT_EQ(nSchema, 0u);
        char rest[4];
        ASSERT_EQ(ar.Read(rest, 4), 4u); // exactly 11 bytes were taken
        EXPECT_EQ(QByteArray(rest, 4), "tail");
    });
    Load(ArchiveBytes({0x00, 0x00, 0x40, 0x00}) + "tail", [](CArchive& ar) {
        UINT nSchema = 99;
        // An overlong name gives null here instead of an exception. ReadObject, given the same
        // length, reports badClass.
        EXPECT_EQ(CRuntimeClass::Load(ar, &nSchema), nullptr);
        char rest[4];
        ASSERT_EQ(ar.Read(rest, 4), 4u); // only the header was taken
        EXPECT_EQ(QByteArray(rest, 4), "tail");
    });
    Load(ArchiveBytes({0x00, 0x00, 0x07, 0x00}) + "CObject", [](CArchive& ar) {
        UINT nSchema = 0;
        EXPECT_EQ(CRuntimeClass::Load(ar, &nSchema), nullptr); // not a class that can be stored
    });
}

TEST_F(ArchiveTest, ArraysStoreTheirCountOnly)
{
    CArray<int, int> numbers;
    numbers.Add(5);
    numbers.Add(6);
    numbers.Add(7);
    // Three numbers give two bytes, so loading restores the size and not the values. That is why
    // the check below looks at the size alone.
    EXPECT_EQ(Store([&](CArchive& ar) { numbers.Serialize(ar); }), ArchiveBytes({0x03, 0x00}));
    CArray<int, int> loaded;
    Load(ArchiveBytes({0x03, 0x00}), [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetSize(), 3);
    // The escape followed by FFFFFFFF is a well-formed count, but too large for an array, and it
    // must be refused as such.
    Load(ArchiveBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), [&](CArchive& ar) {
        EXPECT_EQ(ArchiveCause([&] { loaded.Serialize(ar); }), CArchiveException::badIndex);
    });

    CStringArray strings;
    strings.Add("kept out");
    // Unlike the number array, this one does not even write its count.
    EXPECT_TRUE(Store([&](CArchive& ar) { strings.Serialize(ar); }).isEmpty());
}

TEST_F(ArchiveTest, FlushingAndTheBuffer)
{
    // A loading archive hands the file back where reading stopped.
    QByteArray twenty(20, 'z');
    Load(twenty, [](CArchive& ar) {
        WORD w = 0;
        ar >> w;
        CFile* pFile = ar.GetFile();
        // One word was wanted, but filling the buffer took the whole file. Closing has to step
        // back over the 18 unread bytes, from 20 to 2.
        EXPECT_EQ(pFile->GetPosition(), 20u);
        ar.Close();
        EXPECT_EQ(pFile->GetPosition(), 2u);
    });

    // A storing archive writes on destruction unless told not to.
    for (const UINT nMode : {UINT(CArchive::store), UINT(CArchive::store | CArchive::bNoFlushOnDelete)}) {
        // Creating the file truncates it, so the length checked below comes from this pass alone.
        CFile file(Path().c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
        {
            CArchive ar(&file, nMode);
            ar << DWORD(0x01020304);
        }
        EXPECT_EQ(file.GetLength(), (nMode & CArchive::bNoFlushOnDelete) ? 0u : 4u);
    }

    // Below 128 bytes the archive makes a buffer of 128 of its own.
    CReadSpyFile spy;
    ASSERT_TRUE(spy.Open(Path().c_str(), CFile::modeRead));
    CArchive small(&spy, CArchive::load, 100);
    BYTE by = 0;
    // The last pass above did not flush, so the file is empty and this read reaches its end at
    // once. The size asked for is recorded all the same.
    EXPECT_EQ(ArchiveCause([&] { small >> by; }), CArchiveException::endOfFile);
    ASSERT_FALSE(spy.m_asked.empty());
    EXPECT_EQ(spy.m_asked.front(), 128u);
}

TEST_F(ArchiveTest, FileFailuresPassThrough)
{
    // This Linux device accepts being opened but fails writes with "no space left".
    CFile full("/dev/full", CFile::modeWrite);
    // Without the flag the destructor would try to flush the unwritten data again after the
    // failure.
    CArchive ar(&full, CArchive::store | CArchive::bNoFlushOnDelete);
    const QByteArray data(100000, 'd');
    try {
        // Buffering decides whether the error appears in the write, in the archive's flush or when
        // the file is closed, so all three calls belong in the try block.
        ar.Write(data.constData(), UINT(data.size()));
        ar.Close();
        full.Close();
        ADD_FAILURE() << "the failed write went unreported";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        e->Delete();
    }
    // Abort closes the file without throwing, which is needed after a write that has already
    // failed.
    full.Abort();
}

} // namespace
} // namespace qv
