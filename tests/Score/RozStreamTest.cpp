#include "Score/RozStream.h"

#include "RozFixtures.h"
#include "Score/ScoreObject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace qv;

namespace {

using qv::test::Bytes;

Bytes RozStreamWritten(const CRozWriter& writer)
{
    return Bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

// A reader over hand-written bytes, as a stream of the given version.
class BytesReader {
public:
    explicit BytesReader(const Bytes& bytes, WORD nVersion = ROZ_CURRENT_VERSION)
    {
        CRozWriter writer;
        writer.WriteBytes(bytes.data(), int(bytes.size()));
        m_pReader = std::make_unique<CRozReader>(writer, nullptr);
        m_pReader->SetVersion(nVersion);
    }
    CRozReader* operator->() { return m_pReader.get(); }
    CRozReader& operator*() { return *m_pReader; }

private:
    std::unique_ptr<CRozReader> m_pReader;
};

} // namespace

TEST(RozStreamTest, ScalarsAreBigEndianAndRoundTrip)
{
    CRozWriter writer;
    const BYTE b = 0xAB;
    const std::int16_t s = -2;
    const WORD w = 0x1234;
    const DWORD tag = 0x6E6F7465; // 'note'
    const std::int32_t negative = -123456;
    writer.WriteRaw(&b, 1);
    writer.WriteRaw(&s, 2);
    writer.WriteRaw(&w, 2);
    writer.WriteRaw(&tag, 4);
    writer.WriteRaw(&negative, 4);
    EXPECT_EQ(RozStreamWritten(writer), (Bytes{0xAB, 0xFF, 0xFE, 0x12, 0x34, 'n', 'o', 't', 'e', 0xFF, 0xFE, 0x1D, 0xC0}));

    CRozReader reader(writer, nullptr);
    BYTE b2 = 0;
    std::int16_t s2 = 0;
    WORD w2 = 0;
    DWORD tag2 = 0;
    std::int32_t negative2 = 0;
    reader.ReadRaw(&b2, 1);
    reader.ReadRaw(&s2, 2);
    reader.ReadRaw(&w2, 2);
    reader.ReadRaw(&tag2, 4);
    reader.ReadRaw(&negative2, 4);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(s2, s);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(tag2, tag);
    EXPECT_EQ(negative2, negative);
    EXPECT_EQ(reader.GetPosition(), reader.GetSize());
}

TEST(RozStreamTest, HeaderIsRozTagAndVersion586)
{
    CRozWriter writer;
    writer.WriteHeader();
    EXPECT_EQ(RozStreamWritten(writer), (Bytes{'R', 'O', 'Z', ' ', 0x02, 0x4A}));

    CRozReader reader(writer, nullptr);
    reader.SetVersion(0);
    reader.ReadHeader();
    EXPECT_EQ(reader.GetFormatTag(), ROZ_FORMAT_TAG);
    EXPECT_EQ(reader.GetVersion(), 586);
}

TEST(RozStreamTest, StringsCarryEncodingByteFromVersion583)
{
    CRozWriter writer;
    writer.WriteCString(CString(""), STREAM_ENCODING_UTF8);
    writer.WriteCString(CString("Caf\xC3\xA9"), STREAM_ENCODING_UTF8);
    writer.WriteString(std::string("Caf\xE9"), ROZ_ENCODING_LATIN1); // converted to UTF-8 on the way
    EXPECT_EQ(RozStreamWritten(writer), (Bytes{3, 0, 0, 3, 0, 5, 'C', 'a', 'f', 0xC3, 0xA9, 3, 0, 5, 'C', 'a', 'f', 0xC3, 0xA9}));

    CRozReader reader(writer, nullptr);
    CString text("x");
    EXPECT_EQ(reader.ReadCString(&text, STREAM_ENCODING_UTF8), CString(""));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(reader.ReadCString(nullptr, STREAM_ENCODING_UTF8), CString("Caf\xC3\xA9"));
    std::string latin;
    reader.ReadString(&latin, ROZ_ENCODING_LATIN1);
    EXPECT_EQ(latin, "Caf\xE9");
}

TEST(RozStreamTest, StringsOfOlderStreamsAreLatin1WithoutEncodingByte)
{
    BytesReader empty({0, 0}, 582);
    EXPECT_EQ(empty->ReadCString(nullptr, STREAM_ENCODING_UTF8), CString(""));
    EXPECT_EQ(empty->GetPosition(), 2);

    BytesReader latin({0x00, 0x04, 0x43, 0x61, 0x66, 0xE9}, 582);
    const CString text = latin->ReadCString(nullptr, STREAM_ENCODING_UTF8);
    EXPECT_EQ(std::string(text.GetString()), "Caf\xC3\xA9");
    EXPECT_EQ(latin->GetPosition(), 6);
}

TEST(RozStreamTest, StoredEncodingsConvertToUtf8)
{
    struct Case {
        BYTE encoding;
        Bytes text;
        std::string utf8;
    };
    const Case cases[] = {
        {3, {0xE9, 'x'}, "\xE9x"},              // UTF-8 is taken as it stands
        {1, {0xE9, 'x'}, "\xC3\xA9x"},          // ISO 8859-1
        {7, {0xE9, 'x'}, "\xEF\xBF\xBDx"},      // other values: UTF-8, malformed bytes become U+FFFD
        {7, {0xC3, 0xA9}, "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        Bytes stream{c.encoding, 0, BYTE(c.text.size())};
        stream.insert(stream.end(), c.text.begin(), c.text.end());
        BytesReader reader(stream);
        EXPECT_EQ(std::string(reader->ReadCString(nullptr, STREAM_ENCODING_UTF8).GetString()), c.utf8)
            << "encoding " << int(c.encoding);
    }
    EXPECT_EQ(ConvertEncoding(std::string("\xC3\xA9"), STREAM_ENCODING_UTF8, ROZ_ENCODING_LATIN1), "\xE9");
    EXPECT_EQ(ConvertEncoding(std::string("\xE9"), ROZ_ENCODING_LATIN1, 5), "\xC3\xA9");
}

TEST(RozStreamTest, StringEndsAtNulButPositionPassesAllBytes)
{
    BytesReader reader({3, 0, 5, 'a', 'b', 0, 'c', 'd', 0x7F});
    EXPECT_EQ(reader->ReadCString(nullptr, STREAM_ENCODING_UTF8), CString("ab"));
    EXPECT_EQ(reader->GetPosition(), 8);
}

TEST(RozStreamTest, FixedStringKeepsCapacityAndSkipsTheRest)
{
    BytesReader reader({3, 0, 6, 'a', 'b', 'c', 'd', 'e', 'f', 0x55});
    char field[4] = {};
    reader->ReadFixedString(field, 4, STREAM_ENCODING_UTF8);
    EXPECT_EQ(std::string(field, 4), "abcd");
    EXPECT_EQ(reader->GetPosition(), 9);

    // A Latin-1 text is converted into the field when the result fits.
    BytesReader latin({0, 2, 0xE9, 'x'}, 582);
    char wide[8] = {};
    latin->ReadFixedString(wide, 8, STREAM_ENCODING_UTF8);
    EXPECT_STREQ(wide, "\xC3\xA9x");
}

TEST(RozStreamTest, RecordsCarryTheirTotalLength)
{
    CRozWriter writer;
    writer.BeginRecord(0x6E6F7465, 7);
    writer.EndRecord();
    EXPECT_EQ(writer.GetRecordStart(), -1);
    writer.BeginRecord(0x73747566, 0x01020304); // 'stuf'
    const DWORD body = 0xCAFEBABE;
    writer.WriteRaw(&body, 4);
    writer.EndRecord();
    EXPECT_EQ(RozStreamWritten(writer), (Bytes{'n', 'o', 't', 'e', 0, 10, 0, 0, 0, 7,                               //
                                      's', 't', 'u', 'f', 0, 14, 1, 2, 3, 4, 0xCA, 0xFE, 0xBA, 0xBE}));

    // A memory reader starts at the first record and reads as version 586.
    writer.BeginRecord(0x61616161, 3);
    writer.EndRecord();
    CRozReader reader(writer, nullptr);
    EXPECT_EQ(reader.GetVersion(), 586);
    EXPECT_EQ(reader.GetFormatTag(), ROZ_FORMAT_TAG);
    std::vector<DWORD> tags;
    while (reader.GetPosition() < reader.GetSize()) {
        const int start = reader.GetPosition();
        DWORD tag = 0;
        WORD length = 0;
        reader.ReadRaw(&tag, 4);
        reader.ReadRaw(&length, 2);
        tags.push_back(tag);
        reader.SetPosition(start + length);
    }
    EXPECT_EQ(tags, (std::vector<DWORD>{0x6E6F7465, 0x73747566, 0x61616161}));
}

TEST(RozStreamTest, BufferDoublesWhenAnAppendWouldFillIt)
{
    CRozWriter writer;
    const Bytes block(ROZ_MAX_FIELD_LENGTH, 0x11);
    writer.WriteBlob(block.data(), int(block.size())); // 65537 bytes
    const int missing = CRozWriter::kInitialCapacity - writer.GetLength();
    for (int i = 0; i < missing - 1; ++i) {
        const BYTE b = BYTE(i);
        writer.WriteRaw(&b, 1);
    }
    EXPECT_EQ(writer.GetCapacity(), 102400);
    const BYTE last = 0x99;
    writer.WriteRaw(&last, 1); // length + 1 == capacity
    EXPECT_EQ(writer.GetCapacity(), 204800);
    EXPECT_EQ(writer.GetLength(), 102400);
    EXPECT_EQ(writer.GetBuffer()[2], 0x11);
    EXPECT_EQ(writer.GetBuffer()[102399], 0x99);
}

namespace {

// Writes 5 MiB in 4 KiB pieces of a pattern the seed sets: through the move
// to a large buffer and one doubling after it. Returns each capacity the
// writer had; every byte is checked at the end.
std::vector<int> WriteFiveMiB(CRozWriter* pWriter, int nSeed)
{
    Bytes chunk(4096);
    const int chunks = 5 * 256;
    std::vector<int> capacities;
    for (int i = 0; i < chunks; ++i) {
        for (size_t j = 0; j < chunk.size(); ++j)
            chunk[j] = BYTE((i * nSeed + int(j)) % 251);
        pWriter->WriteBytes(chunk.data(), int(chunk.size()));
        if (capacities.empty() || capacities.back() != pWriter->GetCapacity())
            capacities.push_back(pWriter->GetCapacity());
    }
    EXPECT_EQ(pWriter->GetLength(), chunks * 4096);
    const BYTE* pBytes = pWriter->GetBuffer();
    int wrong = 0;
    for (int i = 0; i < chunks; ++i) {
        for (int j = 0; j < 4096; ++j)
            wrong += pBytes[size_t(i) * 4096 + size_t(j)] != BYTE((i * nSeed + j) % 251) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    return capacities;
}

} // namespace

// A score of megabytes gets its buffer in one piece of whole large pages
// instead of more doublings: every byte written before and after the move
// stays where it was. The buffer outlives the save for the next large one.
TEST(RozStreamTest, LargeBufferKeepsEveryByteAsItGrowsAndServesTheNextLargeSave)
{
    const std::vector<int> grown{102400, 204800, 409600, 819200, 4 << 20, 8 << 20};
    // What an earlier large save of the process let go of serves at once.
    const std::vector<int> served{102400, 204800, 409600, 819200, 8 << 20};
    const BYTE* pKept = nullptr;
    {
        CRozWriter first;
        const std::vector<int> capacities = WriteFiveMiB(&first, 7);
        EXPECT_TRUE(capacities == grown || capacities == served);
        pKept = first.GetBuffer();
    }
    // The next large save writes into the buffer the first one let go of,
    // and holds its own bytes only.
    CRozWriter second;
    EXPECT_EQ(WriteFiveMiB(&second, 13), served);
    EXPECT_EQ(second.GetBuffer(), pKept);
}

TEST(RozStreamTest, ReadingALargeFileLeavesItsBufferToTheNextLargeSave)
{
    // The first save after opening a large score wrote into fresh memory,
    // mapping it page by page: most of that save's time.
    QTemporaryDir folder;
    const QString path = folder.filePath("large.roz");
    Bytes content(size_t(7) << 20);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = BYTE(i * 7 % 253);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(content.data()), qint64(content.size())),
                  qint64(content.size()));
    }
    const BYTE* pRead = nullptr;
    {
        CRozReader reader(CString(path.toUtf8().constData()), nullptr);
        ASSERT_TRUE(reader.Load());
        ASSERT_EQ(reader.GetSize(), int(content.size()));
        EXPECT_EQ(std::memcmp(reader.GetBuffer(), content.data(), content.size()), 0);
        pRead = reader.GetBuffer();
    }
    CRozWriter writer;
    EXPECT_EQ(WriteFiveMiB(&writer, 11), (std::vector<int>{102400, 204800, 409600, 819200, 8 << 20}));
    EXPECT_EQ(writer.GetBuffer(), pRead);
}

