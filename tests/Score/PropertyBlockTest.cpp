// Document property blocks written and read through the ROZ stream.
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/RozStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace qv;

namespace {

using Bytes = std::vector<BYTE>;

// A score document's properties: both sets without auto-save, so nothing
// here touches the settings store.
class DocumentProperties : public IPropertiesOwner {
public:
    DocumentProperties()
    {
        CreateLocalSet(FALSE);
        RegisterInt(0x90, FALSE, 5);
        RegisterString(0x2000, FALSE, CString("Times New Roman"), FALSE);
        RegisterDouble(0x2001, FALSE, 1.5);
        CreateOwnerSet(FALSE);
        RegisterBool(0x10, FALSE, TRUE);
        RegisterDword(0x11, FALSE, 0xCCFFFF);
    }
};

Bytes PropertyBlockWritten(const CRozWriter& writer)
{
    return Bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

std::unique_ptr<CRozReader> ReaderOver(const Bytes& bytes, WORD nVersion = ROZ_CURRENT_VERSION)
{
    CRozWriter writer;
    for (BYTE b : bytes)
        writer.WriteRaw(&b, 1);
    auto pReader = std::make_unique<CRozReader>(writer, nullptr);
    pReader->SetVersion(nVersion);
    return pReader;
}

// Appends a u32 big-endian.
void Id(Bytes& bytes, DWORD id)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(BYTE(id >> shift));
}

// Writes one owner's blocks and reads them into another; true when the
// read succeeded and took exactly the written bytes.
::testing::AssertionResult RoundTrip(const IPropertiesOwner& written, IPropertiesOwner& read)
{
    CRozWriter writer;
    written.WriteRoz(writer);
    CRozReader reader(writer, nullptr);
    if (!read.ReadRoz(reader))
        return ::testing::AssertionFailure() << "the blocks did not read";
    if (reader.GetPosition() != reader.GetSize())
        return ::testing::AssertionFailure() << "read " << reader.GetPosition() << " of " << reader.GetSize() << " bytes";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PropertyBlockTest, BlocksAreWrittenLocalSetFirstInIdOrder)
{
    DocumentProperties properties;
    CRozWriter writer;
    properties.WriteRoz(writer);
    const Bytes expected{
        // local set: 0x90 int 5, 0x2000 string, 0x2001 double 1.5 as 150, end
        0, 0, 0, 0x90, 'i', 0, 0, 0, 5,                                                 //
        0, 0, 0x20, 0x00, 's', 3, 0, 15, 'T', 'i', 'm', 'e', 's', ' ', 'N', 'e', 'w', ' ', 'R', 'o', 'm', 'a', 'n', //
        0, 0, 0x20, 0x01, 'd', 0, 0, 0, 150,                                            //
        0, 0, 0, 0,                                                                     //
        // owner set: 0x10 bool 1, 0x11 dword, end
        0, 0, 0, 0x10, 'b', 1,                                                          //
        0, 0, 0, 0x11, '2', 0, 0xCC, 0xFF, 0xFF,                                        //
        0, 0, 0, 0};
    EXPECT_EQ(PropertyBlockWritten(writer), expected);
}

TEST(PropertyBlockTest, ValuesRoundTripIntoAFreshDocument)
{
    DocumentProperties written;
    written.SetLocalInt(0x90, -7);
    written.GetLocalSet()->FindTyped<CPropertyItem_string>(0x2000)->SetValue(CString("Gr\xC3\xBC\xC3\x9F" "e"));
    written.GetLocalSet()->FindTyped<CPropertyItem_double>(0x2001)->SetValue(-0.25);
    written.SetBool(0x10, FALSE);
    written.SetDword(0x11, 0x80000001);

    DocumentProperties read;
    ASSERT_TRUE(RoundTrip(written, read));
    EXPECT_EQ(read.GetLocalInt(0x90), -7);
    EXPECT_EQ(read.GetLocalString(0x2000), CString("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_DOUBLE_EQ(read.GetLocalDouble(0x2001), -0.25);
    EXPECT_FALSE(read.GetBool(0x10));
    EXPECT_EQ(read.GetDword(0x11), 0x80000001u);
}

TEST(PropertyBlockTest, UnknownEntriesAreSkippedByTheirType)
{
    // Entries for ids the document does not declare, of every type that has
    // a body, then a declared one.
    Bytes block;
    Id(block, 0x500);
    block.insert(block.end(), {'s', 3, 0, 3, 'a', 'b', 'c'});
    Id(block, 0x501);
    block.insert(block.end(), {'b', 1});
    Id(block, 0x502);
    block.insert(block.end(), {'i', 0, 0, 1, 0});
    Id(block, 0x503);
    block.insert(block.end(), {'2', 0xFF, 0, 0, 0});
    Id(block, 0x504);
    block.insert(block.end(), {'d', 0, 0, 0, 9});
    Id(block, 0x505);
    block.insert(block.end(), {'p', 3, 0, 1, '/'});
    Id(block, 0x506);
    block.push_back('f');
    block.insert(block.end(), 20, 0);
    block.insert(block.end(), 8, 0);
    block.insert(block.end(), {3, 0, 5, 'A', 'r', 'i', 'a', 'l'});
    Id(block, 0x507);
    block.push_back('a'); // a byte block: the type byte is its whole body
    Id(block, 0x508);     // a command: no body at all
    Id(block, 0x90);
    block.insert(block.end(), {'i', 0, 0, 0, 42});
    Id(block, 0);
    Id(block, 0); // the owner set's block: empty

    DocumentProperties properties;
    auto pReader = ReaderOver(block);
    ASSERT_TRUE(properties.ReadRoz(*pReader));
    EXPECT_EQ(properties.GetLocalInt(0x90), 42);
    EXPECT_EQ(pReader->GetPosition(), pReader->GetSize());
}

TEST(PropertyBlockTest, OlderFilesKeepIntegersAndRealsInOneByte)
{
    Bytes block;
    Id(block, 0x90);
    block.insert(block.end(), {'i', 200});
    Id(block, 0x2001);
    block.insert(block.end(), {'d', 250});
    Id(block, 0);
    Id(block, 0x11);
    block.insert(block.end(), {'2', 0, 0, 0, 7}); // dwords have four bytes in every version
    Id(block, 0);

    DocumentProperties properties;
    auto pReader = ReaderOver(block, 527);
    ASSERT_TRUE(properties.ReadRoz(*pReader));
    EXPECT_EQ(properties.GetLocalInt(0x90), 200);
    EXPECT_DOUBLE_EQ(properties.GetLocalDouble(0x2001), 2.5);
    EXPECT_EQ(properties.GetDword(0x11), 7u);
}

TEST(PropertyBlockTest, FontEntriesOfBothLayouts)
{
    class FontDocument : public IPropertiesOwner {
    public:
        FontDocument()
        {
            CreateLocalSet(FALSE);
            RegisterFont(0x30, FALSE, GetDefaultFont());
            RegisterInt(0x31, FALSE, 0);
            CreateOwnerSet(FALSE);
        }
        const LOGFONT& Font() { return GetLocalSet()->FindTyped<CPropertyItem_font>(0x30)->GetValue(); }
    };

    FontDocument written;
    LOGFONT font{};
    font.lfHeight = -13;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfPitchAndFamily = 0x22;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    written.GetLocalSet()->FindTyped<CPropertyItem_font>(0x30)->SetValue(font);
    CRozWriter writer;
    written.WriteRoz(writer);
    const Bytes bytes = PropertyBlockWritten(writer);
    // id, type, five u32, eight bytes, the face name as a stream string
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 9), (Bytes{'f', 0xFF, 0xFF, 0xFF, 0xF3}));
    EXPECT_EQ(Bytes(bytes.begin() + 25, bytes.begin() + 36), (Bytes{1, 0, 0, 0, 0, 0, 0, 0x22, 3, 0, 11}));

    FontDocument read;
    ASSERT_TRUE(RoundTrip(written, read));
    EXPECT_EQ(std::memcmp(&read.Font(), &font, sizeof font), 0);

    // Before version 526 the entry is the record's bytes behind a u16 count.
    // A count beyond the record's 284 bytes fills the record and no more; the
    // rest of the entry is skipped and the next entry still reads.
    Bytes block;
    Id(block, 0x30);
    block.push_back('f');
    const int stored = 300;
    block.insert(block.end(), {BYTE(stored >> 8), BYTE(stored)});
    Bytes record(stored, 'x');
    record[0] = 12; // lfHeight, little-endian as it was in memory
    record[1] = record[2] = record[3] = 0;
    block.insert(block.end(), record.begin(), record.end());
    Id(block, 0x31);
    block.insert(block.end(), {'i', 77});
    Id(block, 0);
    Id(block, 0);
    FontDocument old;
    auto pReader = ReaderOver(block, 525);
    ASSERT_TRUE(old.ReadRoz(*pReader));
    EXPECT_EQ(old.Font().lfHeight, 12);
    EXPECT_EQ(old.Font().lfFaceName[254], 'x');
    EXPECT_EQ(old.Font().lfFaceName[255], '\0'); // the face name stays terminated
    const LOGFONT untouched{};
    EXPECT_EQ(std::memcmp(&old.GetLocalSet()->FindTyped<CPropertyItem_font>(0x30)->GetEditValue(), &untouched,
                          sizeof untouched),
              0); // nothing was written beyond the record
    EXPECT_EQ(old.GetLocalInt(0x31), 77);
    EXPECT_EQ(pReader->GetPosition(), pReader->GetSize());
}

TEST(PropertyBlockTest, EntryOfUnknownTypeFailsTheLoad)
{
    Bytes block;
    Id(block, 0x600);
    block.insert(block.end(), {'z', 1, 2, 3});
    Id(block, 0x90);
    block.insert(block.end(), {'i', 0, 0, 0, 42});
    Id(block, 0);
    Id(block, 0);

    DocumentProperties properties;
    auto pReader = ReaderOver(block);
    EXPECT_FALSE(properties.ReadRoz(*pReader));
    EXPECT_EQ(pReader->GetPosition(), 4); // on the entry's type byte
    EXPECT_EQ(properties.GetLocalInt(0x90), 5);
}

TEST(PropertyBlockTest, ByteBlocksAndCommandsKeepTheStreamInStep)
{
    class Document : public IPropertiesOwner {
    public:
        Document()
        {
            CreateLocalSet(FALSE);
            RegisterBinary(0x40, FALSE, {1, 2, 3});
            RegisterCommand(0x41, 32771);
            RegisterInt(0x42, FALSE, 0);
            CreateOwnerSet(FALSE);
        }
    };
    Document written;
    written.SetLocalInt(0x42, 9);

    Document read;
    ASSERT_TRUE(RoundTrip(written, read));
    EXPECT_EQ(read.GetLocalInt(0x42), 9);
}

TEST(PropertyBlockTest, TruncatedBlockEndsWithoutReadingPastTheStream)
{
    Bytes block;
    Id(block, 0x90);
    block.insert(block.end(), {'i', 0, 0}); // cut inside the value
    DocumentProperties properties;
    auto pReader = ReaderOver(block);
    EXPECT_TRUE(properties.ReadRoz(*pReader));
    EXPECT_EQ(pReader->GetPosition(), pReader->GetSize());

    Bytes unknown;
    Id(unknown, 0x700); // an unknown id and then nothing
    auto pShort = ReaderOver(unknown);
    EXPECT_TRUE(properties.ReadRoz(*pShort));
    EXPECT_EQ(pShort->GetPosition(), pShort->GetSize());
}
