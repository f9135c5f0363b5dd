#include <QTest>
class settingsTest : public QObject {
  Q_OBJECT
};
QTEST_MAIN(settingsTest)
#include "settings_test.moc"
