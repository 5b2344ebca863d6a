// The department levels of the computer page's tree. The organization
// endpoints serve the same reply; this file stands in until they join and
// goes away then.
#include "ServerCore.h"

#include <httplib.h>

// Registers the single handler of this file with the server context; the lambda captures ctx by
// reference, so ctx has to outlive the registered route.
static void routes(ServerContext &ctx)
{
    api::getAndPost(ctx, "/omp/dept/get_sub_depts", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        bool ok = false;
        // A missing, blank or non-numeric deptId fails the conversion and gets the 401 reply.
        // Surrounding spaces are trimmed first, so " 12 " is read as 12. The value 0 is accepted
        // and compared with parent_id as it stands.
        const qint64 parent = api::params(req).value(QStringLiteral("deptId")).toString().trimmed().toLongLong(&ok);
        if (!ok) {
            api::fail(res, 401, QStringLiteral("参数错误：deptId"));
            return;
        }
        // Each child row carries two correlated counts. The first counts active staff (status 0)
        // linked straight to that department, not to the departments below it. The second counts
        // its direct child departments. The company filter means a parent id of another company
        // yields no rows.
        const QList<QVariantMap> rows = ctx.db->query(
            QStringLiteral("SELECT d.*, (SELECT COUNT(*) FROM staff_depts sd JOIN staff st ON st.id = sd.staff_id "
                           "WHERE sd.dept_id = d.id AND st.status = 0) AS members, "
                           "(SELECT COUNT(*) FROM departments c WHERE c.parent_id = d.id) AS subs "
                           "FROM departments d WHERE d.company_id = ? AND d.parent_id = ? ORDER BY d.sort, d.id"),
            {s.companyId, parent});
        QJsonArray out;
        for (const QVariantMap &r : rows) {
            // hasSubDept comes from the child count being above zero. A null lng or lat becomes an
            // empty string; otherwise it is fixed to six decimals, so 104.06 is sent as
            // "104.060000".
            out.append(QJsonObject{
                {QStringLiteral("memberCount"), r.value(QStringLiteral("members")).toInt()},
                {QStringLiteral("name"), r.value(QStringLiteral("name")).toString()},
                {QStringLiteral("superId"), r.value(QStringLiteral("parent_id")).toInt()},
                {QStringLiteral("companyid"), r.value(QStringLiteral("company_id")).toInt()},
                {QStringLiteral("deptId"), r.value(QStringLiteral("id")).toInt()},
                {QStringLiteral("hasSubDept"), r.value(QStringLiteral("subs")).toInt() > 0},
                {QStringLiteral("longitude"), r.value(QStringLiteral("lng")).isNull()
                                                  ? QString()
                                                  : QString::number(r.value(QStringLiteral("lng")).toDouble(), 'f', 6)},
                {QStringLiteral("latitude"),
                 r.value(QStringLiteral("lat")).isNull()
                     ? QString()
                     : QString::number(r.value(QStringLiteral("lat")).toDouble(), 'f', 6)}});
        }
        // A department without children gives an empty array, not an error.
        api::ok(res, out);
    });
}
KV_SERVER_ROUTES(routes)
