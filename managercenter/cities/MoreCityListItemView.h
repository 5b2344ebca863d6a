#pragma once

#include <QVariantMap>
#include <QWidget>

namespace Ui {
class MoreCityListItemView;
}

// One city of the company's city list: its name and a delete button.
class MoreCityListItemView : public QWidget
{
    Q_OBJECT
public:
    explicit MoreCityListItemView(QWidget *parent = nullptr);
    ~MoreCityListItemView() override;

    void setData(const QVariantMap &city);
    QVariantMap data() const { return m_city; }
    QString nameText() const;

signals:
    void deleteItem();

private:
    Ui::MoreCityListItemView *ui;
    QVariantMap m_city;
};
