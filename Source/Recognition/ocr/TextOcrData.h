// The own text engine's trained data: the models of the 133 classifier
// machines, the class-range table, and the digit and italic models. They
// are compiled into the program from the committed data file
// (ocr/data/TextOcr.bin, made by tools/trainer's text trainer) and read
// once; a build without the file gets empty models that still make a full
// tree (see TextOcrData.cpp).
#pragma once

#include "Recognition/ocr/Svm.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qv::textocr {

inline constexpr int kMachineCount = 133;
inline constexpr int kClassRangeRows = 133;
inline constexpr int kDigitFeatures = 69;
inline constexpr int kItalicFeatures = 182;

struct DigitModel {
    std::vector<double> scale;   // 69
    std::vector<double> offset;  // 69
    std::vector<double> weights; // 69 x 10, feature by feature
    std::vector<double> bias;    // 10
    std::vector<int> aspectRanges; // 20 rows of 183: rows 2d, 2d + 1 lowest and highest of digit d
};

struct ItalicModel {
    std::vector<double> scale;   // 182
    std::vector<double> offset;  // 182
    std::vector<double> weights; // 182
    double bias = 0;
};

struct MachineData {
    std::string name;
    int l = 0;
    int modelLabels[2] = {1, -1};
    int vectorCounts[2] = {0, 0};
    double rho = 0;
    std::vector<double> supportVectors; // l x 183
    std::vector<double> coefficients;   // l
};

struct Data {
    bool trained = false;
    std::vector<MachineData> machines;
    std::vector<int> classRanges; // 133 x 183
    DigitModel digit;
    ItalicModel italic;

    // The machine of that class name ("CSVM66"), or null.
    const MachineData* FindMachine(const char* pszName) const;
};

// The program's data, parsed on first use (thread-safe).
const Data& TrainedData();

// Parses a data file's bytes; false (and data untrained) when they are not
// a complete, consistent file.
bool ParseData(const unsigned char* pBytes, std::size_t nBytes, Data& data);
// The bytes of a data file holding data (the trainer writes them).
std::vector<unsigned char> SerializeData(const Data& data);

} // namespace qv::textocr
