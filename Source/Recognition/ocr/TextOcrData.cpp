/*
 * Converts the trained data between its byte form and the Data structure, and gives the program
 * one shared copy. ParseData takes the bytes through a Reader, machine by machine and then table
 * by table; SerializeData writes the same fields in the same order through a Writer, so a change
 * to one needs the same change to the other. Values are copied as they lie in memory, so both
 * sides must agree on byte order and type sizes. TrainedData parses the built-in bytes once and
 * fills in neutral tables if that fails.
 */
#include "Recognition/ocr/TextOcrData.h"

#include "Recognition/ocr/CharFeatures.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The committed data file's bytes, put into the program by the build
// (empty when there is no file).
extern "C" const unsigned char qv_textocr_data[];
extern "C" const std::size_t qv_textocr_data_size;

namespace qv::textocr {

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'T', 'X', 'O', 'C', 'R', '1'};
constexpr int F = kCharFeatureCount;

// A cursor over bytes it does not own. A read that would pass the end fails without moving m_at,
// so m_at stays within m_n and the unsigned m_n - m_at cannot wrap.
class Reader {
public:
    Reader(const unsigned char* pBytes, std::size_t nBytes) : m_p(pBytes), m_n(nBytes) {}

    template <typename T>
    bool Read(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_n - m_at < sizeof(T))
            return false;
        std::memcpy(&value, m_p + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    template <typename T>
    bool ReadArray(std::vector<T>& values, std::size_t nCount)
    {
        // Dividing the remaining bytes avoids the overflow nCount * sizeof(T) could have with a
        // huge count from a damaged file, and testing before resize means such a count allocates
        // nothing.
        if (nCount > (m_n - m_at) / sizeof(T))
            return false;
        values.resize(nCount);
        if (nCount > 0)
            std::memcpy(values.data(), m_p + m_at, nCount * sizeof(T));
        m_at += nCount * sizeof(T);
        return true;
    }
    bool AtEnd() const { return m_at == m_n; }

private:
    const unsigned char* m_p;
    std::size_t m_n;
    std::size_t m_at = 0;
};

class Writer {
public:
    template <typename T>
    void Write(const T& value)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
    }
    template <typename T>
    void WriteArray(const std::vector<T>& values)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(values.data());
        m_bytes.insert(m_bytes.end(), p, p + values.size() * sizeof(T));
    }
    std::vector<unsigned char> Take() { return std::move(m_bytes); }

private:
    std::vector<unsigned char> m_bytes;
};

// Reads a length byte, the name, five 32-bit numbers, rho, then l rows of F values and l
// coefficients. On false the machine may be half filled; ParseData then drops the whole set.
bool ParseMachine(Reader& in, MachineData& machine)
{
    std::uint8_t nNameLength = 0;
    std::vector<char> name;
    std::int32_t header[5] = {};
    if (!in.Read(nNameLength) || !in.ReadArray(name, nNameLength))
        return false;
    machine.name.assign(name.begin(), name.end());
    for (std::int32_t& value : header)
        if (!in.Read(value))
            return false;
    machine.l = header[0];
    machine.modelLabels[0] = header[1];
    machine.modelLabels[1] = header[2];
    machine.vectorCounts[0] = header[3];
    machine.vectorCounts[1] = header[4];
    // The two vector counts have to add up to l, summed in 64 bits so that large counts cannot
    // overflow: l = 40 passes with 25 and 15, not with 25 and 14.
    if (machine.l < 1 || machine.vectorCounts[0] < 0 || machine.vectorCounts[1] < 0
        || std::int64_t(machine.vectorCounts[0]) + machine.vectorCounts[1] != machine.l
        || machine.modelLabels[0] == machine.modelLabels[1])
        return false;
    return in.Read(machine.rho) && in.ReadArray(machine.supportVectors, std::size_t(machine.l) * F)
        && in.ReadArray(machine.coefficients, std::size_t(machine.l));
}

} // namespace

const MachineData* Data::FindMachine(const char* pszName) const
{
    for (const MachineData& machine : machines)
        if (machine.name == pszName)
            return &machine;
    return nullptr;
}

