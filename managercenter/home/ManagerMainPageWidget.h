#pragma once

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class CommonAddWidget;
class QPushButton;
class ShowAdsWidget;

namespace Ui {
class ManagerMainPageWidget;
}

// The manager center's first page: the user and company summary, the
// banner, the company's cities and the shortcut grid (filtered by the
// user's rights). Shortcuts of the control center's pages go out as
// signals; the others open framed dialogs here.
class ManagerMainPageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ManagerMainPageWidget(QWidget *parent = nullptr);
    ~ManagerMainPageWidget() override;

    QVariantMap companyData() const { return m_companyData; }
    QList<QVariantMap> adsList() const { return m_adsList; }
    ShowAdsWidget *adsWidget() const;
    // Shortcut entries shown, in grid order ("id", "name", "icon").
    QList<QVariantMap> shortcutEntries() const { return m_entries; }
    QList<QPushButton *> shortcutButtons() const { return m_buttons; }
    int shortcutGridHeight() const;

    // The full entry list of the grid, in order.
    static QList<QVariantMap> allShortcutEntries();
    // The entries a user sees: a manager all, anyone else those whose
    // right is held (1 → right 1, 4 → right 3, 11 → right 170).
    static QList<QVariantMap> visibleShortcutEntries(bool manager, const std::function<bool(int)> &haveRight);
    // 80 × rows − 25, rows = ⌈count / 3⌉ and at least 1.
    static int gridHeightFor(int count);
    static QString shortcutButtonStyle();
    // Text shown while a shortcut's page has not joined the module yet.
    static QString comingSoonText();
    // The banner shows at most this many advertisements.
    static constexpr int kMaxAds = 20;
    // Summary texts are cut to this length; the city line names at most
    // kMaxCityNames cities.
    static constexpr int kLabelLength = 100;
    static constexpr int kMaxCityNames = 50;
    // The error state's message; empty while none is shown.
    QString loadErrorText() const;

signals:
    void clickPersonManager();
    void clickComputerAuth();
    void clickFieldManager();
    void loadLog();

public slots:
    void baseRevice(QString key, QVariant v);
    void refreshList();
    void deal_mainData(QJsonValue resultValue);
    void deal_adsData(QJsonValue resultValue);
    void showAdView();
    void download_mainData();
    void download_adsData();
    void clickPushButtonItem(int itemId, int index);
    void clickPushButtonItem(int itemId);
    void downloadCitys();
    void dealCitysDataJson(QJsonValue value);
    void moreCityMgr();

private slots:
    void buildShortcutGrid();

private:
    CommonAddWidget *openFrame(const QString &title, int w, int h, QWidget *content);
    void showLoadError(const QString &message);

    Ui::ManagerMainPageWidget *ui;
    QVariantMap m_companyData;
    QList<QVariantMap> m_adsList;
    QList<QVariantMap> m_entries;
    QList<QPushButton *> m_buttons;
    int m_mainSerial = 0;
    int m_adsSerial = 0;
    int m_citySerial = 0;
    QString m_initFailed;
};
