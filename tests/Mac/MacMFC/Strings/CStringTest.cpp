/*
 * Pins down both the text that CString operations produce and the way its memory blocks are
 * shared, kept and sized. The helpers step back from the text pointer to the header in front of
 * it, which lets tests watch the reference count and the capacity. Comparing GetString() addresses
 * before and after an operation shows whether the block was kept. A change that still gives the
 * right text but allocates or shares differently will therefore fail here. The later tests run
 * tables of edge inputs, such as null, negative and too large values, through searching, editing,
 * formatting and conversion.
 */
#include "Mac/MacMFC/Strings/CString.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

// The header block in front of a string's text.
const CStringData* Header(const CString& s)
{
    // The text starts directly after the header, so one CStringData back from it is the header.
    // The result is good only until the string is next modified, as that may move or release the
    // block.
    return reinterpret_cast<const CStringData*>(s.GetString()) - 1;
}

int Refs(const CString& s)
{
    return Header(s)->nRefs.load();
}

int Capacity(const CString& s)
{
    // The capacity counts text bytes without the closing NUL, so "abc" in an exact block gives 3.
    return Header(s)->nAllocLength;
}

const char* EmptyText()
{
    // Being static, it keeps the address valid for the whole run, so other empty strings can be
    // compared with it.
    static const CString empty;
    return empty.GetString();
}

// A string an operation returned, and the text it should hold.
struct ResultCase {
    CString result;
    const char* expected;
};

CString FormatString(const char* pszFormat, ...)
{
    CString s;
    va_list args;
    va_start(args, pszFormat);
    // Goes to FormatV and not Format, so the tests see the text before carriage returns are
    // replaced. A null format is passed on as it is.
    s.FormatV(pszFormat, args);
    va_end(args);
    return s;
}

// ---------------------------------------------------------------- buffers

TEST(CStringBuffer, EveryEmptyStringIsTheOneSharedBlock)
{
    CString filled("abc");
    CString emptied("abc");
    emptied.Empty();
    // The list reaches emptiness by many routes: null sources, zero and negative counts, empty
    // sums, and extraction outside the text. Mid(4) starts behind the three bytes of "abc".
    const CString empties[] = {
        CString(),
        CString(CString()),
        CString(static_cast<const char*>(nullptr)),
        CString(""),
        CString("abc", 0),
        CString('x', 0),
        CString('x', -3),
        CString(std::string()),
        CString(QString()),
        CString(static_cast<const wchar_t*>(nullptr)),
        CString() + CString(),
        CString() + static_cast<const char*>(nullptr),
        filled.Left(-1),
        filled.Mid(4),
        emptied,
    };
    for (const CString& s : empties) {
        EXPECT_EQ(s.GetString(), EmptyText());
        // The count stays at -1 although many strings use the block at once, so this block is not
        // reference counted.
        EXPECT_EQ(Refs(s), -1);
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_EQ(Capacity(s), 0);
        EXPECT_STREQ(s, "");
    }
    // A shared string assigned the empty string drops its share and becomes the shared empty string.
    CString assigned("x");
    CString sharer = assigned;
    // The block of "x" has two owners here. With a single owner the same assignment keeps the
    // block, as a later test shows.
    assigned = CString();
    EXPECT_EQ(assigned.GetString(), EmptyText());
    EXPECT_STREQ(sharer, "x");
}

