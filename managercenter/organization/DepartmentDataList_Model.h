#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

// Department records of the organization tree and their binding to items.
class DepartmentDataList_Model
{
public:
    // One department of "omp/dept/get_sub_depts".
    struct ListData
    {
        int memberCount = 0;
        QString name;
        int superId = 0;
        int companyid = 0;
        int deptId = 0;
        bool hasSubDept = false;
        QString longitude;
        QString latitude;
    };

    // What one tree item stands for.
    struct ItemBindData
    {
        QTreeWidgetItem *item = nullptr;
        ListData data;
        QStringList idPath; // decimal ids from the company root ("-1") down
        QList<ListData> sons;
    };

    static ListData fromJson(const QJsonValue &value);
    static QList<ListData> listFromJson(const QJsonValue &value);
    // The company root: deptId -1, superId -1, path ("-1").
    static ItemBindData companyRoot(const QString &companyName, int staffCount);
};

Q_DECLARE_METATYPE(DepartmentDataList_Model::ListData)
Q_DECLARE_METATYPE(DepartmentDataList_Model::ItemBindData)
