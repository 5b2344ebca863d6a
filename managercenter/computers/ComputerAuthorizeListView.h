#pragma once

#include "ComputerRights.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

namespace Ui {
class ComputerAuthorizeListView;
}

// One recorded computer of the computer page: machine code, state, last
// login and remark, with bind / unbind, remark and delete, or "无权限操作"
// when the user may not manage the computers of its user's departments.
class ComputerAuthorizeListView : public QWidget
{
    Q_OBJECT
public:
    explicit ComputerAuthorizeListView(QWidget *parent = nullptr);
    ~ComputerAuthorizeListView() override;

    // The rights the next setData() judges by; without it the row reads
    // them from the local cache itself.
    void setRights(const ComputerRights &rights);
    void setData(const QVariantMap &record);
    QVariantMap data() const { return m_record; }
    int recordId() const;
    bool isBound() const;
    bool mayManage() const { return m_mayManage; }

    static QList<int> userDeptIds(const QVariantMap &record);
    static QString statusColor(const QString &statusName);

signals:
    void remarkEdit();
    void deleteItemSuccess();
    void resetComputerSuccess();

public slots:
    void deleteComputerAuthCode();
    void blindComputerAuthCode();

private:
    void sendDelete();

    Ui::ComputerAuthorizeListView *ui;
    QVariantMap m_record;
    ComputerRights m_rights;
    bool m_rightsSet = false;
    bool m_mayManage = false;
};
