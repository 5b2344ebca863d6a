// Excel writer: one sheet holding the given rows, columns in "colunm_N" order.
#include "SiblingLibraryExports.h"

#include <QFile>
#include <QVariant>

#include <xlsxwriter.h>

namespace {

// The column index of a "colunm_N" key, or -1.
int columnOf(const QString &key)
{
    static const QString prefix = QStringLiteral("colunm_");
    if (!key.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = key.mid(prefix.size()).toInt(&ok);
    return ok && n >= 0 && n < 16384 ? n : -1;
}

} // namespace

extern "C" {

Q_DECL_EXPORT void saveStandardDataToExcel(const QString &fileName, const QList<QVariantMap> &rows,
                                           const QVariantMap &options)
{
    Q_UNUSED(options)
    int columns = 0;
    for (const QVariantMap &row : rows) {
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            columns = qMax(columns, columnOf(it.key()) + 1);
    }
    lxw_workbook *book = workbook_new(fileName.toUtf8().constData());
    if (!book)
        return;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // Keys built once, not once per cell.
    QStringList keys;
    for (int c = 0; c < columns; ++c)
        keys << QStringLiteral("colunm_%1").arg(c);
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantMap &row = rows.at(r);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = row.value(keys.at(c));
            if (!v.isValid() || v.isNull())
                continue;
            const QByteArray text = v.toString().toUtf8();
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
        }
    }
    // A workbook that could not be finished leaves no half-written file.
    if (workbook_close(book) != LXW_NO_ERROR)
        QFile::remove(fileName);
}
}

static_assert(std::is_same<decltype(&saveStandardDataToExcel), SiblingExports::SaveStandardDataToExcelFn>::value,
              "saveStandardDataToExcel");
