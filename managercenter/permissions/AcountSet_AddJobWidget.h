#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class AcountSet_AddJobWidget;
}

// The add / edit form of a job: name and description. In edit mode (a job
// id above 0) it sends "workcenter/jobedit" with the id.
class AcountSet_AddJobWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AcountSet_AddJobWidget(QWidget *parent = nullptr);
    ~AcountSet_AddJobWidget() override;

    void setData(const QString &name, const QString &describe, int id);
    int jobId() const { return m_jobId; }
    bool isEditMode() const { return m_jobId > 0; }

    // The form body sent for a name, a description and an id (0: add).
    static QString requestBodyFor(const QString &name, const QString &describe, int id);
    // The refusal for a typed name and description, or empty when they may go.
    static QString problemOf(const QString &name, const QString &describe);

signals:
    void addSuccess();
    void editSuccss();

public slots:
    void deal_addJob();

private:
    Ui::AcountSet_AddJobWidget *ui;
    int m_jobId = 0;
};
