// Staff and department archives: the catalogue of fields each company
// keeps for them (system groups sys01-sys08 plus the company's own fields),
// the archive readers, and the save endpoints of each group.
#include "DemoData.h"
#include "ServerCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <httplib.h>

namespace {

// Stored in the kind column of every archive table, so a company's staff and department catalogues
// and values never mix.
enum Kind { Staff = 0, Dept = 1 };

// Longest value a field may hold in QString units. It also caps submitted option text on add and
// update.
const int kMaxValue = 4000;
// Applies to field names after all spaces are stripped.
const int kMaxName = 20;
// Longest label a single select option may have.
const int kMaxOption = 10;
// Right number that holdsRight looks for in a job's rights list. Its holders may read and write
// every archive of their company.
const int kOrganizationRight = 1;

// The only types a new field may be created with. The order matches the names list in typeName,
// which pairs them by index.
const QStringList &typeCodes()
{
    static const QStringList codes = {QStringLiteral("TextField"), QStringLiteral("DDSelectField"),
                                      QStringLiteral("DDDateField"), QStringLiteral("DDPhotoField"),
                                      QStringLiteral("MDPhotoField")};
    return codes;
}

// Codes from typeCodes map by position. DDNumberField, which only seeded fields use, has its own
// name, and any other code gets a catch-all name.
QString typeName(const QString &code)
{
    static const QStringList names = {QStringLiteral("文本"), QStringLiteral("选项"), QStringLiteral("时间"),
                                      QStringLiteral("单张图片"), QStringLiteral("多张图片")};
    const int i = typeCodes().indexOf(code);
    if (i >= 0)
        return names.at(i);
    if (code == QLatin1String("DDNumberField"))
        return QStringLiteral("数字");
    return QStringLiteral("其他");
}

bool isPicture(const QString &code)
{
    return code == QLatin1String("DDPhotoField") || code == QLatin1String("MDPhotoField");
}

// ---- storage ------------------------------------------------------------

void schema(ServerContext &ctx)
{
    // Idempotent, so it runs at every start. Plain groups keep one archive_values row per owner
    // and field code. Combination groups keep all of an owner's records as one JSON array in
    // archive_records. field_key is unique per kind and company.
    ctx.db->script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS archive_groups(
  kind INTEGER, company_id INTEGER, group_id TEXT, name TEXT, fieldadd INTEGER,
  combination INTEGER, sort INTEGER, PRIMARY KEY(kind, company_id, group_id));
CREATE TABLE IF NOT EXISTS archive_fields(
  id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER, company_id INTEGER, group_id TEXT,
  field_key TEXT, field_code TEXT, field_name TEXT, field_type TEXT, option_text TEXT DEFAULT '',
  required INTEGER DEFAULT 0, system_flag INTEGER DEFAULT 0, modify_options INTEGER DEFAULT 0,
  sort INTEGER DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS idx_archive_field_key ON archive_fields(kind, company_id, field_key);
CREATE TABLE IF NOT EXISTS archive_values(
  kind INTEGER, company_id INTEGER, owner_id INTEGER, field_code TEXT, value TEXT,
  PRIMARY KEY(kind, company_id, owner_id, field_code));
CREATE TABLE IF NOT EXISTS archive_records(
  kind INTEGER, company_id INTEGER, owner_id INTEGER, group_id TEXT, records TEXT,
  PRIMARY KEY(kind, company_id, owner_id, group_id));
)SQL"));
}

QString assetDir(const ServerContext &ctx)
{
    // Picture files live here, and /static/archives/ serves them from here.
    return ctx.dataDir + QStringLiteral("/archive_assets");
}

// Stored picture references are asset names or full addresses; the reader
// always answers full addresses joined by ",", whichever separator they
// were stored with.
QString picturesOut(const ServerContext &ctx, const QString &stored)
{
    // Static so the expression is compiled once. It splits on either the "<qzt>" marker or a
    // comma.
    static const QRegularExpression separators(QStringLiteral("<qzt>|,"));
    QStringList out;
    for (const QString &part : stored.split(separators, Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        out << (p.contains(QLatin1String("://")) ? p : ctx.baseUrl + QStringLiteral("static/archives/") + p);
    }
    return out.join(QLatin1Char(','));
}

// In-memory copy of one archive_fields row. required stays an int because fieldJson hands it to
// clients as a number.
struct Field
{
    QString groupId, key, code, name, type, optionText;
    int required = 0;
    bool system = false, modifyOptions = false;
};

// Reads a SELECT * row by column name. Each flag is true only when stored as exactly 1.
Field fieldOf(const QVariantMap &r)
{
    Field f;
    f.groupId = r.value(QStringLiteral("group_id")).toString();
    f.key = r.value(QStringLiteral("field_key")).toString();
    f.code = r.value(QStringLiteral("field_code")).toString();
    f.name = r.value(QStringLiteral("field_name")).toString();
    f.type = r.value(QStringLiteral("field_type")).toString();
    f.optionText = r.value(QStringLiteral("option_text")).toString();
    f.required = r.value(QStringLiteral("required")).toInt();
    f.system = r.value(QStringLiteral("system_flag")).toInt() == 1;
    f.modifyOptions = r.value(QStringLiteral("modify_options")).toInt() == 1;
    return f;
}

// Display order of one group's fields. Equal sort values fall back to insertion order by id.
QList<Field> fieldsOf(Db &db, int kind, qint64 company, const QString &groupId)
{
    QList<Field> out;
    for (const QVariantMap &r :
         db.query(QStringLiteral(
                      "SELECT * FROM archive_fields WHERE kind=? AND company_id=? AND group_id=? ORDER BY sort, id"),
                  {kind, company, groupId}))
        out << fieldOf(r);
    return out;
}

QJsonObject fieldJson(const Field &f)
{
    // Shared by the catalogue reader and readArchive, which removes typeName and adds value and
    // index.
    return QJsonObject{{QStringLiteral("fieldName"), f.name},
                       {QStringLiteral("fieldType"), f.type},
                       {QStringLiteral("groupId"), f.groupId},
                       {QStringLiteral("typeName"), typeName(f.type)},
                       {QStringLiteral("optionText"), f.optionText},
                       {QStringLiteral("fieldCode"), f.code},
                       {QStringLiteral("key"), f.key},
                       {QStringLiteral("required"), f.required},
                       {QStringLiteral("systemFlag"), f.system},
                       {QStringLiteral("modifyOptions"), f.modifyOptions}};
}

// The options of a select field: a JSON array of {"label","value"}; empty
// when the text is not one.
QList<QPair<QString, QString>> optionsOf(const QString &optionText)
{
    QList<QPair<QString, QString>> out;
    // Invalid JSON or anything that is not an array gives an empty list, because
    // QJsonDocument::array() is then empty. An element that is not an object becomes a pair of
    // empty strings.
    const QJsonDocument doc = QJsonDocument::fromJson(optionText.toUtf8());
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        out.append({o.value(QStringLiteral("label")).toString(), o.value(QStringLiteral("value")).toString()});
    }
    return out;
}

// A value a field may hold: a select field holds one of its option values
// or nothing.
bool acceptable(const Field &f, const QString &value, QString *why)
{
    // Length is checked for every type before anything else, so a 4001-character select value
    // fails on length. required is not enforced here, so an empty value always passes.
    if (value.size() > kMaxValue) {
        *why = QStringLiteral("【%1】的内容过长！").arg(f.name);
        return false;
    }
    if (f.type == QLatin1String("DDSelectField") && !value.isEmpty()) {
        // Matches option values, not labels. With options
        // [{"label":"A","value":"10001"},{"label":"B","value":"10002"}], "10002" passes while "B"
        // fails.
        for (const auto &o : optionsOf(f.optionText)) {
            if (o.second == value)
                return true;
        }
        *why = QStringLiteral("【%1】没有这个选项！").arg(f.name);
        return false;
    }
    return true;
}

bool holdsRight(Db &db, const Session &s, int right)
{
    // Managers hold every right. Everyone else takes the comma-separated rights of the job linked
    // through staff.job_id.
    if (s.isManager)
        return true;
    const QString rights = db.value(QStringLiteral("SELECT j.rights FROM staff s JOIN jobs j ON j.id = s.job_id "
                                                   "WHERE s.id = ?"),
                                    {s.staffId})
                               .toString();
    for (const QString &r : rights.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Entries are trimmed and compared as numbers, so " 1" matches right 1. Text that does not
        // parse reads as 0 and never matches.
        if (r.trimmed().toInt() == right)
            return true;
    }
    return false;
}

// The owner of an archive, checked to belong to the caller's company;
// staff are addressed by their user id ("userid"), departments by id.
bool ownerInCompany(Db &db, int kind, qint64 company, qint64 owner)
{
    // Zero or below is what ownerParam returns when it found no usable id.
    if (owner <= 0)
        return false;
    // Staff match on yonghuid, not staff.id, so clients must send the user id.
    if (kind == Staff)
        return db.value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE yonghuid=? AND company_id=?"),
                        {owner, company})
                   .toInt() > 0;
    return db.value(QStringLiteral("SELECT COUNT(*) FROM departments WHERE id=? AND company_id=?"), {owner, company})
               .toInt() > 0;
}

