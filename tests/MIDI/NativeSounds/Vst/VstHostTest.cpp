// The instrument plug-in host with plug-ins built beside the tests: a sine
// instrument played through the VST device sounds at its note's pitch in
// the audio the wave output plays; a probe plug-in sees the opcodes the host
// sends and checks the host's answers, also when it calls back from inside
// an opcode; libraries that are no instrument (or no plug-in at all) leave
// their log line and no device.
#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/Vst/VstDevice.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"
#include "MIDI/NativeSounds/Vst/VstPluginsModel.h"

#include "Base/Logging.h"
#include "../../../MissingPrerequisite.h"
#include "BackgroundWait.h"
#include "VstTestSupport.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Timers.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <dlfcn.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

int VstLogCount(const std::string& strText)
{
    int nCount = 0;
    for (const std::string& strLine : vsttest::LogLines())
        nCount += strLine.find(strText) != std::string::npos ? 1 : 0;
    return nCount;
}


// The probe plug-in, held open by the test so that its records outlive the
// host's loading and unloading, with the handles it exports.
class ProbeLibrary {
public:
    ProbeLibrary() : m_hLibrary(dlopen(vsttest::TestPluginPath("Probe").c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~ProbeLibrary()
    {
        if (m_hLibrary != nullptr)
            dlclose(m_hLibrary);
    }
    bool IsLoaded() const { return m_hLibrary != nullptr; }
    template <typename T>
    T* Get(const char* pszName) const
    {
        return reinterpret_cast<T*>(dlsym(m_hLibrary, pszName));
    }
    void Reset(int nEntryMode, bool bCanBypass) const { Get<void(int, int)>("ProbeReset")(nEntryMode, bCanBypass); }
    intptr_t CallHost(int32_t nOpcode, int32_t nIndex = 0, intptr_t nValue = 0, void* pPtr = nullptr,
                      float fOpt = 0.0f) const
    {
        return Get<intptr_t(int32_t, int32_t, intptr_t, void*, float)>("ProbeCallHost")(nOpcode, nIndex, nValue,
                                                                                          pPtr, fOpt);
    }
    template <typename T>
    std::vector<T> Records(const char* pszName) const
    {
        std::vector<T> records(64);
        const int nCount = Get<int(T*, int)>(pszName)(records.data(), int(records.size()));
        records.resize(size_t(std::min(nCount, 64)));
        return records;
    }

private:
    void* m_hLibrary;
};

class VstHostTest : public ::testing::Test, public IPropertiesOwner {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        CreateOwnerSet(FALSE);
        RegisterString(PROP_VST_PLUGINS_IN_USE, TRUE, CString(), FALSE);
        RegisterString(PROP_VST_PLUGINS_KNOWN, TRUE, CString(), FALSE);
        m_pPrevious = GetAppPointerSlot();
        GetAppPointerSlot() = this;
        m_strDump = m_folder.filePath("played.raw").toStdString();
        SetWaveOutBackEnd(WaveOutBackEnd::file, m_strDump);
        InstallMultimediaTimerHooks();
        vsttest::LogLines().clear();
        logging::SetLogMessageHandler(&vsttest::CaptureLog);
        ASSERT_TRUE(m_probe.IsLoaded()) << dlerror();
        m_probe.Reset(0, false);
    }
    void TearDown() override
    {
        logging::SetLogMessageHandler(nullptr);
        SetWaveOutBackEnd(WaveOutBackEnd::automatic);
        GetAppPointerSlot() = m_pPrevious;
    }
    void Use(const std::string& strText) { SetString(PROP_VST_PLUGINS_IN_USE, CString(strText)); }
    // Waits until the engine has rendered the frames (or the background wait passed).
    static bool RenderedAtLeast(CVstHost& host, double dFrames)
    {
        QElapsedTimer clock;
        clock.start();
        while (host.GetEngine().GetTimeInfo()->samplePos < dFrames && clock.elapsed() < test::kBackgroundWaitMs)
            QThread::msleep(5);
        return host.GetEngine().GetTimeInfo()->samplePos >= dFrames;
    }
    std::vector<int16_t> PlayedLeft() const
    {
        QFile file(QString::fromStdString(m_strDump));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        const auto* pPcm = reinterpret_cast<const int16_t*>(bytes.constData());
        std::vector<int16_t> left;
        for (qsizetype i = 0; i + 1 < bytes.size() / 2; i += 2)
            left.push_back(pPcm[i]);
        return left;
    }

    QTemporaryDir m_folder;
    std::string m_strDump;
    ProbeLibrary m_probe;
    IPropertiesOwner* m_pPrevious = nullptr;
};

// The frequency of the strongest component of a stretch of samples, by the
// Goertzel filter over the bins up to 4 kHz.
// The power of each frequency bin up to 4 kHz (bin k is k * 44100 / nCount Hz).
std::vector<double> PowerSpectrum(const std::vector<int16_t>& samples, size_t nFrom, size_t nCount)
{
    std::vector<double> powers(nCount * 4000 / 44100, 0.0);
    for (size_t k = 1; k < powers.size(); ++k) {
        const double dCoefficient = 2.0 * std::cos(2.0 * M_PI * double(k) / double(nCount));
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = 0; i < nCount; ++i) {
            const double s0 = samples[nFrom + i] + dCoefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        powers[k] = s1 * s1 + s2 * s2 - dCoefficient * s1 * s2;
    }
    return powers;
}

double PeakFrequency(const std::vector<int16_t>& samples, size_t nFrom, size_t nCount)
{
    const std::vector<double> powers = PowerSpectrum(samples, nFrom, nCount);
    const auto best = std::max_element(powers.begin(), powers.end());
    return double(best - powers.begin()) * 44100.0 / double(nCount);
}

// The pitch of a stretch of samples by its period: the lag, between 2,000
// and 100 Hz, at which the stretch best matches itself shifted, by the
// cumulative mean normalised difference (the measure of the YIN estimator),
// refined between its neighbours. A plucked string's octave or twelfth at
// times rings louder than its fundamental, depending on the noise that
// plucked it, which moves the spectrum's strongest partial (20 of 100 runs
// here) but not the period, which is the pitch one hears.
double PeriodFrequency(const std::vector<int16_t>& samples, size_t nFrom, size_t nCount)
{
    const size_t nWindow = nCount / 2;
    const size_t nShortest = 44100 / 2000;
    const size_t nLongest = std::min<size_t>(44100 / 100, nCount - nWindow - 1);
    std::vector<double> normalised(nLongest + 2, 1.0);
    double dSum = 0.0;
    for (size_t lag = 1; lag < normalised.size(); ++lag) {
        double dDifference = 0.0;
        for (size_t i = 0; i < nWindow; ++i) {
            const double d = double(samples[nFrom + i]) - double(samples[nFrom + i + lag]);
            dDifference += d * d;
        }
        dSum += dDifference;
        normalised[lag] = dSum > 0.0 ? dDifference * double(lag) / dSum : 1.0;
    }
    const auto best = std::min_element(normalised.begin() + long(nShortest), normalised.begin() + long(nLongest));
    const size_t lag = size_t(best - normalised.begin());
    const double a = normalised[lag - 1], b = normalised[lag], c = normalised[lag + 1];
    const double dOffset = a - 2 * b + c != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return 44100.0 / (double(lag) + dOffset);
}

TEST_F(VstHostTest, TheSineInstrumentSoundsAtTheNotesPitchThroughTheDevice)
{
    Use("Sine|" + vsttest::TestPluginPath("Sine") + "|3");
    HMIDIOUT hmo = nullptr;
    ASSERT_EQ(NativeSoundsOpen(&hmo, kVstDeviceIndex), 0u);
    EXPECT_EQ(VstLogCount("VST Device was successfully initialized"), 1);
    auto* pDevice = dynamic_cast<CVstDevice*>(GetNativeSoundsDevice(kVstDeviceIndex));
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice->GetHost().GetModuleCount(), 1);
    EXPECT_EQ(pDevice->GetVolume(), std::make_pair(false, DWORD(0xFFFFFFFF)));
    // A4 an octave up (880 Hz), full velocity, on channel 1 of port 5.
    ASSERT_EQ(NativeSoundsShortMsg(hmo, 0x057F5190), 0u);
    const double dStart = pDevice->GetHost().GetEngine().GetTimeInfo()->samplePos;
    ASSERT_TRUE(RenderedAtLeast(pDevice->GetHost(), dStart + 0.4 * 44100)) << "the engine stopped rendering";
    // A clean shutdown: every buffer back, the plug-in closed and unloaded.
    ASSERT_EQ(NativeSoundsClose(hmo), 0u);
    EXPECT_EQ(VstLogCount("VST Device was successfully closed"), 1);
    EXPECT_EQ(GetNativeSoundsDevice(kVstDeviceIndex), nullptr);

