#pragma once

#include <QVariantMap>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;

// The host's house detail, opened for the bus message "HouseDetail" with the
// house's map from the local house book. Opening it is a view the platform
// records ("hbook/houseview"), which is what the fishing log is built on.
class HouseDetailWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HouseDetailWindow(const QVariantMap &house, QWidget *parent = nullptr);

    // Answers "HouseDetail" on the host bus from now on.
    static void listen(QWidget *mainWindow);

private:
    void recordView(qint64 id);

    QLabel *m_status = nullptr;
    QNetworkAccessManager *m_network = nullptr;
};