TEST(CStringBuffer, CopiesShareUntilOneIsModified)
{
    CString original("hello");
    CString copy = original;
    CString assigned;
    assigned = original;
    EXPECT_EQ(copy.GetString(), original.GetString());
    EXPECT_EQ(assigned.GetString(), original.GetString());
    EXPECT_EQ(Refs(original), 3);

    struct Case {
        const char* name;
        void (*modify)(CString&);
        const char* expected;
    };
    // Each entry changes the text in place through a different method, and each must first detach
    // from the shared block. The lambdas capture nothing, so they convert to plain function
    // pointers.
    const Case cases[] = {
        {"SetAt", [](CString& s) { s.SetAt(0, 'j'); }, "jello"},
        {"MakeUpper", [](CString& s) { s.MakeUpper(); }, "HELLO"},
        {"ReplaceChar", [](CString& s) { s.Replace('l', 'L'); }, "heLLo"},
        {"ReplaceText", [](CString& s) { s.Replace("ll", "y"); }, "heyo"},
        {"Insert", [](CString& s) { s.Insert(5, "!"); }, "hello!"},
        {"Delete", [](CString& s) { s.Delete(0, 1); }, "ello"},
        {"Append", [](CString& s) { s += " you"; }, "hello you"},
        {"AppendChar", [](CString& s) { s.AppendChar('!'); }, "hello!"},
        {"AssignChar", [](CString& s) { s.AssignChar('h'); }, "h"},
        {"TrimRight", [](CString& s) { s.TrimRight('o'); }, "hell"},
        {"GetBuffer", [](CString& s) { s.GetBuffer()[1] = 'a'; }, "hallo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This copy is the fourth owner, so the count is 4 until the modification detaches it.
        CString s = original;
        c.modify(s);
        EXPECT_STREQ(s, c.expected);
        EXPECT_STREQ(original, "hello");
        EXPECT_NE(s.GetString(), original.GetString());
        // Back at 3 means that s gave up its share. A copy made without releasing the old block
        // would leave 4 here.
        EXPECT_EQ(Refs(original), 3);
        EXPECT_EQ(Refs(s), 1);
    }
}

TEST(CStringBuffer, GrowthIsExact)
{
    CString s("abc");
    EXPECT_EQ(Capacity(s), 3);
    // The new block holds exactly 3 + 2 = 5 bytes and the next append makes it 6. No spare room is
    // added, so repeated appends reallocate unless a buffer was reserved.
    s += "de";
    EXPECT_EQ(Capacity(s), 5);
    s += 'f';
    EXPECT_EQ(Capacity(s), 6);

    // A reserved buffer takes appended bytes without moving.
    s.GetBuffer(20);
    EXPECT_EQ(Capacity(s), 20);
    EXPECT_EQ(s.GetLength(), 6);
    const char* text = s.GetString();
    // The loop adds ten bytes to the six present and the next append adds four, which fills the
    // reserved 20 exactly.
    for (char ch = 'g'; ch <= 'p'; ++ch)
        s.AppendChar(ch);
    s += "qrst";
    EXPECT_EQ(s.GetString(), text);
    EXPECT_STREQ(s, "abcdefghijklmnopqrst");

    // A request smaller than the length keeps the whole text.
    CString shared = s;
    // The block has two owners, so this call must make a new one. Its size follows the larger of
    // the request, 2, and the length, 20.
    s.GetBuffer(2);
    EXPECT_EQ(Capacity(s), 20);
    EXPECT_STREQ(s, shared);
}

TEST(CStringBuffer, AssigningEmptyKeepsAnUnsharedBlockButEmptyReleasesIt)
{
    CString s("abcdef");
    const char* text = s.GetString();
    // Sole ownership is what allows the block to stay. All three assignments fit into its six
    // bytes, so the address does not change until Empty() goes back to the shared block.
    s = "";
    EXPECT_EQ(s.GetString(), text);
    EXPECT_EQ(Capacity(s), 6);
    EXPECT_EQ(s.GetLength(), 0);
    s = CString();
    EXPECT_EQ(s.GetString(), text);
    s = "xyz";
    EXPECT_EQ(s.GetString(), text);
    s.Empty();
    EXPECT_EQ(s.GetString(), EmptyText());
}

TEST(CStringBuffer, AppendingNothingToASharedStringChangesNothing)
{
    CString a("text");
    CString b = a;
    // Appending nothing must return before the string detaches, or a would end up with its own
    // block and a count of 1.
    a += "";
    a += static_cast<const char*>(nullptr);
    a += CString();
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(Refs(a), 2);
}

TEST(CStringBuffer, SelfReferencingSourcesStayValid)
{
    CString s("abc");
    // The source lies in the very block that has to grow, so the old block must live until its
    // bytes have been copied.
    s += s;
    EXPECT_STREQ(s, "abcabc");
    // Offset 4 of "abcabc" is "bc", which is then appended from inside the same string.
    s += s.GetString() + 4;
    EXPECT_STREQ(s, "abcabcbc");
    // Source and target overlap here, as the tail "abcbc" moves to the front of its own text.
    s = s.GetString() + 3;
    EXPECT_STREQ(s, "abcbc");
    // The inserted text is the string itself, split at index 1: "a" + "abcbc" + "bcbc".
    s.Insert(1, s.GetString());
    EXPECT_STREQ(s, "aabcbcbcbc");
    CString t("xaxa");
    // Both arguments point into t, and the replacement is longer than the match. They must stay
    // readable while the result is built.
    EXPECT_EQ(t.Replace(t.GetString() + 2, t.GetString()), 2); // "xa" -> "xaxa"
    EXPECT_STREQ(t, "xaxaxaxa");
}

TEST(CStringBuffer, DirectBufferAccess)
{
    CString s;
    // The length is already 4 after this call, so filling the bytes is enough and no ReleaseBuffer
    // follows.
    char* p = s.GetBufferSetLength(4);
    std::memcpy(p, "wxyz", 4);
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_STREQ(s, "wxyz");

    p = s.GetBuffer(10);
    std::strcpy(p, "0123456");
    // GetBuffer leaves the length alone, so after direct writing it must be set again. Without an
    // argument it is found by looking for the NUL that strcpy wrote, which gives 7.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "012");

    // Lengths beyond the room are held to the room.
    s.ReleaseBuffer(500);
    // The limit is the capacity of 10 reserved above, and the closing NUL goes to index 10, just
    // behind it.
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_EQ(s.GetString()[10], '\0');

    // Asking for a buffer and releasing it with no text must lead back to the shared empty block,
    // not to a block of its own.
    CString empty;
    empty.GetBuffer();
    empty.ReleaseBuffer();
    empty.GetBufferSetLength(0);
    EXPECT_EQ(empty.GetString(), EmptyText());
}

TEST(CStringBuffer, CopiesTravelAcrossThreads)
{
    CString shared("shared between threads");
    std::atomic_bool go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // Each thread spins until the flag is set, so that all of them copy at the same time
            // and compete for the one counter.
            while (!go.load()) {
            }
            for (int i = 0; i < 20000; ++i) {
                CString copy = shared;
                CString other;
                other = copy;
                if (other.GetLength() != shared.GetLength())
                    ADD_FAILURE();
            }
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    // All copies are gone after the joins, so exactly one owner remains. A lost or doubled update
    // of the count would leave another number.
    EXPECT_EQ(Refs(shared), 1);
}

// ---------------------------------------------------------------- reading and comparing

TEST(CStringRead, IndexesOutsideTheTextReadNothing)
{
    CString s("ab");
    EXPECT_EQ(s.GetAt(1), 'b');
    EXPECT_EQ(s[std::size_t(0)], 'a');
    // Index 2 equals the length and is already outside. Reading there gives NUL, and the writes
    // below are ignored, so SetAt can neither extend the text nor overwrite its terminator.
    EXPECT_EQ(s.GetAt(2), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    EXPECT_EQ(s[1000], '\0');
    s.SetAt(2, 'x');
    s.SetAt(-1, 'x');
    EXPECT_STREQ(s, "ab");
    EXPECT_EQ(s.GetLength(), 2);
}

TEST(CStringRead, InnerNulBytes)
{
    CString counted("a\0b", 3);
    EXPECT_EQ(counted.GetLength(), 3);
    // Only ToQString uses the stored length. ToStdString stops at the first NUL, so the two
    // conversions differ for such a string.
    EXPECT_EQ(counted.ToQString(), QString::fromUtf8("a\0b", 3));
    EXPECT_EQ(counted.ToStdString(), "a");

    CString single;
    single.AssignChar('\0');
    EXPECT_EQ(single.GetLength(), 1);
    EXPECT_STREQ(single, "");
    EXPECT_EQ(single.ToQString(), QString(QChar(0)));
    EXPECT_EQ(single.ToStdString(), "");

    // Conversion into CString stops at the first NUL, so a string with an inner NUL does not
    // survive a round trip through QString. Only the constructor with a count keeps it.
    EXPECT_EQ(CString(QString::fromUtf8("x\0y", 3)), "x");
    EXPECT_EQ(CString(std::string("x\0y", 3)).GetLength(), 1);
}

TEST(CStringRead, ComparisonIsBytewiseAndUnsigned)
{
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE("abc" == CString("abc"));
    EXPECT_TRUE(CString("abc") != CString("abd"));
    EXPECT_TRUE(CString("Z") < CString("a"));
    // The first byte of the accented letter is 0xC3, or 195, and 'z' is 122. Compared as signed
    // char it would be -61 and sort first.
    EXPECT_TRUE(CString("z") < CString("\xC3\xA9")); // é sorts after ASCII
    EXPECT_TRUE(CString("ab") < "abc");
    EXPECT_TRUE("b" > CString("a"));
    EXPECT_TRUE(CString("a") <= "a");
    EXPECT_TRUE(CString("a") >= CString("a"));
    EXPECT_TRUE(CString("a\0b", 3) == CString("a\0c", 3)); // the text ends at the first NUL

    EXPECT_EQ(CString("HeLLo").CompareNoCase("hello"), 0);
    // Without folding, 'B' (66) would come before 'a' (97) and the result would be reversed.
    EXPECT_LT(CString("apple").CompareNoCase("BANANA"), 0);
    EXPECT_GT(CString::CompareNoCase("b", "A"), 0);
    EXPECT_NE(CString::CompareNoCase("\xC3\xA9", "\xC3\x89"), 0); // only ASCII letters fold
}

TEST(CStringRead, MetaTypeSharesAndCompares)
{
    // Lookup by name works only when the type is registered under its full name, including the
    // namespace.
    QMetaType type = QMetaType::fromName("qv::CString");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<CString>());

    CString text("value");
    QVariant variant = QVariant::fromValue(text);
    CString back = variant.value<CString>();
    // Equal addresses show that the trip through QVariant shared the block and did not copy the
    // text.
    EXPECT_EQ(back.GetString(), text.GetString());
    EXPECT_EQ(variant, QVariant::fromValue(CString("value")));
    EXPECT_NE(variant, QVariant::fromValue(CString("other")));
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(CString("a")), QVariant::fromValue(CString("b"))),
              QPartialOrdering::Less);

    QVariant defaulted(type);
    EXPECT_EQ(defaulted.value<CString>().GetString(), EmptyText());
}

