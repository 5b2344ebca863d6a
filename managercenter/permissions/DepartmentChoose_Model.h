#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSet>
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
        int deptId = 0;       // 0: the top level of the chooser
        qint64 companyId = 0; // joint sale only
        bool operator==(const NavTabData &o) const
        {
            return deptId == o.deptId && companyId == o.companyId && name == o.name;
        }
    };

    // Rows from a reply. Numbers go through the checked reader: a member
    // count that is not a whole number >= 0 reads as 0, and ok turns false
    // for a row whose id is unusable (not a whole number in range, or 0),
    // which the chooser leaves out rather than walk into the company level.
    // Names are cut to kNameLength.
    static ItemData departmentFromJson(const QJsonObject &o, bool *ok = nullptr);
    static ItemData personFromJson(const QJsonObject &o, bool *ok = nullptr);
    static constexpr int kNameLength = 100;

    // Membership of rows in a list in constant time, with the same notion of
    // "same row" as ItemData::sameAs (a department without a company matches
    // that department of any company).
    class ItemSet
    {
    public:
        ItemSet() = default;
        explicit ItemSet(const QList<ItemData> &items);
        void insert(const ItemData &item);
        bool contains(const ItemData &item) const;
        void clear();

    private:
        QHash<int, QSet<qint64>> m_depts; // dept id -> company ids
        QSet<qint64> m_people;
    };
    // The rows of a level reply: departments ("dept") first, then people
    // ("employee"), without unusable ids or repeats. Safe on any thread.
    static QList<ItemData> itemsFromReply(const QJsonObject &reply);
    // items without repeats, first occurrence kept; linear.
    static QList<ItemData> unique(const QList<ItemData> &items);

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
Q_DECLARE_METATYPE(QList<DepartmentChoose_Model::ItemData>)
Q_DECLARE_METATYPE(DepartmentChoose_Model::NavTabData)