TEST(RozStreamTest, VectorsAndBlobs)
{
    CRozWriter writer;
    const BYTE bytes[] = {1, 2, 3};
    writer.WriteBlob(bytes, 3);
    writer.WriteBlob(nullptr, 0);
    const WORD two = 2;
    const DWORD ids[] = {5, 0xFFFFFFFF};
    writer.WriteRaw(&two, 2);
    for (DWORD id : ids)
        writer.WriteRaw(&id, 4);
    const WORD none = 0;
    writer.WriteRaw(&none, 2);

    CRozReader reader(writer, nullptr);
    std::vector<BYTE> vector{9, 9, 9, 9, 9};
    reader.ReadByteVector(&vector);
    EXPECT_EQ(vector, (Bytes{1, 2, 3}));
    reader.ReadByteVector(&vector);
    EXPECT_TRUE(vector.empty());
    std::vector<int> idVector{1};
    reader.ReadIdVector(&idVector);
    EXPECT_EQ(idVector, (std::vector<int>{5, -1}));
    reader.ReadIdVector(&idVector);
    EXPECT_TRUE(idVector.empty());
    EXPECT_EQ(reader.GetPosition(), reader.GetSize());
}

TEST(RozStreamTest, DamagedCountsTakeNoMoreThanTheirRecordHolds)
{
    // Two records: the first counts 65535 ids and 65535 bytes but holds
    // two ids; what follows it belongs to the second.
    CRozWriter writer;
    writer.BeginRecord(MakeTag("stem"), 1);
    const WORD most = 0xFFFF;
    writer.WriteRaw(&most, 2);
    const DWORD ids[] = {5, 6};
    for (DWORD id : ids)
        writer.WriteRaw(&id, 4);
    ASSERT_TRUE(writer.EndRecord());
    writer.BeginRecord(MakeTag("stem"), 2);
    for (int i = 0; i < 1000; ++i)
        writer.WriteRaw(&ids[0], 4);
    ASSERT_TRUE(writer.EndRecord());

    CRozReader reader(writer, nullptr);
    const RozRecordFrame frame = reader.ReadRecordFrame();
    std::vector<int> idVector;
    reader.ReadIdVector(&idVector);
    EXPECT_EQ(idVector, (std::vector<int>{5, 6}));
    EXPECT_EQ(reader.GetPosition(), frame.End());
    reader.SetPosition(frame.start + ROZ_RECORD_HEADER_SIZE);
    std::vector<BYTE> bytes;
    reader.ReadByteVector(&bytes);
    EXPECT_EQ(bytes.size(), 8u);
    EXPECT_EQ(reader.GetPosition(), frame.End());
    // Counts of items of a given size: what the rest of the record holds.
    reader.SetPosition(frame.start + ROZ_RECORD_HEADER_SIZE);
    EXPECT_EQ(reader.FitCount(100, 3), 3);
    EXPECT_EQ(reader.FitCount(1, 3), 1);
    EXPECT_EQ(reader.FitCount(-4, 3), 0);
    EXPECT_TRUE(reader.InRecord());
    reader.SetPosition(frame.End());
    EXPECT_FALSE(reader.InRecord());
}

