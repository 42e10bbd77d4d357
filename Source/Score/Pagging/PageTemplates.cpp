#include "Score/Pagging/PageTemplates.h"

#include "Score/RozStream.h"

#include <algorithm>

namespace qv {

namespace {

// The fewest bytes a page-layout record of a part record takes: size,
// 16-bit margins, paper, orientation, an empty string and the variant.
constexpr int kSmallestPageRecord = 4 + 4 + 4 * 2 + 1 + 1 + 2 + 1;

} // namespace

bool CPageTemplate::Equals(const CPageTemplate& other) const
{
    return width == other.width && height == other.height && topMargin == other.topMargin
           && bottomMargin == other.bottomMargin && leftMargin == other.leftMargin
           && rightMargin == other.rightMargin && paperKind == other.paperKind && topAdjust == other.topAdjust
           && bottomAdjust == other.bottomAdjust && leftAdjust == other.leftAdjust
           && rightAdjust == other.rightAdjust && orientation == other.orientation && name == other.name;
}

void CPageTemplate::Read(CRozReader* pReader, bool bInPartRecord)
{
    const bool bOldPart = bInPartRecord && pReader->GetVersion() < kFirstAdjustedVersion;
    width = ReadScalar<int>(pReader);
    height = ReadScalar<int>(pReader);
    for (int* pMargin : {&topMargin, &bottomMargin, &leftMargin, &rightMargin})
        *pMargin = bOldPart ? ReadScalar<WORD>(pReader) : ReadScalar<int>(pReader);
    paperKind = ReadScalar<BYTE>(pReader);
    orientation = ReadScalar<BYTE>(pReader);
    pReader->ReadCString(&name, STREAM_ENCODING_UTF8);
    variant = ReadScalar<BYTE>(pReader);
    if (!bOldPart) {
        topAdjust = ReadScalar<int>(pReader);
        bottomAdjust = ReadScalar<int>(pReader);
    }
    if (pReader->GetVersion() >= kFirstSideAdjustedVersion) {
        leftAdjust = ReadScalar<int>(pReader);
        rightAdjust = ReadScalar<int>(pReader);
    }
}

void CPageTemplate::Write(CRozWriter* pWriter) const
{
    for (int value : {width, height, topMargin, bottomMargin, leftMargin, rightMargin})
        WriteScalar<int>(pWriter, value);
    WriteScalar(pWriter, BYTE(paperKind));
    WriteScalar(pWriter, BYTE(orientation));
    pWriter->WriteCString(name, STREAM_ENCODING_UTF8);
    WriteScalar(pWriter, BYTE(variant));
    for (int value : {topAdjust, bottomAdjust, leftAdjust, rightAdjust})
        WriteScalar<int>(pWriter, value);
}

bool CPageTemplates::Equals(const CPageTemplates& other) const
{
    if (m_nMode != other.m_nMode || m_nPaperKind != other.m_nPaperKind || m_nOrientation != other.m_nOrientation
        || m_pages.size() != other.m_pages.size())
        return false;
    for (int i = 0; i < kVariantCount; ++i) {
        if (!m_variants[i].Equals(other.m_variants[i]))
            return false;
    }
    return std::equal(m_pages.begin(), m_pages.end(), other.m_pages.begin(),
                      [](const CPageTemplate& a, const CPageTemplate& b) { return a.Equals(b); });
}

const CPageTemplate& CPageTemplates::GetTemplate(int nSlot) const
{
    return m_variants[nSlot >= 0 && nSlot < kVariantCount ? nSlot : 0];
}

void CPageTemplates::SetVariant(int nSlot, const CPageTemplate& pageTemplate)
{
    if (nSlot < 0 || nSlot >= kVariantCount)
        return;
    m_variants[nSlot] = pageTemplate;
    m_variants[nSlot].variant = nSlot;
}

void CPageTemplates::Read(CRozReader* pReader)
{
    m_nMode = ReadScalar<WORD>(pReader);
    m_nPaperKind = ReadScalar<WORD>(pReader);
    m_nOrientation = ReadScalar<WORD>(pReader);
    for (CPageTemplate& variant : m_variants)
        variant.Read(pReader, true);
    DWORD count = 0;
    pReader->ReadRaw(&count, 4);
    const DWORD room = DWORD(std::max(0, pReader->GetSize() - pReader->GetPosition())) / kSmallestPageRecord;
    m_pages.resize(std::min(count, room));
    for (CPageTemplate& page : m_pages)
        page.Read(pReader, true);
}

void CPageTemplates::Write(CRozWriter* pWriter) const
{
    WriteScalar(pWriter, WORD(m_nMode));
    WriteScalar(pWriter, WORD(m_nPaperKind));
    WriteScalar(pWriter, WORD(m_nOrientation));
    for (const CPageTemplate& variant : m_variants)
        variant.Write(pWriter);
    const DWORD count = DWORD(m_pages.size());
    pWriter->WriteRaw(&count, 4);
    for (const CPageTemplate& page : m_pages)
        page.Write(pWriter);
}

} // namespace qv
