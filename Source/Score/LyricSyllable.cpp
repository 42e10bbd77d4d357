/*
 * Stores one syllable of a lyric line, joins and measures it, and turns it into MIDI text. Read
 * and Write share one byte layout that starts with the empty flag, so a change to one needs the
 * same change in the other. Width is not stored and Append does not remeasure it, so Measure has
 * to run after loading or joining.
 */
#include "Score/LyricSyllable.h"

#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/RozStream.h"
#include "Score/TextLines.h"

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
    // Verse has one byte in the stream, so it must stay within 0 to 255 to read back unchanged.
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
    // The joined syllable ends as the other one does: "glo" with '-' plus "ria" with ' ' gives
    // "gloria" with ' '.
    Separator = other.Separator;
    return true;
}

void LyricSyllable::Measure(CDC* pDC, const CETextStyleMgr* pStyles)
{
    if (Text == "_" || Text == "-") {
        Width = 0;
        return;
    }
    const CTextLines lines(Text, TEXT_STYLE_LYRIC);
    CTextDataDrawer drawer(pDC, &lines, pStyles, 100.0, 1);
    Width = drawer.GetMaxLineWidth();
}

CString LyricSyllable::GetMidiText() const
{
    if (IsContinuation())
        return CString();
    CString text = Text;
    if (Separator != '-' && Separator != '_')
        text += Separator;
    return text;
}

} // namespace qv