// ---------------------------------------------------------------- search and extraction

TEST(CStringSearch, FindsByteIndexes)
{
    const CString s("a,b;c,d");
    struct Case {
        int found;
        int expected;
    };
    // Searching for NUL finds the terminator at index 7, which equals the length. A negative start
    // finds nothing and is not moved to 0, unlike the start of Mid. FindOneOf returns the lowest
    // index of any listed byte, so ";d" gives 3.
    const Case cases[] = {
        {s.Find(','), 1},
        {s.Find('\0'), 7},
        {s.Find('x'), -1},
        {s.Find(',', 2), 5},
        {s.Find(',', 7), -1},
        {s.Find(',', -1), -1},
        {s.Find("c,"), 4},
        {s.Find(",", 2), 5},
        {s.Find(",", 7), -1},
        {s.Find(",", 8), -1},
        {s.Find(",", -2), -1},
        {s.Find(static_cast<const char*>(nullptr)), -1},
        {s.ReverseFind(','), 5},
        {s.ReverseFind('\0'), 7},
        {s.ReverseFind('x'), -1},
        {s.FindOneOf(";d"), 3},
        {s.FindOneOf("xyz"), -1},
        {s.FindOneOf(nullptr), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;
}

TEST(CStringSearch, ExtractionClampsCountsAndPositions)
{
    const CString s("abcdef");
    // A negative start of Mid becomes 0 and leaves the count whole: Mid(-3, 2) gives "ab". A
    // negative count gives nothing. The Span functions treat their argument as a set of bytes, so
    // "cba" accepts "abc", and a null set excludes nothing.
    const ResultCase cases[] = {
        {s.Left(2), "ab"},
        {s.Left(99), "abcdef"},
        {s.Left(-1), ""},
        {s.Right(2), "ef"},
        {s.Right(99), "abcdef"},
        {s.Right(-4), ""},
        {s.Mid(4), "ef"},
        {s.Mid(-2), "abcdef"},
        {s.Mid(6), ""},
        {s.Mid(7), ""},
        {s.Mid(-3, 2), "ab"},
        {s.Mid(2, 99), "cdef"},
        {s.Mid(2, -1), ""},
        {s.Mid(6, 1), ""},
        {s.Mid(9, 1), ""},
        {s.SpanIncluding("cba"), "abc"},
        {s.SpanIncluding("x"), ""},
        {s.SpanExcluding("dx"), "abc"},
        {s.SpanExcluding(nullptr), "abcdef"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_STREQ(cases[i].result, cases[i].expected) << "case " << i;
}

TEST(CStringSearch, TokenizeWalksTokensAndEndsAtMinusOne)
{
    const CString s(" a, b");
    int start = 0;
    EXPECT_STREQ(s.Tokenize(" ,", start), "a");
    // The separator at 0 is skipped and the token ends at the comma at 2, so the next search
    // starts behind it, at 3.
    EXPECT_EQ(start, 3);
    EXPECT_STREQ(s.Tokenize(" ,", start), "b");
    // The token "b" runs to the end at 5. The position still moves one further, to 6, and the next
    // call turns that into -1.
    EXPECT_EQ(start, 6);
    EXPECT_STREQ(s.Tokenize(" ,", start), "");
    EXPECT_EQ(start, -1);
    // A position of -1 is accepted and stays, so a caller may ask again after the end. The
    // position, not the empty text, is what tells a loop to stop.
    EXPECT_STREQ(s.Tokenize(" ,", start), "");
    EXPECT_EQ(start, -1);

    int unchanged = 2;
    // Null separators return the whole string, even though the position is 2, and leave the
    // position alone.
    EXPECT_STREQ(s.Tokenize(nullptr, unchanged), " a, b");
    EXPECT_EQ(unchanged, 2);

    int trailing = 0;
    CString separators(" ,, ");
    // With nothing but separators left there is no token, so the end is reported at once.
    EXPECT_STREQ(separators.Tokenize(" ,", trailing), "");
    EXPECT_EQ(trailing, -1);
}

// ---------------------------------------------------------------- modification

TEST(CStringModify, ReplaceSubstrings)
{
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        int count;
        const char* result;
    };
    // Matches are taken from left to right without overlap: "aaa" has "aa" once, and the last 'a'
    // stays. Inserted text is not searched again, or "ab" to "abab" would never end. An empty or
    // null search text changes nothing, while a null replacement deletes.
    const Case cases[] = {
        {"aaa", "aa", "b", 1, "ba"},
        {"aaa", "", "b", 0, "aaa"},
        {"aaa", nullptr, "b", 0, "aaa"},
        {"a.b.c", ".", "--", 2, "a--b--c"},
        {"a.b.c", ".", nullptr, 2, "abc"},
        {"abab", "ab", "abab", 2, "abababab"},
        {"xyz", "q", "r", 0, "xyz"},
        {"", "q", "r", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.oldText, c.newText), c.count);
        EXPECT_STREQ(s, c.result);
        // The string comparison stops at a NUL, so the stored length is checked separately.
        EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(c.result)));
    }

    // Matches are found in every NUL-separated segment of the stored length.
    CString segmented("ab\0ab", 5);
    EXPECT_EQ(segmented.Replace("b", "cc"), 2);
    // Each of the two matches grows by one byte, so 5 becomes 7. The inner NUL is kept, which is
    // why the next check compares with an explicit length.
    EXPECT_EQ(segmented.GetLength(), 7);
    EXPECT_EQ(std::string(segmented.GetString(), 7), std::string("acc\0acc", 7));

    // No match: the buffer stays shared.
    CString original("shared");
    CString copy = original;
    EXPECT_EQ(copy.Replace("zz", "y"), 0);
    EXPECT_EQ(copy.GetString(), original.GetString());
}