qint64 ownerParam(const QVariantMap &p, const QStringList &names)
{
    // Returns the first listed key holding a whole number, whether sent as text such as " 42 " or
    // as a JSON number; returns 0 when none does.
    for (const QString &n : names) {
        bool ok = false;
        const qint64 v = p.value(n).toString().trimmed().toLongLong(&ok);
        if (ok)
            return v;
        const QVariant raw = p.value(n);
        // Second chance for numbers whose text form did not parse as an integer. A double is taken
        // only when it has no fraction, so 42.0 gives 42 and 42.5 is skipped.
        if (raw.type() == QVariant::Double || raw.type() == QVariant::LongLong || raw.type() == QVariant::Int) {
            const double d = raw.toDouble();
            if (d == qint64(d))
                return qint64(d);
        }
    }
    return 0;
}

// Reading or changing a staff member's archive: the manager, anyone with
// the organization right, and each person for his own.
bool mayReach(Db &db, const Session &s, int kind, qint64 owner, bool write)
{
    // Managers count here through holdsRight. Anyone else may only read his own staff archive.
    // save always passes write=true, so without the right nobody may save, not even his own
    // archive.
    if (holdsRight(db, s, kOrganizationRight))
        return true;
    return kind == Staff && !write && owner == s.yonghuId;
}

// One entry per group in sort order. Plain groups give a flat list of fields; combination groups
// give one list of fields per record. Each field carries the owner's value and its record index.
QJsonArray readArchive(ServerContext &ctx, int kind, qint64 company, qint64 owner)
{
    Db &db = *ctx.db;
    QJsonArray out;
    for (const QVariantMap &g : db.query(QStringLiteral("SELECT * FROM archive_groups WHERE kind=? AND company_id=? "
                                                        "ORDER BY sort"),
                                         {kind, company})) {
        const QString groupId = g.value(QStringLiteral("group_id")).toString();
        const QList<Field> fields = fieldsOf(db, kind, company, groupId);
        QJsonArray sections;
        auto withValue = [&ctx](const Field &f, const QString &value, int index) {
            QJsonObject o = fieldJson(f);
            o.remove(QStringLiteral("typeName"));
            // Picture values are expanded to full addresses. index names the record a field
            // belongs to and is always 0 in plain groups.
            o.insert(QStringLiteral("value"), isPicture(f.type) ? picturesOut(ctx, value) : value);
            o.insert(QStringLiteral("index"), index);
            return o;
        };
        if (g.value(QStringLiteral("combination")).toInt() == 1) {
            const QString text = db.value(QStringLiteral("SELECT records FROM archive_records WHERE kind=? AND "
                                                         "company_id=? AND owner_id=? AND group_id=?"),
                                          {kind, company, owner, groupId})
                                     .toString();
            // Missing or malformed stored text parses to an empty array.
            QJsonArray records = QJsonDocument::fromJson(text.toUtf8()).array();
            // A group without records still hands out one blank record: the
            // form copies it for new ones.
            if (records.isEmpty())
                records.append(QJsonObject());
            for (int i = 0; i < records.size(); ++i) {
                const QJsonObject rec = records.at(i).toObject();
                QJsonArray row;
                // Rows follow the current catalogue: record keys that are not a current field code
                // are dropped, and fields absent from a record come out empty.
                for (const Field &f : fields)
                    row.append(withValue(f, rec.value(f.code).toString(), i));
                sections.append(row);
            }
        } else {
            for (const Field &f : fields) {
                // One lookup per field of the group, keyed by field code.
                const QString value = db.value(QStringLiteral("SELECT value FROM archive_values WHERE kind=? AND "
                                                              "company_id=? AND owner_id=? AND field_code=?"),
                                               {kind, company, owner, f.code})
                                          .toString();
                sections.append(withValue(f, value, 0));
            }
        }
        out.append(QJsonObject{{QStringLiteral("name"), g.value(QStringLiteral("name")).toString()},
                               {QStringLiteral("groupId"), groupId},
                               {QStringLiteral("sectionList"), sections}});
    }
    return out;
}

