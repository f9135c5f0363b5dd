#include <QTest>
class infoTest : public QObject {
  Q_OBJECT
};
QTEST_MAIN(infoTest)
#include "info_test.moc"
