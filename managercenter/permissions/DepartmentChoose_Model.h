#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// Rows of the person-or-department chooser and the chosen entries it hands
// back. The joint-sale chooser uses the same records; there the company id
// of a row matters as well.
class DepartmentChoose_Model
{
public:
    struct ItemData
    {
        int nodeType = 0; // 0 department, anything else a person
        // Department
        QString deptName;
        int memberCount = 0;
        bool hasSubDept = false;
        int deptId = 0; // -1: the whole company
        int statisticsswitch = 0;
        // Person
        QString username;
        qint64 userid = 0;
        qint64 staffid = 0;
        QString mobile;
        QString headerphoto;
        QString storeid;
        QString storename;
        // Joint sale: the company the row belongs to
        qint64 companyId = 0;
        bool hideData = false;

        bool isDepartment() const { return nodeType == 0; }
        bool isWholeCompany() const { return isDepartment() && deptId == -1; }
        QString displayName() const { return isDepartment() ? deptName : username; }
        // Same department (and company) or same person.
        bool sameAs(const ItemData &other) const;
    };

    // One step of the path shown above the list.
    struct NavTabData
    {
        QString name;
        int deptId = 0;      // 0: the top level of the chooser
        qint64 companyId = 0; // joint sale only
        bool operator==(const NavTabData &o) const
        {
            return deptId == o.deptId && companyId == o.companyId && name == o.name;
        }
    };

    static ItemData departmentFromJson(const QJsonObject &o);
    static ItemData personFromJson(const QJsonObject &o);

    // Chosen entry <-> row. withCompany adds "companyid" (joint sale).
    static QVariantMap toEntry(const ItemData &item, bool withDown, bool withCompany);
    static ItemData fromEntry(const QVariantMap &map);

    static int indexOf(const QList<ItemData> &list, const ItemData &item);
};

// The joint-sale chooser's records are the ordinary ones.
class JointSale_DepartmentChoose_Model : public DepartmentChoose_Model
{
};

Q_DECLARE_METATYPE(DepartmentChoose_Model::ItemData)
Q_DECLARE_METATYPE(DepartmentChoose_Model::NavTabData)