TEST(RozStreamTest, BlobNeverWritesBeyondItsDestination)
{
    // A stored length of 6 into room for 4: four bytes arrive, the rest is skipped.
    BytesReader reader({0, 6, 'a', 'b', 'c', 'd', 'e', 'f', 0x42});
    char destination[6] = {'.', '.', '.', '.', '#', '#'};
    EXPECT_EQ(reader->ReadBlob(destination, 4), 6);
    EXPECT_EQ(std::string(destination, 6), "abcd##");
    BYTE next = 0;
    reader->ReadRaw(&next, 1);
    EXPECT_EQ(next, 0x42);
}

TEST(RozStreamTest, TruncatedStreamReadsZerosAndStopsAtTheEnd)
{
    // A u32 of which only two bytes exist.
    BytesReader scalar({0x12, 0x34});
    DWORD value = 0xFFFFFFFF;
    scalar->ReadRaw(&value, 4);
    EXPECT_EQ(value, 0x12340000u);
    EXPECT_EQ(scalar->GetPosition(), 2);

    // A string, a blob and an id vector whose lengths promise more than there is.
    BytesReader text({3, 0x10, 0x00, 'a', 'b'});
    EXPECT_EQ(text->ReadCString(nullptr, STREAM_ENCODING_UTF8), CString("ab"));
    EXPECT_EQ(text->GetPosition(), text->GetSize());

    BytesReader blob({0xFF, 0xFF, 1, 2});
    BYTE destination[8] = {};
    EXPECT_EQ(blob->ReadBlob(destination, 8), 0xFFFF);
    EXPECT_EQ(destination[0], 1);
    EXPECT_EQ(destination[2], 0);
    EXPECT_EQ(blob->GetPosition(), blob->GetSize());

    // The id vector holds the ids there are, no more.
    BytesReader ids({0x00, 0x03, 0, 0, 0, 7});
    std::vector<int> vector;
    ids->ReadIdVector(&vector);
    EXPECT_EQ(vector, (std::vector<int>{7}));

    // Reading on at the end keeps giving zeros.
    WORD more = 0xFFFF;
    ids->ReadRaw(&more, 2);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(ids->GetPosition(), ids->GetSize());
}

