/*
 * Drives scanners through the SANE library: lists and opens devices, turns scan settings into
 * device options and reads the image data. Options are looked up by name on each use and their
 * values handled as SANE's own words, with the legal value nearest to the wish being set.
 * ConnectDevice must succeed before settings or a scan have any effect, since the open handle is
 * what the other methods work on. A scan collects one frame, or three for devices that send
 * colours separately, and ImageFromSaneFrames joins them into a picture. Progress and cancelling
 * pass through the signals between two reads.
 */
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"

#include "Base/Logging.h"
#include "Image/QImageConversion.h"
#include "Mac/MacMFC/IO/Paths.h"

#include <QtCore/QCoreApplication>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Size of one read in bytes; a cancel request is acted on between two such reads.
constexpr int kReadPiece = 32 * 1024;

CString SignalText(const char* pszText)
{
    return CString(QCoreApplication::translate("CScannerSignals", pszText));
}

// SANE is started once and stays started until the process ends: a second
// sane_init beside a back end still in use, or one back end's sane_exit under
// another, would end SANE for both; and sane_exit unloads SANE's back ends,
// whose buffers kept for the next scan then count as leaked. Every device is
// closed by Disconnect.
bool StartSane()
{
    // The static runs its initialiser once, even with several threads calling, and keeps the
    // outcome: a failed start isn't tried again in this process.
    static const bool bStarted = [] {
        SANE_Int nVersion = 0;
        const SANE_Status status = sane_init(&nVersion, nullptr);
        if (status != SANE_STATUS_GOOD)
            LOG(WARNING) << "Scanners: SANE did not start: " << sane_strstatus(status);
        return status == SANE_STATUS_GOOD;
    }();
    return bStarted;
}

SANE_Handle Handle(void* pHandle)
{
    return static_cast<SANE_Handle>(pHandle);
}

// One 8-bit sample of a 1, 8 or 16-bit sample row.
int Sample8(const uchar* pRow, int nIndex, int nDepth)
{
    if (nDepth == 8)
        return pRow[nIndex];
    // SANE gives 16-bit samples in the machine's byte order. The copy avoids a misaligned read and
    // the shift keeps the upper byte, so 0xABCD becomes 0xAB. Rows of depth 1 don't come here: the
    // callers copy them whole or reject them.
    std::uint16_t nWord = 0;
    std::memcpy(&nWord, pRow + 2 * nIndex, 2);
    return nWord >> 8;
}

} // namespace

