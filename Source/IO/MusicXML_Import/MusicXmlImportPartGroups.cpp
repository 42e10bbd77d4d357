// The part list's groups: the brackets, sub-brackets and braces that join
// parts on the page, and the barlines that run through a group.
#include "IO/MusicXML_Import/MusicXmlElements.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <vector>

namespace qv {

using namespace musicxml;

namespace {

// The three bits of one kind of group: member, first and last.
struct GroupBits {
    int member, first, last;
};
constexpr GroupBits kBracketBits{CStaff::FLAG_BRACKET_GROUP, CStaff::FLAG_BRACKET_FIRST, CStaff::FLAG_BRACKET_LAST};
constexpr GroupBits kSubBracketBits{CStaff::FLAG_SUB_BRACKET, CStaff::FLAG_SUB_BRACKET_FIRST,
                                    CStaff::FLAG_SUB_BRACKET_LAST};
constexpr GroupBits kInnerSubBracketBits{CStaff::FLAG_INNER_SUB_BRACKET, CStaff::FLAG_INNER_SUB_BRACKET_FIRST,
                                         CStaff::FLAG_INNER_SUB_BRACKET_LAST};
constexpr GroupBits kBraceBits{CStaff::FLAG_GRAND_STAFF, CStaff::FLAG_GRAND_STAFF_FIRST, CStaff::FLAG_GRAND_STAFF_LAST};

int AllBits(const GroupBits& bits)
{
    return bits.member | bits.first | bits.last;
}

// Groups of one kind that overlap without nesting (a damaged part list)
// leave staves of a group without its first or last: such staves lose the
// kind's bits, so that every group left runs from a first to a last.
void KeepWholeGroups(const std::vector<CStaff*>& staves, const GroupBits& bits)
{
    const auto clear = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            staves[i]->SetFlags(staves[i]->GetFlags() & ~AllBits(bits));
    };
    size_t start = 0;
    bool bOpen = false;
    for (size_t i = 0; i < staves.size(); ++i) {
        const int flags = staves[i]->GetFlags();
        if ((flags & bits.member) == 0 || (flags & bits.first) != 0) {
            if (bOpen)
                clear(start, i);
            bOpen = false;
        }
        if ((flags & bits.member) == 0)
            continue;
        if ((flags & bits.first) != 0) {
            start = i;
            bOpen = true;
        }
        if (!bOpen)
            clear(i, i + 1);
        else if ((flags & bits.last) != 0)
            bOpen = false;
    }
    if (bOpen)
        clear(start, staves.size());
}

} // namespace

void CMusicXmlImporter::ReadPartGroup(const CQVXmlElement* pElement)
{
    CString strType;
    CString strNumber = "1";
    pElement->GetAttribute("type", &strType);
    pElement->GetAttribute("number", &strNumber);
    if (strType == "start") {
        PartGroup group;
        group.nFirst = m_partRecords.size();
        group.strNumber = strNumber;
        if (const CQVXmlElement* pSymbol = FindLastChild(pElement, "group-symbol"))
            group.strSymbol = pSymbol->GetText();
        if (const CQVXmlElement* pBarline = FindLastChild(pElement, "group-barline"))
            group.bBarline = pBarline->GetText() == "yes";
        // A display element's text stands for the name where it gives one;
        // print-object="no" hides the name.
        const auto text = [pElement](const char* pszName, const char* pszDisplay) {
            CString strPrint;
            const CQVXmlElement* pName = FindLastChild(pElement, pszName);
            if (pName != nullptr && pName->GetAttribute("print-object", &strPrint) && strPrint == "no")
                return CString();
            CString strText = pName != nullptr ? pName->GetText() : CString();
            if (const CQVXmlElement* pDisplay = FindLastChild(pElement, pszDisplay)) {
                CString strShown;
                for (const CQVXmlElement* p = pDisplay->GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
                    if (p->IsNamed("display-text"))
                        strShown += p->GetText();
                }
                if (!strShown.IsEmpty())
                    strText = strShown;
            }
            strText.TrimLeft();
            strText.TrimRight();
            return strText;
        };
        group.strName = text("group-name", "group-name-display");
        group.strAbbreviation = text("group-abbreviation", "group-abbreviation-display");
        m_partGroups.push_back(group);
    } else if (strType == "stop") {
        // The latest open group of the number ends after the last part listed.
        for (auto it = m_partGroups.rbegin(); it != m_partGroups.rend(); ++it) {
            if (it->bOpen && it->strNumber == strNumber) {
                it->bOpen = false;
                it->nLast = m_partRecords.size();
                break;
            }
        }
    }
}

