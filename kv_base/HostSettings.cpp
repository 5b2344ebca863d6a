/*
 * Holds the server bases and network settings as statics with built-in defaults; loadFromIni
 * overrides them key by key, and resetDefaults restores them. Each base URL is trimmed and, when
 * not empty, given a trailing slash, so callers can append paths directly. setAllBases points all
 * five bases at one address. allowTlsErrorsFor matches a host against the configured list
 * case-insensitively and never matches an empty host.
 */
#include "HostSettings.h"

#include <QSettings>

QString HostSettings::AppServerBase;
QString HostSettings::SoftServerBase;
QString HostSettings::ApiServerBase;
QString HostSettings::HelpServerBase;
QString HostSettings::CommunityServerBase;
QString HostSettings::ScramblerUnlockValue = HostSettings::defaultScramblerUnlockValue();
QStringList HostSettings::TlsAllowErrorHosts;
int HostSettings::RequestTimeoutMs = 30000;
int HostSettings::RequestDeadlineMs = 120000;

QString HostSettings::defaultScramblerUnlockValue()
{
    return QStringLiteral("#47&58hqzPL=*!mek]Nfa2");
}

static QString withSlash(QString base)
{
    base = base.trimmed();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return base;
}

void HostSettings::loadFromIni(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // A missing key falls back to the current value, so the ini only overrides what it names.
    auto read = [&ini](const char *key, const QString &current) {
        return withSlash(ini.value(QLatin1String(key), current).toString());
    };
    AppServerBase = read("servers/app", AppServerBase);
    SoftServerBase = read("servers/soft", SoftServerBase);
    ApiServerBase = read("servers/api", ApiServerBase);
    HelpServerBase = read("servers/help", HelpServerBase);
    CommunityServerBase = read("servers/community", CommunityServerBase);
    ScramblerUnlockValue = ini.value(QStringLiteral("security/scrambler_unlock"), ScramblerUnlockValue).toString();
    const QVariant hosts = ini.value(QStringLiteral("security/tls_allow_error_hosts"));
    if (hosts.isValid()) {
        // QSettings reads an unquoted a,b value as a string list, while a single host comes back
        // as a plain string and is split on commas here.
        TlsAllowErrorHosts = hosts.type() == QVariant::StringList
                                 ? hosts.toStringList()
                                 : hosts.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &h : TlsAllowErrorHosts)
            h = h.trimmed();
    }
    bool ok = false;
    const int ms = ini.value(QStringLiteral("network/timeout_ms")).toInt(&ok);
    // Non-numeric, zero or negative values keep the current setting; timeout_ms=0 leaves the
    // timeout unchanged.
    if (ok && ms > 0)
        RequestTimeoutMs = ms;
    const int deadline = ini.value(QStringLiteral("network/deadline_ms")).toInt(&ok);
    if (ok && deadline > 0)
        RequestDeadlineMs = deadline;
}

void HostSettings::setAllBases(const QString &base)
{
    const QString b = withSlash(base);
    AppServerBase = SoftServerBase = ApiServerBase = HelpServerBase = CommunityServerBase = b;
}

void HostSettings::resetDefaults()
{
    AppServerBase.clear();
    SoftServerBase.clear();
    ApiServerBase.clear();
    HelpServerBase.clear();
    CommunityServerBase.clear();
    ScramblerUnlockValue = defaultScramblerUnlockValue();
    TlsAllowErrorHosts.clear();
    RequestTimeoutMs = 30000;
    RequestDeadlineMs = 120000;
}

bool HostSettings::allowTlsErrorsFor(const QString &host)
{
    return !host.isEmpty() && TlsAllowErrorHosts.contains(host, Qt::CaseInsensitive);
}
