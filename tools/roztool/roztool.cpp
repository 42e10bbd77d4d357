// roztool: a developer's view of ROZ streams.
//
//   roztool dump FILE             the header, every record (offset, tag,
//                                 length, id) and the object it became
//   roundtrip FILE OUT            loads the stream and saves it again
//
// The object kinds come from the score library's factory, so the tool knows
// every kind the program knows. Exit status: 0 done, 1 the stream is damaged
// or could not be saved, 2 wrong use or an unreadable file.
#include "Score/RozStream.h"
#include "Score/ScoreObjectFactory.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace qv;

namespace {

int Usage()
{
    std::fputs("usage: roztool dump FILE\n       roztool roundtrip FILE OUT\n", stderr);
    return 2;
}

// Reads the header when the stream has one (score files and templates);
// streams of the clipboard start with their first record and are version 586.
bool ReadOptionalHeader(CRozReader& reader)
{
    const BYTE* pBytes = reader.GetBuffer();
    if (reader.GetSize() >= 6 && pBytes != nullptr
        && (std::memcmp(pBytes, "ROZ ", 4) == 0 || std::memcmp(pBytes, "ZAVI", 4) == 0)) {
        reader.ReadHeader();
        return true;
    }
    reader.SetVersion(ROZ_CURRENT_VERSION);
    return false;
}

std::unique_ptr<CRozReader> Open(const char* pszPath)
{
    auto pReader = std::make_unique<CRozReader>(CString(pszPath), nullptr);
    if (!pReader->Load()) {
        std::fprintf(stderr, "roztool: cannot open %s\n", pszPath);
        return nullptr;
    }
    return pReader;
}

int Dump(const char* pszPath)
{
    auto pReader = Open(pszPath);
    if (pReader == nullptr)
        return 2;
    if (ReadOptionalHeader(*pReader))
        std::printf("header %s version %u\n", TagToString(pReader->GetFormatTag()).c_str(), pReader->GetVersion());
    else
        std::printf("no header: records of version %u\n", pReader->GetVersion());

    const CScoreObjectFactory& factory = CScoreObjectFactory::Instance();
    const int size = pReader->GetSize();
    int records = 0;
    while (pReader->GetPosition() < size) {
        const RozRecordFrame frame = pReader->ReadRecordFrame();
        const int start = frame.start;
        const DWORD tag = frame.tag;
        const WORD length = frame.length;
        const DWORD id = frame.id;
        std::printf("%8d  '%s'  length %5u  id %10u", start, TagToString(tag).c_str(), length, id);
        if (length == 0) {
            std::printf("  zero length: the stream ends here, damaged\n");
            return 1;
        }
        if (start + int(length) > size)
            std::printf("  runs %d bytes past the end", start + int(length) - size);
        if (const char* pszClass = factory.GetClassName(tag)) {
            // The object the loader would make of this record, read on its own.
            std::unique_ptr<CScoreObject> pObject(factory.Create(tag, id));
            if (length >= ROZ_RECORD_HEADER_SIZE)
                pObject->Read(pReader.get());
            const int consumed = pReader->GetPosition() - start;
            std::printf("  -> %s", pszClass);
            if (consumed != int(length))
                std::printf(" (read %d of %u bytes)", consumed, length);
            for (const auto& row : pObject->GetLinkIds()) {
                std::printf(" [");
                for (size_t i = 0; i < row.size(); ++i)
                    std::printf(i == 0 ? "%d" : " %d", row[i]);
                std::printf("]");
            }
        } else {
            std::printf("  (skipped)");
        }
        std::printf("\n");
        pReader->SetPosition(start + int(length));
        ++records;
    }
    std::printf("%d records, %d bytes\n", records, size);
    return 0;
}

int Roundtrip(const char* pszPath, const char* pszOut)
{
    auto pReader = Open(pszPath);
    if (pReader == nullptr)
        return 2;
    CRozWriter writer{CString(pszOut)};
    if (ReadOptionalHeader(*pReader))
        writer.WriteHeader();
    // Until whole scores load, every record is carried over as it stands,
    // framed again by the writer (which checks its length).
    const int size = pReader->GetSize();
    while (pReader->GetPosition() < size) {
        const RozRecordFrame frame = pReader->ReadRecordFrame();
        if (frame.length < ROZ_RECORD_HEADER_SIZE) {
            std::fprintf(stderr, "roztool: damaged record at %d\n", frame.start);
            return 1;
        }
        std::string body(size_t(frame.length - ROZ_RECORD_HEADER_SIZE), '\0');
        pReader->ReadBytes(body.data(), int(body.size()));
        writer.BeginRecord(frame.tag, frame.id);
        writer.WriteBytes(body.data(), int(body.size()));
        writer.EndRecord();
    }
    if (!writer.Save()) {
        std::fprintf(stderr, "roztool: cannot save %s\n", pszOut);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "roundtrip") == 0)
        return Roundtrip(argv[2], argv[3]);
    return Usage();
}
