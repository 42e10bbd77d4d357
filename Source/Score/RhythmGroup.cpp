/*
 * Packs chords and rests into two-byte symbols and turns a string of such symbols into words. The
 * letter's case alone carries the kind, note or rest, from the packing to the description, which
 * counts equal symbols and so loses their order in the group.
 */
#include "Score/RhythmGroup.h"

#include "Score/DurationChunk.h"

#include <map>
#include <string>

namespace qv {

namespace {

// The string-table words: a duration letter's value added to these gives
// 25101 "double" ... 25109 "128th" for both kinds of letter.
constexpr UINT kRhythmRestWordBase = 25004;
constexpr UINT kRhythmNoteWordBase = 25036;
constexpr UINT kRhythmWordNote = 25110;
constexpr UINT kRhythmWordNotes = 25111;
constexpr UINT kRhythmWordRest = 25112;
constexpr UINT kRhythmWordRests = 25113;
constexpr UINT kRhythmWordDotted = 25114;
constexpr UINT kRhythmWordAnd = 25129;

CString RhythmWord(UINT nID)
{
    CString strWord;
    strWord.LoadString(nID);
    return strWord;
}

} // namespace

void AppendRhythmCodeParts(CString& strCode, bool bRest, int nDurationCode, int nDots)
{
    // The letters start one past 64 or 96, so a quarter note without dots is "D0" and an eighth
    // rest with one dot "e1". The dots take a single digit.
    const char letter[3] = {char((bRest ? 96 : 64) + nDurationCode), char('0' + nDots), '\0'};
    strCode += letter;
}

void AppendRhythmCode(CString& strCode, const CChunk* pChunk)
{
    // A null chunk fails the cast as well and appends nothing.
    const auto* pDuration = dynamic_cast<const CDurationChunk*>(pChunk);
    if (pDuration == nullptr)
        return;
    AppendRhythmCodeParts(strCode, pDuration->GetTag() == TAG_REST, pDuration->GetDurationCode(),
                          pDuration->GetDots());
}

CString DescribeRhythmGroup(const CString& strCode)
{
    // Each distinct symbol with how often it occurs, in byte order: upper
    // case (notes) before lower case (rests), longer values first.
    std::map<std::string, int> counts;
    const std::string code(strCode.GetString());
    // A lone byte at the end is left out.
    for (std::size_t i = 0; i + 1 < code.size(); i += 2)
        ++counts[code.substr(i, 2)];

    CString strResult;
    std::size_t nEntry = 0;
    for (const auto& [symbol, nCount] : counts) {
        // Two symbols are joined by "and" alone; with three, a comma follows the first.
        if (nEntry > 0)
            strResult += nEntry + 1 == counts.size() ? " " + RhythmWord(kRhythmWordAnd) + " " : CString(", ");
        const auto letter = static_cast<unsigned char>(symbol[0]);
        const bool bRest = letter >= 'a';
        // "E1" gives 25036 + 69 = 25105 and "e0" gives 25004 + 101, the same word.
        strResult += RhythmWord((bRest ? kRhythmRestWordBase : kRhythmNoteWordBase) + letter) + " ";
        // One dot or several give the same word.
        if (symbol[1] > '0')
            strResult += RhythmWord(kRhythmWordDotted) + " ";
        if (bRest)
            strResult += RhythmWord(nCount > 1 ? kRhythmWordRests : kRhythmWordRest);
        else
            strResult += RhythmWord(nCount > 1 ? kRhythmWordNotes : kRhythmWordNote);
        ++nEntry;
    }
    return strResult;
}

} // namespace qv