// The groups each save endpoint stores.
struct SaveRoute
{
    const char *path;
    int kind;
    // Whitelist of group ids this endpoint may write. A records save must name one of them, and a
    // plain save only looks at fields of these groups.
    QStringList groups;
};

QList<SaveRoute> saveRoutes()
{
    // Staff endpoints sit under /p/ and department endpoints under /omp/. Roster endpoints cover
    // several groups, for example sys03, sys06 and sys07 for staff.
    return {
        {"/p/archives/updateJobInfoV2", Staff, {QStringLiteral("sys01")}},
        {"/p/archives/updatePersonalInfo", Staff, {QStringLiteral("sys02")}},
        {"/p/empProfile/updateRosterInfo",
         Staff,
         {QStringLiteral("sys03"), QStringLiteral("sys06"), QStringLiteral("sys07")}},
        {"/p/archives/updateBankInfo", Staff, {QStringLiteral("sys04")}},
        {"/p/archives/updateContractInfo", Staff, {QStringLiteral("sys05")}},
        {"/p/archives/updateMaterialInfo", Staff, {QStringLiteral("sys08")}},
        {"/omp/archives/updateStoreInfo", Dept, {QStringLiteral("sys01")}},
        {"/omp/archives/updateFinanceInfo", Dept, {QStringLiteral("sys02")}},
        {"/omp/archives/updateRosterInfo", Dept, {QStringLiteral("sys03"), QStringLiteral("sys06")}},
        {"/omp/archives/updateMaterialInfo", Dept, {QStringLiteral("sys04")}},
        {"/omp/archives/updateJiamengInfo", Dept, {QStringLiteral("sys05")}},
    };
}

// Checks run in order: session, JSON object body, owner within the caller's company, write
// permission. Then the request takes one of two paths: replacing a combination group's records
// when the body has "sections", or upserting single field values otherwise.
void save(ServerContext &ctx, const SaveRoute &route, const httplib::Request &req, httplib::Response &res)
{
    Session s;
    if (!api::requireSession(ctx, req, res, s))
        return;
    Db &db = *ctx.db;
    const QJsonValue json = api::jsonBody(req);
    if (!json.isObject()) {
        api::fail(res, 500, QStringLiteral("参数错误！"));
        return;
    }
    const QVariantMap body = json.toObject().toVariantMap();
    const int kind = route.kind;
    // Department saves read only lowercase "deptid", while the reader also accepts "deptId".
    const qint64 owner = ownerParam(body, {kind == Staff ? QStringLiteral("userid") : QStringLiteral("deptid")});
    if (!ownerInCompany(db, kind, s.companyId, owner)) {
        api::fail(res, 500, kind == Staff ? QStringLiteral("该员工不在您的公司！") : QStringLiteral("部门不存在！"));
        return;
    }
    if (!mayReach(db, s, kind, owner, true)) {
        api::fail(res, 405, QStringLiteral("您没有修改档案的权限！"));
        return;
    }
    QString why;
    // Held until the handler returns, so the checks and writes below do not interleave with other
    // holders of the same mutex.
    std::lock_guard<std::recursive_mutex> lock(db.mutex());

    if (body.contains(QStringLiteral("sections"))) {
        const QString groupId = body.value(QStringLiteral("groupId")).toString();
        const bool combination = db.value(QStringLiteral("SELECT combination FROM archive_groups WHERE kind=? AND "
                                                         "company_id=? AND group_id=?"),
                                          {kind, s.companyId, groupId})
                                     .toInt() == 1;
        // A group that does not exist reads combination as not 1 and is refused here, like a plain
        // group or one this endpoint does not list.
        if (!route.groups.contains(groupId) || !combination) {
            api::fail(res, 500, QStringLiteral("分组不正确！"));
            return;
        }
        const QList<Field> fields = fieldsOf(db, kind, s.companyId, groupId);
        QJsonArray records;
        // Each record is rebuilt from the catalogue. Only known field codes are kept, missing ones
        // become empty strings, and one unacceptable value rejects the whole request before
        // anything is stored.
        for (const QVariant &r : body.value(QStringLiteral("sections")).toList()) {
            const QVariantMap in = r.toMap();
            QJsonObject rec;
            for (const Field &f : fields) {
                const QString value = in.value(f.code).toString();
                if (!acceptable(f, value, &why)) {
                    api::fail(res, 500, why);
                    return;
                }
                rec.insert(f.code, value);
            }
            records.append(rec);
        }
        // Checked after the records are built. 100 records pass and 101 are refused.
        if (records.size() > 100) {
            api::fail(res, 500, QStringLiteral("记录过多！"));
            return;
        }
        // Replaces the owner's whole array for this group, so records left out of the request are
        // gone. An empty "sections" stores "[]", which readArchive shows as one blank record.
        db.exec(QStringLiteral("INSERT OR REPLACE INTO archive_records VALUES(?,?,?,?,?)"),
                {kind, s.companyId, owner, groupId,
                 QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact))});
        api::ok(res, QJsonValue::Null, QStringLiteral("保存成功"));
        return;
    }

    // A plain group: system members by field code, the company's own fields
    // in "customFields". Only fields of this endpoint's plain groups count.
    QHash<QString, Field> system;
    QHash<QString, Field> custom;
    // Both hashes are keyed by field code. If two of the route's groups share a code, the field of
    // the later group wins.
    for (const QString &g : route.groups) {
        for (const Field &f : fieldsOf(db, kind, s.companyId, g))
            (f.system ? system : custom).insert(f.code, f);
    }
    QList<QPair<Field, QString>> changes;
    // System fields arrive as top-level body keys. Other keys, such as userid and customFields,
    // are skipped; for example {"userid":5,"gonghao":"AJ7"} changes only gonghao.
    for (auto it = body.cbegin(); it != body.cend(); ++it) {
        if (!system.contains(it.key()))
            continue;
        changes.append({system.value(it.key()), it.value().toString()});
    }
    for (const QVariant &c : body.value(QStringLiteral("customFields")).toList()) {
        const QVariantMap m = c.toMap();
        const QString code = m.value(QStringLiteral("fieldCode")).toString();
        // A custom entry counts only when its groupId equals the field's own group. Mismatches are
        // skipped without an error.
        if (!custom.contains(code) || custom.value(code).groupId != m.value(QStringLiteral("groupId")).toString())
            continue;
        changes.append({custom.value(code), m.value(QStringLiteral("value")).toString()});
    }
    // Every value is checked before anything is written, so one bad value leaves the archive
    // unchanged.
    for (const auto &c : changes) {
        if (!acceptable(c.first, c.second, &why)) {
            api::fail(res, 500, why);
            return;
        }
    }
    db.transaction([&] {
        for (const auto &c : changes) {
            // Each change upserts the single row for this owner and field code.
            if (!db.exec(QStringLiteral("INSERT OR REPLACE INTO archive_values VALUES(?,?,?,?,?)"),
                         {kind, s.companyId, owner, c.first.code, c.second}))
                return false;
        }
        return true;
    });
    api::ok(res, QJsonValue::Null, QStringLiteral("保存成功"));
}

