// Cuts network inputs out of engraved pages with the engine's own crop and
// fit, so that training sees exactly what the program will classify.
//
//   glyphon_crops <job file> <output folder> <suffix>
//
// The job file lists pages and their windows:
//   page <grey page.pgm> <group>
//   <network> <class index> <x> <y> <width> <height> <rotation, 1/10 degree> <morph> <noise> <seed>
// morph -1 thins the ink by one pixel, +1 thickens it; noise is the sigma of
// grey noise added to the window. Each network's samples go to
// <output folder>/<network>.<suffix>.glys.

#include "SampleFile.h"

#include "Recognition/Glyphon/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

using glyphon::Image;
using glyphon::SymbolBox;
using namespace glyphon::trainer;

namespace {

// Returns null for a file that cannot be opened, a header other than 8-bit binary P5, or pixel
// data that ends early.
std::unique_ptr<Image> ReadPgm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Extraction stops before the single whitespace byte that ends the header; left unread, it
    // would become the first pixel and shift the whole page by one.
    in.get();
    if (!in || magic != "P5" || width <= 0 || height <= 0 || maxval != 255)
        return nullptr;
    auto image = std::make_unique<Image>(std::uint32_t(width), std::uint32_t(height), Image::FormatGray);
    in.read(reinterpret_cast<char*>(image->Data()), std::streamsize(width) * height);
    return in ? std::move(image) : nullptr;
}

// Bilinear mix of the four pixels around a point: x = 10.25 takes 0.75 of column 10 and 0.25 of
// column 11.
float PageSample(const Image& page, float x, float y)
{
    // Floor, not a plain cast, keeps the fractions in 0..1 left of and above the page: -0.25 gives
    // pixel -1 and fraction 0.75.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) -> float {
        if (px < 0 || py < 0 || px >= int(page.Width()) || py >= int(page.Height()))
            return 0.0f; // black outside the page, as the engine's crop
        return page.At(std::uint32_t(px), std::uint32_t(py));
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// The window's pixels after rotation about its centre, a one-pixel change of
// stroke thickness and grey noise.
std::unique_ptr<Image> AugmentedWindow(const Image& page, const SymbolBox& box, int rotation, int morph, int noise,
                                       std::uint32_t seed)
{
    // The extra pixel on each side gives the thickness step real neighbours at the window's edge;
    // the final crop removes it again.
    const int margin = 1;
    const int w = box.width + 2 * margin, h = box.height + 2 * margin;
    Image local(std::uint32_t(w), std::uint32_t(h), Image::FormatGray);
    const float angle = float(rotation) / 10.0f * 3.14159265f / 180.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Centre in pixel coordinates: x = 10 with width 5 gives 12, the middle pixel; width 4 gives
    // 11.5, between two.
    const float cx = box.x + (box.width - 1) / 2.0f, cy = box.y + (box.height - 1) / 2.0f;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Each target pixel looks up its rotated source point on the page, so the turned
            // window has no holes and its corners are filled from the surroundings.
            const float dx = box.x - margin + i - cx, dy = box.y - margin + j - cy;
            const float v = PageSample(page, cx + dx * c - dy * s, cy + dx * s + dy * c);
            local.At(std::uint32_t(i), std::uint32_t(j)) = std::uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
        }
    }
    // The result goes to a copy while neighbours are read from local; changed in place, the ink
    // would spread further than one pixel.
    Image shaped(local);
    if (morph != 0) {
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                int best = local.At(std::uint32_t(i), std::uint32_t(j));
                for (int dj = -1; dj <= 1; ++dj)
                    for (int di = -1; di <= 1; ++di) {
                        if (std::abs(di) + std::abs(dj) != 1)
                            continue;
                        const int x = std::clamp(i + di, 0, w - 1), y = std::clamp(j + dj, 0, h - 1);
                        const int v = local.At(std::uint32_t(x), std::uint32_t(y));
                        // Only the sign of morph matters: a larger value still moves the edge by
                        // one pixel.
                        best = morph > 0 ? std::min(best, v) : std::max(best, v); // ink is dark
                    }
                shaped.At(std::uint32_t(i), std::uint32_t(j)) = std::uint8_t(best);
            }
        }
    }
    if (noise > 0) {
        // A generator per window, seeded from its job line, makes the noise independent of the
        // other windows and their order.
        std::mt19937 random(seed);
        std::normal_distribution<float> gauss(0.0f, float(noise));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const float v = shaped.At(std::uint32_t(i), std::uint32_t(j)) + gauss(random);
                shaped.At(std::uint32_t(i), std::uint32_t(j)) = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
    }
    return shaped.CropFitInto({margin, margin, box.width, box.height}, 29, 29);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: glyphon_crops <job file> <output folder> <suffix>\n";
        return 2;
    }
    std::ifstream job(argv[1]);
    if (!job) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    // Samples are held in memory until the whole job is read, so a bad line or page ends the run
    // before any sample file is written.
    std::map<std::string, std::vector<Sample>> byNetwork;
    std::unique_ptr<Image> page;
    std::uint16_t group = 0;
    std::string line;
    long windows = 0;
    while (std::getline(job, line)) {
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first))
            continue;
        if (first == "page") {
            std::string path;
            int g = 0;
            fields >> path >> g;
            page = ReadPgm(path);
            group = std::uint16_t(g);
            if (!page) {
                std::cerr << "cannot read page " << path << "\n";
                return 1;
            }
            continue;
        }
        int label = 0, rotation = 0, morph = 0, noise = 0;
        SymbolBox box;
        std::uint32_t seed = 0;
        // A window needs a page line before it, and all nine fields after the network name must
        // parse.
        if (!(fields >> label >> box.x >> box.y >> box.width >> box.height >> rotation >> morph >> noise >> seed) || !page) {
            std::cerr << "bad window line: " << line << "\n";
            return 1;
        }
        // Empty or oversized windows are skipped without a message and are missing from the
        // printed count.
        if (box.width <= 0 || box.height <= 0 || box.width > 4000 || box.height > 4000)
            continue;
        // An unchanged window is cropped straight from the page, without resampling it first; its
        // seed is then unused.
        const std::unique_ptr<Image> input = (rotation == 0 && morph == 0 && noise == 0)
            ? page->CropFitInto(box, 29, 29)
            : AugmentedWindow(*page, box, rotation, morph, noise, seed);
        Sample sample;
        sample.label = std::uint16_t(label);
        sample.group = group;
        std::copy(input->Data(), input->Data() + 29 * 29, sample.pixels.begin());
        byNetwork[first].push_back(sample);
        ++windows;
    }
    for (const auto& [network, samples] : byNetwork) {
        std::string error;
        // The output folder must exist, since opening a file does not create it. A failure here
        // leaves the networks already written in place.
        if (!WriteSamples(std::string(argv[2]) + "/" + network + "." + argv[3] + ".glys", samples, error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    std::cout << windows << " windows\n";
    return 0;
}
