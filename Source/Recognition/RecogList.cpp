/*
 * Loads pages on demand and keeps them in an owning, ordered list walked by one cursor. Sizes and
 * resolutions read 0 whenever no image is held, also after a release. The cursor has no lock of
 * its own, so threads sharing a list must serialise their calls.
 */
#include "Recognition/RecogList.h"

#include "Image/ImageDesc.h"

namespace qv {

CRecogPage::CRecogPage(const CString& strPath, int nPage, CRecogList* pPartList)
    : m_strPath(strPath), m_nPage(pPartList != nullptr ? 0 : nPage), m_pPartList(pPartList)
{
}

// Defined here because unique_ptr needs the complete list type to delete it, and the header only
// forward-declares it at that point.
CRecogPage::~CRecogPage() = default;

bool CRecogPage::Load(bool bFull)
{
    if (IsPartItem())
        return false;
    if (IsLoaded())
        return true;
    m_bilevel.Clear();
    // Page analysis reads one bit per pixel; a page the library could not
    // bring to that is no page to recognise.
    m_bUnreadable = m_bilevel.LoadPage(m_strPath.GetString(), m_nPage, 0) != 0 || !m_bilevel.HasImage()
                    || (bFull && GetImageType(m_bilevel.m_pSource) != kImageBilevel);
    // A failed load keeps no image, so IsLoaded stays false and a later Load reads the file again.
    if (m_bUnreadable)
        m_bilevel.Clear();
    return !m_bUnreadable;
}

int CRecogPage::GetWidth() const
{
    return IsLoaded() ? GetImageWidth(m_bilevel.m_pSource) : 0;
}

int CRecogPage::GetHeight() const
{
    return IsLoaded() ? GetImageHeight(m_bilevel.m_pSource) : 0;
}

int CRecogPage::GetXDpi() const
{
    return IsLoaded() ? GetXRes(m_bilevel.m_pSource) : 0;
}

int CRecogPage::GetYDpi() const
{
    return IsLoaded() ? GetYRes(m_bilevel.m_pSource) : 0;
}

CRecogList::~CRecogList() = default;

void CRecogList::AddTail(CRecogPage* pItem)
{
    if (pItem != nullptr)
        m_items.emplace_back(pItem);
}

CRecogPage* CRecogList::Detach(int nIndex)
{
    if (nIndex < 0 || nIndex >= Count())
        return nullptr;
    CRecogPage* pItem = m_items[size_t(nIndex)].release();
    m_items.erase(m_items.begin() + nIndex);
    // With the cursor at 3, detaching index 1 shifts old item 3 to index 2; the cursor follows, so
    // Next skips nothing.
    if (m_nNext > nIndex)
        --m_nNext;
    return pItem;
}

CRecogPage* CRecogList::First()
{
    m_nNext = 0;
    return Next();
}

CRecogPage* CRecogList::Next()
{
    return m_nNext < Count() ? m_items[size_t(m_nNext++)].get() : nullptr;
}

bool CRecogList::Rewind()
{
    m_nNext = 0;
    return true;
}

CRecogPage* CRecogList::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < Count() ? m_items[size_t(nIndex)].get() : nullptr;
}

} // namespace qv
