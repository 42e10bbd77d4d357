/*
 * Loads, searches, edits and saves an ordered list of guitar chord records held in one vector.
 * Loading checks the header first, then copies the records as raw bytes and converts older
 * layouts, so the searches and edits deal with a single record form. Loading and appending set the
 * record count through SetSize, which also decides how the storage grows. Searches run from front
 * to back and return indices, which stay meaningful only until records are removed, sorted or
 * reloaded.
 */
#include "Score/GuchLibrary.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/IO/WholeFile.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qv {

namespace {

// The caller makes sure that four bytes exist at the offset. Reading through BYTE keeps values
// above 127 from being sign-extended; the bytes 67 6C 69 62 give 0x62696C67 whatever the machine's
// own byte order.
DWORD ReadLittle32(const std::string& content, size_t nOffset)
{
    const auto* p = reinterpret_cast<const BYTE*>(content.data() + nOffset);
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

void AppendLittle32(std::string* pOut, DWORD nValue)
{
    // The low byte goes first, so version 3 is written as 03 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        pOut->push_back(char(BYTE(nValue >> shift)));
}

// The library is also loaded by the recognition's worker threads: its
// messages are shown by the user-interface thread.
void ShowMessage(UINT nId)
{
    RunOnGuiThread([nId] { AfxMessageBox(nId, MB_ICONEXCLAMATION); });
}

} // namespace

// ------------------------------------------------------------------ files

int CGuchLibrary::Load(const CString& strPath)
{
    std::string content;
    if (!ReadWholeFile(strPath.GetString(), &content))
        return -1;
    return LoadContent(content);
}

int CGuchLibrary::LoadContent(const std::string& content)
{
    // The header reads below reach up to byte 11, so this test has to come before them.
    if (content.size() < size_t(kHeaderSize))
        return -1;
    const DWORD version = ReadLittle32(content, 4);
    // Versions compare as unsigned numbers, so one with its top bit set counts as too new and is
    // refused as well.
    if (ReadLittle32(content, 0) != kFileTag || version > DWORD(kCurrentVersion)) {
        ShowMessage(IDS_NOT_A_CHORD_LIBRARY);
        return -1;
    }
    const int count = int(ReadLittle32(content, 8));
    if (count < 0) {
        SetSize(0);
        return -1;
    }
    // Cannot wrap below zero, because the size was checked against the header above.
    const size_t body = content.size() - size_t(kHeaderSize);
    const char* pRecords = content.data() + kHeaderSize;
    if (version == DWORD(kCurrentVersion)) {
        // The body is checked before the library grows: a damaged count
        // must not ask for gigabytes.
        if (body < size_t(count) * size_t(CGuitarChunkData::kSize)) {
            SetSize(0);
            return 0;
        }
        // Three records take 3 * 56 = 168 bytes of body; bytes after the last counted record are
        // ignored.
        SetSize(count);
        if (count > 0)
            std::memcpy(m_records.data(), pRecords, size_t(count) * size_t(CGuitarChunkData::kSize));
        return count;
    }
    // Older files: 70-byte records whose first 14 bytes are dropped; a file
    // that ends inside a record keeps the records before it.
    const int complete = int(std::min<size_t>(size_t(count), body / size_t(kOldRecordSize)));
    // With a count of 5 and a body of 150 bytes, 150 / 70 gives 2 whole records and the last 10
    // bytes are dropped.
    SetSize(complete);
    for (int i = 0; i < complete; ++i) {
        const char* pOld = pRecords + size_t(i) * size_t(kOldRecordSize);
        std::memcpy(m_records[size_t(i)].bytes.data(), pOld + (kOldRecordSize - CGuitarChunkData::kSize),
                    size_t(CGuitarChunkData::kSize));
    }
    if (version <= 1) {
        // Versions 0 and 1 counted barre rows from 1 at the nut.
        for (CGuitarChunkData& chord : m_records) {
            for (int s = 0; s < chord.StoredStringCount(); ++s) {
                // The barre row starts at bit 8, so taking off 0x100 lowers it by one: row 3
                // (0x300) becomes row 2 (0x200). Row 0 is passed over, since the subtraction would
                // borrow from the bits above it.
                const WORD word = chord.StringWord(s);
                if ((word & CGuitarChunkData::kBarre) != 0 && (word & CGuitarChunkData::kBarreRowMask) != 0)
                    chord.SetStringWord(s, WORD(word - 0x100));
            }
        }
    }
    return GetSize();
}

int CGuchLibrary::LoadDefault()
{
    const int result = Load(CString(kBuiltInPath));
    if (result < 0)
        ShowMessage(IDS_CANT_LOAD_RESOURCE);
    return result;
}

int CGuchLibrary::LoadLibrary()
{
    CString strPath;
    if (GetDefaultPath(strPath) > 0) {
        // An empty library counts as loaded; only a negative result falls through to the built-in
        // one.
        const int result = Load(strPath);
        if (result >= 0)
            return result;
    }
    return LoadDefault();
}

int CGuchLibrary::Save(const CString& strPath) const
{
    const std::string content = SaveContent();
    WriteWholeFile(strPath.GetString(), content.data(), content.size());
    return 0;
}

std::string CGuchLibrary::SaveContent() const
{
    // These four characters must stay the ones that ReadLittle32 turns into kFileTag, or
    // LoadContent refuses the saved file.
    std::string content("glib");
    AppendLittle32(&content, DWORD(kCurrentVersion));
    AppendLittle32(&content, DWORD(GetSize()));
    // The records go out as they lie in memory, which ties the file format to a record of exactly
    // kSize bytes.
    if (!m_records.empty())
        content.append(reinterpret_cast<const char*>(m_records.data()),
                       m_records.size() * size_t(CGuitarChunkData::kSize));
    return content;
}

int CGuchLibrary::GetDefaultPath(CString& strPath)
{
    strPath = GetAppDataPath(CString(kUserFileName));
    return strPath.GetLength();
}

// ---------------------------------------------------------------- records

int CGuchLibrary::Add(const CGuitarChunkData& chord)
{
    // Growing can move the records before the copy is made, so the chord passed in must not refer
    // into this library.
    SetSize(GetSize() + 1);
    m_records.back() = chord;
    return GetSize() - 1;
}

int CGuchLibrary::GetAt(int nIndex, CGuitarChunkData* pChord) const
{
    if (nIndex < 0 || nIndex >= GetSize() || pChord == nullptr)
        return -1;
    *pChord = m_records[size_t(nIndex)];
    return nIndex;
}

int CGuchLibrary::SetAt(int nIndex, const CGuitarChunkData& chord)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return -1;
    m_records[size_t(nIndex)] = chord;
    return nIndex;
}