// Takes one layout per frame, in the same order, and returns a null image for anything that
// doesn't fit together, so no row is read past the end of its bytes. Grey or interleaved colour
// comes as one frame, separate colours as three.
QImage ImageFromSaneFrames(const std::vector<SaneFrameLayout>& layouts, const std::vector<QByteArray>& frames,
                           int nDpi)
{
    if (layouts.empty() || layouts.size() != frames.size())
        return QImage();
    const SaneFrameLayout& first = layouts.front();
    const int nWidth = first.nPixelsPerLine;
    if (nWidth <= 0 || first.nBytesPerLine <= 0)
        return QImage();
    // A hand scanner learns its height at the end: the bytes tell it.
    const auto linesOf = [](const SaneFrameLayout& layout, const QByteArray& bytes) {
        // With lines given as -1, 8,415,000 bytes at 2550 per line make 3300 lines; a last line
        // that is cut off is dropped by the division.
        return layout.nLines >= 0 ? layout.nLines : int(bytes.size() / std::max(1, layout.nBytesPerLine));
    };
    const int nHeight = linesOf(first, frames.front());
    if (nHeight <= 0)
        return QImage();
    // Checks a frame before its bytes are touched: same width and height as the first, a known
    // depth, rows long enough and enough of them. A 1-bit row of 2550 pixels needs 319 bytes; a
    // device may send longer, padded rows. The products are taken in 64 bits so that large scans
    // don't overflow.
    const auto fits = [&](const SaneFrameLayout& layout, const QByteArray& bytes, int nSamples) {
        const long long nNeeded = (1LL * nSamples * layout.nDepth + 7) / 8;
        return layout.nPixelsPerLine == nWidth && linesOf(layout, bytes) == nHeight
               && layout.nBytesPerLine >= nNeeded
               && bytes.size() >= 1LL * layout.nBytesPerLine * nHeight
               && (layout.nDepth == 1 || layout.nDepth == 8 || layout.nDepth == 16);
    };

    QImage image;
    if (layouts.size() == 1 && first.nFormat == SANE_FRAME_GRAY) {
        if (!fits(first, frames.front(), nWidth))
            return QImage();
        if (first.nDepth == 1) {
            // SANE's set bit is black: colour 1 of the picture.
            image = QImage(nWidth, nHeight, QImage::Format_Mono);
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            // Only the bytes that hold pixels are copied, as SANE's and QImage's rows may be
            // padded differently. Both put the leftmost pixel in the highest bit, so no bits need
            // turning.
            const int nRowBytes = (nWidth + 7) / 8;
            for (int y = 0; y < nHeight; ++y)
                std::memcpy(image.scanLine(y), frames.front().constData() + std::size_t(y) * first.nBytesPerLine,
                            std::size_t(nRowBytes));
        } else {
            image = QImage(nWidth, nHeight, QImage::Format_Grayscale8);
            for (int y = 0; y < nHeight; ++y) {
                const auto* pRow = reinterpret_cast<const uchar*>(frames.front().constData())
                                   + std::size_t(y) * first.nBytesPerLine;
                uchar* pOut = image.scanLine(y);
                for (int x = 0; x < nWidth; ++x)
                    pOut[x] = uchar(Sample8(pRow, x, first.nDepth));
            }
        }
    } else if (layouts.size() == 1 && first.nFormat == SANE_FRAME_RGB) {
        // Interleaved colour has three samples to a pixel, hence 3 * nWidth; packed 1-bit colour
        // is turned down.
        if (first.nDepth == 1 || !fits(first, frames.front(), 3 * nWidth))
            return QImage();
        image = QImage(nWidth, nHeight, QImage::Format_RGB888);
        for (int y = 0; y < nHeight; ++y) {
            const auto* pRow =
                reinterpret_cast<const uchar*>(frames.front().constData()) + std::size_t(y) * first.nBytesPerLine;
            uchar* pOut = image.scanLine(y);
            // Red, green and blue lie in the same order in SANE's frame and in RGB888, so the
            // samples go over one to one.
            for (int i = 0; i < 3 * nWidth; ++i)
                pOut[i] = uchar(Sample8(pRow, i, first.nDepth));
        }
    } else if (layouts.size() == 3) {
        // Three passes, one colour each, in whatever order the device sent.
        image = QImage(nWidth, nHeight, QImage::Format_RGB888);
        bool bSeen[3] = {false, false, false};
        for (std::size_t k = 0; k < 3; ++k) {
            const SaneFrameLayout& layout = layouts[k];
            // The frame formats for red, green and blue follow one another, so the difference is
            // the byte position within a pixel. Grey and interleaved frames give a negative number
            // and are rejected; a colour sent twice is too, since another channel would then stay
            // unfilled.
            const int nChannel = layout.nFormat - SANE_FRAME_RED;
            if (nChannel < 0 || nChannel > 2 || bSeen[nChannel] || layout.nDepth == 1
                || !fits(layout, frames[k], nWidth))
                return QImage();
            bSeen[nChannel] = true;
            for (int y = 0; y < nHeight; ++y) {
                const auto* pRow =
                    reinterpret_cast<const uchar*>(frames[k].constData()) + std::size_t(y) * layout.nBytesPerLine;
                uchar* pOut = image.scanLine(y);
                for (int x = 0; x < nWidth; ++x)
                    pOut[3 * x + nChannel] = uchar(Sample8(pRow, x, layout.nDepth));
            }
        }
    } else {
        return QImage();
    }
    // 300 dpi becomes 11811 dots per metre; a resolution of zero or less counts as 1.
    const int nDotsPerMetre = int(std::lround(std::max(1, nDpi) / 0.0254));
    image.setDotsPerMeterX(nDotsPerMetre);
    image.setDotsPerMeterY(nDotsPerMetre);
    return image;
}