// ---- catalogue ------------------------------------------------------------

QString checkOptions(const QString &type, const QString &optionText)
{
    // Only select fields carry options, and an empty result means the text is valid. It requires a
    // JSON array of at least two entries, each with a non-empty label and value, labels of at most
    // 10 characters and no repeated value. Example: two entries both with value "1" fail as
    // duplicates.
    if (type != QLatin1String("DDSelectField"))
        return QString();
    const QJsonDocument doc = QJsonDocument::fromJson(optionText.toUtf8());
    if (!doc.isArray() || doc.array().size() < 2)
        return QStringLiteral("请至少添加两项待选项目");
    QSet<QString> values;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString label = o.value(QStringLiteral("label")).toString();
        const QString value = o.value(QStringLiteral("value")).toString();
        if (label.isEmpty() || value.isEmpty())
            return QStringLiteral("选项不能为空！");
        if (label.size() > kMaxOption)
            return QStringLiteral("选项字符字数不能超过10，请修改内容！");
        if (values.contains(value))
            return QStringLiteral("选项编号重复！");
        values.insert(value);
    }
    return QString();
}

// Registers the catalogue reader and the add, update and delete endpoints under one prefix. It is
// called once per kind, so staff and departments share this code. ctx is captured by reference and
// must outlive the server.
void catalogueRoutes(ServerContext &ctx, int kind, const QString &prefix)
{
    const std::string base = prefix.toStdString();
    api::getAndPost(
        ctx, (base + "getFieldListV2").c_str(), [&ctx, kind](const httplib::Request &req, httplib::Response &res) {
            Session s;
            if (!api::requireSession(ctx, req, res, s))
                return;
            Db &db = *ctx.db;
            QJsonArray groups;
            for (const QVariantMap &g :
                 db.query(QStringLiteral("SELECT * FROM archive_groups WHERE kind=? AND company_id=? "
                                         "ORDER BY sort"),
                          {kind, s.companyId})) {
                const QString groupId = g.value(QStringLiteral("group_id")).toString();
                QJsonArray list;
                for (const Field &f : fieldsOf(db, kind, s.companyId, groupId))
                    list.append(fieldJson(f));
                groups.append(
                    QJsonObject{{QStringLiteral("groupName"), g.value(QStringLiteral("name")).toString()},
                                {QStringLiteral("groupId"), groupId},
                                {QStringLiteral("fieldadd"), g.value(QStringLiteral("fieldadd")).toInt() == 1},
                                {QStringLiteral("fieldList"), list}});
            }
            api::ok(res, groups);
        });

    // Shared checks of the three writes: a manager, a JSON body, a group of
    // the company.
    struct Write
    {
        Session s;
        QVariantMap body;
        QString groupId;
    };
    // On false the failure response has already been sent, so callers simply return.
    auto begin = [&ctx, kind](const httplib::Request &req, httplib::Response &res, Write &w) {
        if (!api::requireSession(ctx, req, res, w.s))
            return false;
        if (!w.s.isManager) {
            api::fail(res, 405, QStringLiteral("只有管理员可以修改档案字段！"));
            return false;
        }
        const QJsonValue json = api::jsonBody(req);
        if (!json.isObject()) {
            api::fail(res, 500, QStringLiteral("参数错误！"));
            return false;
        }
        w.body = json.toObject().toVariantMap();
        w.groupId = w.body.value(QStringLiteral("groupId")).toString();
        // The group must exist for this kind within the caller's company. Every later query is
        // scoped the same way.
        if (ctx.db
                ->value(
                    QStringLiteral("SELECT COUNT(*) FROM archive_groups WHERE kind=? AND company_id=? AND group_id=?"),
                    {kind, w.s.companyId, w.groupId})
                .toInt() == 0) {
            api::fail(res, 500, QStringLiteral("分组不存在！"));
            return false;
        }
        return true;
    };
    // Field names are unique within a group. exceptKey lets an update skip the field's own row.
    auto nameTaken = [&ctx, kind](const Write &w, const QString &name, const QString &exceptKey) {
        return ctx.db
                   ->value(QStringLiteral("SELECT COUNT(*) FROM archive_fields WHERE kind=? AND company_id=? AND "
                                          "group_id=? AND field_name=? AND field_key<>?"),
                           {kind, w.s.companyId, w.groupId, name, exceptKey})
                   .toInt() > 0;
    };

    ctx.http->Post((base + "addFieldWithContact").c_str(), [&ctx, kind, begin, nameTaken](const httplib::Request &req,
                                                                                          httplib::Response &res) {
        Write w;
        if (!begin(req, res, w))
            return;
        Db &db = *ctx.db;
        // Taken before the name check and held through the insert, so two adds with one name
        // cannot both pass nameTaken.
        std::lock_guard<std::recursive_mutex> lock(db.mutex());
        if (db.value(QStringLiteral("SELECT fieldadd FROM archive_groups WHERE kind=? AND company_id=? AND group_id=?"),
                     {kind, w.s.companyId, w.groupId})
                .toInt() != 1) {
            api::fail(res, 500, QStringLiteral("该分组不能添加字段！"));
            return;
        }
        // simplified collapses whitespace runs, then every remaining space is removed, so " Work
        // Place " becomes "WorkPlace" before the length check.
        const QString name = w.body.value(QStringLiteral("fieldName")).toString().simplified().remove(QLatin1Char(' '));
        const QString type = w.body.value(QStringLiteral("fieldType")).toString();
        // Over-long option text is cut to kMaxValue rather than refused.
        const QString optionText = w.body.value(QStringLiteral("optionText")).toString().left(kMaxValue);
        if (name.isEmpty() || name.size() > kMaxName) {
            api::fail(res, 500, QStringLiteral("请填写字段名称（不超过20个字）"));
            return;
        }
        // DDNumberField is not in typeCodes, so it cannot be added here.
        if (!typeCodes().contains(type)) {
            api::fail(res, 500, QStringLiteral("字段类型不正确！"));
            return;
        }
        const QString bad = checkOptions(type, optionText);
        if (!bad.isEmpty()) {
            api::fail(res, 500, bad);
            return;
        }
        if (nameTaken(w, name, QString())) {
            api::fail(res, 500, QStringLiteral("该分组已有同名字段！"));
            return;
        }
        // The key is the UUID's 32 hex digits. The field code is "custom_" followed by the key's
        // first 12 of them.
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
        // The new field goes last: one past the group's highest sort, or 1 in an empty group.
        const int sort = db.value(QStringLiteral("SELECT COALESCE(MAX(sort),0)+1 FROM archive_fields WHERE kind=? AND "
                                                 "company_id=? AND group_id=?"),
                                  {kind, w.s.companyId, w.groupId})
                             .toInt();
        // Added fields are never system fields and always allow option edits. Picture and date
        // fields store no option text, text fields keep it as a tip, and select fields keep their
        // JSON.
        db.exec(QStringLiteral("INSERT INTO archive_fields(kind,company_id,group_id,field_key,field_code,field_name,"
                               "field_type,option_text,required,system_flag,modify_options,sort) "
                               "VALUES(?,?,?,?,?,?,?,?,?,0,1,?)"),
                {kind, w.s.companyId, w.groupId, key, QStringLiteral("custom_") + key.left(12), name, type,
                 isPicture(type) || type == QLatin1String("DDDateField") ? QString() : optionText,
                 w.body.value(QStringLiteral("required")).toInt() == 1 ? 1 : 0, sort});
        api::ok(res, QJsonValue::Null, QStringLiteral("添加成功"));
    });

    ctx.http->Post((base + "updateFieldWithContact").c_str(), [&ctx, kind, begin, nameTaken](
                                                                  const httplib::Request &req, httplib::Response &res) {
        Write w;
        if (!begin(req, res, w))
            return;
        Db &db = *ctx.db;
        std::lock_guard<std::recursive_mutex> lock(db.mutex());
        const QString key = w.body.value(QStringLiteral("key")).toString();
        const QVariantMap row = db.one(QStringLiteral("SELECT * FROM archive_fields WHERE kind=? AND company_id=? AND "
                                                      "group_id=? AND field_key=?"),
                                       {kind, w.s.companyId, w.groupId, key});
        if (row.isEmpty()) {
            api::fail(res, 500, QStringLiteral("字段不存在！"));
            return;
        }
        // The field must sit in the group named by the body. The UPDATE below matches by key alone
        // within kind and company.
        const Field f = fieldOf(row);
        // A field keeps its type: its stored values are of that type.
        if (w.body.value(QStringLiteral("fieldType")).toString() != f.type) {
            api::fail(res, 500, QStringLiteral("字段类型不能修改！"));
            return;
        }
        QString name = w.body.value(QStringLiteral("fieldName")).toString().simplified().remove(QLatin1Char(' '));
        // System fields keep their stored name whatever was sent, and that name still goes through
        // the checks below.
        if (f.system)
            name = f.name;
        if (name.isEmpty() || name.size() > kMaxName) {
            api::fail(res, 500, QStringLiteral("请填写字段名称（不超过20个字）"));
            return;
        }
        if (nameTaken(w, name, key)) {
            api::fail(res, 500, QStringLiteral("该分组已有同名字段！"));
            return;
        }
        QString optionText = w.body.value(QStringLiteral("optionText")).toString().left(kMaxValue);
        // System select fields without modifyOptions keep their stored options. Other select
        // fields must pass checkOptions, text fields take the sent tip, and all other types clear
        // it.
        if (f.type == QLatin1String("DDSelectField")) {
            if (f.system && !f.modifyOptions) {
                optionText = f.optionText;
            } else {
                const QString bad = checkOptions(f.type, optionText);
                if (!bad.isEmpty()) {
                    api::fail(res, 500, bad);
                    return;
                }
            }
        } else if (f.type != QLatin1String("TextField")) {
            optionText.clear();
        }
        // required may change even on system fields.
        db.exec(QStringLiteral("UPDATE archive_fields SET field_name=?, option_text=?, required=? WHERE kind=? AND "
                               "company_id=? AND field_key=?"),
                {name, optionText, w.body.value(QStringLiteral("required")).toInt() == 1 ? 1 : 0, kind, w.s.companyId,
                 key});
        api::ok(res, QJsonValue::Null, QStringLiteral("修改成功"));
    });

    ctx.http->Post((base + "deleteFieldWithContact").c_str(), [&ctx, kind, begin](const httplib::Request &req,
                                                                                  httplib::Response &res) {
        Write w;
        if (!begin(req, res, w))
            return;
        Db &db = *ctx.db;
        std::lock_guard<std::recursive_mutex> lock(db.mutex());
        const QString key = w.body.value(QStringLiteral("key")).toString();
        const QVariantMap row = db.one(QStringLiteral("SELECT * FROM archive_fields WHERE kind=? AND company_id=? AND "
                                                      "group_id=? AND field_key=?"),
                                       {kind, w.s.companyId, w.groupId, key});
        if (row.isEmpty()) {
            api::fail(res, 500, QStringLiteral("字段不存在！"));
            return;
        }
        if (row.value(QStringLiteral("system_flag")).toInt() == 1) {
            api::fail(res, 500, QStringLiteral("系统字段不能删除！"));
            return;
        }
        db.transaction([&] {
            // && stops at the first failed statement, so the lambda then reports false.
            return db.exec(QStringLiteral("DELETE FROM archive_values WHERE kind=? AND company_id=? AND field_code=?"),
                           {kind, w.s.companyId, row.value(QStringLiteral("field_code"))}) &&
                   db.exec(QStringLiteral("DELETE FROM archive_fields WHERE kind=? AND company_id=? AND field_key=?"),
                           {kind, w.s.companyId, key});
        });
        api::ok(res, QJsonValue::Null, QStringLiteral("删除成功"));
    });
}

