#include "Score/PageImageList.h"

#include "Score/RozStream.h"

namespace qv {

const CPageImageEntry* CPageImageList::GetEntry(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_entries[size_t(nIndex)].get() : nullptr;
}

void CPageImageList::SetEntry(int nIndex, const CString& strPath, int nPage)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetCount())
        m_entries.resize(size_t(nIndex) + 1);
    m_entries[size_t(nIndex)].reset();
    if (strPath.IsEmpty())
        return;
    auto pEntry = std::make_unique<CPageImageEntry>();
    pEntry->path = strPath;
    pEntry->page = nPage;
    m_entries[size_t(nIndex)] = std::move(pEntry);
}

void CPageImageList::AppendFrom(CPageImageList& other)
{
    for (auto& pEntry : other.m_entries)
        m_entries.push_back(std::move(pEntry));
}

void CPageImageList::Read(CRozReader* pReader)
{
    WORD count = 0;
    pReader->ReadRaw(&count, 2);
    for (int i = 0; i < count && pReader->GetPosition() < pReader->GetSize(); ++i) {
        CString path;
        pReader->ReadCString(&path, STREAM_ENCODING_UTF8);
        WORD page = 0;
        pReader->ReadRaw(&page, 2);
        if (!path.IsEmpty())
            SetEntry(i, path, page);
    }
}

void CPageImageList::Write(CRozWriter* pWriter) const
{
    const WORD count = WORD(m_entries.size());
    pWriter->WriteRaw(&count, 2);
    for (int i = 0; i < count; ++i) {
        const CPageImageEntry* pEntry = m_entries[size_t(i)].get();
        pWriter->WriteCString(pEntry != nullptr ? pEntry->path : CString(), STREAM_ENCODING_UTF8);
        const WORD page = pEntry != nullptr ? WORD(pEntry->page) : 0;
        pWriter->WriteRaw(&page, 2);
    }
}

} // namespace qv
