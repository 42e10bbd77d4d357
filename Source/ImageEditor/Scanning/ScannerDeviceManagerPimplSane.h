// The scanner back end on SANE: the devices SANE's back ends find, their
// resolution, scan area, mode, depth, brightness, contrast and threshold
// options set to the nearest value each allows, and a transfer read frame by
// frame with its progress counted in bytes.
#pragma once

#include "ImageEditor/Scanning/ScannerDeviceManager.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <atomic>

namespace qv {

// The layout of one SANE frame as sane_get_parameters reports it.
struct SaneFrameLayout {
    // 0 grey, 1 RGB, 2 red, 3 green, 4 blue (SANE's frame formats).
    int nFormat = 0;
    bool bLastFrame = true;
    int nBytesPerLine = 0;
    int nPixelsPerLine = 0;
    // -1 when the device does not know the height before the end.
    int nLines = 0;
    int nDepth = 0;
};

// The picture that the frames' bytes make: grey, black and white (SANE's set
// bit is black) or colour, 8 or 16 bits a sample (16 bits as SANE stores
// them, in the machine's byte order), at the given resolution. Separate red,
// green and blue frames come in the order given. A null image for a layout
// it cannot read or bytes too short for it.
QImage ImageFromSaneFrames(const std::vector<SaneFrameLayout>& layouts, const std::vector<QByteArray>& frames,
                           int nDpi);

class CScannerDeviceManagerPimplSane : public CScannerDeviceManagerPimpl {
public:
    CScannerDeviceManagerPimplSane();
    ~CScannerDeviceManagerPimplSane() override;

    std::vector<ScannerDeviceInfo> EnumerateDevices() override;
    bool ConnectDevice(const CString& id) override;
    void Disconnect() override;
    CString GetCurrentDeviceId() override;
    ImageDesc* Scan() override;
    bool HasDeviceManager() override { return m_bInitialised; }
    bool IsTransferReady() override { return m_pHandle != nullptr; }
    bool IsDeviceSelected() override { return m_pHandle != nullptr; }
    bool IsCancelled() override { return m_bCancelled; }
    void PrepareScan() override {}
    void ApplySettings(const ScanSettings& settings) override;

    // The option's legal values in its own units (a fixed-point option's
    // values as SANE's fixed-point words); kNone for an option the device
    // does not have or that says nothing. For the tests and tools.
    LegalValues GetLegalValues(const char* pszOption) const;
    // The option's value (a number option's first word), or nothing.
    std::pair<int, bool> GetOptionWord(const char* pszOption) const;
    bool IsFixedOption(const char* pszOption) const;
    // Sets a string option to one of the values its list offers (compared
    // without case, written as the list spells it); false when the device
    // has no such option or does not offer the value.
    bool SetStringOption(const char* pszOption, const char* pszValue);

private:
    int FindOption(const char* pszOption) const;
    // Sets a number option to the nearest legal value of the wanted one (in
    // the option's units, a double for fixed-point options); false when the
    // device has no such option or it allows nothing said.
    bool SetNumberOption(const char* pszOption, double dWanted);
    bool SetModeOption(int nMode);

    bool m_bInitialised = false;
    void* m_pHandle = nullptr;
    CString m_strDeviceId;
    std::atomic<bool> m_bCancelled{false};
};

} // namespace qv
