// The wave output of the instrument plug-in engine, over the waveOut
// functions of the platform layer. CWaveDevice keeps the wave format;
// COutWaveDevice opens an output device with a callback function and offers
// the waveOut calls as operations, passing the device's messages to OnOpen,
// OnClose and OnDone.
#pragma once

#include "Mac/MacMFC/WinApi/WaveOut.h"

#include <memory>

namespace qv {

class CWaveDevice {
public:
    CWaveDevice() = default;
    CWaveDevice(const CWaveDevice&) = delete;
    CWaveDevice& operator=(const CWaveDevice&) = delete;
    virtual ~CWaveDevice();

    virtual UINT GetNumDevs() { return 0; }
    // Keeps a copy of the format.
    virtual bool Open(const WAVEFORMATEX* pFormat, UINT uDeviceId, LPWAVECALLBACK pfnCallback, void* pInstance,
                      DWORD dwFlags);
    // Drops the format.
    virtual bool Close();
    virtual bool Reset() { return false; }
    virtual int GetDeviceId() { return -2; }
    virtual WORD GetManufacturerId() { return 0; }
    virtual WORD GetProductId() { return 0; }
    virtual UINT GetDriverVersion() { return 0; }
    virtual const char* GetName() { return nullptr; }
    virtual DWORD GetFormats() { return 0; }
    virtual WORD GetChannels() { return 0; }
    virtual MMRESULT Message(UINT, DWORD_PTR, DWORD_PTR) { return MMSYSERR_NOTSUPPORTED; }
    virtual MMRESULT GetPosition(MMTIME*) { return MMSYSERR_NOTSUPPORTED; }
    virtual MMRESULT PrepareHeader(WAVEHDR*) { return MMSYSERR_NOTSUPPORTED; }
    virtual MMRESULT UnprepareHeader(WAVEHDR*) { return MMSYSERR_NOTSUPPORTED; }
    virtual MMRESULT GetErrorText(MMRESULT, char* pszText);
    virtual void OnMessage(UINT, DWORD_PTR, DWORD_PTR) {}

    const WAVEFORMATEX* GetFormat() const { return m_pFormat.get(); }

protected:
    std::unique_ptr<WAVEFORMATEX> m_pFormat;
};

class COutWaveDevice : public CWaveDevice {
public:
    ~COutWaveDevice() override;

    UINT GetNumDevs() override;
    // Only a callback function (flags & 0x70000 == CALLBACK_FUNCTION): the
    // device's own dispatcher when none is given, the device itself as the
    // instance when none is given. FALSE, and closed, when the device does
    // not open.
    bool Open(const WAVEFORMATEX* pFormat, UINT uDeviceId, LPWAVECALLBACK pfnCallback, void* pInstance,
              DWORD dwFlags) override;
    // TRUE when the device closed or nothing was open.
    bool Close() override;
    bool Reset() override;
    int GetDeviceId() override;
    WORD GetManufacturerId() override;
    WORD GetProductId() override;
    UINT GetDriverVersion() override;
    const char* GetName() override;
    DWORD GetFormats() override;
    WORD GetChannels() override;
    MMRESULT Message(UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) override;
    MMRESULT GetPosition(MMTIME* pTime) override;
    MMRESULT PrepareHeader(WAVEHDR* pHeader) override;
    MMRESULT UnprepareHeader(WAVEHDR* pHeader) override;
    // Into a buffer of 256 bytes.
    MMRESULT GetErrorText(MMRESULT nCode, char* pszText) override;
    // MM_WOM_OPEN -> OnOpen, MM_WOM_CLOSE -> OnClose, MM_WOM_DONE -> OnDone.
    void OnMessage(UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) override;
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnDone(WAVEHDR*) {}

    MMRESULT Write(WAVEHDR* pHeader);
    HWAVEOUT GetHandle() const { return m_hWaveOut; }

    // The callback that passes a device's messages to OnMessage of the
    // instance given at Open.
    static void Dispatch(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dw1, DWORD_PTR dw2);

private:
    // The capabilities, fetched on first use; null when unavailable.
    const WAVEOUTCAPSA* Caps();

    HWAVEOUT m_hWaveOut = nullptr;
    std::unique_ptr<WAVEOUTCAPSA> m_pCaps;
};

} // namespace qv
