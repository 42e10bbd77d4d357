/*
 * Finds the text for a numeric id by binary search in a constant table filled from the catalogue.
 * The search needs ascending ids, which a compile-time check enforces; the entry found decides
 * whether Qt translates its text.
 */
#include "Mac/MacMFC/Strings/StringTable.h"

#include <algorithm>
#include <array>

#include <QtCore/QObject>

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

namespace {

struct StringTableEntry
{
    StringId id;
    const char* text;  // English source text, UTF-8
    bool translated;   // false: returned as stored
};

constexpr StringTableEntry kStringTable[] = {
#define QV_STRING(id, text) {id, text, true},
#define QV_STRING_UNTRANSLATED(id, text) {id, text, false},
#include "Mac/MacMFC/Strings/StringCatalogue.inc"
#undef QV_STRING
#undef QV_STRING_UNTRANSLATED
};

constexpr bool IdsStrictlyAscend()
{
    for (size_t i = 1; i < std::size(kStringTable); ++i) {
        // Equal neighbours fail too: 5, 5 is rejected just like 7, 5.
        if (kStringTable[i - 1].id >= kStringTable[i].id)
            return false;
    }
    return true;
}
static_assert(IdsStrictlyAscend(), "the string catalogue must list each id once, in ascending order");

const StringTableEntry* FindEntry(StringId nID)
{
    const auto* end = std::end(kStringTable);
    // Gives the first id not below nID: with ids 10 and 20, 15 lands on 20, so equality is still
    // tested below.
    const auto* entry = std::lower_bound(std::begin(kStringTable), end, nID,
                                         [](const StringTableEntry& e, StringId id) { return e.id < id; });
    return (entry != end && entry->id == nID) ? entry : nullptr;
}

} // namespace

CString TranslateStringId(StringId nID)
{
    const StringTableEntry* entry = FindEntry(nID);
    if (!entry)
        return CString();
    if (!entry->translated)
        return CString(entry->text);
    // The English text is itself the lookup key, so rewording it detaches its existing
    // translations; without a translation tr returns it unchanged.
    return CString(QObject::tr(entry->text, nullptr, -1));
}

CString LoadStringText(StringId nID)
{
    CString text;
    text.LoadString(nID);
    return text;
}

} // namespace qv
