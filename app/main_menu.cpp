// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_menu.h"

#include "app/ends_choice.h"

#include <QActionGroup>

namespace pegulon {

MainMenu::MainMenu(QWidget* form1) : QMenuBar(form1)
{
  setObjectName(QStringLiteral("MenuBar"));
  // The layout below is placed under the bar; a desktop's global menu
  // would take it away and leave a gap.
  setNativeMenuBar(false);

  QMenu* file = AddMenu(QStringLiteral("Datei"), QStringLiteral("&Datei"));
  QAction* chart = AddItem(*file, QStringLiteral("Peiltabelle"), QStringLiteral("&Peiltabelle…"));
  chart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(chart, &QAction::triggered, this, &MainMenu::DipChartRequested);
  QAction* book = AddItem(*file, QStringLiteral("Tankbuch"), QStringLiteral("&Tankbuch…"));
  book->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  connect(book, &QAction::triggered, this, &MainMenu::TankbuchRequested);
  file->addSeparator();
  QAction* quit = AddItem(*file, QStringLiteral("Beenden"), QStringLiteral("&Beenden"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // The desktop's Quit, from any of the program's windows; the fields' key
  // filter never sees it, since shortcuts are matched before typing.
  quit->setShortcutContext(Qt::ApplicationShortcut);
  connect(quit, &QAction::triggered, this, &MainMenu::QuitRequested);

  QMenu* tank = AddMenu(QStringLiteral("Tank"), QStringLiteral("&Tank"));
  ends_ = new QActionGroup(this);
  ends_->setExclusive(true);
  for (const EndsChoice& choice : EndsChoices()) {
    QAction* item = AddItem(*tank, QString::fromLatin1(choice.name), QString::fromUtf8(choice.menuText));
    item->setCheckable(true);
    ends_->addAction(item);
    const TankEnds ends = choice.ends;
    connect(item, &QAction::triggered, this, [this, ends] { emit EndsChosen(ends); });
  }

  QMenu* view = AddMenu(QStringLiteral("Ansicht"), QStringLiteral("&Ansicht"));
  highContrast_ = AddItem(*view, QStringLiteral("HoherKontrast"), QStringLiteral("&Hoher Kontrast"));
  highContrast_->setCheckable(true);
  connect(highContrast_, &QAction::triggered, this, &MainMenu::HighContrastChosen);

  QMenu* help = AddMenu(QStringLiteral("Hilfe"), QStringLiteral("&Hilfe"));
  connect(AddItem(*help, QStringLiteral("Formel"), QStringLiteral("&Formel")), &QAction::triggered, this,
          &MainMenu::FormulaRequested);
  connect(AddItem(*help, QStringLiteral("Bild"), QStringLiteral("&Bild")), &QAction::triggered, this,
          &MainMenu::PictureRequested);
  help->addSeparator();
  connect(AddItem(*help, QStringLiteral("UeberPegulon"), QStringLiteral("Über &Pegulon")), &QAction::triggered, this,
          &MainMenu::AboutRequested);
}

void MainMenu::ShowEnds(const TankEnds& ends)
{
  const auto choices = EndsChoices();
  const QList<QAction*> items = ends_->actions();
  for (qsizetype i = 0; i < items.size(); ++i)
    items.at(i)->setChecked(choices[static_cast<std::size_t>(i)].ends == ends);
}

void MainMenu::ShowHighContrast(bool on) { highContrast_->setChecked(on); }

QMenu* MainMenu::AddMenu(const QString& name, const QString& title)
{
  QMenu* menu = addMenu(title);
  menu->setObjectName(name);
  // Popups are windows of their own and do not inherit the window's font.
  menu->setFont(font());
  return menu;
}

QAction* MainMenu::AddItem(QMenu& menu, const QString& name, const QString& text)
{
  QAction* item = menu.addAction(text);
  item->setObjectName(name);
  return item;
}

} // namespace pegulon
