/*
 * Stands between the dialogs and whichever back end is installed, passing calls on and answering
 * with harmless defaults when there is none. Listing runs in two steps: a worker waits half a
 * second, then a task posted to the GUI thread fills the device list, provided the back end is
 * still the same one. Scanning runs the back end's transfer inside a progress task and joins the
 * two through the back end's progress signal. The back end is held by shared pointer, so that a
 * transfer keeps it alive while a pending listing only watches it.
 */
#include "ImageEditor/Scanning/ScannerDeviceManager.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Image/ImageDesc.h"
#include "ImageEditor/Scanning/ScannerDeviceManagerPimplSane.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "ImageEditor/ImageEditorHost.h"
#include "Mac/MacMFC/Properties/Properties.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qv {

namespace {

// Two minutes, in the nanoseconds SteadyNowNs counts.
constexpr std::int64_t kRefreshAgeNs = 120'000'000'000LL;
constexpr auto kRefreshDelay = std::chrono::milliseconds(500);

// The steady clock doesn't follow changes to the system time, so the age of the list can't jump
// when the clock is set.
std::int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Works in the unit of the values it is given, so callers with fixed-point options pass raw words.
// From the list 75, 150, 300 a wanted 200 gives 150 (50 away against 100), 225 gives 300 by the
// tie rule, 600 gives 300 and 50 gives 75.
std::pair<int, bool> NearestLegalValue(const LegalValues& legal, int nWanted)
{
    if (legal.kind == LegalValues::kRange) {
        if (legal.nMin > legal.nMax)
            return {0, false};
        return {std::clamp(nWanted, legal.nMin, legal.nMax), true};
    }
    if (legal.kind != LegalValues::kList || legal.values.empty())
        return {0, false};
    // The search below needs ascending order, which a device's list need not have; the caller's
    // list stays untouched.
    std::vector<int> values = legal.values;
    std::sort(values.begin(), values.end());
    const auto stop = std::find_if(values.begin(), values.end(), [nWanted](int v) { return v >= nWanted; });
    if (stop == values.end())
        return {values.back(), true};
    if (stop == values.begin())
        return {*stop, true};
    // A value below exists, since stop is past the first element. The differences are taken in 64
    // bits because two distant ints can differ by more than an int holds.
    const int nBelow = *(stop - 1);
    // On equal distance the larger value wins.
    return {std::int64_t(nWanted) - nBelow < std::int64_t(*stop) - nWanted ? nBelow : *stop, true};
}

CScannerDeviceManager& CScannerDeviceManager::Instance()
{
    static CScannerDeviceManager manager;
    return manager;
}

CScannerDeviceManager::CScannerDeviceManager() : m_pBackEnd(std::make_shared<CScannerDeviceManagerPimplSane>()) {}

CScannerDeviceManager::~CScannerDeviceManager()
{
    if (m_refresh.valid())
        m_refresh.wait();
}

// Waits for the worker first, then lets the old back end go before the new one takes its place.
// Clearing the list makes NeedsRefresh true for the new back end. The signals object goes with its
// back end, so receivers have to connect again to the new one's.
void CScannerDeviceManager::SetBackEnd(std::unique_ptr<CScannerDeviceManagerPimpl> pBackEnd)
{
    if (m_refresh.valid())
        m_refresh.wait();
    if (m_pBackEnd)
        m_pBackEnd->Disconnect();
    m_pBackEnd.reset();
    m_pBackEnd = std::move(pBackEnd);
    m_devices.clear();
    m_nLastRefreshNs = 0;
    m_bScanCancelled = false;
}

CImage CScannerDeviceManager::Scan()
{
    if (!m_pBackEnd)
        return CImage();
    // The back end stays alive for the whole transfer, whatever the dialogs
    // do meanwhile.
    const std::shared_ptr<CScannerDeviceManagerPimpl> pBackEnd = m_pBackEnd;
    pBackEnd->PrepareScan();
    ImageDesc* pImage = nullptr;
    bool bCancelled = false;
    const bool bResult = RunWithProgress([&pBackEnd, &pImage, &bCancelled](IProgress* pProgress) {
        // The transfer reports on the task's thread, which the step and the
        // cancel flag are made for.
        struct Connection {
            // Ends the connection when the task returns or throws: the slot holds pProgress, which
            // must not be used by a later transfer.
            QMetaObject::Connection connection;
            ~Connection() { QObject::disconnect(connection); }
        } const progress{QObject::connect(pBackEnd->GetSignals(), &CScannerSignals::progress, pBackEnd->GetSignals(),
                                          [pProgress](bool, float fPercent, bool& bCancel) {
                                              // The direct connection runs this inside the emit,
                                              // so the back end can read bCancel as soon as the
                                              // emit returns.
                                              pProgress->SetStep(int(fPercent));
                                              bCancel = pProgress->IsCancelled();
                                          },
                                          Qt::DirectConnection)};
        pProgress->BeginRange(100);
        pImage = pBackEnd->Scan();
        pProgress->EndRange();
        bCancelled = pProgress->IsCancelled();
        return pImage != nullptr;
    });
    // Kept apart from the back end's own flag, as the user may cancel after its last progress
    // report; IsCancelled joins both.
    m_bScanCancelled = bCancelled;
    if (!bResult) {
        DeleteImage(pImage);
        return CImage();
    }
    return CImage(pImage);
}

void CScannerDeviceManager::ApplySettings()
{
    if (m_pBackEnd)
        m_pBackEnd->ApplySettings(m_settings);
}

// The back end reports ready or unready itself; deviceChanged follows only on success.
bool CScannerDeviceManager::ConnectDevice(const CString& id)
{
    if (!m_pBackEnd || !m_pBackEnd->ConnectDevice(id))
        return false;
    emit m_pBackEnd->GetSignals()->deviceChanged(id);
    return true;
}

void CScannerDeviceManager::Disconnect()
{
    if (m_pBackEnd)
        m_pBackEnd->Disconnect();
}

CString CScannerDeviceManager::GetCurrentDeviceId()
{
    return m_pBackEnd ? m_pBackEnd->GetCurrentDeviceId() : CString();
}

bool CScannerDeviceManager::IsAvailable()
{
    return m_pBackEnd && m_pBackEnd->HasDeviceManager();
}

bool CScannerDeviceManager::IsTransferReady()
{
    return m_pBackEnd && m_pBackEnd->IsTransferReady();
}

bool CScannerDeviceManager::IsDeviceSelected()
{
    return m_pBackEnd && m_pBackEnd->IsDeviceSelected();
}

bool CScannerDeviceManager::IsCancelled()
{
    return m_bScanCancelled || (m_pBackEnd && m_pBackEnd->IsCancelled());
}

float CScannerDeviceManager::GetEffectiveResolution() const
{
    return m_pBackEnd ? m_pBackEnd->GetEffectiveResolution() : 100.0f;
}

CScannerSignals* CScannerDeviceManager::GetSignals() const
{
    return m_pBackEnd ? m_pBackEnd->GetSignals() : nullptr;
}

// Returns at once. The time stamp is taken when the refresh starts, so the list's age includes the
// delay.
void CScannerDeviceManager::RefreshDeviceList()
{
    if (!m_pBackEnd)
        return;
    // A wait of zero only asks whether the worker has ended; the future is ready once the listing
    // is posted, not once it is done.
    if (m_refresh.valid() && m_refresh.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
        LOG(INFO) << "Refreshing device list still in progress";
        return;
    }
    m_nLastRefreshNs = SteadyNowNs();
    const std::weak_ptr<CScannerDeviceManagerPimpl> backEnd = m_pBackEnd;
    m_refresh = std::async(std::launch::async, [this, backEnd] {
        const auto deadline = std::chrono::steady_clock::now() + kRefreshDelay;
        // Sleeps in pieces of at most 50 ms, the last one cut to what is left of the 500.
        while (std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                deadline - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
        // Devices are listed on the GUI thread, where they are connected.
        PostTask([this, backEnd] {
            // Between posting and running, SetBackEnd or Shutdown may have replaced the back end;
            // its devices would then be wrong for the present one, so the result is dropped.
            const std::shared_ptr<CScannerDeviceManagerPimpl> pBackEnd = backEnd.lock();
            if (!pBackEnd || pBackEnd != m_pBackEnd)
                return;
            m_devices = pBackEnd->EnumerateDevices();
            emit pBackEnd->GetSignals()->deviceListRefreshed();
        });
    });
}

bool CScannerDeviceManager::NeedsRefresh() const
{
    return m_devices.empty() || SteadyNowNs() - m_nLastRefreshNs > kRefreshAgeNs;
}

// Only reads the stored strings, which stay empty without settings; connecting is up to the
// caller.
ScannerDeviceInfo CScannerDeviceManager::LoadSavedDevice()
{
    ScannerDeviceInfo device;
    if (IPropertiesOwner* pSettings = GetImageEditorSettings()) {
        device.id = pSettings->GetString(PROP_SCANNER_ID);
        device.name = pSettings->GetString(PROP_SCANNER_NAME);
        device.description = pSettings->GetString(PROP_SCANNER_DESCRIPTION);
    }
    return device;
}

void CScannerDeviceManager::SaveDevice(const ScannerDeviceInfo& device)
{
    if (IPropertiesOwner* pSettings = GetImageEditorSettings()) {
        pSettings->SetString(PROP_SCANNER_ID, device.id);
        pSettings->SetString(PROP_SCANNER_NAME, device.name);
        pSettings->SetString(PROP_SCANNER_DESCRIPTION, device.description);
    }
}

// Afterwards the manager behaves as one without a back end: scans come back empty and a listing
// still posted finds nothing to do.
void CScannerDeviceManager::Shutdown()
{
    if (m_refresh.valid())
        m_refresh.wait();
    if (m_pBackEnd)
        m_pBackEnd->Disconnect();
    m_pBackEnd.reset();
    m_devices.clear();
}

} // namespace qv