bool ParseData(const unsigned char* pBytes, std::size_t nBytes, Data& data)
{
    // Reset first, so a false return leaves data empty and untrained; the new content is built in
    // parsed and moved over at the end.
    data = Data();
    Reader in(pBytes, nBytes);
    char magic[8] = {};
    std::uint32_t nMachines = 0;
    for (char& c : magic)
        if (!in.Read(c))
            return false;
    if (std::memcmp(magic, kMagic, sizeof(kMagic)) != 0 || !in.Read(nMachines) || nMachines != kMachineCount)
        return false;
    Data parsed;
    parsed.machines.resize(kMachineCount);
    for (MachineData& machine : parsed.machines)
        if (!ParseMachine(in, machine))
            return false;
    DigitModel& digit = parsed.digit;
    ItalicModel& italic = parsed.italic;
    // The chain stops at the first failed read and fixes the order of the tables. AtEnd turns down
    // a file with bytes left over.
    if (!in.ReadArray(parsed.classRanges, std::size_t(kClassRangeRows) * F)
        || !in.ReadArray(digit.scale, kDigitFeatures) || !in.ReadArray(digit.offset, kDigitFeatures)
        || !in.ReadArray(digit.weights, kDigitFeatures * 10) || !in.ReadArray(digit.bias, 10)
        || !in.ReadArray(digit.aspectRanges, 20 * F) || !in.ReadArray(italic.scale, kItalicFeatures)
        || !in.ReadArray(italic.offset, kItalicFeatures) || !in.ReadArray(italic.weights, kItalicFeatures)
        || !in.Read(italic.bias) || !in.AtEnd())
        return false;
    parsed.trained = true;
    data = std::move(parsed);
    return true;
}

std::vector<unsigned char> SerializeData(const Data& data)
{
    Writer out;
    for (char c : kMagic)
        out.Write(c);
    // ParseData accepts no count but kMachineCount, so a set of another size gives bytes it will
    // not read back.
    out.Write(std::uint32_t(data.machines.size()));
    for (const MachineData& machine : data.machines) {
        // The length gets one byte, so a name may have at most 255 characters.
        out.Write(std::uint8_t(machine.name.size()));
        out.WriteArray(std::vector<char>(machine.name.begin(), machine.name.end()));
        for (std::int32_t value : {machine.l, machine.modelLabels[0], machine.modelLabels[1], machine.vectorCounts[0],
                                   machine.vectorCounts[1]})
            out.Write(value);
        out.Write(machine.rho);
        out.WriteArray(machine.supportVectors);
        out.WriteArray(machine.coefficients);
    }
    out.WriteArray(data.classRanges);
    out.WriteArray(data.digit.scale);
    out.WriteArray(data.digit.offset);
    out.WriteArray(data.digit.weights);
    out.WriteArray(data.digit.bias);
    out.WriteArray(data.digit.aspectRanges);
    out.WriteArray(data.italic.scale);
    out.WriteArray(data.italic.offset);
    out.WriteArray(data.italic.weights);
    out.Write(data.italic.bias);
    return out.Take();
}

const Data& TrainedData()
{
    static const Data data = [] {
        Data parsed;
        // After a failure machines stays empty and trained false, so FindMachine returns null
        // whatever the name.
        if (!ParseData(qv_textocr_data, qv_textocr_data_size, parsed)) {
            // Without trained data: every range spans the full scale, so
            // nothing is rejected as novel; the digit scores are all 0, so
            // every digit is rejected; no character is italic.
            parsed.classRanges.assign(std::size_t(kClassRangeRows) * F, 0);
            for (int j = 0; j < F; ++j) {
                // The even rows 0 to 130 stay 0 and the odd rows 1 to 131 get the full scale,
                // which makes 66 pairs; row 132 has no partner and is set after the loop.
                for (int row = 1; row < kClassRangeRows - 1; row += 2)
                    parsed.classRanges[std::size_t(row) * F + j] = CharFeatureFullScale(j);
                parsed.classRanges[std::size_t(kClassRangeRows - 1) * F + j] = CharFeatureFullScale(j);
            }
            parsed.digit.scale.assign(kDigitFeatures, 0.0);
            parsed.digit.offset.assign(kDigitFeatures, 0.0);
            parsed.digit.weights.assign(kDigitFeatures * 10, 0.0);
            parsed.digit.bias.assign(10, 0.0);
            parsed.digit.aspectRanges.assign(20 * F, 0);
            parsed.italic.scale.assign(kItalicFeatures, 0.0);
            parsed.italic.offset.assign(kItalicFeatures, 0.0);
            parsed.italic.weights.assign(kItalicFeatures, 0.0);
            parsed.italic.bias = 1.0;
        }
        return parsed;
    }();
    return data;
}

} // namespace qv::textocr