// Registers the catalogues of both kinds, the two archive readers, one POST per save route and the
// picture files.
void routes(ServerContext &ctx)
{
    catalogueRoutes(ctx, Staff, QStringLiteral("/archives/customFieldSetting/"));
    catalogueRoutes(ctx, Dept, QStringLiteral("/omp/customFieldSetting/"));

    auto reader = [&ctx](int kind) {
        // Each handler keeps its own kind, which is captured by value.
        return [&ctx, kind](const httplib::Request &req, httplib::Response &res) {
            Session s;
            if (!api::requireSession(ctx, req, res, s))
                return;
            const QVariantMap p = api::params(req);
            const qint64 owner = kind == Staff ? ownerParam(p, {QStringLiteral("userid")})
                                               : ownerParam(p, {QStringLiteral("deptId"), QStringLiteral("deptid")});
            if (!ownerInCompany(*ctx.db, kind, s.companyId, owner)) {
                api::fail(res, 500,
                          kind == Staff ? QStringLiteral("该员工不在您的公司！") : QStringLiteral("部门不存在！"));
                return;
            }
            if (!mayReach(*ctx.db, s, kind, owner, false)) {
                api::fail(res, 405, QStringLiteral("您没有查看档案的权限！"));
                return;
            }
            api::ok(res, readArchive(ctx, kind, s.companyId, owner));
        };
    };
    api::getAndPost(ctx, "/p/archives/getRosterInfo", reader(Staff));
    api::getAndPost(ctx, "/omp/archives/getRosterInfo", reader(Dept));

    for (const SaveRoute &r : saveRoutes()) {
        ctx.http->Post(r.path,
                       [&ctx, r](const httplib::Request &req, httplib::Response &res) { save(ctx, r, req, res); });
    }

    ctx.http->Get(
        R"(/static/archives/([A-Za-z0-9_]+\.png))", [&ctx](const httplib::Request &req, httplib::Response &res) {
            // Identity cards and contracts: only for sessions of
            // the company whose archives name the picture.
            Session s;
            if (!api::requireSession(ctx, req, res, s)) {
                // The status is set to 401 whatever requireSession left in the response.
                res.status = 401;
                return;
            }
            const QString name = QString::fromStdString(req.matches[1].str());
            // ?1 and ?2 are used in both subqueries. The picture is served when any value or
            // record text of the caller's company contains the name, for example "contract1.png"
            // inside a stored contract record.
            const int named =
                ctx.db
                    ->value(QStringLiteral("SELECT (SELECT COUNT(*) FROM archive_values WHERE company_id = ?1 AND "
                                           "instr(value, ?2) > 0) + (SELECT COUNT(*) FROM archive_records WHERE "
                                           "company_id = ?1 AND instr(records, ?2) > 0)"),
                            {s.companyId, name})
                    .toInt();
            if (named == 0) {
                res.status = 404;
                return;
            }
            api::sendFile(res, assetDir(ctx) + QLatin1Char('/') + name, "image/png");
        });
}
KV_SERVER_ROUTES(routes)

