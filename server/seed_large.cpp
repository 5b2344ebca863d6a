// A large demo company, on request: with KV_SEED_LARGE_COMPANY=1 in the
// environment a fresh seed adds a department of 2,000 staff and gives the
// company record 300 qualification photos, to try the pages at that size.
#include "DemoData.h"
#include "ServerCore.h"

#include <QDateTime>

static void seedLargeCompany(ServerContext &ctx, bool fresh)
{
    // Returns before touching the database unless this is a fresh seed and the variable is exactly
    // "1"; any other value, such as "true" or "yes", leaves the data as it is.
    if (!fresh || qgetenv("KV_SEED_LARGE_COMPANY") != "1")
        return;
    Db &db = *ctx.db;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The new department takes the next id after the highest existing one (1 on an empty table),
    // and the team below it takes deptId + 1, which is also above every existing id.
    const int deptId = db.value(QStringLiteral("SELECT COALESCE(MAX(id),0) + 1 FROM departments")).toInt();
    db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                           "VALUES(?,?,?,?,?,?,?,?)"),
            {deptId, demo::CompanyId, -1, QStringLiteral("大客户中心"), 1, 999, QStringLiteral("510100"), now});
    // A team below it, so the chooser offers the way down to its people.
    db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                           "VALUES(?,?,?,?,?,?,?,?)"),
            {deptId + 1, demo::CompanyId, deptId, QStringLiteral("大客户一部"), 2, 1, QStringLiteral("510100"), now});
    const int firstId = db.value(QStringLiteral("SELECT COALESCE(MAX(id),0) + 1 FROM staff")).toInt();
    // The company's lowest job id is given to all 2,000 staff; if the company has no jobs, MIN
    // returns NULL and toInt turns it into 0.
    const int job =
        db.value(QStringLiteral("SELECT MIN(id) FROM jobs WHERE company_id = ?"), {demo::CompanyId}).toInt();
    DemoRandom rnd(20260);
    for (int i = 0; i < 2000; ++i) {
        const int id = firstId + i;
        // Each row gets yonghuid 700000 + id and a phone of "1770" followed by the id padded to
        // seven digits; for example, id 42 gives 17700000042. Salt and password hash are empty
        // strings.
        db.exec(
            QStringLiteral(
                "INSERT INTO staff(id,yonghuid,company_id,name,phone,salt,password_hash,job_id,main_dept_id,"
                "status,is_manager,city_id,sex,entry_date) VALUES(?,?,?,?,?,'','',?,?,0,0,'510100',1,'2025-01-01')"),
            {id, 700000 + id, demo::CompanyId, demo::chineseName(rnd),
             QStringLiteral("1770%1").arg(id, 7, 10, QLatin1Char('0')), job, deptId});
        // The link row repeats main_dept_id, so every new person sits in the top department, not
        // in the team below it.
        db.exec(QStringLiteral("INSERT INTO staff_depts(staff_id, dept_id) VALUES(?,?)"), {id, deptId});
    }
    QStringList photos;
    const char *pictures[] = {"qualification1.png", "licence1.png", "banner1.png", "banner2.png", "banner3.png"};
    // i % 5 cycles through the five names, so the 300 entries hold each picture 60 times, in
    // order.
    for (int i = 0; i < 300; ++i)
        photos << QString::fromLatin1(pictures[i % 5]);
    const QString text =
        db.value(QStringLiteral("SELECT info FROM company WHERE id = ?"), {demo::CompanyId}).toString();
    // NULLIF turns an empty info into NULL and COALESCE turns that into '{}', so json_set always
    // gets an object. The other keys of info are kept; only $.zizhitu is set to the comma-joined
    // list.
    db.exec(
        QStringLiteral("UPDATE company SET info = json_set(COALESCE(NULLIF(?,''),'{}'),'$.zizhitu',?) WHERE id = ?"),
        {text, photos.join(QLatin1Char(',')), demo::CompanyId});
}
KV_SERVER_SEED(95, seedLargeCompany)
