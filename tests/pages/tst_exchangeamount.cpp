// The amount typed into the 小鱼干 exchange field: what counts as an amount and what not.
#include <pages/exchangeamount.h>

#include <QTest>

using namespace Qt::StringLiterals;

// Table-driven check of parseExchangeAmount(): parse_data() lists texts with the amount expected
// of each, and parse() runs once per row. An accepted text must give its exact amount and a
// refused one an empty optional.
class ExchangeAmountTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
};

void ExchangeAmountTest::parse_data()
{
    QTest::addColumn<QString>("text");
    // Zero can mark a refusal because no row expects it as an amount: "0" and "-0" are refused
    // like the malformed texts.
    QTest::addColumn<qint64>("amount"); // 0: refused
    QTest::newRow("12") << u"12"_s << qint64(12);
    QTest::newRow("+12") << u"+12"_s << qint64(12);
    QTest::newRow("leading zeros") << u"0010"_s << qint64(10);
    // This is 2^63 - 1, the top of qint64. The "2^63" row is one higher and must be refused, not
    // wrapped round to a negative number.
    QTest::newRow("largest 64-bit") << u"9223372036854775807"_s << qint64(9223372036854775807);
    QTest::newRow("empty") << u""_s << qint64(0);
    // Blanks are not trimmed away: " 10 " is refused although "10" alone would be fine.
    QTest::newRow("blanks around") << u" 10 "_s << qint64(0);
    QTest::newRow("leading blank") << u" 12"_s << qint64(0);
    QTest::newRow("trailing line break") << u"12\n"_s << qint64(0);
    QTest::newRow("fraction") << u"10.5"_s << qint64(0);
    QTest::newRow("negative") << u"-10"_s << qint64(0);
    QTest::newRow("negative three") << u"-3"_s << qint64(0);
    QTest::newRow("zero") << u"0"_s << qint64(0);
    QTest::newRow("minus zero") << u"-0"_s << qint64(0);
    QTest::newRow("exponent") << u"1e3"_s << qint64(0);
    QTest::newRow("full-width digits") << u"９０"_s << qint64(0);
    QTest::newRow("Arabic-Indic digits") << u"١٠"_s << qint64(0);
    QTest::newRow("2^63") << u"9223372036854775808"_s << qint64(0);
    QTest::newRow("far beyond 64 bits") << u"99999999999999999999999"_s << qint64(0);
    QTest::newRow("lowest 64-bit") << u"-9223372036854775808"_s << qint64(0);
    QTest::newRow("letters") << u"abc"_s << qint64(0);
    QTest::newRow("digits then letter") << u"12a"_s << qint64(0);
    QTest::newRow("hexadecimal") << u"0x10"_s << qint64(0);
    QTest::newRow("sign alone") << u"+"_s << qint64(0);
    QTest::newRow("two signs") << u"+-5"_s << qint64(0);
    QTest::newRow("digit separator") << u"1,000"_s << qint64(0);
}

void ExchangeAmountTest::parse()
{
    QFETCH(QString, text);
    QFETCH(qint64, amount);
    const std::optional<qint64> parsed = parseExchangeAmount(text);
    // Compared before the value is read, so an empty result for an accepted row fails here and is
    // not dereferenced below.
    QCOMPARE(parsed.has_value(), amount != 0);
    if (parsed)
        QCOMPARE(*parsed, amount);
}

QTEST_APPLESS_MAIN(ExchangeAmountTest)
#include "tst_exchangeamount.moc"
