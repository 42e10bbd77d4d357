// Cuts an area of the page image into connected components of dark pixels
// (8-connectivity), working column by column on vertical runs.
#pragma once

#include "Recognition/Glyphon/RecogTask.h"
#include "Recognition/Glyphon/SymbolBox.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace glyphon {

// First and last row of a vertical run, both inclusive.
using VerRun = std::pair<std::int32_t, std::int32_t>;

// A component: its runs by column (ascending), sorted by first row.
class VerObject {
public:
    std::map<std::uint32_t, std::vector<VerRun>> columns;

    SymbolBox Bounds() const;
};

using VerObjectList = std::vector<std::shared_ptr<VerObject>>;

class VerScanner : public RecogTask {
public:
    // An area whose four fields are 0 stands for the whole image.
    VerScanner(std::shared_ptr<Image> image, const SymbolBox& area);
    ~VerScanner() override;

    bool Run() override;
    // Moves the components out; afterwards the scanner holds none.
    std::unique_ptr<VerObjectList> TakeComponents();
    const SymbolBox& Area() const { return area_; }

private:
    void BuildColumnRuns();
    void LabelComponents();

    std::vector<std::vector<VerRun>> columns_;
    std::unique_ptr<VerObjectList> components_;
    SymbolBox area_;
};

} // namespace glyphon
