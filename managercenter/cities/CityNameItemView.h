#pragma once

#include <QVariantMap>
#include <QWidget>

class QLabel;

// One clickable city row of the add form and the chooser: the city's name,
// a grey hover and a blue mark while it is the chosen one.
class CityNameItemView : public QWidget
{
    Q_OBJECT
public:
    explicit CityNameItemView(const QVariantMap &city, QWidget *parent = nullptr);

    QVariantMap city() const { return m_city; }
    QString name() const;
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

signals:
    void clickItem();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void restyle();

    QVariantMap m_city;
    QLabel *m_label = nullptr;
    bool m_chosen = false;
    bool m_hover = false;
};