    const std::vector<int16_t> left = PlayedLeft();
    size_t nOnset = 0;
    while (nOnset < left.size() && std::abs(left[nOnset]) < 1000)
        ++nOnset;
    ASSERT_LT(nOnset + 1000 + 4096, left.size()) << "the note did not sound long enough";
    EXPECT_NEAR(PeakFrequency(left, nOnset + 1000, 4096), 880.0, 44100.0 / 4096);
    int nPeak = 0;
    for (size_t i = nOnset; i < nOnset + 4096; ++i)
        nPeak = std::max(nPeak, std::abs(int(left[i])));
    // Half of full scale, the one plug-in's output taken as it is.
    EXPECT_NEAR(nPeak, 16383, 200);
}

// A real instrument from the system's plug-ins (Debian's dpf-plugins-vst):
// the Karplus-Strong string Kars, probed as an instrument and played.
TEST_F(VstHostTest, ASystemInstrumentLoadsAndSounds)
{
    const std::string strKars = "/usr/lib/vst/Kars-vst.so";
    if (!QFile::exists(QString::fromStdString(strKars)))
        QV_MISSING_PREREQUISITE("Kars-vst.so of dpf-plugins-vst is not installed");
    CVstPluginsModel known(PROP_VST_PLUGINS_KNOWN);
    ASSERT_TRUE(CVstPluginsModel::ProbeAndAdd(known, CString(strKars)));
    std::string strText;
    known.Serialise(strText);
    Use(strText);
    CVstDevice device;
    ASSERT_TRUE(device.Open());
    ASSERT_EQ(device.GetHost().GetModuleCount(), 1);
    ASSERT_TRUE(device.SendShortMessage(0x7F4590)); // A4
    const double dStart = device.GetHost().GetEngine().GetTimeInfo()->samplePos;
    ASSERT_TRUE(RenderedAtLeast(device.GetHost(), dStart + 0.6 * 44100));
    device.SendShortMessage(0x004580);
    ASSERT_TRUE(device.Close());
    const std::vector<int16_t> left = PlayedLeft();
    size_t nOnset = 0;
    while (nOnset < left.size() && std::abs(left[nOnset]) < 300)
        ++nOnset;
    // The pluck's noise burst first; then the string rings at its pitch.
    ASSERT_LT(nOnset + 2 * 4096, left.size()) << "the instrument stayed silent";
    // Within a quarter-tone of A4 (the string rings at 432.4 Hz, 100 of 100
    // runs here): a semitone away, or an octave, fails.
    EXPECT_NEAR(PeriodFrequency(left, nOnset + 4096, 4096), 440.0, 440.0 * (std::pow(2.0, 1.0 / 24) - 1));
}