void CMusicXmlImporter::ApplyPartGroups()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    const std::vector<CStaff*>& staves = pManager->GetStaves();
    if (staves.empty())
        return;
    // The part record of every staff, and each record's first and last staff.
    std::vector<size_t> recordOfStaff(staves.size(), m_partRecords.size());
    std::vector<std::pair<int, int>> staffRange(m_partRecords.size(), {-1, -1});
    for (size_t r = 0; r < m_partRecords.size(); ++r) {
        for (const auto& pEntry : m_partRecords[r]->staves) {
            if (pEntry == nullptr || pEntry->pStaff == nullptr)
                continue;
            const int index = pEntry->pStaff->GetIndex();
            if (index < 0 || size_t(index) >= staves.size())
                continue;
            recordOfStaff[size_t(index)] = r;
            auto& [first, last] = staffRange[r];
            first = first < 0 ? index : std::min(first, index);
            last = std::max(last, index);
        }
    }
    // Groups still open at the end of the list reach its last part; the
    // staves a group spans, from its first part's first to its last's last.
    struct Span {
        const PartGroup* pGroup;
        int first;
        int last;
    };
    std::vector<Span> spans;
    for (const PartGroup& group : m_partGroups) {
        const size_t end = group.bOpen ? m_partRecords.size() : group.nLast;
        int first = -1;
        int last = -1;
        for (size_t r = group.nFirst; r < end && r < m_partRecords.size(); ++r) {
            if (staffRange[r].first < 0)
                continue;
            first = first < 0 ? staffRange[r].first : std::min(first, staffRange[r].first);
            last = std::max(last, staffRange[r].second);
        }
        if (first >= 0)
            spans.push_back({&group, first, last});
    }
    const auto isBracket = [](const Span& span) {
        return span.pGroup->strSymbol == "bracket" || span.pGroup->strSymbol == "square"
               || span.pGroup->strSymbol == "line";
    };
    const auto setGroup = [&](int first, int last, const GroupBits& bits) {
        for (int i = first; i <= last; ++i) {
            int flags = staves[size_t(i)]->GetFlags() & ~AllBits(bits);
            flags |= bits.member | (i == first ? bits.first : 0) | (i == last ? bits.last : 0);
            staves[size_t(i)]->SetFlags(flags);
        }
    };
    // A group's name stands beside the sign that marks the group; a group
    // drawn with no sign has nothing to stand beside.
    const auto nameGroup = [&](const Span& span) {
        if (span.pGroup->strName.IsEmpty() && span.pGroup->strAbbreviation.IsEmpty())
            return;
        staves[size_t(span.first)]->SetGroupLabel(
            {span.pGroup->strName, span.pGroup->strAbbreviation, staves[size_t(span.last)]->GetId()});
    };
    for (size_t k = 0; k < spans.size(); ++k) {
        const Span& span = spans[k];
        if (span.pGroup->strSymbol == "brace") {
            // A brace over several staves; one over a single staff is no
            // grand staff.
            if (span.last > span.first) {
                for (int i = span.first; i <= span.last; ++i)
                    staves[size_t(i)]->SetFlags(staves[size_t(i)]->GetFlags() & ~AllBits(kBraceBits));
                setGroup(span.first, span.last, kBraceBits);
                nameGroup(span);
            }
            continue;
        }
        if (!isBracket(span))
            continue;
        // The outermost brackets are the score's brackets; a bracket inside
        // one (and a plain line) is drawn as a thin sub-bracket, and one
        // inside that (a section of a section) as a sub-bracket left of it.
        // A bracket counts the brackets around it (one inside a line only is
        // still a score's bracket); a line stands at least one level in, and
        // one more for each line around it.
        const bool bLine = span.pGroup->strSymbol == "line";
        int brackets = 0;
        int lines = 0;
        for (size_t j = 0; j < spans.size(); ++j) {
            const Span& other = spans[j];
            const bool bCovers = other.first <= span.first && span.last <= other.last;
            const bool bSame = other.first == span.first && other.last == span.last;
            if (j != k && isBracket(other) && bCovers && (!bSame || j < k))
                ++(other.pGroup->strSymbol == "line" ? lines : brackets);
        }
        const int depth = bLine ? std::max(brackets, 1) + lines : brackets;
        setGroup(span.first, span.last, depth == 0 ? kBracketBits : depth == 1 ? kSubBracketBits : kInnerSubBracketBits);
        nameGroup(span);
    }
    for (const GroupBits& bits : {kBracketBits, kSubBracketBits, kInnerSubBracketBits, kBraceBits})
        KeepWholeGroups(staves, bits);
    // Barlines join two neighbouring staves of one part, and two of
    // different parts when the innermost group that holds both asks for it.
    for (size_t i = 0; i + 1 < staves.size(); ++i) {
        const size_t a = recordOfStaff[i];
        const size_t b = recordOfStaff[i + 1];
        bool bJoined = a == b && a < m_partRecords.size();
        if (!bJoined) {
            const Span* pInnermost = nullptr;
            for (const Span& span : spans) {
                if (span.first <= int(i) && int(i) + 1 <= span.last
                    && (pInnermost == nullptr || span.last - span.first < pInnermost->last - pInnermost->first))
                    pInnermost = &span;
            }
            bJoined = pInnermost != nullptr && pInnermost->pGroup->bBarline;
        }
        CStaff* pUpper = staves[i];
        CStaff* pLower = staves[i + 1];
        if (bJoined) {
            pUpper->SetFlags((pUpper->GetFlags() & ~CStaff::FLAG_BARLINE_LAST) | CStaff::FLAG_BARLINE_GROUP);
            pLower->SetFlags((pLower->GetFlags() & ~CStaff::FLAG_BARLINE_FIRST) | CStaff::FLAG_BARLINE_GROUP);
        } else {
            pUpper->SetFlags(pUpper->GetFlags() | CStaff::FLAG_BARLINE_GROUP | CStaff::FLAG_BARLINE_LAST);
            pLower->SetFlags(pLower->GetFlags() | CStaff::FLAG_BARLINE_GROUP | CStaff::FLAG_BARLINE_FIRST);
        }
    }
    staves.front()->SetFlags(staves.front()->GetFlags() | CStaff::FLAG_BARLINE_FIRST);
    staves.back()->SetFlags(staves.back()->GetFlags() | CStaff::FLAG_BARLINE_LAST);
}

} // namespace qv
