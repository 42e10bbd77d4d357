// The one way the program reaches a scanner. The manager owns a back end (an
// implementation of CScannerDeviceManagerPimpl: SANE's devices, or a folder
// of page files), keeps the settings the scan dialog prepares and the list of
// scanners found by the last refresh, refreshes that list in the background
// and runs a scan behind the task-running progress dialog. The back end tells
// its users what happens through the signals of CScannerSignals.
#pragma once

#include "Image/Image.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <QtCore/QObject>

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qv {

struct ImageDesc;

struct ScannerDeviceInfo {
    // What ConnectDevice takes.
    CString id;
    CString name;
    CString description;
};

// One scan as the scan dialog asks for it. The crop is in inches from the
// scan bed's top-left corner; right and bottom 32767 ask for the whole bed.
struct ScanSettings {
    // 0 black and white (the scanner thresholds), 1 grey, 2 colour.
    std::int32_t mode = 0;
    std::int32_t bitDepth = 0;
    float threshold = 0;
    float brightness = 0;
    float contrast = 0;
    float xResolution = 0;
    float yResolution = 0;
    float rangeMin = 0;
    float rangeMax = 0;
    double cropLeft = 0;
    double cropTop = 0;
    double cropRight = 0;
    double cropBottom = 0;
};

inline constexpr double kScanFullBed = 32767.0;

class CScannerSignals : public QObject {
    Q_OBJECT
public:
    enum Request : int {};

signals:
    void status(const qv::CString& statusMessage);
    // During a transfer (done false) and once at its end (done true, 100);
    // the receiver sets cancelled to ask for the transfer to stop.
    void progress(bool done, float percentProgress, bool& cancelled);
    void ready();
    void unready();
    void deviceChanged(const qv::CString& id);
    void deviceRequested(qv::CScannerSignals::Request request);
    void deviceAnswered(qv::CScannerSignals::Request request);
    void deviceListRefreshed();
};

class CScannerDeviceManagerPimpl {
public:
    virtual ~CScannerDeviceManagerPimpl() = default;

    virtual std::vector<ScannerDeviceInfo> EnumerateDevices() = 0;
    virtual bool ConnectDevice(const CString& id) = 0;
    virtual void Disconnect() = 0;
    virtual CString GetCurrentDeviceId() = 0;
    // One image with the device's current settings, a new image or null.
    // Runs on a worker thread.
    virtual ImageDesc* Scan() = 0;
    virtual bool HasDeviceManager() = 0;
    virtual bool IsTransferReady() = 0;
    virtual bool IsDeviceSelected() = 0;
    virtual bool IsCancelled() = 0;
    // Makes the current device usable from the thread Scan runs on.
    virtual void PrepareScan() = 0;
    virtual void ApplySettings(const ScanSettings& settings) = 0;

    CScannerSignals* GetSignals() { return &m_signals; }
    // The resolution last set on the device, in dots per inch.
    float GetEffectiveResolution() const { return m_fEffectiveResolution; }

protected:
    CScannerSignals m_signals;
    float m_fEffectiveResolution = 100.0f;
};

// The values a device allows for one of its settings: a list of values, a
// range from a minimum to a maximum, or nothing said (any value, or none).
struct LegalValues {
    enum Kind { kNone, kList, kRange };
    Kind kind = kNone;
    std::vector<int> values;
    int nMin = 0;
    int nMax = 0;
};

// The legal value nearest to the wanted one and whether there is one: from a
// list the nearest value (on equal distance the larger), from a range the
// wanted value held within it; nothing without a list or range (or from an
// empty list). A range's step is left to the device.
std::pair<int, bool> NearestLegalValue(const LegalValues& legal, int nWanted);

class CScannerDeviceManager {
public:
    static CScannerDeviceManager& Instance();

    // Replaces the back end (the previous one is disconnected and goes);
    // null leaves the manager without one.
    void SetBackEnd(std::unique_ptr<CScannerDeviceManagerPimpl> pBackEnd);

    // The scanned image, empty without back end or when no image came.
    CImage Scan();
    void SetSettings(const ScanSettings& settings) { m_settings = settings; }
    ScanSettings GetSettings() const { return m_settings; }
    void ApplySettings();
    bool ConnectDevice(const CString& id);
    void Disconnect();
    CString GetCurrentDeviceId();
    bool IsAvailable();
    bool IsTransferReady();
    bool IsDeviceSelected();
    bool IsCancelled();
    float GetEffectiveResolution() const;
    CScannerSignals* GetSignals() const;
    std::vector<ScannerDeviceInfo> GetDevices() const { return m_devices; }
    // Lists the devices anew: half a second later on the GUI thread, then
    // deviceListRefreshed. A refresh still running is left to finish.
    void RefreshDeviceList();
    // The list is empty or older than two minutes.
    bool NeedsRefresh() const;
    static ScannerDeviceInfo LoadSavedDevice();
    static void SaveDevice(const ScannerDeviceInfo& device);
    // Waits for a running refresh and lets the back end go.
    void Shutdown();

    CScannerDeviceManagerPimpl* GetBackEnd() const { return m_pBackEnd.get(); }

private:
    CScannerDeviceManager();
    ~CScannerDeviceManager();
    CScannerDeviceManager(const CScannerDeviceManager&) = delete;
    CScannerDeviceManager& operator=(const CScannerDeviceManager&) = delete;

    std::shared_ptr<CScannerDeviceManagerPimpl> m_pBackEnd;
    ScanSettings m_settings;
    bool m_bScanCancelled = false;
    std::int64_t m_nLastRefreshNs = 0;
    std::future<void> m_refresh;
    std::vector<ScannerDeviceInfo> m_devices;
};

} // namespace qv
