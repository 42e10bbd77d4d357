// Connected components of a text area and their text lines: the own text
// engine cuts the area's bilevel image into 8-connected components, drops
// specks and shapes too large to be letters, joins the dots of i, j, colons
// and umlauts to what they belong to, and groups the components into lines
// read from left to right. Each component then goes to the character reader
// as a small image of its own.
//
// Images follow the image library's bilevel convention: a set pixel is ink.
// A component's image holds only its own pixels, set, so that another
// component reaching into its box is not read with it.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"

#include <climits>
#include <list>
#include <memory>
#include <vector>

namespace qv {

class CImage;

struct TextComponent {
    // The bounding box in the source image.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The smallest horizontal gap to a taller component on the left whose
    // box reaches below this one's top, set while joining.
    int gapLeft = INT_MAX;
    // The smallest vertical gap to a component below that covers this one
    // horizontally (at most 100 pixels away).
    int gapBelow = INT_MAX;
    // The dot test's answer: -1 not asked yet, 0 no, 1 yes.
    int dotLike = -1;
    // -1 ordinary, 0 a pair of umlaut dots, > 0 the letter below such a pair
    // (the distance from the dots' top to the letter's top).
    int umlaut = -1;
    // Shared by copies of the record.
    std::shared_ptr<CImage> image;
    int inkCount = 0;

    int Right() const { return x + width - 1; }
    int Bottom() const { return y + height - 1; }
    CRect Box() const { return CRect(x, y, x + width, y + height); }

    // Joins the other component in: the union box, both images (the other's
    // pixels over this one's where the boxes overlap).
    void Absorb(const TextComponent& other);
};

// The 8-connected components of the image's set pixels in scan order; the
// pixels found are cleared in the image. Components wider than 350 or
// taller than 250 pixels are dropped (rules, staves, beams).
std::vector<TextComponent> ExtractComponents(CImage& image);

class TextComponentSet {
public:
    TextComponentSet();
    ~TextComponentSet();
    TextComponentSet(const TextComponentSet&) = delete;
    TextComponentSet& operator=(const TextComponentSet&) = delete;

    // Takes the image over; it is consumed by Run.
    void SetImage(std::unique_ptr<CImage> image);
    // The areas (left, top, right, bottom, top to bottom) components must lie
    // inside whole; none set means the whole image.
    void SetAreas(const std::list<CRect>& areas);
    // Extracts, filters, joins and groups into lines.
    void Run();

    const std::vector<TextComponent>& Components() const { return m_components; }
    const std::vector<std::vector<TextComponent>>& Lines() const { return m_lines; }

    // Whether the component is a round blot (the dot of an i, half of a
    // colon or of an umlaut); cached in the component.
    bool IsDotLike(TextComponent& component) const;

private:
    void FilterByAreas();
    void MeasureGapsBelow();
    void JoinMarks();
    // Tries the joining rules for the later component r on q; true when r
    // was joined into q.
    bool TryJoin(std::size_t q, std::size_t r, int h);
    void MarkUmlautLetter(std::size_t q, std::size_t from);
    void ExtractLines();

    std::unique_ptr<CImage> m_image;
    int m_imageHeight = 0;
    std::vector<TextComponent> m_components;
    std::vector<std::vector<TextComponent>> m_lines;
    std::list<CRect> m_areas;
};

} // namespace qv