CScannerDeviceManagerPimplSane::CScannerDeviceManagerPimplSane() : m_bInitialised(StartSane()) {}

// Closes the device only; SANE itself stays started for the next back end.
CScannerDeviceManagerPimplSane::~CScannerDeviceManagerPimplSane()
{
    Disconnect();
}

// Gives an empty list when SANE didn't start or the query fails. SANE_FALSE asks for network
// scanners as well as local ones.
std::vector<ScannerDeviceInfo> CScannerDeviceManagerPimplSane::EnumerateDevices()
{
    std::vector<ScannerDeviceInfo> devices;
    const SANE_Device** ppList = nullptr;
    if (!m_bInitialised || sane_get_devices(&ppList, SANE_FALSE) != SANE_STATUS_GOOD || ppList == nullptr)
        return devices;
    // The array ends with a null pointer and belongs to SANE, which may replace it at the next
    // query, so the texts are copied out.
    for (const SANE_Device** pp = ppList; *pp != nullptr; ++pp) {
        const SANE_Device& device = **pp;
        ScannerDeviceInfo info;
        info.id = CString(device.name != nullptr ? device.name : "");
        info.name = CString(device.vendor != nullptr ? device.vendor : "");
        // Vendor and model are joined by a space, which is left out when there is no vendor.
        if (device.model != nullptr && *device.model != '\0') {
            if (!info.name.IsEmpty())
                info.name += " ";
            info.name += device.model;
        }
        info.description = CString(device.type != nullptr ? device.type : "");
        devices.push_back(info);
    }
    return devices;
}

// Lists the devices anew and opens the one whose id matches exactly. An unknown id leaves a device
// already open as it is; once the id is found the old device is closed, so a failed open leaves
// none connected.
bool CScannerDeviceManagerPimplSane::ConnectDevice(const CString& id)
{
    bool bFound = false;
    for (const ScannerDeviceInfo& device : EnumerateDevices()) {
        if (std::strcmp(device.id.GetString(), id.GetString()) == 0) {
            bFound = true;
            break;
        }
    }
    if (!bFound) {
        emit m_signals.unready();
        emit m_signals.status(SignalText("Device not found"));
        return false;
    }
    // Closed before opening because the wanted device may be the one already held, and many
    // devices can be opened only once at a time.
    Disconnect();
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(id.GetString(), &handle);
    if (status != SANE_STATUS_GOOD || handle == nullptr) {
        LOG(WARNING) << "Scanners: " << id.GetString() << " did not open: " << sane_strstatus(status);
        emit m_signals.status(SignalText("Failed to connect to device"));
        emit m_signals.unready();
        return false;
    }
    m_pHandle = handle;
    m_strDeviceId = id;
    emit m_signals.status(SignalText("Device is ready"));
    emit m_signals.ready();
    return true;
}

// May be called repeatedly: the null handle marks the unconnected state the other methods test
// for.
void CScannerDeviceManagerPimplSane::Disconnect()
{
    if (m_pHandle != nullptr)
        sane_close(Handle(m_pHandle));
    m_pHandle = nullptr;
    m_strDeviceId.Empty();
}

CString CScannerDeviceManagerPimplSane::GetCurrentDeviceId()
{
    return m_pHandle != nullptr ? m_strDeviceId : CString();
}

