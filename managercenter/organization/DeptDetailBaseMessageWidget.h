/*
 * Declares the department basic-information form. Accessors expose the loaded detail, the current
 * edit state (parent id, head entry, city list, exclusions, the request body) and the form widgets
 * to callers. The three signals report a finished delete, a press of the cancel button and a
 * successful save; the slots are the loading and user-action steps defined in the source.
 */
#pragma once

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class CommonAddWidget;
class MyWebWidget;
class OmitLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The basic-information tab of the department detail: name, parent, map
// position, head, the statistics, visibility and address-book switches,
// the permitted cities, saving and deleting.
class DeptDetailBaseMessageWidget : public QWidget
{
    Q_OBJECT
public:
    // The department id cannot change after construction; loading starts at once.
    explicit DeptDetailBaseMessageWidget(int deptid, QWidget *parent = nullptr);

    QVariantMap detail() const { return m_detail; }
    QList<QVariantMap> cityList() const { return m_cities; }
    int superId() const { return m_superId; }
    QVariantMap manager() const { return m_manager; }
    // The body saveData() would send now.
    QVariantMap saveBody() const;
    // Departments that cannot become the parent: the department and every
    // department below it, as last loaded.
    QSet<int> excludedParents() const { return m_excluded; }

    QLineEdit *nameEdit() const { return lineEdit_name; }
    OmitLabel *superLabel() const { return label_dept_super; }
    QLabel *mapLabel() const { return label_map; }
    OmitLabel *laderLabel() const { return label_lader; }
    QRadioButton *radio(const QString &name) const;
    QWidget *rangeRow() const { return widget_range; }
    QLabel *noRightLabel() const { return label_noright; }
    QPushButton *saveButton() const { return pushButton_save; }
    QPushButton *deleteButton() const { return pushButton_delete; }
    QPushButton *cancelButton() const { return pushButton_cancel; }
    QList<QLabel *> cityLabels() const;
    // The map dialog and its page while open.
    CommonAddWidget *mapFrame() const;
    MyWebWidget *mapWidget() const;
    QString mapUrl() const;

    void setSuper(int id, const QString &name);
    void setManager(const QVariantMap &entry);
    void addCity(const QVariantMap &city);

signals:
    // Emitted after the server confirms the delete.
    void deleteItemSuccess();
    // Emitted directly by the cancel button's clicked signal.
    void closeWidget();
    // Emitted after a successful save, once a reload of the detail has been requested.
    void refreshList();

public slots:
    void downloadData();
    void dealDetailData(QJsonValue value);
    void showContent();
    void updateRangeShow();
    void chooseCity();
    // Matches on "cityid" only and returns -1 when the city is not listed.
    int indexOfCityMap(QVariantMap map);
    void mapMark();
    void annotateDataDeal(QString location);
    void deleteDept();
    void chooseSuperBuMen();
    void openChooseBumen(QStringList ids);
    void chooseDeptLader();
    void saveData();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void showCities();
    void showMap();

    int m_deptid = 0;
    QVariantMap m_detail;
    // 0 means no parent chosen; only values above 0 or -1 pass saveData.
    int m_superId = 0;
    QVariantMap m_manager;
    QString m_longitude;
    QString m_latitude;
    // Unique by "cityid"; shown in this order.
    QList<QVariantMap> m_cities;
    // Empty until the parent chooser has been opened once; then the department and every
    // department below it.
    QSet<int> m_excluded;
    // QPointer makes a closed and deleted map frame read as null.
    QPointer<CommonAddWidget> m_mapFrame;
    QPointer<MyWebWidget> m_mapWidget;

    QLineEdit *lineEdit_name = nullptr;
    OmitLabel *label_dept_super = nullptr;
    QLabel *label_map = nullptr;
    OmitLabel *label_lader = nullptr;
    QRadioButton *radioButton_join = nullptr;
    QRadioButton *radioButton_notjoin = nullptr;
    QWidget *widget_range = nullptr;
    QRadioButton *radioButton_range_self = nullptr;
    QRadioButton *radioButton_range_down = nullptr;
    QRadioButton *radioButton_show = nullptr;
    QRadioButton *radioButton_hide = nullptr;
    QRadioButton *radioButton_limit_off = nullptr;
    QRadioButton *radioButton_limit_on = nullptr;
    // Its last item is always the add-city link.
    QVBoxLayout *m_cityLayout = nullptr;
    QLabel *label_addCity = nullptr;
    QLabel *label_noright = nullptr;
    QWidget *widget_buttons = nullptr;
    QPushButton *pushButton_save = nullptr;
    QPushButton *pushButton_delete = nullptr;
    QPushButton *pushButton_cancel = nullptr;
};
