// CArchive: the buffered binary stream through which objects store
// themselves in a CFile and load themselves from it.
//
// Format (all values little-endian):
// - a count below 0xFFFF is a u16; a larger one is u16 0xFFFF and a u32;
// - an object reference: u16 0 for null; u16 n (or u16 0x7FFF and u32 n for
//   n >= 0x7FFF) for the object with index n met before; for a new object,
//   its class (see below) followed by the object's own Serialize output;
// - a class: u16 0xFFFF and the class record (u16 schema, u16 name length,
//   the name's bytes) the first time, u16 0x8000 | n (or u16 0x7FFF and
//   u32 0x80000000 | n) after that;
// - classes and objects share one run of indices starting at 1;
// - a string: its byte length as a u8 below 0xFF, else u8 0xFF and a u16
//   below 0xFFFF, else u8 0xFF, u16 0xFFFF and a u32; then its UTF-8 bytes.
//
// The library's files offer no direct buffer, so the archive always buffers
// in memory of its own or the caller's.
//
// Objects are created on loading through the class records of serialisable
// classes (IMPLEMENT_SERIAL), found by the name stored in the archive.
// Failures throw CArchiveException; failures of the file pass through as
// CFileException. An archive and its file belong to one thread.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Core/RuntimeClass.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CDocument;
class CFile;
class CMapPtrToPtr;
class CObject;
class CPtrArray;

class CArchive {
public:
    enum Mode : UINT { store = 0x0, load = 0x1, bNoFlushOnDelete = 0x2 };

    // nBufSize below 128 is taken as 128 (and a caller's buffer is not used then).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Flushes unless bNoFlushOnDelete is set; a failure of that flush cannot be
    // reported here: call Close to learn of it.
    ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Flush, then let go of the file.
    void Close();
    // Storing: writes the buffered bytes to the file. Loading: moves the file
    // back over the bytes buffered but not read, so that it stands where
    // reading stopped.
    void Flush();

    // Up to nCount bytes; fewer only at the end of the file.
    UINT Read(void* lpBuf, UINT nCount);
    void Write(const void* lpBuf, UINT nCount);

    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);

    // The next class in the archive. An object reference instead is put in
    // *pObTag (badIndex when pObTag is null) and gives null. The class must
    // derive from pClassRefRequested when that is given (badClass).
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void WriteClass(const CRuntimeClass* pClassRef);
    // The next object reference: null, an object read before, or a new object
    // created and loaded. It must be of the kind pClassRefRequested when that
    // is given (badClass). A new object belongs to the caller. Objects nest at
    // most kMaxObjectDepth deep (badSchema: no file this program writes holds
    // more, and a crafted one must not exhaust the stack).
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    static constexpr int kMaxObjectDepth = 256;

    // For a load that fails part way: a mark of how far loading has come, and
    // the objects created after that mark that are still alive, which the
    // archive then forgets (nothing read later may refer to them). The
    // caller deletes those it owns.
    DWORD GetLoadMark() const;
    std::vector<CObject*> TakeObjectsLoadedSince(DWORD nMark);
    // Writes the reference, and the object itself the first time.
    void WriteObject(const CObject* pOb);
    // The stored schema of the object being loaded; -1 once asked.
    UINT GetObjectSchema();

    // Refills the buffer so that nBytesNeeded more bytes than the unread ones
    // are there; endOfFile when the file has no more.
    void FillBuffer(UINT nBytesNeeded);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(SHORT n);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(LONG l);
    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(SHORT& n);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(LONG& l);

    CDocument* m_pDocument; // the document being loaded or stored, set by its opener
    BOOL m_bForceFlat;
    CString m_strFileName;  // the file's path, named in archive exceptions

private:
    template <class T>
    void WriteValue(T value);
    template <class T>
    T ReadValue();
    // Reads up to nAsk bytes from the file, stopping early once nEnough came
    // or the file has no more.
    UINT ReadFromFile(BYTE* pOut, UINT nAsk, UINT nEnough);
    void WriteTag(DWORD nIndex, bool bClass);
    // The next free index, taken; badIndex when they are used up.
    DWORD TakeMapIndex();
    void EnsureStoreMap();
    void EnsureLoadArray();
    // Remembers a loaded class or object under the next index.
    DWORD MapLoaded(void* pLoaded, bool bClass);

    UINT m_nMode;
    CFile* m_pFile;
    BOOL m_bUserBuf;
    int m_nBufSize;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;
    UINT m_nObjectSchema;
    DWORD m_nMapCount;
    int m_nGrowSize;
    CPtrArray* m_pLoadArray;           // loading: classes and objects by index
    std::vector<bool> m_loadedIsClass; // loading: which indices hold classes
    CMapPtrToPtr* m_pStoreMap;         // storing: class or object to index
    int m_nObjectDepth;                // loading: new objects being loaded, nested
};

CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);

} // namespace qv
