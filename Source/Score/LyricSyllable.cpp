#include "Score/LyricSyllable.h"

#include "Score/RozStream.h"

namespace qv {

LyricSyllable::LyricSyllable(const CString& strText, char cSeparator, int nVerse)
    : Text(strText)
    , Separator(cSeparator)
    , Verse(nVerse)
    , IsEmpty(strText.IsEmpty())
{
}

void LyricSyllable::Read(CRozReader* pReader)
{
    BYTE flag = 0;
    pReader->ReadRaw(&flag, 1);
    if (flag == 1) {
        IsEmpty = true;
        return;
    }
    BYTE verse = 0;
    BYTE separator = 0;
    pReader->ReadRaw(&verse, 1);
    pReader->ReadRaw(&separator, 1);
    pReader->ReadCString(&Text, STREAM_ENCODING_UTF8);
    Verse = verse;
    Separator = char(separator);
    IsEmpty = false;
}

void LyricSyllable::Write(CRozWriter* pWriter) const
{
    const BYTE flag = IsEmpty ? 1 : 0;
    pWriter->WriteRaw(&flag, 1);
    if (IsEmpty)
        return;
    const BYTE verse = BYTE(Verse);
    const BYTE separator = BYTE(Separator);
    pWriter->WriteRaw(&verse, 1);
    pWriter->WriteRaw(&separator, 1);
    pWriter->WriteCString(Text, STREAM_ENCODING_UTF8);
}

bool LyricSyllable::Append(const LyricSyllable& other)
{
    if (IsEmpty && other.IsEmpty)
        return false;
    if (other.IsEmpty)
        return true;
    if (IsEmpty) {
        *this = other;
        return true;
    }
    Text += other.Text;
    Separator = other.Separator;
    return true;
}

} // namespace qv
