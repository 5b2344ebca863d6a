/*
 * Builds the host's settings in layers. The ini file (given by --ini, else kv_client.ini in
 * appDir) feeds HostSettings plus the phone and module folder. Command-line options then override
 * those values. The password comes only from the KV_CLIENT_PASSWORD environment variable. load()
 * returns false with *error set for a parse error, for --help (with the help text), for an --ini
 * file that does not exist, or for a negative or non-numeric time option.
 */
#include "HostConfig.h"

#include "HostSettings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>

bool HostConfig::load(const QStringList &arguments, const QString &appDir, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("kv_client: the agency client host"));
    parser.addHelpOption();
    const QCommandLineOption iniOpt(QStringLiteral("ini"), QStringLiteral("Settings file (default: kv_client.ini beside the program)."),
                                    QStringLiteral("file"));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Base URL of the platform server, for every server."),
                                       QStringLiteral("url"));
    const QCommandLineOption phoneOpt(QStringLiteral("phone"), QStringLiteral("Login phone number."), QStringLiteral("phone"));
    const QCommandLineOption moduleOpt(QStringLiteral("module-dir"), QStringLiteral("Folder holding kv_managercenter."),
                                       QStringLiteral("dir"));
    const QCommandLineOption heyanOpt(QStringLiteral("heyan-after"), QStringLiteral("Open the company verification dialog after ms."),
                                      QStringLiteral("ms"));
    const QCommandLineOption quitOpt(QStringLiteral("quit-after"), QStringLiteral("Quit after ms (demo)."), QStringLiteral("ms"));
    parser.addOptions({iniOpt, serverOpt, phoneOpt, moduleOpt, heyanOpt, quitOpt});
    // parse() rather than process(), so an error comes back to the caller instead of ending the
    // program.
    if (!parser.parse(arguments)) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        if (error)
            *error = parser.helpText();
        return false;
    }

    iniPath = parser.isSet(iniOpt) ? parser.value(iniOpt) : QDir(appDir).filePath(QStringLiteral("kv_client.ini"));
    // A missing default ini is not an error; only a missing file named with --ini is.
    if (QFileInfo::exists(iniPath)) {
        HostSettings::loadFromIni(iniPath);
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        phone = ini.value(QStringLiteral("login/phone")).toString().trimmed();
        moduleDir = ini.value(QStringLiteral("host/module_dir")).toString();
    } else if (parser.isSet(iniOpt)) {
        if (error)
            *error = QStringLiteral("找不到配置文件：%1").arg(iniPath);
        return false;
    }

    if (parser.isSet(serverOpt)) {
        server = parser.value(serverOpt);
        // This runs after loadFromIni, so --server replaces every base URL the ini set.
        HostSettings::setAllBases(server);
    }
    if (parser.isSet(phoneOpt))
        phone = parser.value(phoneOpt).trimmed();
    if (parser.isSet(moduleOpt))
        moduleDir = parser.value(moduleOpt);
    // Falls back to the program's folder when neither the ini nor the option names one.
    if (moduleDir.isEmpty())
        moduleDir = appDir;
    password = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KV_CLIENT_PASSWORD"));

    // An absent option leaves *out at -1. Values like "-5" or "soon" fail, with the option's name
    // in the message.
    auto readMs = [&](const QCommandLineOption &opt, int *out) {
        if (!parser.isSet(opt))
            return true;
        bool ok = false;
        const int v = parser.value(opt).toInt(&ok);
        if (!ok || v < 0) {
            if (error)
                *error = QStringLiteral("无效的参数 --%1：%2").arg(opt.names().first(), parser.value(opt));
            return false;
        }
        *out = v;
        return true;
    };
    // Evaluation stops at the first failure, so a bad --heyan-after leaves quitAfterMs unread.
    return readMs(heyanOpt, &heyanAfterMs) && readMs(quitOpt, &quitAfterMs);
}