void CGuchLibrary::RemoveAt(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetSize())
        m_records.erase(m_records.begin() + nIndex);
}

int CGuchLibrary::Find(const CGuitarChunkData& chord) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const CGuitarChunkData& record = m_records[size_t(i)];
        if (CompareChordLabels(record, chord) == 0 && CompareChordLayouts(record, chord) == 0)
            return i;
    }
    return -1;
}

int CGuchLibrary::FindLabel(const CGuitarChunkData& chord, int nStart) const
{
    // A negative start searches from the beginning. To walk through the variants of a label, pass
    // the last hit plus one.
    for (int i = std::max(nStart, 0); i < GetSize(); ++i) {
        if (CompareChordLabels(m_records[size_t(i)], chord) == 0)
            return i;
    }
    return -1;
}

int CGuchLibrary::CountEqual(int* pSelection) const
{
    if (*pSelection < 0 || *pSelection >= GetSize()) {
        *pSelection = -1;
        return 0;
    }
    const CGuitarChunkData& selected = m_records[size_t(*pSelection)];
    int count = 0;
    // The rank counts matches up to and including the selection, so starting at -1 makes it
    // 0-based: with matches at 2, 5 and 9 and selection 5, the rank is 1 and the result 3.
    int rank = -1;
    for (int i = 0; i < GetSize(); ++i) {
        if (CompareChordLabels(m_records[size_t(i)], selected) == 0) {
            ++count;
            if (i <= *pSelection)
                ++rank;
        }
    }
    *pSelection = rank;
    return count;
}

int CGuchLibrary::SetPrimary(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return 0;
    // A copy rather than a reference, because the loop rewrites this very record while still
    // comparing against it.
    const CGuitarChunkData label = m_records[size_t(nIndex)];
    int count = 0;
    for (int i = 0; i < GetSize(); ++i) {
        if (CompareChordLabels(m_records[size_t(i)], label) == 0) {
            m_records[size_t(i)].SetPrimary(i == nIndex);
            ++count;
        }
    }
    return count;
}

int CGuchLibrary::Sort()
{
    // The comparison must stay strict (below zero), as std::sort requires. Records that compare
    // equal may change places, and indices taken earlier may now name other records.
    std::sort(m_records.begin(), m_records.end(),
              [](const CGuitarChunkData& a, const CGuitarChunkData& b) { return CompareChordsForSort(a, b) < 0; });
    return GetSize();
}

void CGuchLibrary::SetSize(int nNewSize, int nGrowBy)
{
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;
    if (nNewSize <= 0) {
        // Swapping with an empty vector gives the storage back; resize(0) would keep the capacity.
        std::vector<CGuitarChunkData>().swap(m_records);
        return;
    }
    if (size_t(nNewSize) > m_records.capacity()) {
        const int capacity = GetCapacity();
        // With 100 records in a full vector, adding one gives a step of 100 / 8 = 12, so room for
        // 112 is reserved and the next eleven additions move nothing. A grow-by other than 0
        // replaces the eighth.
        const int growBy = m_nGrowBy != 0 ? m_nGrowBy : std::clamp(GetSize() / 8, 4, 1024);
        m_records.reserve(size_t(std::max(nNewSize, capacity + growBy)));
    }
    m_records.resize(size_t(nNewSize));
}

} // namespace qv