TEST(CStringModify, ReplaceBytes)
{
    CString s("banana");
    EXPECT_EQ(s.Replace('a', 'o'), 3);
    EXPECT_STREQ(s, "bonono");
    // Replacing a byte with itself reports 0, although the text holds three of them.
    EXPECT_EQ(s.Replace('o', 'o'), 0);

    // Unshares even when nothing matches.
    CString copy = s;
    EXPECT_EQ(copy.Replace('x', 'y'), 0);
    // This differs from the text version of Replace, which leaves the block shared when it finds
    // no match.
    EXPECT_NE(copy.GetString(), s.GetString());
}

TEST(CStringModify, InsertAndDeleteClampTheirIndexes)
{
    CString s("abc");
    // Insert returns the new length. A negative index means the front and one past the end means
    // appending, while null or empty text leaves the length as it was.
    EXPECT_EQ(s.Insert(-5, "x"), 4);
    EXPECT_STREQ(s, "xabc");
    EXPECT_EQ(s.Insert(99, "yz"), 6);
    EXPECT_STREQ(s, "xabcyz");
    EXPECT_EQ(s.Insert(1, nullptr), 6);
    EXPECT_EQ(s.Insert(1, ""), 6);

    // Delete returns the length from before the removal, so this gives 6 although four bytes
    // remain. A negative index starts at 0, a count that is too large ends at the last byte, and
    // an index outside the text removes nothing.
    EXPECT_EQ(s.Delete(1, 2), 6);
    EXPECT_STREQ(s, "xcyz");
    EXPECT_EQ(s.Delete(-3, 1), 4);
    EXPECT_STREQ(s, "cyz");
    EXPECT_EQ(s.Delete(1, 99), 3);
    EXPECT_STREQ(s, "c");
    EXPECT_EQ(s.Delete(5, 1), 1);
    EXPECT_EQ(s.Delete(0, -1), 1);
    EXPECT_EQ(s.Delete(0), 1);
    EXPECT_STREQ(s, "");
}

