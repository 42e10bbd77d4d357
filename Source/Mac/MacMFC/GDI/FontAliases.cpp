#include "Mac/MacMFC/GDI/FontAliases.h"

#include "Base/Logging.h"

#include <QtCore/QFile>

#include <dlfcn.h>

// The resource lives in this library: make sure its registration is linked in.
static void InitFontAliasResource()
{
    Q_INIT_RESOURCE(FontAliases);
}

namespace qv {

namespace {

constexpr const char* kAliasFile = ":/fontconfig/quavermill-fonts.conf";

// Qt's platform fonts already load fontconfig into the process; its two
// functions are looked up there rather than linked, so the library needs no
// fontconfig of its own at build time.
using FcConfigGetCurrentFn = void* (*)();
using FcConfigParseAndLoadFromMemoryFn = int (*)(void* config, const unsigned char* buffer, int complain);

bool LoadAliases()
{
    InitFontAliasResource();
    QFile file(kAliasFile);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(WARNING) << "Font alias file " << kAliasFile << " is missing";
        return false;
    }
    const QByteArray text = file.readAll();

    auto getCurrent = reinterpret_cast<FcConfigGetCurrentFn>(dlsym(RTLD_DEFAULT, "FcConfigGetCurrent"));
    auto parse = reinterpret_cast<FcConfigParseAndLoadFromMemoryFn>(
        dlsym(RTLD_DEFAULT, "FcConfigParseAndLoadFromMemory"));
    if (getCurrent == nullptr || parse == nullptr) {
        LOG(WARNING) << "Font aliases not installed: fontconfig is not loaded";
        return false;
    }
    void* config = getCurrent();
    if (config == nullptr || !parse(config, reinterpret_cast<const unsigned char*>(text.constData()), 1)) {
        LOG(WARNING) << "Font aliases not installed: fontconfig refused " << kAliasFile;
        return false;
    }
    return true;
}

} // namespace

bool InstallFontAliases()
{
    static const bool s_bInstalled = LoadAliases();
    return s_bInstalled;
}

} // namespace qv
