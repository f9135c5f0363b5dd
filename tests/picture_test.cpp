// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures as the build bakes them, and a start that reads no picture
// file.
#include "form_fixture.h"
#include "surface/baked_picture.h"
#include "surface/picture_loader.h"
#include "surface/program_style.h"

#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <QStyleFactory>

#include <cstring>

using namespace pegulon;
using namespace pegulon::test;

namespace {

QByteArray Baked(quint32 width, quint32 height, QImage::Format format, qsizetype pixelBytes)
{
  const BakedPictureHeader header{BakedPictureMagic, width, height, static_cast<quint32>(format)};
  QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(QByteArray(pixelBytes, '\x7f'));
  return bytes;
}

bool MapsImagePlugin()
{
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class PictureTest : public QObject {
  Q_OBJECT
private slots:
  void startReadsNoPictureFile(); // first: before anything else may load a plugin
  void bakedAsDrawn_data();
  void bakedAsDrawn();
  void notBaked_data();
  void notBaked();
  void menuBarArrowWhenDrawn();
};

// The main window up and painted, its menus made and the formula window
// open, with no image format plugin mapped: each would have cost loading
// and asking every plugin the machine has.
void PictureTest::startReadsNoPictureFile()
{
  QVERIFY(!MapsImagePlugin());
  const auto form = OpenForm1();
  QVERIFY(!form->grab().isNull());
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  QVERIFY(!form->windowIcon().pixmap(32, 32).isNull());
  QVERIFY(!MapsImagePlugin());
}

void PictureTest::bakedAsDrawn_data()
{
  QTest::addColumn<QString>("name");
  QDirIterator baked(QStringLiteral(":/pixels"));
  while (baked.hasNext()) {
    const QString name = baked.next().section(u'/', -1);
    QTest::newRow(qPrintable(name)) << name;
  }
}

// Every compiled-in picture, and its double-size twin, has the pixels of
// the picture in assets/.
void PictureTest::bakedAsDrawn()
{
  QFETCH(QString, name);
  QImage drawn(QStringLiteral(PEGULON_SOURCE_DIR "/assets/") + name);
  QVERIFY(!drawn.isNull());
  drawn = drawn.convertToFormat(drawn.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  const QResource resource(QStringLiteral(":/pixels/") + name);
  const QImage baked = ViewBakedPicture(resource.uncompressedData()).copy();
  QCOMPARE(baked.size(), drawn.size());
  QCOMPARE(baked.format(), drawn.format());
  QVERIFY(baked == drawn);
  if (!name.contains(QStringLiteral("@2x"))) {
    const QPixmap loaded = LoadPicture(name);
    QCOMPARE(loaded.size(), drawn.size());
    QVERIFY(loaded.toImage().convertToFormat(drawn.format()) == drawn);
  }
}

void PictureTest::notBaked_data()
{
  QTest::addColumn<QByteArray>("bytes");
  const QByteArray good = Baked(3, 2, QImage::Format_RGB32, 24);
  QVERIFY(!ViewBakedPicture(good).isNull());
  QTest::newRow("nothing") << QByteArray();
  QTest::newRow("half a header") << good.left(8);
  QTest::newRow("a row short") << good.chopped(12);
  QTest::newRow("a byte more") << good + '\0';
  QByteArray gif = good;
  gif.replace(0, 4, "GIF8");
  QTest::newRow("another format's file") << gif;
  QTest::newRow("no width") << Baked(0, 2, QImage::Format_RGB32, 0);
  QTest::newRow("8 bits a pixel") << Baked(3, 2, QImage::Format_Indexed8, 24);
  QTest::newRow("too large") << Baked(70000, 70000, QImage::Format_RGB32, 0);
}

void PictureTest::notBaked()
{
  QFETCH(QByteArray, bytes);
  QVERIFY(ViewBakedPicture(bytes).isNull());
}

// The arrow a too narrow menu bar shows is Fusion's, read when it is drawn.
void PictureTest::menuBarArrowWhenDrawn()
{
  const ProgramStyle style;
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const auto arrow : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon ours = style.standardIcon(arrow);
    QVERIFY(!ours.isNull());
    const QImage expected = fusion->standardIcon(arrow).pixmap(16, 16).toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(ours.pixmap(16, 16).toImage(), expected);
    QCOMPARE(ours.actualSize(QSize(64, 64)), fusion->standardIcon(arrow).actualSize(QSize(64, 64)));
  }
  QVERIFY(!style.standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).isNull());
}

PEGULON_TEST_MAIN(PictureTest)
#include "picture_test.moc"
