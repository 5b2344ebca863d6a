#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace Ui {
class ShowAdsWidget;
}

// A horizontal carousel: item widgets as wide as the visible area side by
// side, a page counter, one dot per item and left / right buttons.
class ShowAdsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ShowAdsWidget(QWidget *parent = nullptr);
    ~ShowAdsWidget() override;

    // Replaces the items (the widget takes them) and shows the first page.
    void setItems(const QList<QWidget *> &items);
    // Rotates every ms milliseconds; only with more than one item.
    void startRotation(int ms);

    QList<QWidget *> items() const;
    int count() const;
    int currentPage() const;
    QString counterText() const;
    QTimer *rotationTimer() const { return m_timer; }
    int dotStripMaximumWidth() const;
    QList<QLabel *> dots() const { return m_dots; }

    static QString currentDotStyle();
    static QString otherDotStyle();

signals:
    void click(int index);
    void click(QWidget *item);
    void rightClick(int index);
    void rightClick(QWidget *item);

public slots:
    void last();
    void next();
    void scrollValueChangeDeal(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int pageWidth() const;
    void layoutItems();
    void placeOverlays();
    void pressAt(QWidget *item, Qt::MouseButton button);

    Ui::ShowAdsWidget *ui;
    QList<QPointer<QWidget>> m_items;
    QList<QLabel *> m_dots;
    QTimer *m_timer = nullptr;
    int m_page = 0;
    bool m_holdPage = false;
};