TEST_F(VstHostTest, TheProbeFindsTheHostsAnswersAndTheOpeningSequence)
{
    Use("Probe|" + vsttest::TestPluginPath("Probe") + "|3");
    CVstHost host;
    ASSERT_TRUE(host.Init());
    ASSERT_EQ(host.GetModuleCount(), 1);
    using namespace vst;
    // Open, rate, a first block size with a resume and suspend, the block
    // size played, resume.
    EXPECT_EQ(m_probe.Records<int>("ProbeEffectOpcodes"),
              (std::vector<int>{effOpen, effSetSampleRate, effSetBlockSize, effMainsChanged, effMainsChanged,
                                effSetBlockSize, effMainsChanged}));
    const struct {
        int32_t nOpcode;
        const char* pszCanDo;
        intptr_t nAnswer;
    } cases[] = {
        {audioMasterVersion, nullptr, 2400},        {audioMasterCurrentId, nullptr, 0},
        {audioMasterIdle, nullptr, 1},              {audioMasterWantMidi, nullptr, 1},
        {5, nullptr, 1},                            {audioMasterTempoAt, nullptr, 0},
        {audioMasterNeedIdle, nullptr, 1},          {audioMasterSizeWindow, nullptr, 0},
        {audioMasterGetSampleRate, nullptr, 44100}, {audioMasterGetBlockSize, nullptr, 4410},
        {audioMasterGetCurrentProcessLevel, nullptr, 0}, {audioMasterOfflineStart, nullptr, 1},
        {audioMasterGetVendorVersion, nullptr, 11060113}, {audioMasterVendorSpecific, nullptr, 0},
        {audioMasterGetLanguage, nullptr, 1},       {audioMasterOpenFileSelector, nullptr, 0},
        {audioMasterCloseFileSelector, nullptr, 0}, {audioMasterEditFile, nullptr, 1},
        {audioMasterGetInputSpeakerArrangement, nullptr, 0}, {50, nullptr, 1},
        {audioMasterCanDo, "sendVstMidiEvent", 1},  {audioMasterCanDo, "sizeWindow", 1},
        {audioMasterCanDo, "openFileSelector", 1},  {audioMasterCanDo, "offline", 0},
        {audioMasterCanDo, "receiveVstEvents", 0},  {audioMasterCanDo, "sendVstEvents ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_probe.CallHost(c.nOpcode, 0, 0, const_cast<char*>(c.pszCanDo)), c.nAnswer)
            << c.nOpcode << " " << (c.pszCanDo != nullptr ? c.pszCanDo : "");
    char szText[64] = {};
    EXPECT_EQ(m_probe.CallHost(audioMasterGetVendorString, 0, 0, szText), 1);
    EXPECT_STREQ(szText, "Cadorix Corporation");
    EXPECT_EQ(m_probe.CallHost(audioMasterGetProductString, 0, 0, szText), 1);
    EXPECT_STREQ(szText, "Quavermill 64 ZR Ballader Edition");
    const auto* pTime = reinterpret_cast<const VstTimeInfo*>(m_probe.CallHost(audioMasterGetTime));
    ASSERT_EQ(pTime, host.GetEngine().GetTimeInfo());
    EXPECT_EQ(pTime->sampleRate, 44100.0);
    EXPECT_EQ(pTime->tempo, 120.0);
    EXPECT_EQ(pTime->timeSigNumerator, 4);

    // The whole of a name longer than the interface's 40-byte buffer.
    CString strName;
    ASSERT_TRUE(host.GetModule(0)->GetEffect().GetEffectName(strName));
    EXPECT_STREQ(strName.GetString(), "Quavermill Probe Instrument, its name running to 63 characters.");

    ASSERT_TRUE(host.Shutdown());
    const std::vector<int> opcodes = m_probe.Records<int>("ProbeEffectOpcodes");
    ASSERT_GE(opcodes.size(), 2u);
    EXPECT_EQ(opcodes[opcodes.size() - 2], effMainsChanged);
    EXPECT_EQ(opcodes.back(), effClose);
    EXPECT_EQ(m_probe.Get<int()>("ProbeInstances")(), 0);
    EXPECT_EQ(host.GetModuleCount(), 0);
    EXPECT_EQ(CVstHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
}

// A plug-in that switches its bypass parameter calls the host, which asks
// the plug-in for the parameter's name, and the plug-in calls the host back
// from there: with the host's lock held over those opcodes this never
// returned.
TEST_F(VstHostTest, APlugInCallingBackWhileItsBypassIsSwitchedIsServed)
{
    Use("Probe|" + vsttest::TestPluginPath("Probe") + "|3");
    for (const bool bCanBypass : {true, false}) {
        SCOPED_TRACE(bCanBypass ? "the plug-in bypasses itself" : "the host skips the plug-in");
        m_probe.Reset(0, bCanBypass);
        CVstHost host;
        ASSERT_TRUE(host.Init());
        CVstEffect& effect = host.GetModule(0)->GetEffect();
        const auto automate = [this](float fValue) {
            auto pDone = std::make_shared<std::promise<intptr_t>>();
            std::future<intptr_t> answer = pDone->get_future();
            std::thread([this, pDone, fValue] {
                pDone->set_value(m_probe.CallHost(vst::audioMasterAutomate, 0, 0, nullptr, fValue));
            }).detach();
            if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "the host never answered audioMasterAutomate";
                std::_Exit(1); // a deadlocked host cannot be shut down
            }
            return answer.get();
        };
        EXPECT_EQ(automate(1.0f), 1);
        // The plug-in's calls from inside effGetParamName were answered.
        EXPECT_EQ(m_probe.Records<intptr_t>("ProbeAnswersInside"), (std::vector<intptr_t>{1, 2400}));
        EXPECT_EQ(effect.GetBypassParameter(), 0);
        EXPECT_EQ(effect.IsBypassedByHost(), !bCanBypass);
        EXPECT_EQ(automate(0.5f), 1);
        EXPECT_FALSE(effect.IsBypassedByHost());
        const std::vector<intptr_t> sent = bCanBypass ? std::vector<intptr_t>{1, 0} : std::vector<intptr_t>();
        EXPECT_EQ(m_probe.Records<intptr_t>("ProbeSetBypassCalls"), sent);
        ASSERT_TRUE(host.Shutdown());
    }
}

TEST_F(VstHostTest, OnlyTheFirstConfiguredPlugInLoads)
{
    Use("B Probe|" + vsttest::TestPluginPath("Probe") + "|2;A Sine|" + vsttest::TestPluginPath("Sine") + "|3;C|/nowhere/c.so|2");
    CVstHost host;
    ASSERT_TRUE(host.Init());
    ASSERT_EQ(host.GetModuleCount(), 1);
    CString strName;
    host.GetModule(0)->GetEffect().GetEffectName(strName);
    EXPECT_STREQ(strName.GetString(), "Quavermill Test Sine");
    EXPECT_EQ(VstLogCount("Only one plugin is available at the same time"), 1);
    EXPECT_TRUE(host.Shutdown());
    // Nothing configured: the engine starts and plays silence.
    Use("");
    ASSERT_TRUE(host.Init());
    EXPECT_EQ(host.GetModuleCount(), 0);
    EXPECT_TRUE(host.Shutdown());
}

TEST_F(VstHostTest, WhatIsNoInstrumentLeavesItsLogLineAndNoDevice)
{
    const QString strText = m_folder.filePath("notes.so");
    {
        QFile file(strText);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a plug-in\n");
    }
    const std::string strUnwritable = m_folder.filePath("missing/played.raw").toStdString();
    const struct {
        std::string strPath;
        int nEntryMode;
        std::string strDump;
        std::string strLine;
    } cases[] = {
        {strText.toStdString(), 0, m_strDump, "Plugin " + strText.toStdString() + " was not loaded"},
        // Only a path the user chose: a bare name is not looked for.
        {"QvTestSineVst.so", 0, m_strDump, "Plugin QvTestSineVst.so was not loaded"},
        {vsttest::TestPluginPath("Probe"), 1, m_strDump, "1st plugin is not a valid plugin"}, // the entry answers null
        {vsttest::TestPluginPath("Probe"), 2, m_strDump, "1st plugin is not a valid plugin"}, // another magic
        {vsttest::TestPluginPath("Probe"), 3, m_strDump, "1st plugin is not a valid plugin"}, // no outputs
        {vsttest::TestPluginPath("Sine"), 0, strUnwritable, "Engine initialization failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strLine);
        vsttest::LogLines().clear();
        m_probe.Reset(c.nEntryMode, false);
        SetWaveOutBackEnd(WaveOutBackEnd::file, c.strDump);
        Use("Instrument|" + c.strPath + "|3");
        HMIDIOUT hmo = nullptr;
        EXPECT_EQ(NativeSoundsOpen(&hmo, kVstDeviceIndex), 68u);
        EXPECT_EQ(VstLogCount(c.strLine), 1);
        EXPECT_EQ(VstLogCount("VST Device initialization failed"), 1);
        EXPECT_EQ(GetNativeSoundsDevice(kVstDeviceIndex), nullptr);
        EXPECT_EQ(m_probe.Get<int()>("ProbeInstances")(), 0);
    }
}

TEST_F(VstHostTest, AnEffectIsNotAddedAndAnInstrumentIsByItsName)
{
    CVstPluginsModel known(PROP_VST_PLUGINS_KNOWN);
    EXPECT_FALSE(CVstPluginsModel::ProbeAndAdd(known, CString(vsttest::TestPluginPath("Effect"))));
    EXPECT_EQ(VstLogCount("Only adding plugin of type Music Device is allowed"), 1);
    EXPECT_FALSE(CVstPluginsModel::ProbeAndAdd(known, CString(vsttest::TestPluginPath("Missing"))));
    ASSERT_TRUE(CVstPluginsModel::ProbeAndAdd(known, CString(vsttest::TestPluginPath("Sine"))));
    EXPECT_FALSE(CVstPluginsModel::ProbeAndAdd(known, CString(vsttest::TestPluginPath("Sine")))) << "a second of the name";
    ASSERT_TRUE(CVstPluginsModel::ProbeAndAdd(known, CString(vsttest::TestPluginPath("Probe"))));
    EXPECT_EQ(m_probe.Get<int()>("ProbeInstances")(), 0) << "a probed plug-in's effect was not closed";
    std::string strText;
    known.Serialise(strText);
    EXPECT_EQ(strText, "Quavermill Probe Instrument, its name running to 63 characters.|" + vsttest::TestPluginPath("Probe") +
                           "|2;Quavermill Test Sine|" + vsttest::TestPluginPath("Sine") + "|2");
    // Malformed pieces are skipped; an empty model is an empty text.
    known.Parse("Piano|/vst/piano.so|3;Strings;Organ|/vst/organ.so|x2");
    ASSERT_EQ(known.rowCount(), 1);
    EXPECT_EQ(known.GetPath(0), "/vst/piano.so");
    known.Clear();
    known.Serialise(strText);
    EXPECT_EQ(strText, "");
}

TEST_F(VstHostTest, AnEditorWithAnEmptyRectangleGetsAWindowOf800By400)
{
    Use("Probe|" + vsttest::TestPluginPath("Probe") + "|3");
    // The window's idle timer reaches it as posted tasks.
    GlobalEventFilter tasks;
    QCoreApplication::instance()->installEventFilter(&tasks);
    CVstDevice device;
    ASSERT_TRUE(device.Open());
    EXPECT_EQ(device.CreateEditorWindow(1), nullptr);
    std::unique_ptr<CWnd> pWindow(device.CreateEditorWindow(0));
    ASSERT_NE(pWindow, nullptr);
    QWidget* pWidget = pWindow->GetSafeHwnd();
    ASSERT_NE(pWidget, nullptr);
    EXPECT_FALSE(pWidget->isVisible());
    EXPECT_EQ(pWidget->size(), QSize(800, 400));
    EXPECT_EQ(pWidget->windowTitle(), "Quavermill Probe Instrument, its name running to 63 characters.");
    EXPECT_TRUE(pWidget->windowFlags() & Qt::Tool);
    EXPECT_NE(m_probe.Get<void*()>("ProbeEditorWindow")(), nullptr);
    // Shown, the editor gets its idle calls.
    pWidget->show();
    QElapsedTimer clock;
    clock.start();
    while (m_probe.Get<int()>("ProbeIdles")() < 2 && clock.elapsed() < test::kBackgroundWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(m_probe.Get<int()>("ProbeIdles")(), 2) << "the shown editor got no idle calls";
    // The plug-in asks for another size.
    EXPECT_EQ(m_probe.CallHost(vst::audioMasterSizeWindow, 640, 480), 1);
    EXPECT_EQ(pWidget->size(), QSize(640, 480));
    pWindow.reset();
    EXPECT_EQ(m_probe.Get<void*()>("ProbeEditorWindow")(), nullptr) << "the editor was not closed";
    ASSERT_TRUE(device.Close());
    EXPECT_EQ(m_probe.Get<int()>("ProbeInstances")(), 0);
}

// The render worker ends however it is left: stopped twice, started again,
// or destroyed while its thread runs (which once was fatal).
TEST(PlayerEngineWorker, StopsWhateverItsStateAndItsDestructionJoins)
{
    CPlayerEngine engine; // not started: a block asks nothing of it
    auto pWorker = std::make_unique<CPlayerEngineWorker>();
    EXPECT_TRUE(pWorker->Stop());
    ASSERT_TRUE(pWorker->Start(&engine));
    EXPECT_FALSE(pWorker->Start(&engine)) << "a second thread";
    QElapsedTimer clock;
    clock.start();
    while (!pWorker->Post(nullptr, 882, 2, 0) && clock.elapsed() < test::kBackgroundWaitMs)
        QThread::msleep(1);
    EXPECT_TRUE(pWorker->Stop());
    EXPECT_FALSE(pWorker->IsRunning());
    EXPECT_TRUE(pWorker->Stop());
    EXPECT_FALSE(pWorker->Post(nullptr, 882, 2, 0)) << "a stopped worker took a block";
    ASSERT_TRUE(pWorker->Start(&engine));
    pWorker.reset();
}

} // namespace
} // namespace qv
