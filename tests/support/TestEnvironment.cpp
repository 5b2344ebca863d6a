// Linked into every test binary: a binary started by hand (build/bin/tst_x)
// gets the environment CTest gives it, for whatever is not set already.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace {

void setDefault(const char *name, const QByteArray &value)
{
    if (!qEnvironmentVariableIsSet(name) && !value.isEmpty())
        qputenv(name, value);
}

struct TestEnvironment
{
    TestEnvironment()
    {
        // Runs before main(), so also before QApplication picks a platform.
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QString bin = exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
        const QString source = QStringLiteral(KV_TEST_SOURCE_DIR);
        setDefault("KV_BIN_DIR", bin.toLocal8Bit());
        setDefault("KV_SOURCE_DIR", source.toLocal8Bit());
        setDefault("QT_QPA_PLATFORM", "offscreen");
        setDefault("LC_ALL", "C.UTF-8");
        setDefault("FONTCONFIG_FILE", (source + QStringLiteral("/tests/support/fonts.conf")).toLocal8Bit());
        const QString runtime = QDir(bin).absoluteFilePath(QStringLiteral("../xdg-runtime"));
        if (!bin.isEmpty() && QFileInfo(runtime).isDir())
            setDefault("XDG_RUNTIME_DIR", QDir::cleanPath(runtime).toLocal8Bit());
    }
};

const TestEnvironment environment;

} // namespace
