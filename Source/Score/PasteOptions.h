// PasteOptions: how a paste brings clipboard material into a part. The
// clipboard fills it from the paste dialog and passes it down to the
// systems, staves and measures; the flag bytes are what the measures' and
// chunks' own pastes read.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <numeric>
#include <set>

namespace qv {

struct PasteOptions {
    enum Flag {
        // Inserted columns get the new barline on their left, and the left
        // barline (instead of the right one) is pasted onto the target.
        FLAG_BARLINE_LEFT = 0,
        // Every clipboard column becomes a new column.
        FLAG_INSERT_COLUMNS = 1,
        FLAG_INCLUDE_HIDDEN = 2,
        // With FLAG_INSERT_COLUMNS: the time signature and the line spacing
        // and offset come from the clipboard (a paste at a barline).
        FLAG_TIME_AND_LAYOUT = 3,
        // Hidden measures, time signature and layout from the clipboard, no barlines.
        FLAG_WHOLE_COLUMNS = 4,
        FLAG_STAFF_EXTRA = 5,
        // Each target measure is emptied before the clipboard measure lands.
        FLAG_REPLACE = 6,
        FLAG_COUNT = 8
    };
    static constexpr int kTemplates = 256;

    PasteOptions() { std::iota(templateMap, templateMap + kTemplates, 0); }

    bool Has(Flag flag) const { return flags[flag] != 0; }
    // The template a clipboard staff of template t is pasted onto.
    int MapTemplate(int nTemplate) const
    {
        return nTemplate >= 0 && nTemplate < kTemplates ? templateMap[nTemplate] : nTemplate;
    }

    BYTE flags[FLAG_COUNT] = {};
    // Clipboard text style -> target style (filled by the style merge).
    std::map<int, int>* pStyleMap = nullptr;
    // Target styles that pasted objects refer to.
    std::set<int>* pUsedStyles = nullptr;
    // Clipboard instrument template -> target template.
    int templateMap[kTemplates];
    // Non-zero for target templates that pasted staves use.
    int usedTemplates[kTemplates] = {};
    // Per target template: clipboard staves placed in the current column.
    int counters[kTemplates] = {};
};

} // namespace qv
