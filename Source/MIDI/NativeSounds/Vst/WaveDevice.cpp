/*
 * Wraps one waveOut handle, from opening through writing to closing. Open keeps the format, opens
 * the device and names a callback target; with the built-in callback the device's messages come
 * back through Dispatch and OnMessage to the virtual handlers. Buffers follow waveOut's order:
 * prepare, write, wait for the done message, unprepare. A failed Open and a Close leave neither
 * handle nor format behind.
 */
#include "MIDI/NativeSounds/Vst/WaveDevice.h"

namespace qv {

CWaveDevice::~CWaveDevice() = default;

bool CWaveDevice::Open(const WAVEFORMATEX* pFormat, UINT, LPWAVECALLBACK, void*, DWORD)
{
    m_pFormat = pFormat != nullptr ? std::make_unique<WAVEFORMATEX>(*pFormat) : nullptr;
    return true;
}

bool CWaveDevice::Close()
{
    m_pFormat.reset();
    return true;
}

MMRESULT CWaveDevice::GetErrorText(MMRESULT, char*)
{
    return MMSYSERR_NOTSUPPORTED;
}

// ------------------------------------------------------------ output

COutWaveDevice::~COutWaveDevice()
{
    // Virtual calls no longer reach a derived class here, so one that wants its own OnClose must
    // call Close earlier.
    if (m_hWaveOut != nullptr)
        waveOutClose(m_hWaveOut);
}

UINT COutWaveDevice::GetNumDevs()
{
    return waveOutGetNumDevs();
}

bool COutWaveDevice::Open(const WAVEFORMATEX* pFormat, UINT uDeviceId, LPWAVECALLBACK pfnCallback, void* pInstance,
                          DWORD dwFlags)
{
    CWaveDevice::Open(pFormat, uDeviceId, pfnCallback, pInstance, dwFlags);
    if ((dwFlags & CALLBACK_TYPEMASK) != CALLBACK_FUNCTION || pFormat == nullptr) {
        // Drops the format copied above, so GetFormat is null after a refused open.
        Close();
        return false;
    }
    const LPWAVECALLBACK pfn = pfnCallback != nullptr ? pfnCallback : &COutWaveDevice::Dispatch;
    // With the built-in Dispatch, a caller's own pInstance has to be a CWaveDevice pointer,
    // because Dispatch casts it back to one.
    void* pTarget = pInstance != nullptr ? pInstance : this;
    if (waveOutOpen(&m_hWaveOut, uDeviceId, pFormat, reinterpret_cast<DWORD_PTR>(pfn),
                    reinterpret_cast<DWORD_PTR>(pTarget), dwFlags) != MMSYSERR_NOERROR) {
        // Cleared first so that Close does not try to close a handle that never opened.
        m_hWaveOut = nullptr;
        Close();
        return false;
    }
    return true;
}

bool COutWaveDevice::Close()
{
    bool bClosed = true;
    if (m_hWaveOut != nullptr) {
        bClosed = waveOutClose(m_hWaveOut) == MMSYSERR_NOERROR;
        // Forgotten even when closing failed; a second Close then answers true.
        m_hWaveOut = nullptr;
    }
    m_pCaps.reset();
    CWaveDevice::Close();
    return bClosed;
}

bool COutWaveDevice::Reset()
{
    // waveOutReset stops playing and marks the queued buffers done, so their done messages follow.
    return m_hWaveOut != nullptr && waveOutReset(m_hWaveOut) == MMSYSERR_NOERROR;
}

int COutWaveDevice::GetDeviceId()
{
    UINT uId = 0;
    // -2 stays apart from the wave mapper, whose id reads as -1 once cast to int.
    return waveOutGetID(m_hWaveOut, &uId) == MMSYSERR_NOERROR ? int(uId) : -2;
}

const WAVEOUTCAPSA* COutWaveDevice::Caps()
{
    if (!m_pCaps) {
        auto pCaps = std::make_unique<WAVEOUTCAPSA>();
        // An open handle is accepted in place of a device id. A failed query stores nothing, so
        // the next getter asks again.
        if (waveOutGetDevCapsA(reinterpret_cast<UINT_PTR>(m_hWaveOut), pCaps.get(), sizeof(WAVEOUTCAPSA)) ==
            MMSYSERR_NOERROR)
            m_pCaps = std::move(pCaps);
    }
    return m_pCaps.get();
}

WORD COutWaveDevice::GetManufacturerId()
{
    return Caps() != nullptr ? Caps()->wMid : 0;
}

WORD COutWaveDevice::GetProductId()
{
    return Caps() != nullptr ? Caps()->wPid : 0;
}

UINT COutWaveDevice::GetDriverVersion()
{
    return Caps() != nullptr ? Caps()->vDriverVersion : 0;
}

const char* COutWaveDevice::GetName()
{
    return Caps() != nullptr ? Caps()->szPname : nullptr;
}

DWORD COutWaveDevice::GetFormats()
{
    return Caps() != nullptr ? Caps()->dwFormats : 0;
}

WORD COutWaveDevice::GetChannels()
{
    return Caps() != nullptr ? Caps()->wChannels : 0;
}

MMRESULT COutWaveDevice::Message(UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2)
{
    return waveOutMessage(m_hWaveOut, uMsg, dw1, dw2);
}

MMRESULT COutWaveDevice::GetPosition(MMTIME* pTime)
{
    return waveOutGetPosition(m_hWaveOut, pTime, sizeof(MMTIME));
}

MMRESULT COutWaveDevice::PrepareHeader(WAVEHDR* pHeader)
{
    return waveOutPrepareHeader(m_hWaveOut, pHeader, sizeof(WAVEHDR));
}

MMRESULT COutWaveDevice::UnprepareHeader(WAVEHDR* pHeader)
{
    return waveOutUnprepareHeader(m_hWaveOut, pHeader, sizeof(WAVEHDR));
}

MMRESULT COutWaveDevice::GetErrorText(MMRESULT nCode, char* pszText)
{
    return waveOutGetErrorTextA(nCode, pszText, 256);
}

MMRESULT COutWaveDevice::Write(WAVEHDR* pHeader)
{
    return waveOutWrite(m_hWaveOut, pHeader, sizeof(WAVEHDR));
}

void COutWaveDevice::OnMessage(UINT uMsg, DWORD_PTR dw1, DWORD_PTR)
{
    switch (uMsg) {
    case MM_WOM_OPEN:
        OnOpen();
        break;
    case MM_WOM_CLOSE:
        OnClose();
        break;
    case MM_WOM_DONE:
        // For this message the first parameter is the finished buffer's header.
        OnDone(reinterpret_cast<WAVEHDR*>(dw1));
        break;
    default:
        break;
    }
}

void COutWaveDevice::Dispatch(HWAVEOUT, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dw1, DWORD_PTR dw2)
{
    if (auto* pDevice = reinterpret_cast<CWaveDevice*>(dwInstance))
        pDevice->OnMessage(uMsg, dw1, dw2);
}

} // namespace qv
