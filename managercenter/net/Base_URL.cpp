/*
 * Turns the endpoint table into working URLs. Each generated accessor calls build, which asks
 * baseOf for the host's current base through the five HostSettings getters and appends the path,
 * so no URL is kept between calls.
 */
#include "Base_URL.h"

#include "HostSettings.h"

QString Base_URL::AppServerBase()
{
    return HostSettings::AppServerBase;
}
QString Base_URL::SoftServerBase()
{
    return HostSettings::SoftServerBase;
}
QString Base_URL::ApiServerBase()
{
    return HostSettings::ApiServerBase;
}
QString Base_URL::HelpServerBase()
{
    return HostSettings::HelpServerBase;
}
QString Base_URL::CommunityServerBase()
{
    return HostSettings::CommunityServerBase;
}

QString Base_URL::baseOf(Base base)
{
    switch (base) {
    case A:
        return AppServerBase();
    case S:
        return SoftServerBase();
    case P:
        return ApiServerBase();
    case H:
        return HelpServerBase();
    case D:
        return CommunityServerBase();
    }
    // Reached only for a value outside the five enumerators; the empty base makes build return the
    // empty string as well.
    return QString();
}

QString Base_URL::build(Base base, const QString &relativePath)
{
    QString b = baseOf(base);
    if (b.isEmpty())
        return QString();
    // HostSettings keeps the trailing "/", but a base typed by hand might not
    // have it; the catalogue promises exactly one "/" before the path.
    if (!b.endsWith(QLatin1Char('/')))
        b.append(QLatin1Char('/'));
    return b + relativePath;
}

#define KV_BASE_URL_DEFINE(base, name, path)                                                                           \
    QString Base_URL::name()                                                                                           \
    {                                                                                                                  \
        return build(base, QStringLiteral(path));                                                                      \
    }
// One accessor per table row, e.g. X(S, log_fishingList, "log/fishingList") becomes
// log_fishingList() returning build(S, "log/fishingList").
KV_BASE_URL_CATALOGUE(KV_BASE_URL_DEFINE)
#undef KV_BASE_URL_DEFINE

QList<Base_URL::Entry> Base_URL::catalogue()
{
    QList<Entry> list;
// #name turns the accessor's name into a string literal; rows are appended in table order.
#define KV_BASE_URL_ENTRY(base, name, path) list.append(Entry{base, #name, path});
    KV_BASE_URL_CATALOGUE(KV_BASE_URL_ENTRY)
#undef KV_BASE_URL_ENTRY
    return list;
}