TEST(RozStreamTest, OverlongStringIsCutAtACharacterBoundary)
{
    // 32767 two-byte characters and one more: 65536 bytes do not fit the length field.
    std::string text;
    for (int i = 0; i < 32768; ++i)
        text += "\xC3\xA9";
    CRozWriter writer;
    writer.WriteString(text, STREAM_ENCODING_UTF8);
    CRozReader reader(writer, nullptr);
    std::string read;
    reader.ReadString(&read, STREAM_ENCODING_UTF8);
    EXPECT_EQ(read.size(), 65534u);
    EXPECT_EQ(read, text.substr(0, 65534));
}

TEST(RozStreamTest, FilesSaveAndLoad)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const CString path(folder.filePath(QString::fromUtf8("Sch\xC3\xB6n.roz")));

    CRozWriter writer(path);
    writer.WriteHeader();
    writer.WriteCString(CString("Title"), STREAM_ENCODING_UTF8);
    ASSERT_TRUE(writer.Save());

    CRozReader reader(path, nullptr);
    EXPECT_EQ(reader.GetSize(), 0);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.GetSize(), writer.GetLength());
    EXPECT_EQ(reader.GetPosition(), 0);
    reader.ReadHeader();
    EXPECT_EQ(reader.GetVersion(), 586);
    EXPECT_EQ(reader.ReadCString(nullptr, STREAM_ENCODING_UTF8), CString("Title"));

    CRozReader missing(CString(folder.filePath("missing.roz")), nullptr);
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.GetSize(), 0);
    missing.ReadHeader(); // no bytes: no valid header, no crash
    EXPECT_EQ(missing.GetFormatTag(), 0u);

    CRozReader missingResource(CString(":/no/such/template.tpl"), nullptr);
    EXPECT_TRUE(missingResource.Load());
    EXPECT_EQ(missingResource.GetSize(), 0);

    CRozWriter unwritable(CString(folder.filePath("no-folder/x.roz")));
    EXPECT_FALSE(unwritable.Save());
}

