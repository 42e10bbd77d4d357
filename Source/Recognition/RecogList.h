// The pages of a recognition run. A CRecogList holds them in the order the
// user arranged them; each CRecogPage is one page of an image file, or a
// part item (a name and a list of its own, page number 0) that starts a
// score part: in the list a recognition run reads, the pages of a part
// follow its part item.
#pragma once

#include "Image/Gear.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <memory>
#include <vector>

namespace qv {

class CRecogList;

class CRecogPage {
public:
    // A page item (path, page from 1) or, with a part list, a part item whose
    // path is the part's name; the item owns the part list.
    CRecogPage(const CString& strPath, int nPage, CRecogList* pPartList = nullptr);
    ~CRecogPage();
    CRecogPage(const CRecogPage&) = delete;
    CRecogPage& operator=(const CRecogPage&) = delete;

    // Reads the page as the bilevel page page analysis takes; a loaded page
    // is never read again. bFull false only asks whether the file gives the
    // page (used when pages are copied to another file). False for a part
    // item and for a page that does not read, which is then unreadable.
    bool Load(bool bFull);
    bool IsLoaded() const { return m_bilevel.HasImage(); }
    // Whether a load of the page failed.
    bool IsUnreadable() const { return m_bUnreadable; }
    // Frees the page's image (a recognised page is not needed any more).
    void ReleaseImages() { m_bilevel.Clear(); }
    bool IsPartItem() const { return m_pPartList != nullptr; }

    const CString& GetPath() const { return m_strPath; }
    int GetPageNumber() const { return m_nPage; }
    CRecogList* GetPartList() const { return m_pPartList.get(); }
    // The loaded bilevel page: set bits are paper; null before loading.
    ImageDesc* GetBilevel() const { return m_bilevel.HasImage() ? m_bilevel.m_pSource : nullptr; }
    // Size in pixels and resolution in dots per inch of the loaded page, as
    // the image library keeps it (0 before loading).
    int GetWidth() const;
    int GetHeight() const;
    int GetXDpi() const;
    int GetYDpi() const;

private:
    CString m_strPath;
    int m_nPage;
    std::unique_ptr<CRecogList> m_pPartList;
    CGear m_bilevel;
    bool m_bUnreadable = false;
};

class CRecogList {
public:
    CRecogList() = default;
    ~CRecogList();
    CRecogList(const CRecogList&) = delete;
    CRecogList& operator=(const CRecogList&) = delete;

    // Appends the item; the list owns it from now on.
    void AddTail(CRecogPage* pItem);
    // Takes the item out of the list without deleting it (null for a bad
    // index); the caller owns it.
    CRecogPage* Detach(int nIndex);
    // One iteration cursor shared by every caller: the first item, the next
    // one (null at the end), back to the start.
    CRecogPage* First();
    CRecogPage* Next();
    bool Rewind();
    int Count() const { return int(m_items.size()); }
    CRecogPage* GetAt(int nIndex) const;

    // The largest page among the loaded pages of a sensible resolution, in
    // inches; 0 in a new list.
    double m_dMaxWidthInches = 0;
    double m_dMaxHeightInches = 0;

private:
    std::vector<std::unique_ptr<CRecogPage>> m_items;
    int m_nNext = 0;
};

} // namespace qv
