// Fuzz target: the text engine's trained data file.
//
// The input is a whole data file as the trainer writes it and the program
// reads it: the magic, 133 machines each with its name, counts, support
// vectors and coefficients, then the class ranges and the digit and italic
// models. What parses is written again and must parse back into data that
// writes the same bytes, which are the input's: the format has no slack.
#include "Recognition/ocr/TextOcrData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    textocr::Data data;
    if (!textocr::ParseData(pData, nSize, data)) {
        if (data.trained)
            std::abort(); // a refused file leaves no data behind
        return 0;
    }
    if (data.machines.size() != size_t(textocr::kMachineCount))
        std::abort();
    const std::vector<unsigned char> written = textocr::SerializeData(data);
    if (written.size() != nSize || std::memcmp(written.data(), pData, nSize) != 0)
        std::abort();
    textocr::Data again;
    if (!textocr::ParseData(written.data(), written.size(), again) || textocr::SerializeData(again) != written)
        std::abort();
    return 0;
}
