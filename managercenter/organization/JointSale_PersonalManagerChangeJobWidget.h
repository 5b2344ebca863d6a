#pragma once

#include <QJsonValue>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// Changes the job of a staff member of the joint sale: the jobs of the
// person's company the user may give, and the new one sent.
class JointSale_PersonalManagerChangeJobWidget : public QWidget
{
    Q_OBJECT
public:
    // comid: the person's company (only its jobs are offered).
    JointSale_PersonalManagerChangeJobWidget(int comid, int userid, int currentJobId, const QString &currentJob,
                                             QWidget *parent = nullptr);

    QLabel *jobLabel() const { return label_job; }
    QComboBox *jobBox() const { return comboBox_job; }
    QPushButton *submitButton() const { return pushButton_submit; }
    QList<QVariantMap> jobs() const { return m_jobs; }

signals:
    void changeSuccess();

private slots:
    void downloadJobs();
    void dealJobsList(QJsonValue value);
    void submitData();

private:
    QLabel *label_job = nullptr;
    QComboBox *comboBox_job = nullptr;
    QPushButton *pushButton_submit = nullptr;
    int m_comid = 0;
    int m_userid = 0;
    int m_currentJobId = 0;
    QList<QVariantMap> m_jobs;
};