// ---- demo catalogue and archives -------------------------------------------

QImage card(const QColor &accent, int variant)
{
    // Placeholder 640x400 picture: a coloured header, a grey portrait block, five grey bars and a
    // light footer bar.
    QImage img(640, 400, QImage::Format_RGB32);
    img.fill(QColor(248, 248, 244));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(0, 0, 640, 70), 0, 0);
    p.setBrush(QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(40, 110, 150, 190), 8, 8);
    p.setBrush(QColor(150, 150, 150));
    p.drawEllipse(QPointF(115, 175), 40, 40);
    p.drawRoundedRect(QRectF(65, 225, 100, 60), 30, 30);
    p.setBrush(QColor(170, 170, 170));
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(230, 120 + i * 40, 340 - ((i + variant) % 3) * 60, 14), 6, 6);
    p.setBrush(accent.lighter(150));
    p.drawRoundedRect(QRectF(230, 330, 360, 24), 6, 6);
    return img;
}

void writeAssets(const ServerContext &ctx)
{
    // Existing files are kept, so a restart does not redraw them. i advances for every entry, so
    // each picture gets its own variant.
    QDir().mkpath(assetDir(ctx));
    const struct
    {
        const char *name;
        QColor color;
    } pics[] = {
        {"idcard_front.png", QColor(12, 147, 237)}, {"idcard_back.png", QColor(46, 184, 114)},
        {"contract1.png", QColor(190, 60, 50)},     {"contract2.png", QColor(255, 153, 51)},
        {"storefront.png", QColor(120, 90, 200)},   {"licence.png", QColor(200, 60, 120)},
    };
    int i = 0;
    for (const auto &pic : pics) {
        const QString f = assetDir(ctx) + QLatin1Char('/') + QLatin1String(pic.name);
        if (!QFile::exists(f))
            card(pic.color, i).save(f, "PNG");
        ++i;
    }
}

