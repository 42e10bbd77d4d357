// The program's dynamic symbol table: outside callers find the exported
// window functions there by name, so the executable itself must carry them
// (the class library's own test finds them in its process with dlsym; this
// looks at the program that users run).
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSet>

namespace {

// Every function of WindowFunctions.h and WndHandles.h exported under its
// plain name.
const char* const kExportedNames[] = {
    "BringWindowToTop", "GetActiveWindow", "GetFocus", "GetLastActivePopup", "GetTopWindow",
    "GetWindow", "IsChild", "IsWindowEnabled", "SetWindowLongA", "SetWindowPos",
    "SystemParametersInfoA", "MapDialogRect", "StartNote16", "StopNote16", "BeforeFreeDll16",
    "DefFrameProcA", "GetClassNameA", "IsDialogMessageA", "PostThreadMessageA", "ScrollWindowEx",
    "TranslateAcceleratorA", "TranslateMDISysAccel", "SHBrowseForFolderA", "SHCreateDirectory",
};

TEST(ProgramExportsTest, TheWindowFunctionsAreInTheProgramsDynamicSymbolTable)
{
    QProcess nm;
    nm.start(QStringLiteral(QV_NM), {QStringLiteral("--dynamic"), QStringLiteral("--defined-only"),
                                     QStringLiteral("--format=posix"),
                                     QCoreApplication::applicationDirPath() + QStringLiteral("/quavermill")});
    ASSERT_TRUE(nm.waitForFinished(60000)) << QV_NM << ": " << nm.errorString().toStdString();
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();

    // POSIX format: name, type, value, size; exported functions have type T.
    QSet<QByteArray> functions;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2 && fields[1] == "T")
            functions.insert(fields[0]);
    }
    for (const char* name : kExportedNames)
        EXPECT_TRUE(functions.contains(name)) << name << " is not exported by the program";
}

} // namespace
