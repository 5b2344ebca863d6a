/*
 * Holds plain value types for one staff member. DetailData holds the scalar fields and a list of
 * DeptData departments, is filled by fromJson, and is declared as a metatype so it can be carried
 * in a QVariant. isJoined compares statusname with the single joinedText constant.
 */
#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One staff member as "omp/emp/dept_staff_detail" describes them.
class PersonManagerStaffMessageDetail_Model
{
public:
    struct DeptData
    {
        int deptid = 0;
        QString name;
    };

    struct DetailData
    {
        QString headerphoto;
        int companyid = 0;
        int staffid = 0;
        int cityid = 0;
        QString cityname;
        int userid = 0;
        QString name;
        QString phone;
        int storeid = 0;
        QString storename;
        QString job;
        int jobid = 0;
        bool pcstatus = false;
        bool mobilestatus = false;
        QString statusname;
        bool isboss = false;
        QString recommenderid;
        QString recommender;
        QString level;
        QString email;
        QString gonghao;
        QString remark;
        QString ruzhishijian;
        QString siling;
        QString role;
        bool hidephone = false;
        QString addtime;
        QList<DeptData> dept;

        // The person has joined the company (only then can the data change).
        bool isJoined() const { return statusname == joinedText(); }
    };

    static DetailData fromJson(const QJsonValue &value);
    // This is the one place the joined status text is defined. isJoined matches it exactly, so any
    // other wording, including an empty status, counts as not joined.
    static QString joinedText() { return QStringLiteral("已加入"); }
};

Q_DECLARE_METATYPE(PersonManagerStaffMessageDetail_Model::DetailData)
