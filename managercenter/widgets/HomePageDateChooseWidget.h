#pragma once

#include <QDate>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class CommonAddWidget;

// Date-section chooser of the log pages: eight quick sections and a custom
// start/end pair.
class HomePageDateChooseWidget : public QWidget
{
    Q_OBJECT
public:
    struct DateSection
    {
        QString startDate;
        QString endDate;
        QString format;
        QString label;
    };

    explicit HomePageDateChooseWidget(QWidget *parent = nullptr);

    void setDateFormat(const QString &format);
    QString dateFormat() const { return m_format; }
    // The day the quick sections are computed from; invalid means today.
    void setToday(const QDate &today) { m_today = today; }
    QDate today() const;

    // Custom dates (empty text: not chosen).
    void setCustomDates(const QString &start, const QString &end);
    QString customStart() const;
    QString customEnd() const;

    // Quick-button labels in order, and the section of one of them.
    static QStringList quickLabels();
    static DateSection quickSection(const QString &label, const QDate &today, const QString &format);

signals:
    void closeWidget();
    void chooseData(HomePageDateChooseWidget::DateSection date);

private:
    void openDateDialog(QPushButton *target);
    void submitCustom();
    void clearCustom();

    QString m_format = QStringLiteral("yyyy-M-d");
    QDate m_today;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QPointer<CommonAddWidget> m_dialog;
};

Q_DECLARE_METATYPE(HomePageDateChooseWidget::DateSection)
