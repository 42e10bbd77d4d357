// omrdev: runs page analysis on TIFF pages and prints what it found.
//
//   omrdev staves PAGE.tif [--page N] [--json]
//
// prints the staves of the page (page N, 1 the first): their lines, the
// breakpoints with the y of every line, spacing, thickness and split flags.
// Exit status: 0 staves found, 3 the page holds no staff of five or more
// lines, 1 analysis failed, 2 usage or file error.
#include "PageContext.h"
#include "TiffPage.h"

#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace qv;

namespace {

int PrintMessage(const char* text, const char* caption, UINT)
{
    std::fprintf(stderr, "omrdev: %s: %s\n", caption, text);
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: omrdev staves PAGE.tif [--page N] [--json]\n");
    return 2;
}

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

const char* ResultName(PageContext::StaveResult result)
{
    switch (result) {
    case PageContext::StaveResult::Found:
        return "found";
    case PageContext::StaveResult::NoStaves:
        return "no-staves";
    default:
        return "failed";
    }
}

void PrintText(const std::string& path, int page, const PageContext& ctx, PageContext::StaveResult result)
{
    const int count = result == PageContext::StaveResult::Found ? ctx.staffTable->staffCount : 0;
    std::printf("%s page %d: %d x %d pixels, %d dpi\n", path.c_str(), page, ctx.info.width, ctx.info.height, ctx.dpi);
    if (result == PageContext::StaveResult::NoStaves) {
        std::printf("no staff of five or more lines: the page is not recognised\n");
        return;
    }
    if (result != PageContext::StaveResult::Found) {
        std::printf("page analysis failed\n");
        return;
    }
    std::printf("%d staves, page line spacing %d\n", count, ctx.pageLineSpacing);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& e = ctx.staffTable->entries[i];
        std::printf("staff %d: %d lines, x %d to %d, spacing %d, thickness %d, split flags 0x%02x, top-line drift %d\n",
                    i, e.breakpoints[0].lineCount, e.left, e.right, e.lineSpacing, e.lineThickness, e.splitFlags,
                    e.topLineDrift);
        for (int k = 0; k < e.breakpointCount; ++k) {
            const StaveBreakpoint& b = e.breakpoints[k];
            std::printf("  x %5d:", b.x);
            for (int j = 0; j < b.lineCount; ++j)
                std::printf(" %d", b.lineY[j]);
            std::printf("\n");
        }
    }
}

void PrintJson(const std::string& path, int page, const PageContext& ctx, PageContext::StaveResult result)
{
    const int count = result == PageContext::StaveResult::Found ? ctx.staffTable->staffCount : 0;
    std::printf("{\"file\": %s, \"page\": %d, \"width\": %d, \"height\": %d, \"dpi\": %d, \"result\": \"%s\", "
                "\"page_line_spacing\": %d, \"staves\": [",
                JsonString(path).c_str(), page, ctx.info.width, ctx.info.height, ctx.dpi, ResultName(result),
                ctx.pageLineSpacing);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& e = ctx.staffTable->entries[i];
        std::printf("%s\n {\"lines\": %d, \"left\": %d, \"right\": %d, \"spacing\": %d, \"thickness\": %d, "
                    "\"split_flags\": %d, \"top_line_drift\": %d, \"breakpoints\": [",
                    i ? "," : "", e.breakpoints[0].lineCount, e.left, e.right, e.lineSpacing, e.lineThickness,
                    e.splitFlags, e.topLineDrift);
        for (int k = 0; k < e.breakpointCount; ++k) {
            const StaveBreakpoint& b = e.breakpoints[k];
            std::printf("%s{\"x\": %d, \"y\": [", k ? ", " : "", b.x);
            for (int j = 0; j < b.lineCount; ++j)
                std::printf("%s%d", j ? ", " : "", b.lineY[j]);
            std::printf("]}");
        }
        std::printf("]}");
    }
    std::printf("]}\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "staves") != 0)
        return Usage();
    std::string path;
    int page = 1;
    bool json = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            page = std::atoi(argv[++i]);
            if (page < 1)
                return Usage();
        } else if (argv[i][0] == '-' || !path.empty()) {
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (path.empty())
        return Usage();

    SetRecognitionMessageHandler(PrintMessage);
    TiffPage tiff;
    std::string error;
    if (!ReadTiffPage(path, page - 1, tiff, error)) {
        std::fprintf(stderr, "omrdev: %s\n", error.c_str());
        return 2;
    }
    PageContext ctx;
    if (!ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits))) {
        std::fprintf(stderr, "omrdev: the page cannot be analysed\n");
        return 2;
    }
    const PageContext::StaveResult result = ctx.FindStaves();
    if (json)
        PrintJson(path, page, ctx, result);
    else
        PrintText(path, page, ctx, result);
    switch (result) {
    case PageContext::StaveResult::Found:
        return 0;
    case PageContext::StaveResult::NoStaves:
        return 3;
    default:
        return 1;
    }
}
