/*
 * Finds connected dark shapes in one sweep from left to right. Run first has BuildColumnRuns turn
 * each image column into vertical runs in columns_, then LabelComponents links the runs of
 * neighbouring columns into VerObject records. The finished components wait in components_ until
 * TakeComponents moves them out, so Run must come first. Their order follows the column in which
 * each shape ended, not reading order.
 */
#include "Recognition/Glyphon/VerScanner.h"

#include <algorithm>
#include <climits>

namespace glyphon {

namespace {

constexpr std::uint8_t kDarkLimit = 170; // samples of 170 or less are ink

// A component that may still grow; touched tells whether the current column has added a run to it.
struct ActiveComponent {
    std::shared_ptr<VerObject> object;
    bool touched = false;
};

// Widening the test by one row lets diagonal neighbours connect: a run on rows 5 to 8 touches one
// on rows 1 to 4, but not one on rows 1 to 3. Using find avoids creating empty columns.
bool Touches(const VerObject& object, std::uint32_t previousColumn, const VerRun& run)
{
    const auto it = object.columns.find(previousColumn);
    if (it == object.columns.end())
        return false;
    for (const VerRun& r : it->second) {
        if (r.second >= run.first - 1 && run.second >= r.first - 1)
            return true;
    }
    return false;
}

// The runs must stay sorted by first row, because Merge and Bounds depend on it.
void InsertRun(std::vector<VerRun>& runs, const VerRun& run)
{
    const auto at = std::find_if(runs.begin(), runs.end(), [&](const VerRun& r) { return r.first >= run.first; });
    runs.insert(at, run);
}

// Moves B's runs into A; on equal first rows A's run comes first.
void Merge(VerObject& a, const VerObject& b)
{
    for (const auto& [column, runs] : b.columns) {
        std::vector<VerRun>& target = a.columns[column];
        std::vector<VerRun> merged;
        merged.reserve(target.size() + runs.size());
        std::merge(target.begin(), target.end(), runs.begin(), runs.end(), std::back_inserter(merged),
                   [](const VerRun& x, const VerRun& y) { return x.first < y.first; });
        target = std::move(merged);
    }
}

} // namespace

// Takes the width from the outer map keys and the height from the first and last run of each
// column. Columns 3 to 7 with rows 10 to 19 give a 5 by 10 box. Without columns the result is a
// default box; with empty columns only, the height is 0.
SymbolBox VerObject::Bounds() const
{
    if (columns.empty())
        return {};
    const std::uint32_t first = columns.begin()->first;
    const std::uint32_t last = columns.rbegin()->first;
    std::int32_t top = INT_MAX;
    std::int32_t bottom = INT_MIN;
    for (const auto& [column, runs] : columns) {
        if (runs.empty())
            continue;
        top = std::min(top, runs.front().first);
        bottom = std::max(bottom, runs.back().second);
    }
    if (top > bottom)
        return {std::int32_t(first), 0, std::int32_t(last - first + 1), 0};
    return {std::int32_t(first), top, std::int32_t(last - first + 1), bottom - top + 1};
}

VerScanner::VerScanner(std::shared_ptr<Image> image, const SymbolBox& area) : RecogTask(std::move(image)), area_(area)
{
    // The whole image is substituted only if there is one; otherwise the area stays empty and the
    // scan finds nothing.
    if (area_.x == 0 && area_.y == 0 && area_.width == 0 && area_.height == 0 && image_) {
        area_.width = std::int32_t(image_->Width());
        area_.height = std::int32_t(image_->Height());
    }
}

VerScanner::~VerScanner() = default;

bool VerScanner::Run()
{
    // Starting afresh allows repeated runs, and LabelComponents needs the new list to exist even
    // if no pixel is dark.
    columns_.clear();
    components_ = std::make_unique<VerObjectList>();
    BuildColumnRuns();
    LabelComponents();
    return true;
}

std::unique_ptr<VerObjectList> VerScanner::TakeComponents()
{
    return std::move(components_);
}

void VerScanner::BuildColumnRuns()
{
    if (!image_ || image_->IsEmpty() || area_.width <= 0 || area_.height <= 0)
        return;
    // Only the part of the area that lies on the image is scanned.
    const long long imageW = image_->Width();
    const long long imageH = image_->Height();
    // The sums are done in 64 bits so that x plus width cannot overflow before it is cut to the
    // image.
    const long long left = std::max<long long>(area_.x, 0);
    const long long right = std::min<long long>((long long)area_.x + area_.width, imageW);
    const long long top = std::max<long long>(area_.y, 0);
    const long long bottom = std::min<long long>((long long)area_.y + area_.height, imageH);
    if (left >= right || top >= bottom)
        return;
    // The index is the absolute image column, so columns left of the area exist but stay empty,
    // and component boxes come out in image coordinates.
    columns_.resize(std::size_t(right));
    for (long long c = left; c < right; ++c) {
        std::vector<VerRun>& runs = columns_[std::size_t(c)];
        bool inRun = false;
        std::int32_t start = 0;
        for (long long r = top; r < bottom; ++r) {
            const bool dark = image_->At(std::uint32_t(c), std::uint32_t(r)) <= kDarkLimit;
            if (dark && !inRun) {
                inRun = true;
                start = std::int32_t(r);
            } else if (!dark && inRun) {
                inRun = false;
                runs.emplace_back(start, std::int32_t(r - 1));
            }
        }
        // Closes a run that reaches the last scanned row, where no light pixel follows to end it.
        if (inRun)
            runs.emplace_back(start, std::int32_t(bottom - 1));
    }
}

// Keeps in active the components that reached the previous column. A run joins the first one it
// touches, and further ones it touches are merged into that one: two arms open to the left become
// one shape at the column that links them.
void VerScanner::LabelComponents()
{
    std::vector<ActiveComponent> active;
    for (std::uint32_t c = 0; c < columns_.size(); ++c) {
        std::vector<ActiveComponent> fresh;
        for (const VerRun& run : columns_[c]) {
            ActiveComponent* receiver = nullptr;
            for (std::size_t i = 0; i < active.size();) {
                // The check for column 0 also keeps the unsigned c - 1 from wrapping around.
                if (c == 0 || !Touches(*active[i].object, c - 1, run)) {
                    ++i;
                    continue;
                }
                if (!receiver) {
                    InsertRun(active[i].object->columns[c], run);
                    active[i].touched = true;
                    receiver = &active[i];
                    ++i;
                    continue;
                }
                Merge(*receiver->object, *active[i].object);
                // The index is saved before the erase and the pointer taken anew after it; i is
                // not advanced, since the next component has moved into its place.
                const std::size_t receiverIndex = std::size_t(receiver - active.data());
                active.erase(active.begin() + std::ptrdiff_t(i));
                receiver = &active[receiverIndex]; // the receiver lies before i
            }
            if (!receiver) {
                auto object = std::make_shared<VerObject>();
                object->columns[c].push_back(run);
                // New components wait outside active, or the sweep below would take them for
                // untouched ones and finish them at once.
                fresh.push_back({std::move(object), false});
            }
        }
        // A component without a run in this column cannot grow any more and is finished. Going
        // backwards keeps the indices still to be visited valid across the erase.
        for (std::size_t i = active.size(); i-- > 0;) {
            if (!active[i].touched) {
                components_->push_back(active[i].object);
                active.erase(active.begin() + std::ptrdiff_t(i));
            }
        }
        for (ActiveComponent& component : active)
            component.touched = false;
        for (ActiveComponent& component : fresh)
            active.push_back(std::move(component));
    }
    // Components reaching the last column have no later column to finish them, so they are added
    // here.
    for (std::size_t i = active.size(); i-- > 0;)
        components_->push_back(active[i].object);
}

} // namespace glyphon