QString options(const QStringList &labels)
{
    // Values are numbered from 10001 in label order, so the seeded value "10002" selects the
    // second label.
    QJsonArray a;
    for (int i = 0; i < labels.size(); ++i)
        a.append(QJsonObject{{QStringLiteral("label"), labels.at(i)},
                             {QStringLiteral("value"), QString::number(10001 + i)}});
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

struct SeedField
{
    const char *code;
    const char *name;
    const char *type;
    const char *options; // labels separated by spaces, or a tip text
    int required;
    // true fields cannot be deleted or renamed. modifyOptions lets a system select field's options
    // still be edited.
    bool system;
    bool modifyOptions;
};

struct SeedGroup
{
    const char *id;
    const char *name;
    // fieldadd decides whether managers may add fields to the group; combination decides whether
    // it holds a list of records.
    bool fieldadd;
    bool combination;
    QList<SeedField> fields;
};

QList<SeedGroup> staffCatalogue()
{
    // Group ids match the staff save routes. custom_ codes are seeded as non-system, so managers
    // may delete or rename them.
    return {
        {"sys01",
         "岗位信息",
         true,
         false,
         {{"gonghao", "工号", "TextField", "请输入员工工号", 0, true, false},
          {"gangwei", "岗位类别", "DDSelectField", "销售岗 管理岗 职能岗", 1, true, true},
          {"ruzhiriqi", "入职日期", "DDDateField", "", 1, true, false},
          {"zhuanzhengriqi", "转正日期", "DDDateField", "", 0, true, false},
          {"custom_gongzuodidian", "工作地点", "TextField", "如：春熙路店", 0, false, true}}},
        {"sys02",
         "个人信息",
         true,
         false,
         {{"shenfenzheng", "身份证号", "TextField", "请输入18位身份证号", 1, true, false},
          {"xingbie", "性别", "DDSelectField", "男 女", 1, true, false},
          {"chushengriqi", "出生日期", "DDDateField", "", 0, true, false},
          {"xueli", "最高学历", "DDSelectField", "高中 大专 本科 硕士", 0, true, true},
          {"nianling", "年龄", "DDNumberField", "", 0, true, false},
          {"shenfenzhengzhao", "身份证照片", "MDPhotoField", "", 0, true, false},
          {"custom_hunyin", "婚姻状况", "DDSelectField", "未婚 已婚 离异", 0, false, true},
          {"custom_jiguan", "籍贯", "TextField", "省市县", 0, false, true},
          {"custom_geren", "个人照片", "DDPhotoField", "", 0, false, true}}},
        {"sys03",
         "教育经历",
         true,
         true,
         {{"xuexiao", "学校名称", "TextField", "", 1, true, false},
          {"zhuanye", "所学专业", "TextField", "", 0, true, false},
          {"biyeriqi", "毕业日期", "DDDateField", "", 0, true, false},
          {"biyezhengshu", "毕业证书", "DDPhotoField", "", 0, true, false}}},
        {"sys04",
         "银行卡信息",
         false,
         false,
         {{"kaihuhang", "开户银行", "TextField", "如：中国银行成都分行", 1, true, false},
          {"yinhangka", "银行卡号", "TextField", "", 1, true, false},
          {"yinhangkazhao", "银行卡照片", "DDPhotoField", "", 0, true, false}}},
        {"sys05",
         "合同信息",
         true,
         true,
         {{"hetongbianhao", "合同编号", "TextField", "", 1, true, false},
          {"hetongleixing", "合同类型", "DDSelectField", "劳动合同 劳务合同 实习协议", 1, true, true},
          {"kaishiriqi", "开始日期", "DDDateField", "", 0, true, false},
          {"jieshuriqi", "结束日期", "DDDateField", "", 0, true, false},
          {"hetongzhaopian", "合同照片", "MDPhotoField", "", 0, true, false}}},
        {"sys06",
         "工作经历",
         true,
         true,
         {{"gongsi", "公司名称", "TextField", "", 1, true, false},
          {"zhiwei", "担任职位", "TextField", "", 0, true, false},
          {"lizhiriqi", "离职日期", "DDDateField", "", 0, true, false}}},
        {"sys07",
         "紧急联系人",
         false,
         true,
         {{"lianxiren", "联系人", "TextField", "", 1, true, false},
          {"guanxi", "关系", "DDSelectField", "父母 配偶 子女 朋友", 0, true, false},
          {"lianxidianhua", "联系电话", "TextField", "", 1, true, false}}},
        {"sys08",
         "材料附件",
         true,
         false,
         {{"tijianbaogao", "体检报告", "MDPhotoField", "", 0, true, false},
          {"lizhizhengming", "离职证明", "DDPhotoField", "", 0, true, false},
          {"custom_xuewei", "学位证书", "MDPhotoField", "", 0, false, true}}},
    };
}

QList<SeedGroup> deptCatalogue()
{
    // Group ids match the department save routes. sys07 and sys08 are not listed in any save
    // route.
    return {
        {"sys01",
         "门店信息",
         true,
         false,
         {{"mendianbianhao", "门店编号", "TextField", "", 1, true, false},
          {"mendianleixing", "门店类型", "DDSelectField", "直营店 加盟店", 1, true, false},
          {"kaiyeriqi", "开业日期", "DDDateField", "", 0, true, false},
          {"mentouzhao", "门头照片", "MDPhotoField", "", 0, true, false},
          {"custom_mianji", "门店面积", "TextField", "单位：平方米", 0, false, true}}},
        {"sys02",
         "财务信息",
         true,
         false,
         {{"kaihuhang", "开户银行", "TextField", "", 0, true, false},
          {"zhanghao", "收款账号", "TextField", "", 0, true, false},
          {"custom_fukuan", "付款方式", "DDSelectField", "月付 季付 年付", 0, false, true}}},
        {"sys03",
         "租赁合同",
         true,
         true,
         {{"zulinbianhao", "合同编号", "TextField", "", 1, true, false},
          {"qizuriqi", "起租日期", "DDDateField", "", 0, true, false},
          {"daoqiriqi", "到期日期", "DDDateField", "", 0, true, false},
          {"zulinzhaopian", "合同照片", "MDPhotoField", "", 0, true, false}}},
        {"sys04",
         "资料附件",
         true,
         false,
         {{"yingyezhizhao", "营业执照", "DDPhotoField", "", 0, true, false},
          {"qitaziliao", "其他资料", "MDPhotoField", "", 0, true, false}}},
        {"sys05",
         "加盟信息",
         true,
         false,
         {{"jiamengshang", "加盟商", "TextField", "", 0, true, false},
          {"jiamengriqi", "加盟日期", "DDDateField", "", 0, true, false},
          {"jiamengdengji", "加盟等级", "DDSelectField", "A级 B级 C级", 0, true, true}}},
        {"sys06",
         "装修记录",
         true,
         true,
         {{"zhuangxiuriqi", "装修日期", "DDDateField", "", 0, true, false},
          {"zhuangxiuneirong", "装修内容", "TextField", "", 0, true, false},
          {"zhuangxiuzhao", "装修照片", "MDPhotoField", "", 0, true, false}}},
        {"sys07",
         "消防检查",
         false,
         true,
         {{"jianchariqi", "检查日期", "DDDateField", "", 0, true, false},
          {"jianchajieguo", "检查结果", "DDSelectField", "合格 整改", 0, true, false}}},
        {"sys08", "证照年检", false, false, {{"nianjianriqi", "年检日期", "DDDateField", "", 0, true, false}}},
    };
}

void seedCatalogue(Db &db, int kind, qint64 company, const QList<SeedGroup> &groups)
{
    // Groups and fields are numbered from 1 in list order. Plain INSERTs expect no catalogue yet
    // for this kind and company.
    int sort = 0;
    for (const SeedGroup &g : groups) {
        db.exec(QStringLiteral("INSERT INTO archive_groups VALUES(?,?,?,?,?,?,?)"),
                {kind, company, QLatin1String(g.id), QString::fromUtf8(g.name), g.fieldadd ? 1 : 0,
                 g.combination ? 1 : 0, ++sort});
        int fieldSort = 0;
        for (const SeedField &f : g.fields) {
            const QString type = QLatin1String(f.type);
            QString optionText;
            // Select labels are split on single spaces, text fields keep the text as a tip, and
            // other types store none.
            if (type == QLatin1String("DDSelectField"))
                optionText = options(QString::fromUtf8(f.options).split(QLatin1Char(' ')));
            else if (type == QLatin1String("TextField"))
                optionText = QString::fromUtf8(f.options);
            db.exec(
                QStringLiteral("INSERT INTO archive_fields(kind,company_id,group_id,field_key,field_code,field_name,"
                               "field_type,option_text,required,system_flag,modify_options,sort) "
                               "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                {kind, company, QLatin1String(g.id),
                 QStringLiteral("k%1_%2_%3").arg(kind).arg(QLatin1String(g.id), QLatin1String(f.code)),
                 QLatin1String(f.code), QString::fromUtf8(f.name), type, optionText, f.required, f.system ? 1 : 0,
                 f.modifyOptions ? 1 : 0, ++fieldSort});
        }
    }
}

void setValue(Db &db, int kind, qint64 owner, const char *code, const QString &value)
{
    // Always writes into the demo company.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO archive_values VALUES(?,?,?,?,?)"),
            {kind, demo::CompanyId, owner, QLatin1String(code), value});
}

