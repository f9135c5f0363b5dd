#include <QTest>
class gaugeTest : public QObject {
  Q_OBJECT
};
QTEST_MAIN(gaugeTest)
#include "gauge_test.moc"
