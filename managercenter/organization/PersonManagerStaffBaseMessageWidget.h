#pragma once

#include "PersonManagerStaffMessageDetail_Model.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class OmitLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QProgressIndicator;

// The basic-information tab of the staff detail: the person's record,
// departments, city, locks, photo, and the transfer and removal forms.
class PersonManagerStaffBaseMessageWidget : public QWidget
{
    Q_OBJECT
public:
    // staffid: the record to load; userid: the person's user id as the opener
    // knows it (0 when it does not; the loaded detail supplies it).
    PersonManagerStaffBaseMessageWidget(int staffid, int userid, QWidget *parent = nullptr);

    PersonManagerStaffMessageDetail_Model::DetailData detail() const { return m_detail; }
    bool isLoaded() const { return m_loaded; }
    QString photoPath() const { return m_photoPath; }
    QVariantMap chosenCity() const { return m_city; }
    QVariantMap chosenRecommender() const { return m_recommender; }
    // The change map saveData() would send now (userid and staffid always).
    QVariantMap changeMap() const;
    // The user id the requests use: the loaded detail's, else the opener's.
    int userId() const;

    QLineEdit *nameEdit() const { return lineEdit_name; }
    QLineEdit *gonghaoEdit() const { return lineEdit_gonghao; }
    QComboBox *levelBox() const { return comboBox_level; }
    QComboBox *jobBox() const { return comboBox_job; }
    QLineEdit *emailEdit() const { return lineEdit_email; }
    QLineEdit *remarkEdit() const { return lineEdit_remark; }
    QCheckBox *pcLock() const { return checkBox_pc; }
    QCheckBox *mobileLock() const { return checkBox_mobile; }
    QCheckBox *hidePhoneBox() const { return checkBox_hidephone; }
    QLabel *notJoinedLabel() const { return label_not_join; }
    QPushButton *saveButton() const { return pushButton_save; }
    QPushButton *deleteButton() const { return pushButton_delete; }
    OmitLabel *storeLabel() const { return label_store; }
    OmitLabel *deptsLabel() const { return label_depts; }
    OmitLabel *cityLabel() const { return label_city; }
    OmitLabel *joinTimeLabel() const { return label_join_time; }
    OmitLabel *recommenderLabel() const { return label_recommender; }

    // Sets what the choosers would (tests and the photo dialog end here).
    void setJoinTime(const QString &date);
    void setCity(const QVariantMap &city);
    void setRecommender(const QVariantMap &entry);

signals:
    void closeWidget();
    void refreshStaffList();
    void backBaseMessage(PersonManagerStaffMessageDetail_Model::DetailData detail);
    void hideMsg(bool hideImg, bool hidePassword);
    void nameChange(QString txt);
    void headImage(QString path);

public slots:
    void downloadDetailData();
    void dealStaffData(QJsonValue value);
    void downloadJobs();
    void dealJobsList(QJsonValue resultValue);
    void showContent();
    void deleteStaff();
    void changeStore();
    void chooseCity();
    void changeBuMen();
    void openChooseBumen(QStringList ids);
    void submitBuMenModifyData(QList<QVariantMap> list);
    void chooseJoinTime();
    void compressionResult(QString path);
    void changeTuJianPeople();
    void saveData();
    void realSubmitData(QVariantMap &map);
    void moreCityMgr();
    // The photo file dialog ("选取头像").
    void choosePhoto();
    // Compresses a chosen photo on a worker thread.
    void compressPhoto(const QString &path);

private:
    void buildForm();
    void applyRights();
    void fillJobs();
    void uploadPhotoThenSave(QVariantMap map);

    int m_staffid = 0;
    int m_userid = 0;
    bool m_loaded = false;
    PersonManagerStaffMessageDetail_Model::DetailData m_detail;
    QList<QVariantMap> m_jobs;
    QVariantMap m_city;
    QVariantMap m_recommender;
    QString m_joinTime;
    QString m_photoPath;
    bool m_saving = false;
    QPointer<QProgressIndicator> m_compressOverlay;
    QPointer<QProgressIndicator> m_uploadOverlay;

    QWidget *widget_form = nullptr;
    QLineEdit *lineEdit_name = nullptr;
    QLineEdit *lineEdit_gonghao = nullptr;
    QComboBox *comboBox_level = nullptr;
    QComboBox *comboBox_job = nullptr;
    QLabel *label_job_boss = nullptr;
    QLineEdit *lineEdit_email = nullptr;
    OmitLabel *label_join_time = nullptr;
    OmitLabel *label_city = nullptr;
    QLabel *label_moreCity = nullptr;
    OmitLabel *label_store = nullptr;
    QLabel *label_changeStore = nullptr;
    OmitLabel *label_depts = nullptr;
    QLabel *label_changeDepts = nullptr;
    OmitLabel *label_recommender = nullptr;
    QLineEdit *lineEdit_remark = nullptr;
    QCheckBox *checkBox_pc = nullptr;
    QCheckBox *checkBox_mobile = nullptr;
    QCheckBox *checkBox_hidephone = nullptr;
    QPushButton *pushButton_photo = nullptr;
    QPushButton *pushButton_save = nullptr;
    QPushButton *pushButton_delete = nullptr;
    QLabel *label_not_join = nullptr;
};
