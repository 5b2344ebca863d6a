#pragma once

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include "CommonAddWidget.h"
class PersonOrDepartmentChooseBase;

namespace Ui {
class PersonManagerAddStaffWidget;
}

// The form that adds a staff member: name, mobile number, job, city, the
// departments (one of them the main one) and an optional recommender.
class PersonManagerAddStaffWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PersonManagerAddStaffWidget(QWidget *parent = nullptr);
    ~PersonManagerAddStaffWidget() override;

    // The department chosen in the tree: {dept_id, dept_name}.
    void setChooseDept(const QVariantMap &dept);

    QList<QVariantMap> cities() const { return m_cities; }
    QList<QVariantMap> jobs() const { return m_jobs; }
    QList<QVariantMap> chosenDepts() const { return m_chosenDepts; }
    QVariantMap recommender() const { return m_recommender; }
    // The chooser dialog currently open (null when none).
    CommonAddWidget *chooserFrame() const { return m_chooserFrame; }
    PersonOrDepartmentChooseBase *chooser() const;

signals:
    void addsuccess(int dept_id);
    void closeAddWidget();

private slots:
    void downloadCitys();
    void dealCitysList(QJsonValue value);
    void downloadJobs();
    void dealJobsList(QJsonValue value);
    void chooseBuMen();
    void openChooseBumen(QStringList ids);
    void updateBuMenChoose();
    void chooseTuiJianRen();
    void submitdata();

private:
    CommonAddWidget *openChooser(const QString &title, PersonOrDepartmentChooseBase *chooser);

    Ui::PersonManagerAddStaffWidget *ui;
    QList<QVariantMap> m_cities;
    QList<QVariantMap> m_jobs;
    QList<QVariantMap> m_chosenDepts;
    QVariantMap m_recommender;
    QPointer<CommonAddWidget> m_chooserFrame;
};
