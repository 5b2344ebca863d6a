#pragma once

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "CommonAddWidget.h"
#include "MyWebWidget.h"
class PersonOrDepartmentChooseBase;

namespace Ui {
class PersonManagerAddDepartmentWidget;
}

// The small department form: a new department under a parent, or an
// existing one renamed, moved or given a map position.
class PersonManagerAddDepartmentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PersonManagerAddDepartmentWidget(QWidget *parent = nullptr);
    ~PersonManagerAddDepartmentWidget() override;

    void setParentDept(int id, const QString &name);
    void setEditDept(int id, const QString &name, const QString &longitude, const QString &latitude);

    int parentId() const { return m_parentId; }
    int editId() const { return m_editId; }
    QString longitude() const { return m_longitude; }
    QString latitude() const { return m_latitude; }
    // Open secondary dialogs (null when none).
    CommonAddWidget *chooserFrame() const { return m_chooserFrame; }
    PersonOrDepartmentChooseBase *chooser() const;
    CommonAddWidget *mapFrame() const { return m_mapFrame; }
    MyWebWidget *mapWidget() const { return m_mapWidget; }
    // Departments the open parent chooser refuses (the edited one and all below it).
    QList<int> excludedParentIds() const { return m_excluded; }
    // The address the map page was (or would be) loaded from.
    QString mapUrl() const;

signals:
    void addSuccess(int id);

private slots:
    void mapMark();
    void annotateDataDeal(QString location);
    void chooseBuMen();
    void openChooseBumen(QStringList ids);
    void submitData();

private:
    void updateMapLabel();
    void showChooser(const QStringList &ids, const QList<int> &excluded);

    Ui::PersonManagerAddDepartmentWidget *ui;
    int m_parentId = 0;
    int m_editId = 0;
    QString m_longitude;
    QString m_latitude;
    QList<int> m_excluded;
    QPointer<CommonAddWidget> m_chooserFrame;
    QPointer<CommonAddWidget> m_mapFrame;
    QPointer<MyWebWidget> m_mapWidget;
};