TEST(RozStreamTest, WriterMatchesTheIndependentFixtures)
{
    using namespace qv::test;
    CRozWriter empty;
    empty.WriteCString(CString(""), STREAM_ENCODING_UTF8);
    EXPECT_EQ(WrittenBytes(empty), FixtureBytes("empty-string"));
    EXPECT_EQ(FixtureBytes("empty-string"), (Bytes{3, 0, 0}));

    CRozWriter record;
    record.BeginRecord(0x6E6F7465, 7);
    record.EndRecord();
    EXPECT_EQ(WrittenBytes(record), FixtureBytes("record-empty"));

    CRozWriter withBody;
    withBody.BeginRecord(0x73747566, 0x01020304);
    const DWORD body = 0xCAFEBABE;
    withBody.WriteRaw(&body, 4);
    withBody.EndRecord();
    EXPECT_EQ(WrittenBytes(withBody), FixtureBytes("record-u32"));
    EXPECT_EQ(withBody.GetLength(), 14);

    CRozWriter header;
    header.WriteHeader();
    EXPECT_EQ(WrittenBytes(header), FixtureBytes("header"));

    auto pLatin = FixtureReader("latin1-string-582", 582);
    ASSERT_NE(pLatin, nullptr);
    EXPECT_EQ(std::string(pLatin->ReadCString(nullptr, STREAM_ENCODING_UTF8).GetString()), "Caf\xC3\xA9");
}

