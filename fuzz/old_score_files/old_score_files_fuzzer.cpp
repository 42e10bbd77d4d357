// Fuzz target: score files older than version 512.
//
// The input is a u16 version (big-endian, taken below 512) and the file's
// body behind its header: the target puts the header ("ROZ " and the
// version) in front, so that every input reaches the old loader instead of
// most of them being refused by the header check or read by the current
// one. The file is then opened, saved and opened again exactly as the
// score_files target does (its checks are compiled in here).
#include <cstddef>
#include <cstdint>
#include <vector>

// The whole-file checks of score_files, under another name.
#define LLVMFuzzerTestOneInput FuzzScoreFile
#include "../score_files/score_files_fuzzer.cpp"
#undef LLVMFuzzerTestOneInput

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 2 || nSize > 1 << 20)
        return 0;
    const unsigned nVersion = (unsigned(pData[0]) << 8 | pData[1]) % 512;
    std::vector<uint8_t> file = {'R', 'O', 'Z', ' ', uint8_t(nVersion >> 8), uint8_t(nVersion)};
    file.insert(file.end(), pData + 2, pData + nSize);
    return FuzzScoreFile(file.data(), file.size());
}
