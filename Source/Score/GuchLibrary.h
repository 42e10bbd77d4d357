// CGuchLibrary: the guitar-chord library, an ordered array of chord records.
// It answers which diagrams exist for a label, which label a diagram has and
// which variant of a label is the preferred (primary) one. Every user keeps
// its own library object and loads it from the user's file or the built-in
// ":/chords.dat"; changes reach other users only through the saved file.
//
// Library file: "glib", a 32-bit version and a signed 32-bit record count
// (little-endian), then the records. Version 3 stores 56-byte records;
// versions 0 to 2 stored 70-byte records whose last 56 bytes are the record,
// and versions 0 and 1 counted barre rows one higher.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/GuitarChunkData.h"

#include <string>
#include <vector>

namespace qv {

class CGuchLibrary {
public:
    static constexpr DWORD kFileTag = 0x62696C67; // "glib" read little-endian
    static constexpr int kCurrentVersion = 3;
    static constexpr int kHeaderSize = 12;
    static constexpr int kOldRecordSize = 70;
    static constexpr const char* kBuiltInPath = ":/chords.dat";
    static constexpr const char* kUserFileName = "Quavermill.GCL";

    int GetSize() const { return int(m_records.size()); }
    int GetCapacity() const { return int(m_records.capacity()); }
    const CGuitarChunkData& operator[](int nIndex) const { return m_records[size_t(nIndex)]; }

    // Replaces the content from a library file (UTF-8 path, or a program
    // resource). Returns the record count, or -1: a missing, unreadable or
    // too short file leaves the library as it was without a message; a file
    // that is not a library (or of a later version) shows message 161 and
    // leaves it as it was; a negative count empties it. A version-3 body
    // shorter than its count empties the library and gives 0; an older file
    // that ends inside a record keeps the records before it.
    int Load(const CString& strPath);
    // The same from the bytes of a library file (a missing file gives -1).
    int LoadContent(const std::string& content);
    // The built-in library; message 160 when it cannot be loaded.
    int LoadDefault();
    // The user's file, else (missing or bad) the built-in library.
    int LoadLibrary();
    // Writes a version-3 file (through a mirror file: a failed write leaves
    // the old file). A file that cannot be written is given up silently; the
    // result is always 0.
    int Save(const CString& strPath) const;
    // The bytes Save writes.
    std::string SaveContent() const;
    // The user's library file in the application-data folder; its length.
    static int GetDefaultPath(CString& strPath);

    // Appends a copy of the record; its index.
    int Add(const CGuitarChunkData& chord);
    // Copies record nIndex into the chord; nIndex, or -1 out of range.
    int GetAt(int nIndex, CGuitarChunkData* pChord) const;
    // Overwrites record nIndex; nIndex, or -1 out of range.
    int SetAt(int nIndex, const CGuitarChunkData& chord);
    // Takes record nIndex out; the records behind it move down.
    void RemoveAt(int nIndex);
    // The first record with the chord's label and layout; -1 when none.
    int Find(const CGuitarChunkData& chord) const;
    // The first record at or after nStart with the chord's label; -1 when
    // none or when nStart is past the end.
    int FindLabel(const CGuitarChunkData& chord, int nStart) const;
    // How many records carry the label of record *pSelection; *pSelection
    // becomes that record's rank among them (0-based), or -1 (with result 0)
    // when it was out of range.
    int CountEqual(int* pSelection) const;
    // Makes record nIndex the primary variant of its label (and no other);
    // the number of records with that label, 0 out of range.
    int SetPrimary(int nIndex);
    // The library order (label, primary first, layout); the record count.
    int Sort();
    // Resizes: a size above the capacity grows it to the larger of the size
    // and capacity + grow-by (grow-by 0: an eighth of the size, 4..1024);
    // new records are zero; a smaller size keeps the storage, size 0 frees
    // it. A grow-by of -1 keeps the current one.
    void SetSize(int nNewSize, int nGrowBy = -1);

private:
    std::vector<CGuitarChunkData> m_records;
    int m_nGrowBy = 0;
};

} // namespace qv
