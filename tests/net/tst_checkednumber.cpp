/*
 * Table-driven QtTest cases for the checked:: number readers. Each JSON fragment is wrapped as the
 * value of key "v" in a one-key object, parsed with QJsonDocument, and passed in twice: as a
 * QJsonValue and as its QVariant form. Both overloads must give the same answer. A refused
 * conversion must leave the output argument untouched. count() is checked for flooring, clamping
 * to a maximum and falling back on bad input.
 */
#include "CheckedNumber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Values as a hostile server may send them, read from real JSON text.
class TestCheckedNumber : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a JSON literal, whether toInt64 should accept it, and the value it should
    // yield; a refused row's value column is never read. Accepted rows are whole numbers, whole
    // doubles, trimmed numeric strings and booleans. Fractions, out-of-range magnitudes, junk
    // text, null, arrays and objects are refused.
    void readsReplyValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("int") << QByteArray("12") << true << qint64(12);
        QTest::newRow("negative") << QByteArray("-7") << true << qint64(-7);
        QTest::newRow("whole double") << QByteArray("3.0") << true << qint64(3);
        QTest::newRow("fraction") << QByteArray("2.5") << false << qint64(0);
        QTest::newRow("1e300") << QByteArray("1e300") << false << qint64(0);
        // 2^63 is one past qint64's maximum and must be refused, while -2^63 on the next row is
        // exactly the minimum and must be accepted, pinning both ends of the range.
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << true
                               << std::numeric_limits<qint64>::min();
        // Numeric strings are accepted once the surrounding blanks are trimmed, but they must
        // still be whole and in range, as the next three rows require.
        QTest::newRow("string") << QByteArray("\" 42 \"") << true << qint64(42);
        QTest::newRow("string fraction") << QByteArray("\"4.5\"") << false << qint64(0);
        QTest::newRow("string huge") << QByteArray("\"99999999999999999999\"") << false << qint64(0);
        QTest::newRow("string junk") << QByteArray("\"12abc\"") << false << qint64(0);
        QTest::newRow("empty string") << QByteArray("\"\"") << false << qint64(0);
        // A boolean true reads as 1, while null below is refused rather than read as zero.
        QTest::newRow("true") << QByteArray("true") << true << qint64(1);
        QTest::newRow("null") << QByteArray("null") << false << qint64(0);
        QTest::newRow("array") << QByteArray("[1]") << false << qint64(0);
        QTest::newRow("object") << QByteArray("{\"a\":1}") << false << qint64(0);
    }
    void readsReplyValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // A bare literal such as 12 is not a JSON document on its own, so it is wrapped as
        // {"v":12} and read back out of the object.
        const QJsonValue v = QJsonDocument::fromJson("{\"v\":" + json + "}").object().value("v");
        // -99 is a sentinel that no row expects, so a refusal that wrote anything to got would be
        // caught.
        qint64 got = -99;
        QCOMPARE(checked::toInt64(v, &got), ok);
        if (ok)
            QCOMPARE(got, value);
        else
            QCOMPARE(got, qint64(-99)); // untouched on refusal
        // The variant path (reply maps) agrees with the JSON path.
        qint64 viaVariant = -99;
        QCOMPARE(checked::toInt64(v.toVariant(), &viaVariant), ok);
        if (ok)
            QCOMPARE(viaVariant, value);
    }

    void intRangeAndFallbacks()
    {
        int i = 0;
        // 3e9 is above the int range (about 2.1e9), so toInt refuses it; -2147483648.0 is exactly
        // INT_MIN and is accepted.
        QVERIFY(!checked::toInt(QJsonValue(3e9), &i));
        QVERIFY(checked::toInt(QJsonValue(-2147483648.0), &i));
        QCOMPARE(i, std::numeric_limits<int>::min());
        // intOr returns the fallback 5 for a non-numeric string, while int64Or parses a numeric
        // string held in a QVariant.
        QCOMPARE(checked::intOr(QJsonValue(QStringLiteral("x")), 5), 5);
        QCOMPARE(checked::int64Or(QVariant(QStringLiteral("77")), 5), qint64(77));
    }

    void countsAreClamped_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << QByteArray("20") << qint64(20);
        // Arguments are count(value, max 1000, fallback -5). A negative input yields the fallback,
        // not zero. 2.7 floors to 2. 1e308 and the string "5000" exceed 1000 and clamp to it.
        // Non-numbers and null fall back.
        QTest::newRow("negative") << QByteArray("-1") << qint64(-5);
        QTest::newRow("fraction floors") << QByteArray("2.7") << qint64(2);
        QTest::newRow("1e308 clamps") << QByteArray("1e308") << qint64(1000);
        QTest::newRow("huge string clamps") << QByteArray("\"5000\"") << qint64(1000);
        QTest::newRow("not a number") << QByteArray("\"abc\"") << qint64(-5);
        QTest::newRow("null") << QByteArray("null") << qint64(-5);
    }
    void countsAreClamped()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        const QJsonValue v = QJsonDocument::fromJson("{\"v\":" + json + "}").object().value("v");
        // Both overloads must agree on every row.
        QCOMPARE(checked::count(v, 1000, -5), expected);
        QCOMPARE(checked::count(v.toVariant(), 1000, -5), expected);
    }
};

QTEST_GUILESS_MAIN(TestCheckedNumber)
#include "tst_checkednumber.moc"
