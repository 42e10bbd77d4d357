// The scanned pages a part was recognised from: slot i names the image file
// and the page inside it that page i of the part came from. A slot may be
// empty (a page without an image). Only path and page are stored; whether
// the image is found, its size, resolution and pixels are worked out again
// on every load.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace qv {

class CBitmap;
class IProgress;
class CRozReader;
class CRozWriter;

struct CPageImageEntry {
    CString path;
    // The page inside the image file, from 0.
    int page = 0;
    // Pages in the file; -1 until a load was tried.
    int pageCount = -1;
    double resolution = 300.0;
    // The page at one bit per pixel, rows bottom-up and padded to 4 bytes,
    // a set bit is ink; empty until the page is first drawn, so that a score
    // of many recognised pages holds no page nobody looks at.
    std::vector<BYTE> bits;
    int width = 0;
    int height = 0;
    bool found = false;
};

// Finds and loads the entry's page: its own path, else the file of that
// name in the folder, else the folder's first image file (.tif, .tiff, .pdf
// or .bmp, the extension compared lower-cased) whose title is the score
// file's. Only regular files are opened, so that a pipe or a device named
// by a file cannot hold the load up. False when nothing loads or the page
// is not in the file. The page's bits are kept only with bKeepBits.
bool LoadPageImage(CPageImageEntry* pEntry, const CString& strFolder, const CString& strScoreFile,
                   bool bKeepBits = true);
// Layout units per image pixel: 9144 / dpi, and below 200 dpi fitted to the page.
double PageImageScale(int nImageWidth, int nImageHeight, int nPageWidth, int nPageHeight, double fDpi);

class CPageImageList {
public:
    CPageImageList() = default;
    CPageImageList(const CPageImageList&) = delete;
    CPageImageList& operator=(const CPageImageList&) = delete;

    int GetCount() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    // The entry of the slot, null for an empty slot or an index outside.
    const CPageImageEntry* GetEntry(int nIndex) const;
    // Grows the list to the slot (new slots empty) and puts an entry with
    // the path and page there, found and measured as LoadPageImage finds it
    // (its bits are read when it is first drawn); an empty path empties the
    // slot. The load's result, true for an empty path.
    bool SetEntry(int nIndex, const CString& strPath, int nPage, const CString& strFolder = CString(),
                  const CString& strScoreFile = CString());
    // The path and page of a filled slot; false for an empty slot or an
    // index outside.
    bool GetEntryInfo(int nIndex, CString* pPath, int* pPage) const;
    // Whether every filled slot's image was found.
    bool AllFound() const;
    void Clear() { m_entries.clear(); }
    // Moves the other list's entries to the end of this one, leaving its
    // slots empty.
    void AppendFrom(CPageImageList& other);

    // The slot's page scaled for drawing (scale in device pixels per 100
    // layout units, the page's size in layout units), its bits read from
    // its file the first time; null with the "Image not found" text in
    // *pMessage when the image was not found or is no longer there.
    // GUI thread only.
    std::unique_ptr<CBitmap> MakeBitmap(int nIndex, double fScale, int nPageWidth, int nPageHeight,
                                        CString* pMessage) const;
    // Looks for every image not found below the home folder: the files
    // named as the stored file up to its first '.', with the extension of an
    // image file (.tif, .tiff, .pdf or .bmp, any case), compared as text, so
    // that wildcard characters in a stored name match only themselves; links
    // to folders are not followed. False when the search was cancelled or an
    // image is still missing.
    bool SearchHomeFolder(IProgress* pProgress);

    // A 16-bit count, then per slot the path and a 16-bit page (an empty
    // slot as an empty path and 0). Reading sets only the slots with a path
    // and looks for their images beside the score file.
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;

private:
    std::vector<std::unique_ptr<CPageImageEntry>> m_entries;
};

} // namespace qv