// Returns the option's number, or -1 without a device or when the option is absent or inactive.
// Callers ask again each time instead of keeping the number's state, because setting one option
// can switch others on or off.
int CScannerDeviceManagerPimplSane::FindOption(const char* pszOption) const
{
    if (m_pHandle == nullptr)
        return -1;
    SANE_Int nCount = 0;
    // Option 0 holds the number of options, itself included, which is why the search starts at 1
    // and stops before nCount.
    if (sane_control_option(Handle(m_pHandle), 0, SANE_ACTION_GET_VALUE, &nCount, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int n = 1; n < nCount; ++n) {
        const SANE_Option_Descriptor* pOption = sane_get_option_descriptor(Handle(m_pHandle), n);
        if (pOption != nullptr && pOption->name != nullptr && std::strcmp(pOption->name, pszOption) == 0
            && SANE_OPTION_IS_ACTIVE(pOption->cap))
            return int(n);
    }
    return -1;
}

bool CScannerDeviceManagerPimplSane::IsFixedOption(const char* pszOption) const
{
    const int n = FindOption(pszOption);
    const SANE_Option_Descriptor* pOption = n >= 0 ? sane_get_option_descriptor(Handle(m_pHandle), n) : nullptr;
    return pOption != nullptr && pOption->type == SANE_TYPE_FIXED;
}

// The values come in the option's raw words: for a fixed-point option, 1.0 is 65536. An option
// that is absent, not numeric, not settable or without a constraint gives kNone, which
// NearestLegalValue answers with "no legal value".
LegalValues CScannerDeviceManagerPimplSane::GetLegalValues(const char* pszOption) const
{
    LegalValues legal;
    const int n = FindOption(pszOption);
    const SANE_Option_Descriptor* pOption = n >= 0 ? sane_get_option_descriptor(Handle(m_pHandle), n) : nullptr;
    if (pOption == nullptr || (pOption->type != SANE_TYPE_INT && pOption->type != SANE_TYPE_FIXED)
        || !SANE_OPTION_IS_SETTABLE(pOption->cap))
        return legal;
    if (pOption->constraint_type == SANE_CONSTRAINT_WORD_LIST && pOption->constraint.word_list != nullptr) {
        legal.kind = LegalValues::kList;
        // The first word is the count.
        const SANE_Word* pWords = pOption->constraint.word_list;
        // The words 3, 75, 150, 300 give the three values after the count; a negative count gives
        // an empty list.
        legal.values.assign(pWords + 1, pWords + 1 + std::max(0, int(pWords[0])));
    } else if (pOption->constraint_type == SANE_CONSTRAINT_RANGE && pOption->constraint.range != nullptr) {
        legal.kind = LegalValues::kRange;
        legal.nMin = pOption->constraint.range->min;
        legal.nMax = pOption->constraint.range->max;
    }
    return legal;
}

// Reads the current value as a raw word, fixed-point values unconverted; for an option of several
// words it gives the first.
std::pair<int, bool> CScannerDeviceManagerPimplSane::GetOptionWord(const char* pszOption) const
{
    const int n = FindOption(pszOption);
    const SANE_Option_Descriptor* pOption = n >= 0 ? sane_get_option_descriptor(Handle(m_pHandle), n) : nullptr;
    if (pOption == nullptr || (pOption->type != SANE_TYPE_INT && pOption->type != SANE_TYPE_FIXED))
        return {0, false};
    // The size is in bytes and SANE writes that many, so the buffer has to hold the whole option:
    // 1024 bytes make 256 words. At least one word is kept for the front() below.
    std::vector<SANE_Word> words(std::size_t(std::max<SANE_Int>(pOption->size, sizeof(SANE_Word))) / sizeof(SANE_Word));
    if (sane_control_option(Handle(m_pHandle), n, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
        return {0, false};
    return {int(words.front()), true};
}

// Takes the wish in the option's unit, such as millimetres, and sets the nearest legal value. True
// means that a legal value was found; a refusal by the device is only logged. False means the
// option is absent or names no list or range, and nothing was sent.
bool CScannerDeviceManagerPimplSane::SetNumberOption(const char* pszOption, double dWanted)
{
    const int n = FindOption(pszOption);
    if (n < 0)
        return false;
    const bool bFixed = IsFixedOption(pszOption);
    // The rule works on the option's own words, so that a fixed-point
    // option keeps its fractions.
    const double dWord = bFixed ? dWanted * (1 << SANE_FIXED_SCALE_SHIFT) : dWanted;
    // Clamped before the cast, as a double outside int's range has no defined result. A whole-bed
    // edge of 32767 inches is about 832,282 mm, or 5.5e10 as a fixed-point word; it becomes
    // INT32_MAX and then the range's maximum.
    const int nWanted = int(std::clamp(dWord, double(INT32_MIN), double(INT32_MAX)));
    const auto [nValue, bValid] = NearestLegalValue(GetLegalValues(pszOption), nWanted);
    if (!bValid)
        return false;
    // Not null at this point, since GetLegalValues has just drawn a legal value from the same
    // descriptor.
    const SANE_Option_Descriptor* pOption = sane_get_option_descriptor(Handle(m_pHandle), n);
    // A number option of several words (a gamma table) takes the value in each.
    std::vector<SANE_Word> words(std::size_t(std::max<SANE_Int>(pOption->size, sizeof(SANE_Word))) / sizeof(SANE_Word),
                                 SANE_Word(nValue));
    SANE_Int nInfo = 0;
    const SANE_Status status = sane_control_option(Handle(m_pHandle), n, SANE_ACTION_SET_VALUE, words.data(), &nInfo);
    if (status != SANE_STATUS_GOOD)
        LOG(WARNING) << "Scanners: " << pszOption << " refused: " << sane_strstatus(status);
    return true;
}

// Sets only what the device offers in its list, comparing without regard to case. True means that
// the device accepted the value.
bool CScannerDeviceManagerPimplSane::SetStringOption(const char* pszOption, const char* pszValue)
{
    const int n = FindOption(pszOption);
    const SANE_Option_Descriptor* pOption = n >= 0 ? sane_get_option_descriptor(Handle(m_pHandle), n) : nullptr;
    if (pOption == nullptr || pOption->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(pOption->cap)
        || pOption->constraint_type != SANE_CONSTRAINT_STRING_LIST || pOption->constraint.string_list == nullptr)
        return false;
    for (const SANE_String_Const* pOffered = pOption->constraint.string_list; *pOffered != nullptr; ++pOffered) {
        if (QString::fromUtf8(*pOffered).compare(QString::fromUtf8(pszValue), Qt::CaseInsensitive) != 0)
            continue;
        // The buffer has the option's full size, because SANE is told no length. It is filled with
        // zeros and one byte less is copied, so the text stays terminated; the device's own
        // spelling is sent, not the caller's.
        std::vector<char> value(std::size_t(std::max<SANE_Int>(pOption->size, 1)), '\0');
        std::strncpy(value.data(), *pOffered, value.size() - 1);
        const SANE_Status status =
            sane_control_option(Handle(m_pHandle), n, SANE_ACTION_SET_VALUE, value.data(), nullptr);
        if (status != SANE_STATUS_GOOD)
            LOG(WARNING) << "Scanners: " << pszOption << " refused " << *pOffered << ": " << sane_strstatus(status);
        return status == SANE_STATUS_GOOD;
    }
    return false;
}

// Tries the names in turn until the device accepts one, so a refused name leads on to the next.
// Modes other than 1 and 2 count as black and white. False leaves the mode the device had.
bool CScannerDeviceManagerPimplSane::SetModeOption(int nMode)
{
    // The names back ends give their modes, best first.
    static const char* const kGrey[] = {SANE_VALUE_SCAN_MODE_GRAY, "Grey", "Grayscale", "Greyscale", nullptr};
    static const char* const kColour[] = {SANE_VALUE_SCAN_MODE_COLOR, "Colour", nullptr};
    static const char* const kLineart[] = {SANE_VALUE_SCAN_MODE_LINEART, "Binary", "Black & White",
                                           SANE_VALUE_SCAN_MODE_HALFTONE, nullptr};
    for (const char* const* pNames = nMode == 1 ? kGrey : nMode == 2 ? kColour : kLineart; *pNames != nullptr; ++pNames) {
        if (SetStringOption(SANE_NAME_SCAN_MODE, *pNames))
            return true;
    }
    return false;
}

// Sets resolution first, then the area, the mode and last the remaining values. An illegal
// resolution skips the area as well, since that may depend on it, but mode and the other values
// are still set. Without a device nothing happens.
void CScannerDeviceManagerPimplSane::ApplySettings(const ScanSettings& settings)
{
    if (m_pHandle == nullptr)
        return;
    // Devices with one resolution for both directions have no x- and
    // y-resolution options.
    const char* pszX = FindOption(SANE_NAME_SCAN_X_RESOLUTION) >= 0 ? SANE_NAME_SCAN_X_RESOLUTION
                                                                      : SANE_NAME_SCAN_RESOLUTION;
    const char* pszY = FindOption(SANE_NAME_SCAN_Y_RESOLUTION) >= 0 ? SANE_NAME_SCAN_Y_RESOLUTION
                                                                      : SANE_NAME_SCAN_RESOLUTION;
    // Only works out the value, so that both directions can be checked before either is set. For a
    // fixed-point option 300 becomes 19,660,800 for the comparison and the shift by 16 turns the
    // answer back into whole dpi.
    const auto legalResolution = [this](const char* pszOption, float fWanted) {
        const bool bFixed = IsFixedOption(pszOption);
        const int nWanted = int(fWanted) * (bFixed ? (1 << SANE_FIXED_SCALE_SHIFT) : 1);
        auto result = NearestLegalValue(GetLegalValues(pszOption), nWanted);
        if (bFixed)
            result.first >>= SANE_FIXED_SCALE_SHIFT;
        return result;
    };
    const auto [nX, bX] = legalResolution(pszX, settings.xResolution);
    const auto [nY, bY] = legalResolution(pszY, settings.yResolution);
    if (!bX || !bY) {
        if (!bX)
            LOG(WARNING) << "X resolution not set to " << settings.xResolution;
        if (!bY)
            LOG(WARNING) << "Y resolution not set to " << settings.yResolution;
    } else {
        SetNumberOption(pszX, nX);
        // With one option for both directions the second call would only repeat the first.
        if (std::strcmp(pszX, pszY) != 0)
            SetNumberOption(pszY, nY);
        // What the device will use, not what was asked: with the list 75, 150, 300 a wish of 200
        // records 150. Scan writes this number into the picture.
        if (nX > 0)
            m_fEffectiveResolution = float(nX);
        // The area is in millimetres on most devices, in pixels at the
        // resolution on some; corners, not extents.
        const auto edge = [&](const char* pszOption, double dInches, int nResolution) {
            const int n = FindOption(pszOption);
            const SANE_Option_Descriptor* pOption = n >= 0 ? sane_get_option_descriptor(Handle(m_pHandle), n) : nullptr;
            const bool bPixels = pOption != nullptr && pOption->unit == SANE_UNIT_PIXEL;
            // A right edge of 8.5 inches is 215.9 mm, or 2550 pixels at 300 dpi. The legal
            // resolution is used here, as the device counts its pixels by that.
            return bPixels ? dInches * nResolution : dInches * kMillimetresPerInch;
        };
        // Left, top, right, bottom: the checks below rely on 0 and 1 being the upper left corner,
        // 2 and 3 the lower right.
        const char* const corners[] = {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X,
                                       SANE_NAME_SCAN_BR_Y};
        const double wanted[] = {edge(corners[0], settings.cropLeft, nX), edge(corners[1], settings.cropTop, nY),
                                 edge(corners[2], settings.cropRight, nX), edge(corners[3], settings.cropBottom, nY)};
        bool bLegal[4];
        // A trial run with the same conversion as SetNumberOption, sending nothing. An edge beyond
        // the bed still passes, because a range pulls it in; an edge fails when its option is
        // absent, not settable or has no list or range.
        for (int k = 0; k < 4; ++k) {
            const bool bFixed = IsFixedOption(corners[k]);
            const double dWord = bFixed ? wanted[k] * (1 << SANE_FIXED_SCALE_SHIFT) : wanted[k];
            bLegal[k] = NearestLegalValue(GetLegalValues(corners[k]),
                                          int(std::clamp(dWord, double(INT32_MIN), double(INT32_MAX))))
                            .second;
        }
        // The corners are set together or not at all.
        if (!bLegal[0] || !bLegal[1]) {
            LOG(WARNING) << "XPOS or YPOS value is not legal.";
            if (!bLegal[2] || !bLegal[3])
                LOG(WARNING) << "XEXTENT or YEXTENT value is not legal.";
        } else if (!bLegal[2] || !bLegal[3]) {
            LOG(WARNING) << "XEXTENT or YEXTENT value is not legal.";
        } else {
            for (int k = 0; k < 4; ++k)
                SetNumberOption(corners[k], wanted[k]);
        }
    }
    // Comes before the values below because the mode can switch options such as depth or threshold
    // on and off, and FindOption sees only active ones.
    if (!SetModeOption(settings.mode))
        LOG(WARNING) << "Scan mode " << settings.mode << " not offered: the device's own mode stays";
    // What a device has no list or range for keeps its own value.
    const struct {
        // The last three wishes are cut towards zero, so 12.7 is sent as 12 and -12.7 as -12.
        const char* pszOption;
        double dValue;
    } others[] = {{SANE_NAME_BIT_DEPTH, double(settings.bitDepth)},
                  {SANE_NAME_THRESHOLD, std::trunc(settings.threshold)},
                  {SANE_NAME_BRIGHTNESS, std::trunc(settings.brightness)},
                  {SANE_NAME_CONTRAST, std::trunc(settings.contrast)}};
    for (const auto& other : others) {
        // An option the device lacks is passed over silently; the warning is for one that exists
        // but offers no legal value.
        if (FindOption(other.pszOption) >= 0 && !SetNumberOption(other.pszOption, other.dValue))
            LOG(WARNING) << other.pszOption << " not set to " << other.dValue;
    }
}

// Reads frames until the device marks the last one, then builds the picture and returns a new
// image, or null after failure or cancelling. Once a frame has been started, each way out calls
// sane_cancel, without which the device would stay in its scanning state.
ImageDesc* CScannerDeviceManagerPimplSane::Scan()
{
    m_bCancelled = false;
    emit m_signals.status(SignalText("Scanning..."));
    bool bFinalCancel = false;
    // Sends the closing progress signal on each way out; its cancel answer isn't used, as nothing
    // is left to stop.
    const auto finish = [this, &bFinalCancel](ImageDesc* pResult) {
        emit m_signals.progress(true, 100.0f, bFinalCancel);
        return pResult;
    };
    if (m_pHandle == nullptr)
        return finish(nullptr);
    SANE_Handle handle = Handle(m_pHandle);
    // Needs m_bCancelled up to date: a cancelled status that follows the user's wish isn't logged
    // as an error, and the status text depends on it.
    const auto fail = [&](const char* pszWhere, SANE_Status status) {
        if (status != SANE_STATUS_CANCELLED || !m_bCancelled)
            LOG(ERROR) << pszWhere << " failed. [" << int(status) << "] - " << sane_strstatus(status);
        sane_cancel(handle);
        emit m_signals.status(SignalText(m_bCancelled ? "Scanning cancelled" : "Scanning failed"));
        return finish(nullptr);
    };

    std::vector<SaneFrameLayout> layouts;
    std::vector<QByteArray> frames;
    std::vector<char> piece(kReadPiece);
    long long nTotalBytes = 0;
    for (;;) {
        // Each frame needs its own start, with no cancel in between, or the remaining colour
        // passes would be lost.
        SANE_Status status = sane_start(handle);
        if (status != SANE_STATUS_GOOD)
            return fail("sane_start()", status);
        SANE_Parameters parameters{};
        // Asked after the start, when the values are those of the running frame and no longer an
        // estimate.
        status = sane_get_parameters(handle, &parameters);
        if (status != SANE_STATUS_GOOD)
            return fail("sane_get_parameters()", status);
        SaneFrameLayout layout;
        layout.nFormat = int(parameters.format);
        layout.bLastFrame = parameters.last_frame != SANE_FALSE;
        layout.nBytesPerLine = parameters.bytes_per_line;
        layout.nPixelsPerLine = parameters.pixels_per_line;
        layout.nLines = parameters.lines;
        layout.nDepth = parameters.depth;
        // Separate colour frames come three to a picture.
        const int nFrames = layout.nFormat >= SANE_FRAME_RED && layout.nFormat <= SANE_FRAME_BLUE ? 3 : 1;
        // Zero stands for a height not known beforehand: nothing is reserved and there is no
        // percentage to report.
        const long long nExpected = layout.nLines > 0 ? 1LL * layout.nBytesPerLine * layout.nLines : 0;
        QByteArray bytes;
        if (nExpected > 0)
            bytes.reserve(qsizetype(nExpected));
        for (;;) {
            SANE_Int nRead = 0;
            status = sane_read(handle, reinterpret_cast<SANE_Byte*>(piece.data()), kReadPiece, &nRead);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return fail("sane_read()", status);
            // A read may bring fewer bytes than asked for, so only nRead bytes count; the end of
            // the frame comes as a status, not as a short read.
            bytes.append(piece.data(), nRead);
            if (nExpected > 0) {
                // Held at 1 in case the device sends more than it announced. Half way through the
                // second of three colour frames the signal says 100 * (1 + 0.5) / 3 = 50 percent.
                const double dFrame = std::min(1.0, double(bytes.size()) / double(nExpected));
                bool bCancel = false;
                emit m_signals.progress(false, float(100.0 * (double(layouts.size()) + dFrame) / nFrames), bCancel);
                if (bCancel)
                    m_bCancelled = true;
            }
            if (m_bCancelled) {
                // Cancelling only asks the device to stop, so what it still delivers is read and
                // thrown away. The 1000 reads are a limit for a device that goes on sending; the
                // frames collected so far are dropped.
                sane_cancel(handle);
                // A back end finishes its cancelled frame on the next read,
                // which answers SANE_STATUS_CANCELLED.
                for (int nDrain = 0; nDrain < 1000; ++nDrain) {
                    SANE_Int nIgnored = 0;
                    if (sane_read(handle, reinterpret_cast<SANE_Byte*>(piece.data()), kReadPiece, &nIgnored)
                        != SANE_STATUS_GOOD)
                        break;
                }
                emit m_signals.status(SignalText("Scanning cancelled"));
                return finish(nullptr);
            }
        }
        nTotalBytes += bytes.size();
        layouts.push_back(layout);
        frames.push_back(std::move(bytes));
        // Three frames are the most a picture can use, so the loop ends there even if the device
        // never marks a last one.
        if (layout.bLastFrame || layouts.size() >= 3)
            break;
    }
    // SANE wants this call after a complete scan too: it returns the device to idle, ready for new
    // options or another start.
    sane_cancel(handle);

    QImage image = ImageFromSaneFrames(layouts, frames, int(m_fEffectiveResolution));
    // Leaves a copy of the latest scan under a fixed name, each one replacing the one before; the
    // returned image doesn't depend on it.
    if (!image.isNull())
        image.save(QString::fromUtf8(GetAppDataPath("ScanImage.tif").GetString()));
    LOG(INFO) << "Scanning: " << nTotalBytes << " bytes read";
    LOG(INFO) << "Scanning: Image(" << image.width() << "x" << image.height() << ")";
    // Frames that didn't fit together end here as null, which the manager turns into an empty
    // image.
    ImageDesc* pImage = image.isNull() ? nullptr : ImageFromQImage(&image);
    emit m_signals.status(SignalText("Scanning completed"));
    return finish(pImage);
}

} // namespace qv
