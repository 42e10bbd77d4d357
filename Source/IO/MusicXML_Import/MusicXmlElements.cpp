/*
 * Turns the text of MusicXML elements into bounded numbers, steps and pitches, and finds direct
 * children by name. The readers settle odd input by clamping or falling back rather than reporting
 * an error; ReadDuration and ReadSmallNumber narrow what ReadNumber returns.
 */
#include "IO/MusicXML_Import/MusicXmlElements.h"

#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

namespace qv::musicxml {

int ReadNumber(const char* pszText)
{
    if (pszText == nullptr)
        return 0;
    const char* p = pszText;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Held one above INT_MAX so that "-2147483648" still reaches INT_MIN, while the same
        // digits without a sign are clamped to INT_MAX below. The cap at each digit also keeps the
        // 64-bit value from overflowing on long input.
        value = std::min<int64_t>(value * 10 + (*p++ - '0'), int64_t(INT_MAX) + 1);
    }
    if (bNegative)
        value = -value;
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

int ReadDuration(const char* pszText)
{
    return std::clamp(ReadNumber(pszText), 0, CMusicXmlImporter::kMaxDuration);
}

int ReadSmallNumber(const char* pszText)
{
    return std::clamp(ReadNumber(pszText), -1000, 1000);
}

int StepOfLetter(const CString& strText, int nPrevious)
{
    static const char kLetters[] = "CDEFGAB";
    if (strText.GetLength() == 1) {
        for (int i = 0; i < 7; ++i) {
            if (strText[0] == kLetters[i])
                return i;
        }
    }
    return nPrevious;
}

int MidiPitch(int nStep, int nAlter, int nOctave)
{
    static const int kStepSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    // F sharp in octave 3 is step 3, alteration 1: 48 + 5 + 1 = 54. The result is not limited to
    // 0..127.
    return 12 * (nOctave + 1) + kStepSemitones[std::clamp(nStep, 0, 6)] + nAlter;
}

int AddToPosition(int nPosition, int nDelta)
{
    // The sum is formed in 64 bits before clamping, so it cannot wrap.
    constexpr int64_t kLimit = int64_t(1) << 28;
    return int(std::clamp<int64_t>(int64_t(nPosition) + nDelta, -kLimit, kLimit));
}

const CQVXmlElement* FindFirstChild(const CQVXmlElement* pElement, const char* pszName)
{
    for (const CQVXmlElement* p = pElement->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
        if (p->IsNamed(pszName))
            return p;
    }
    return nullptr;
}

const CQVXmlElement* FindLastChild(const CQVXmlElement* pElement, const char* pszName)
{
    const CQVXmlElement* pFound = nullptr;
    for (const CQVXmlElement* p = pElement->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
        if (p->IsNamed(pszName))
            pFound = p;
    }
    return pFound;
}

} // namespace qv::musicxml
