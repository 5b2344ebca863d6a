#pragma once

#include <QList>

class Db;
struct ServerContext;
struct Session;
namespace httplib {
struct Response;
}

// The joint-sale alliance as the other route files need it.
namespace joint {
// The companies selling together with companyId, companyId first; only
// itself outside an alliance. Membership is mutual: the lead company names
// the alliance too, and a member only while it names the alliance.
QList<qint64> alliance(Db &db, qint64 companyId);
// companyId leads an alliance (its joint-sale id is its own id).
bool leads(Db &db, qint64 companyId);
// The companies a search of companyId's organization covers: the alliance
// for its lead, else the company itself.
QList<qint64> searchCompanies(Db &db, qint64 companyId);
// "workcenter/jobposts" with redovov: the jobs of the alliance the caller
// may give, each with its companyid.
void jobPosts(ServerContext &ctx, const Session &s, httplib::Response &res);
} // namespace joint
