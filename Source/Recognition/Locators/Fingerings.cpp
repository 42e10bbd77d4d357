/*
 * Small boxes of ink become finger numbers in two stages. FingeringCandidates first puts each box
 * through size, signature and text tests and then the classifier, keeping those that pass as
 * records. AddFingerings later drops the records that belong to tuplets, gives the others a staff,
 * and has CLocMgrFingering judge the list as a whole before items are emitted. The page and its
 * signatures must be set before boxes are added, since a box is tested once, against what is known
 * then.
 */
#include "Recognition/Locators/Fingerings.h"

#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/Tuplets.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace qv {

namespace {

// A dash as the engines write it: UTF-8 from Tesseract, one Mac OS Roman
// byte from the own engine; either counts as "-".
std::string FingeringWordText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\xE2\x80\x94") == 0) {
            out += '-';
            // The loop's own step takes the third byte. A dash thus counts as one character, which
            // the length limits in IsInText rely on.
            i += 2;
        } else if (static_cast<unsigned char>(text[i]) == 0xD1) {
            out += '-';
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Records and signatures of an earlier page stay until Clear. The classifier is kept and called
// from Add, so whatever it refers to must live as long.
void FingeringCandidates::SetPage(int width, int height, int staveCount, Classifier classify, bool hasText,
                                  std::vector<FingeringWord> words)
{
    m_width = width;
    m_height = height;
    m_staves = staveCount;
    m_classify = std::move(classify);
    m_hasText = hasText;
    m_words = std::move(words);
}

void FingeringCandidates::AddSignature(int staff, int left, int right)
{
    m_signatures.push_back({staff, left, right});
}

void FingeringCandidates::Clear()
{
    m_records.clear();
    m_signatures.clear();
    m_words.clear();
    m_classify = nullptr;
    m_hasText = false;
    m_staves = m_width = m_height = 0;
}

bool FingeringCandidates::IsInText(const SizeRect& r) const
{
    // Without text each candidate counts as text, so Add refuses it before the classifier runs.
    if (!m_hasText)
        return true;
    const int64_t area = int64_t(r.width) * r.height;
    if (area <= 0)
        return false;
    for (const FingeringWord& word : m_words) {
        const std::string text = FingeringWordText(word.text);
        const std::size_t n = text.size();
        // A lone character, a rejected one and a short trill's wave may be
        // the digit itself; "3" in a word of up to three characters may be
        // a triplet's.
        if (n < 2 || text[0] == '*' || (text[0] == '~' && n <= 3))
            continue;
        if (n <= 3 && text.find('3') != std::string::npos)
            continue;
        const int64_t w = std::min(r.x + r.width, word.rect.right) - std::max(r.x, word.rect.left);
        const int64_t h = std::min(r.y + r.height, word.rect.bottom) - std::max(r.y, word.rect.top);
        // One word alone must cover three quarters of the box; overlaps are not summed. For a 10
        // by 20 box, 150 shared pixels give 750 and count, 149 give 745 and do not.
        if (w > 0 && h > 0 && w * h * 1000 / area > 749)
            return true;
    }
    return false;
}

bool FingeringCandidates::Add(const SizeRect& r, int staff, int s, int expected)
{
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > m_width ||
        r.y + r.height > m_height || staff < 0 || staff >= m_staves)
        return false;
    // Only the columns are compared: a box far above or below the signature is refused too.
    for (const Signature& sig : m_signatures)
        if (sig.staff == staff && sig.left < r.x + r.width && r.x < sig.right)
            return false;
    // With s = 20 the width may be 5 to 26 and the height 15 to 32, and the box may not be wider
    // than high.
    if (r.width < (s + 2) / 4 || r.width > (13 * s + 5) / 10 || r.height < (3 * s + 2) / 4 ||
        r.height > (16 * s + 1) / 10 || r.width > r.height)
        return false;
    if (IsInText(r))
        return false;
    // The network sees the digit in a square half as big again as its
    // larger side, centred on it.
    const int a = (6 * std::max(r.width, r.height) + 2) / 4;
    const int cx = (2 * r.x + r.width - 1) / 2, cy = (2 * r.y + r.height - 1) / 2;
    const glyphon::SymbolBox probe{cx - a / 2, cy - a / 2, a, a};
    // A square reaching past the page is refused, not clipped. After Clear the classifier is
    // empty, and calling it would throw.
    if (a <= 0 || probe.x < 0 || probe.y < 0 || probe.x + a > m_width || probe.y + a > m_height || !m_classify)
        return false;
    const glyphon::SymbolData result = m_classify(probe);
    if (result.confidence <= 0 || result.code == glyphon::code::None || result.code == glyphon::code::Reject)
        return false;
    const int32_t digit = int32_t(result.code) - int32_t(glyphon::code::Digit0);
    // A negative expected value accepts whatever was read.
    if (expected >= 0 && digit != expected)
        return false;
    m_records.push_back({r.x, r.y, r.width, r.height, digit});
    return true;
}

void CLocMgrFingering::AddFingering(int nStaff, const IntRect& r, int nFinger)
{
    AddValueItem(nStaff, r, nFinger);
}

// All or nothing: the list stays only if at least three of the fingers 1 to 5 occur three times or
// more each. Counts of 4, 3 and 3 keep it; 10 and 9 of just two fingers clear it.
void CLocMgrFingering::Finalize()
{
    std::array<int, 10> counts{};
    for (int i = 0; i < GetCount(); ++i)
        if (const int finger = FingerAt(i); finger >= 0 && finger <= 9)
            ++counts[std::size_t(finger)];
    const auto often = std::count_if(counts.begin() + 1, counts.begin() + 6, [](int n) { return n >= 3; });
    if (often < 3)
        Clear();
}

void CLocMgrFingering::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    const TLocMgrData& item = GetAt(i);
    int64_t heights = 0;
    int n = 0;
    for (int k = 0; k < GetCount(); ++k)
        if (GetAt(k).staff == item.staff) {
            heights += GetAt(k).rect.Height();
            ++n;
        }
    // Twice the mean height of the staff's items, so its numbers share one size: heights 18, 20
    // and 21 give 19, hence 38.
    const int size = n > 0 ? int(heights / n) * 2 : 0;
    builder.EmitFingering(nCursor, item.rect, CString(std::to_string(FingerAt(i)).c_str()), size, 0);
}

bool CLocMgrFingering::IsCoveredBy(const IntRect& r) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const IntRect& box = GetAt(i).rect;
        const int64_t area = int64_t(box.Width()) * box.Height();
        // The share is of the item's own box, at least 60 percent, however large r is.
        if (area > 0 && IntRectOverlapArea(r, box) * 1000 >= 600 * area)
            return true;
    }
    return false;
}

void AddFingerings(const FingeringCandidates& candidates, const CTupletList& tuplets,
                   const std::function<int(const IntRect&)>& nearest, CLocMgrFingering& fingerings)
{
    for (const FingeringCandidates::Record& c : candidates.Records()) {
        const IntRect r{c.x, c.y, c.x + c.width, c.y + c.height};
        if (tuplets.FindTupletAt(r) != nullptr)
            continue;
        // Records carry no staff, so it is chosen here; a negative answer, or no function, drops
        // the candidate.
        if (const int staff = nearest ? nearest(r) : -1; staff >= 0)
            fingerings.AddFingering(staff, r, c.digit);
    }
    // Must follow the loop, as it counts the complete list.
    fingerings.Finalize();
}

} // namespace qv