TEST(CStringModify, TrimAndCase)
{
    CString s(" \t\v\f\r\nword \n\x01");
    // The last byte, 0x01, is not white space, so it shields the blank and the line feed before
    // it. They go only after it has been trimmed by name.
    s.TrimRight();
    EXPECT_STREQ(s, " \t\v\f\r\nword \n\x01");
    s.TrimRight('\x01');
    s.TrimRight();
    s.TrimLeft();
    EXPECT_STREQ(s, "word");
    CString dashes("--a-b--");
    dashes.TrimLeft('-');
    EXPECT_STREQ(dashes, "a-b--");
    dashes.TrimRight('-');
    EXPECT_STREQ(dashes, "a-b");
    CString blank("   ");
    blank.TrimLeft();
    EXPECT_EQ(blank.GetLength(), 0);

    CString accented("caf\xC3\xA9 \xC3\x89t\xC3\xA9");
    accented.MakeUpper();
    // Only ASCII letters change, byte by byte, so both bytes of each accented letter stay. The
    // capital accented letter therefore also survives MakeLower below.
    EXPECT_STREQ(accented, "CAF\xC3\xA9 \xC3\x89T\xC3\xA9");
    accented.MakeLower();
    EXPECT_STREQ(accented, "caf\xC3\xA9 \xC3\x89t\xC3\xA9");
}

