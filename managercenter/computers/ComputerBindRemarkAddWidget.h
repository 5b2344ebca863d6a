#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class ComputerBindRemarkAddWidget;
}

// The remark form of a recorded computer; setSuccess() once the server
// took the remark.
class ComputerBindRemarkAddWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ComputerBindRemarkAddWidget(QWidget *parent = nullptr);
    ~ComputerBindRemarkAddWidget() override;

    void setData(int id, const QString &remark);
    int recordId() const { return m_id; }

signals:
    void setSuccess();

public slots:
    void submitdata();

private:
    Ui::ComputerBindRemarkAddWidget *ui;
    int m_id = 0;
};
