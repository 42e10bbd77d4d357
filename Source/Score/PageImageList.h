// The scanned pages a part was recognised from: slot i names the image file
// and the page inside it that page i of the part came from. A slot may be
// empty (a page without an image). Only path and page are stored; whether
// the image was found is worked out again on every load.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <memory>
#include <vector>

namespace qv {

class CRozReader;
class CRozWriter;

struct CPageImageEntry {
    CString path;
    // The page inside the image file, from 0.
    int page = 0;
    int pageCount = 1;
    bool found = false;
};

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
    // the path and page there, or empties the slot for an empty path.
    void SetEntry(int nIndex, const CString& strPath, int nPage);
    void Clear() { m_entries.clear(); }
    // Moves the other list's entries to the end of this one, leaving its
    // slots empty.
    void AppendFrom(CPageImageList& other);

    // A 16-bit count, then per slot the path and a 16-bit page (an empty
    // slot as an empty path and 0). Reading sets only the slots with a path.
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;

private:
    std::vector<std::unique_ptr<CPageImageEntry>> m_entries;
};

} // namespace qv
