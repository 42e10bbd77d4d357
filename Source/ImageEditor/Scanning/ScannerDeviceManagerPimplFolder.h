// A scanner fed from a folder of page files (TIFF or bitmap): each scan
// gives the next page of the files in name order, as a grey page at the
// resolution asked for and cut to the area asked for, as a flatbed scanner
// would give the page lying on it. It lets scanning and what follows it run
// where no scanner is, on pages of known content.
#pragma once

#include "ImageEditor/Scanning/ScannerDeviceManager.h"

#include <atomic>

namespace qv {

class CScannerDeviceManagerPimplFolder : public CScannerDeviceManagerPimpl {
public:
    // The folder's one device is "folder:" and the folder's path.
    explicit CScannerDeviceManagerPimplFolder(const CString& strFolder);
    ~CScannerDeviceManagerPimplFolder() override;

    std::vector<ScannerDeviceInfo> EnumerateDevices() override;
    bool ConnectDevice(const CString& id) override;
    void Disconnect() override { m_bConnected = false; }
    CString GetCurrentDeviceId() override;
    ImageDesc* Scan() override;
    bool HasDeviceManager() override { return true; }
    bool IsTransferReady() override { return m_bConnected; }
    bool IsDeviceSelected() override { return m_bConnected; }
    bool IsCancelled() override { return m_bCancelled; }
    void PrepareScan() override {}
    void ApplySettings(const ScanSettings& settings) override;

    // The page the next final scan gives, from 0; a preview (100 dpi and the
    // whole bed) shows that page without moving on.
    int GetNextPage() const { return m_nNextPage; }

private:
    CString DeviceId() const;

    CString m_strFolder;
    bool m_bConnected = false;
    ScanSettings m_settings;
    int m_nNextPage = 0;
    std::atomic<bool> m_bCancelled{false};
};

} // namespace qv
