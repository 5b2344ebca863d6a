/*
 * Declares the plain record for one staff row and the static parsers that build it from the reply
 * JSON.
 */
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// Staff rows of "omp/emp/dept_staff".
class StaffDataList_Model
{
public:
    struct ItemData
    {
        int companyid = 0;
        int staffid = 0;
        int userid = 0;
        QString cityname;
        QString name;
        QString phone;
        int storeid = 0;
        QString storename;
        QString job;
        bool pcstatus = false;
        bool mobilestatus = false;
        QString statusname;
        bool isboss = false;
        bool apply = false;
    };

    // A non-object value is read as an empty object, which leaves the text fields empty.
    static ItemData fromJson(const QJsonValue &value);
    // The reply's data object: total and rows.
    static QList<ItemData> listFromJson(const QJsonValue &data, int *total);
};
