#pragma once

#include <QString>
#include <QStringList>

// Deployment settings the host reads from its settings file. Plug-ins read
// them here and never hard-code hosts, keys or policies.
class HostSettings
{
public:
    // Base URLs, each ending with "/".
    static QString AppServerBase;       // application server (http)
    static QString SoftServerBase;      // software server (http)
    static QString ApiServerBase;       // API server (http)
    static QString HelpServerBase;      // help server (http)
    static QString CommunityServerBase; // community data server (https)

    // Unlock value of the text scrambler used by the local cache.
    static QString ScramblerUnlockValue;
    static QString defaultScramblerUnlockValue();

    // TLS: certificates are verified; errors are accepted only for these
    // host names (development servers with self-signed certificates).
    static QStringList TlsAllowErrorHosts;

    // A transfer with no progress for this long ends as a network error.
    static int RequestTimeoutMs;
    // A whole exchange that takes longer than this ends as a network error,
    // even while bytes still trickle in.
    static int RequestDeadlineMs;

    // Reads the [servers], [security] and [network] groups of an ini file.
    // Keys that are absent keep their current value.
    static void loadFromIni(const QString &path);
    // Points all five bases at one server (demo and tests).
    static void setAllBases(const QString &base);
    static void resetDefaults();
    static bool allowTlsErrorsFor(const QString &host);
};