TEST(RozStreamTest, RecordTooLongForItsLengthFieldIsRefused)
{
    CRozWriter writer;
    writer.BeginRecord(0x6E6F7465, 1);
    writer.EndRecord();
    const int kept = writer.GetLength();

    writer.BeginRecord(0x62696721, 2); // 'big!'
    const Bytes block(ROZ_MAX_FIELD_LENGTH, 0x22);
    writer.WriteBlob(block.data(), int(block.size()));
    EXPECT_FALSE(writer.EndRecord());
    EXPECT_TRUE(writer.HasFailed());
    EXPECT_EQ(writer.GetLength(), kept); // the refused record is taken back
    EXPECT_EQ(writer.GetRecordStart(), -1);

    // Closing a record that was never opened is refused too.
    EXPECT_FALSE(writer.EndRecord());

    // A record opened inside another would leave the outer one with length 0.
    CRozWriter nested;
    nested.BeginRecord(0x6E6F7465, 1);
    EXPECT_FALSE(nested.HasFailed());
    nested.BeginRecord(0x6E6F7465, 2);
    EXPECT_TRUE(nested.HasFailed());

    // A stream with a refused record is never saved: the file stays as it was.
    QTemporaryDir folder;
    const QString path = folder.filePath("score.roz");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old score");
    }
    CRozWriter failed{CString(path)};
    failed.BeginRecord(0x62696721, 2);
    failed.WriteBlob(block.data(), int(block.size()));
    failed.EndRecord();
    EXPECT_FALSE(failed.Save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old score"));
}

TEST(RozStreamTest, OnlyRegularFilesLoad)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder, a FIFO without a writer and a device are not streams.
    const QString fifo = folder.filePath("pipe.roz");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString& path : {folder.path(), fifo, QString("/dev/null")}) {
        CRozReader reader(CString(path), nullptr);
        EXPECT_FALSE(reader.Load()) << path.toStdString();
        EXPECT_EQ(reader.GetSize(), 0);
        EXPECT_EQ(reader.GetBuffer(), nullptr);
    }
}

TEST(RozStreamTest, SaveThatRunsOutOfRoomLeavesTheOldFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("score.roz");
    QByteArray old(150000, '\0');
    for (int i = 0; i < old.size(); ++i)
        old[i] = char(i * 7);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }

    // A file-size limit in a child process stands for a full disk: the save
    // fails while the new bytes are written.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10000, 10000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CRozWriter writer{CString(path)};
        writer.WriteHeader();
        const Bytes block(60000, 0x5A);
        for (int i = 0; i < 4; ++i) {
            writer.BeginRecord(0x626C6F62, DWORD(i)); // 'blob'
            writer.WriteBlob(block.data(), int(block.size()));
            writer.EndRecord();
        }
        ::_exit(writer.Save() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1); // Save reported the failure

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"score.roz"});

    // Without the limit the same save replaces the file.
    CRozWriter writer{CString(path)};
    writer.WriteHeader();
    ASSERT_TRUE(writer.Save());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("ROZ \x02\x4A", 6));
}
