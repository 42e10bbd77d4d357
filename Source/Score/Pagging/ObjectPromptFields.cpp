/*
 * Converts between values stored in the score and the slider positions or list items of the
 * properties dialogs. The conversions are table lookups or plain arithmetic and keep no state, so
 * each pair must stay in agreement for a value to survive opening and closing a dialog. Input
 * outside a table gets a fixed fallback.
 */
#include "Score/Pagging/ObjectPromptFields.h"

#include "Score/DurationChunk.h"
#include "Score/KeySignature.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace qv {

namespace {

constexpr UINT kDynaPropNoneText = 63507; // "None"

constexpr int kArpeggioPropsValues[ArpeggioFields::kPositions] = {0, 32, 64, 96, 128};
constexpr int kArpeggioPropsMiddle = 2;

constexpr int kKeyPropsFlats = CKeySignatureChunk::KIND_FLATS;
constexpr int kKeyPropsSharps = CKeySignatureChunk::KIND_SHARPS;

constexpr int kStemPropsAccidentalCodes[] = {0, 128, 32, 8};
constexpr int kStemPropsDurationCodes[] = {kLongaCode, 1, 2, 3, 4, 5, 6, 7, 8, 9};

} // namespace

DynaChunkFields::DynaChunkFields()
{
    m_strNoneText.LoadString(kDynaPropNoneText);
}

// Only exact table values match: 96 gives position 3, while 50 gives the middle, 2.
int ArpeggioFields::PositionOfValue(int nValue)
{
    for (int i = 0; i < kPositions; ++i) {
        if (kArpeggioPropsValues[i] == nValue)
            return i;
    }
    return kArpeggioPropsMiddle;
}

// Any position outside 0 to 4, negative ones included, gives the last value, 128.
int ArpeggioFields::ValueOfPosition(int nPosition)
{
    return nPosition >= 0 && nPosition < kPositions ? kArpeggioPropsValues[nPosition]
                                                    : kArpeggioPropsValues[kPositions - 1];
}

// Three flats give item 4 and three sharps item 10; a count of 0 gives 7 for either kind.
int KeySignatureFields::IndexOfKey(int nCount, int nKind)
{
    return nKind == kKeyPropsFlats ? kNoAccidentalsIndex - nCount : nCount + kNoAccidentalsIndex;
}

int KeySignatureFields::CountOfIndex(int nIndex)
{
    return std::abs(nIndex - kNoAccidentalsIndex);
}

int KeySignatureFields::KindOfIndex(int nIndex)
{
    return nIndex < kNoAccidentalsIndex ? kKeyPropsFlats : kKeyPropsSharps;
}

int StemFields::AccidentalCodeOfIndex(int nIndex)
{
    return nIndex > 0 && nIndex < int(std::size(kStemPropsAccidentalCodes)) ? kStemPropsAccidentalCodes[nIndex] : 0;
}

int StemFields::DurationCodeOfIndex(int nIndex)
{
    return nIndex >= 0 && nIndex < int(std::size(kStemPropsDurationCodes)) ? kStemPropsDurationCodes[nIndex] : 0;
}

int StemFields::IndexOfDurationCode(int nCode)
{
    const auto* pFound = std::find(std::begin(kStemPropsDurationCodes), std::end(kStemPropsDurationCodes), nCode);
    return pFound != std::end(kStemPropsDurationCodes) ? int(pFound - std::begin(kStemPropsDurationCodes)) : -1;
}

// The search skips item 0 because that is also the answer for an unknown code.
int StemFields::IndexOfAccidentalCode(int nCode)
{
    for (int i = 1; i < int(std::size(kStemPropsAccidentalCodes)); ++i) {
        if (kStemPropsAccidentalCodes[i] == nCode)
            return i;
    }
    return 0;
}

} // namespace qv