TEST(CStringModify, ConcatenationBuildsExactNewBlocks)
{
    const CString ab("ab");
    const ResultCase cases[] = {
        {ab + CString("cd"), "abcd"},
        {ab + "cd", "abcd"},
        {"cd" + ab, "cdab"},
        {ab + 'c', "abc"},
        {'c' + ab, "cab"},
        {ab + static_cast<const char*>(nullptr), "ab"},
        {CString('-', 3), "---"},
    };
    for (const ResultCase& c : cases) {
        EXPECT_STREQ(c.result, c.expected);
        // Each result is allocated for its final length, so nothing is spare and nothing is
        // reallocated on the way.
        EXPECT_EQ(Capacity(c.result), static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(CStringModify, AssignCharReusesAnUnsharedBlock)
{
    CString s("abc");
    const char* text = s.GetString();
    // One byte fits into the three of the existing block. The empty string further down has no
    // block of its own and gets one of exactly one byte.
    s.AssignChar('z');
    EXPECT_EQ(s.GetString(), text);
    EXPECT_STREQ(s, "z");
    CString empty;
    empty.AssignChar('q');
    EXPECT_EQ(Capacity(empty), 1);
    EXPECT_STREQ(empty, "q");
}

// ---------------------------------------------------------------- formatting

TEST(CStringFormat, CarriageReturnsBecomeLineFeeds)
{
    CString s;
    s.Format("a\r\nb");
    // Each carriage return is replaced singly, so a CR LF pair turns into two line feeds and the
    // length stays the same. The next case shows that text coming from arguments is changed as
    // well.
    EXPECT_STREQ(s, "a\n\nb");
    s.Format("%s|%d\r", "x\ry", 7);
    EXPECT_STREQ(s, "x\ny|7\n");
    EXPECT_STREQ(FormatString("a\r\nb"), "a\r\nb"); // FormatV alone keeps them
}

TEST(CStringFormat, ReservesTheEstimate)
{
    struct Case {
        CString result;
        int capacity;
        const char* text;
    };
    // The capacity shows the room set aside before formatting, which is not trimmed afterwards. A
    // plain %d takes 32 and the # flag adds 2; each %c takes 2. For text the width or the
    // precision decides, and literal bytes count one each, so "x%%y" takes 3.
    const Case cases[] = {
        {FormatString("%d", 42), 32, "42"},
        {FormatString("%5.2f", 3.14159), 128, " 3.14"},
        {FormatString("%10s", "ab"), 10, "        ab"},
        {FormatString("%.1s", "abc"), 1, "a"},
        {FormatString("%s", ""), 1, ""},
        {FormatString("%c%c", 'a', 'b'), 4, "ab"},
        {FormatString("%#x", 255), 34, "0xff"},
        {FormatString("x%%y"), 3, "x%y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.result, c.text);
        EXPECT_EQ(c.result.GetLength(), static_cast<int>(std::strlen(c.text)));
        // An empty result is left out here, so only its text and length count.
        if (c.result.GetLength() > 0) {
            EXPECT_EQ(Capacity(c.result), c.capacity);
        }
    }
}

TEST(CStringFormat, FormatsBeyondTheEstimateWithoutOverrunning)
{
    const wchar_t* wide = L"wide \u00e9 text that is long enough to pass the estimate of nothing";
    const std::string longText(1000, 'q');
    struct Case {
        const char* name;
        CString result;
        std::string expected;
    };
    auto reference = [](const char* format, auto... args) {
        // With no buffer, snprintf only returns the length needed. The text is then made that long
        // and the second call gets one byte more for the NUL.
        int length = std::snprintf(nullptr, 0, format, args...);
        if (length < 0) {
            // The C library refuses a malformed format but keeps what it wrote before it.
            char partial[256] = {};
            std::snprintf(partial, sizeof partial, format, args...);
            return std::string(partial);
        }
        std::string text(static_cast<size_t>(length), '\0');
        std::snprintf(text.data(), text.size() + 1, format, args...);
        return text;
    };
    // Many expected texts come from the C library itself, as their exact form depends on the
    // platform. The inputs produce far more text than a format suggests: a width of 700 from an
    // argument, DBL_MAX written with %f, or two texts of 1000 bytes. The width of -300 means 300
    // with the text on the left.
    const Case cases[] = {
        {"lld", FormatString("%lld|%lld|%s", LLONG_MIN, LLONG_MAX, "tail"),
         reference("%lld|%lld|%s", LLONG_MIN, LLONG_MAX, "tail")},
        {"ls", FormatString("%ls!", wide), reference("%ls!", wide)},
        {"E", FormatString("%E %E", DBL_MAX, -DBL_MAX), reference("%E %E", DBL_MAX, -DBL_MAX)},
        {"f huge", FormatString("%f", DBL_MAX), reference("%f", DBL_MAX)},
        {"a", FormatString("%a %A %s", 1.0 / 3, -2.5, "end"), reference("%a %A %s", 1.0 / 3, -2.5, "end")},
        {"Lf", FormatString("%Lf", LDBL_MAX), reference("%Lf", LDBL_MAX)},
        {"I64d", FormatString("%I64d", 12345), reference("%I64d", 12345)},
        {"zu", FormatString("%zu-%s", SIZE_MAX, "x"), reference("%zu-%s", SIZE_MAX, "x")},
        {"width star", FormatString("%*d", 700, 5), reference("%*d", 700, 5)},
        {"negative width", FormatString("[%*s]", -300, "ab"), reference("[%*s]", -300, "ab")},
        {"long text", FormatString("%s%s", longText.c_str(), longText.c_str()), longText + longText},
        {"precision star", FormatString("%.*s", 3, "abcdef"), "abc"},
        {"positional", FormatString("%2$s %1$s", "world", "hello"), "hello world"},
        {"null text", FormatString("%s", static_cast<const char*>(nullptr)), "(null)"},
        {"hh and j", FormatString("%hhd %jd %td", 300, INTMAX_MIN, PTRDIFF_MIN),
         reference("%hhd %jd %td", 300, INTMAX_MIN, PTRDIFF_MIN)},
        {"trailing percent", FormatString("50%"), reference("50%")},
        {"format ends in spec", FormatString("x%-"), reference("x%-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.ToStdString(), c.expected);
        EXPECT_EQ(c.result.GetLength(), static_cast<int>(c.expected.size()));
        // Writing past the block would show as a length above the capacity.
        EXPECT_LE(c.result.GetLength(), Capacity(c.result));
    }
    EXPECT_EQ(FormatString(nullptr).GetLength(), 0);
}

TEST(CStringFormat, FormatKeepsAnUnsharedBlockAndAnEarlierCopy)
{
    CString s("previous");
    CString copy = s;
    // The block still belongs to copy as well, so Format must write elsewhere.
    s.Format("%d items", 3);
    EXPECT_STREQ(s, "3 items");
    EXPECT_STREQ(copy, "previous");
    s.Format("%s", "");
    EXPECT_STREQ(s, "");
}

// ---------------------------------------------------------------- conversions

TEST(CStringConvert, QtStandardAndWideStrings)
{
    const QString text = QString::fromUtf8("Tonart: F\xE2\x99\xAF-Dur \xF0\x9D\x84\x9E");
    CString s(text);
    // The length counts UTF-8 bytes and not characters: the sharp sign takes three and the clef
    // four, though the clef is two units in a QString.
    EXPECT_EQ(s.GetLength(), text.toUtf8().size());
    EXPECT_EQ(s.ToQString(), text);

    // The byte 0xFF cannot occur in valid UTF-8. It is kept, so text from a std::string is copied
    // without any conversion.
    EXPECT_STREQ(CString(std::string("bytes \xFF as they are")), "bytes \xFF as they are");
    EXPECT_EQ(CString("plain").ToStdString(), "plain");

    CString fromWide(L"Stra\u00dfe \U0001D11E");
    // The literal is split because a hex escape takes every hex digit that follows, and the 'e'
    // would become part of it.
    EXPECT_STREQ(fromWide, "Stra\xC3\x9F" "e \xF0\x9D\x84\x9E");
    EXPECT_EQ(fromWide.ToStdWString(), L"Stra\u00dfe \U0001D11E");
}

} // namespace
} // namespace qv