void setRecords(Db &db, int kind, qint64 owner, const char *group, const QJsonArray &records)
{
    db.exec(QStringLiteral("INSERT OR REPLACE INTO archive_records VALUES(?,?,?,?,?)"),
            {kind, demo::CompanyId, owner, QLatin1String(group),
             QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact))});
}

void seed(ServerContext &ctx, bool fresh)
{
    // Tables and missing pictures are made at every start. The catalogues and demo archives are
    // made only on a fresh seed.
    schema(ctx);
    writeAssets(ctx);
    if (!fresh)
        return;
    Db &db = *ctx.db;
    seedCatalogue(db, Staff, demo::CompanyId, staffCatalogue());
    seedCatalogue(db, Dept, demo::CompanyId, deptCatalogue());

    // The manager's own archive, filled in enough to show every kind of field.
    const qint64 me = demo::ManagerYonghuId;
    setValue(db, Staff, me, "gonghao", QStringLiteral("AJ0001"));
    // "10002" is the second option that options() numbered.
    setValue(db, Staff, me, "gangwei", QStringLiteral("10002"));
    setValue(db, Staff, me, "ruzhiriqi", QStringLiteral("2019-03-18"));
    setValue(db, Staff, me, "custom_gongzuodidian", QStringLiteral("春熙路店"));
    setValue(db, Staff, me, "shenfenzheng", QStringLiteral("510104198805061234"));
    setValue(db, Staff, me, "xingbie", QStringLiteral("10001"));
    setValue(db, Staff, me, "chushengriqi", QStringLiteral("1988-05-06"));
    // Stored the older way, joined by "<qzt>"; the reader answers ",".
    setValue(db, Staff, me, "shenfenzhengzhao", QStringLiteral("idcard_front.png<qzt>idcard_back.png"));
    // A value no option has any more: the form must not pick one by itself.
    setValue(db, Staff, me, "custom_hunyin", QStringLiteral("10009"));
    setValue(db, Staff, me, "kaihuhang", QStringLiteral("中国银行成都分行"));
    setValue(db, Staff, me, "yinhangka", QStringLiteral("6217 0000 1234 5678"));
    setRecords(db, Staff, me, "sys05",
               QJsonArray{QJsonObject{{QStringLiteral("hetongbianhao"), QStringLiteral("HT-2019-001")},
                                      {QStringLiteral("hetongleixing"), QStringLiteral("10001")},
                                      {QStringLiteral("kaishiriqi"), QStringLiteral("2019-03-18")},
                                      {QStringLiteral("jieshuriqi"), QStringLiteral("2022-03-17")},
                                      {QStringLiteral("hetongzhaopian"), QStringLiteral("contract1.png")}},
                          QJsonObject{{QStringLiteral("hetongbianhao"), QStringLiteral("HT-2022-014")},
                                      {QStringLiteral("hetongleixing"), QStringLiteral("10001")},
                                      {QStringLiteral("kaishiriqi"), QStringLiteral("2022-03-18")},
                                      {QStringLiteral("jieshuriqi"), QStringLiteral("2027-03-17")},
                                      {QStringLiteral("hetongzhaopian"), QStringLiteral("contract2.png")}}});
    setRecords(db, Staff, me, "sys03",
               QJsonArray{QJsonObject{{QStringLiteral("xuexiao"), QStringLiteral("四川大学")},
                                      {QStringLiteral("zhuanye"), QStringLiteral("市场营销")},
                                      {QStringLiteral("biyeriqi"), QStringLiteral("2010-06-30")}}});

    // A few more people and the first store, so lists are not all empty.
    for (int i = 2; i <= 12; ++i) {
        // Owners follow the manager's user id. For i = 2: owner ManagerYonghuId + 1, number
        // "AJ0002", gangwei "10003" since 1 + 2 % 3 = 3, start month "03". For i = 12 the month is
        // "01".
        const qint64 who = demo::ManagerYonghuId + i - 1;
        setValue(db, Staff, who, "gonghao", QStringLiteral("AJ%1").arg(i, 4, 10, QLatin1Char('0')));
        setValue(db, Staff, who, "gangwei", QStringLiteral("1000%1").arg(1 + i % 3));
        setValue(db, Staff, who, "ruzhiriqi", QStringLiteral("2023-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
    }
    const qint64 store =
        db.value(QStringLiteral("SELECT MIN(id) FROM departments WHERE company_id=?"), {demo::CompanyId}).toLongLong();
    setValue(db, Dept, store, "mendianbianhao", QStringLiteral("MD-001"));
    setValue(db, Dept, store, "mendianleixing", QStringLiteral("10001"));
    setValue(db, Dept, store, "kaiyeriqi", QStringLiteral("2018-08-08"));
    setValue(db, Dept, store, "mentouzhao", QStringLiteral("storefront.png"));
    setValue(db, Dept, store, "yingyezhizhao", QStringLiteral("licence.png"));
}
KV_SERVER_SEED(20, seed)

} // namespace
