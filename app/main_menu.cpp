// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_menu.h"

#include "app/ends_choice.h"

#include <QActionGroup>
#include <QTimer>

#include <tuple>

namespace pegulon {

// Builds the menu bar in two stages: the four titles at once, the menus behind them after the
// first paint or when a title is hovered, whichever comes first. Choices go out as signals. The
// window's current choices come back through the Show methods, which store what they are given, so
// a call made before the menus exist is not lost: building them ends with the stored values being
// applied. The non-null pointers to groups and items tell whether there is anything to check yet.
MainMenu::MainMenu(QWidget* form1) : QMenuBar(form1)
{
  setObjectName(QStringLiteral("MenuBar"));
  // The layout below is placed under the bar; a desktop's global menu
  // would take it away and leave a gap.
  setNativeMenuBar(false);
  fileTitle_ = addAction(QStringLiteral("&Datei"));
  tankTitle_ = addAction(QStringLiteral("&Tank"));
  viewTitle_ = addAction(QStringLiteral("&Ansicht"));
  helpTitle_ = addAction(QStringLiteral("&Hilfe"));
  // Should a title be reached before the menus are made, they are made
  // then: the bar shows a title's menu right after telling it is hovered.
  for (QAction* title : actions())
    connect(title, &QAction::hovered, this, &MainMenu::MakeMenus);
}

// Once the bar is painted, the window is on the screen.
void MainMenu::paintEvent(QPaintEvent* event)
{
  QMenuBar::paintEvent(event);
  // The zero timer fires from the event loop after this paint has returned, so building the menus
  // does not delay the first picture. Several paints may queue several calls; the check at the top
  // of MakeMenus lets just the first one build.
  if (!endsItems_)
    QTimer::singleShot(0, this, &MainMenu::MakeMenus);
}

void MainMenu::MakeMenus()
{
  if (endsItems_)
    return;
  QMenu* file = MenuOf(fileTitle_, QStringLiteral("Datei"));
  QAction* chart = AddItem(*file, QStringLiteral("Peiltabelle"), QStringLiteral("&Peiltabelle…"));
  // Exists only once the menus are made. With the default context it works while the bar's own
  // window is active, unlike Quit below.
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

  QMenu* tank = MenuOf(tankTitle_, QStringLiteral("Tank"));
  // From here on the menus count as made, for paintEvent, MakeMenus and ShowEnds alike.
  endsItems_ = new QActionGroup(this);
  endsItems_->setExclusive(true);
  // The items join the group in the order of EndsChoices, and ShowEnds pairs them by position.
  for (const EndsChoice& choice : EndsChoices()) {
    QAction* item = AddItem(*tank, QString::fromLatin1(choice.name), QString::fromUtf8(choice.menuText));
    item->setCheckable(true);
    endsItems_->addAction(item);
    // The lambda runs long after this loop, so it holds its own copy of the ends.
    const TankEnds ends = choice.ends;
    connect(item, &QAction::triggered, this, [this, ends] { emit EndsChosen(ends); });
  }
  // Applies what the window set before there were items to check.
  ShowEnds(ends_);
  tank->addSeparator();
  QMenu* form = tank->addMenu(QStringLiteral("Fo&rm"));
  form->setObjectName(QStringLiteral("Form"));
  // Made by addMenu and not by MenuOf, so the submenu needs its font set here.
  form->setFont(font());
  form->menuAction()->setObjectName(QStringLiteral("Tank_Form"));
  formItems_ = new QActionGroup(this);
  formItems_->setExclusive(true);
  for (const auto& [name, text, value] : {std::tuple{"Form_liegend", "&Liegend", TankForm::Lying},
                                          std::tuple{"Form_stehend", "&Stehend", TankForm::Upright},
                                          std::tuple{"Form_kugel", "&Kugel", TankForm::Sphere}}) {
    QAction* item = AddItem(*form, QString::fromLatin1(name), QString::fromUtf8(text));
    item->setCheckable(true);
    formItems_->addAction(item);
    connect(item, &QAction::triggered, this, [this, chosen = value] { emit FormChosen(chosen); });
  }
  ShowForm(form_, makerChart_);
  connect(AddItem(*tank, QStringLiteral("Herstellertabelle"), QStringLiteral("&Peiltabelle des Herstellers…")),
          &QAction::triggered, this, &MainMenu::MakerChartRequested);
  connect(AddItem(*tank, QStringLiteral("Anzahl"), QStringLiteral("&Anzahl der Tanks…")), &QAction::triggered, this,
          &MainMenu::CountRequested);

  QMenu* view = MenuOf(viewTitle_, QStringLiteral("Ansicht"));
  highContrastItem_ = AddItem(*view, QStringLiteral("HoherKontrast"), QStringLiteral("&Hoher Kontrast"));
  highContrastItem_->setCheckable(true);
  highContrastItem_->setChecked(highContrast_);
  // Connected to triggered, which carries the new check state and is not emitted by setChecked.
  connect(highContrastItem_, &QAction::triggered, this, &MainMenu::HighContrastChosen);

  QMenu* help = MenuOf(helpTitle_, QStringLiteral("Hilfe"));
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
  ends_ = ends;
  if (!endsItems_)
    return;
  const auto choices = EndsChoices();
  const QList<QAction*> items = endsItems_->actions();
  // Item i stands for choice i, so the index is valid as long as each choice adds exactly one
  // item.
  for (qsizetype i = 0; i < items.size(); ++i)
    items.at(i)->setChecked(choices[static_cast<std::size_t>(i)].ends == ends);
}

void MainMenu::ShowForm(TankForm form, bool makerChart)
{
  form_ = form;
  makerChart_ = makerChart;
  if (!formItems_)
    return;
  // An exclusive group keeps one item checked; with the maker's chart none is.
  formItems_->setExclusionPolicy(makerChart ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                            : QActionGroup::ExclusionPolicy::Exclusive);
  const QList<QAction*> items = formItems_->actions();
  // Must keep the order in which MakeMenus adds the form items. Upright, for example, is index 1
  // and checks the second item; with a maker's chart all three comparisons are cut short and
  // nothing stays checked.
  const TankForm forms[] = {TankForm::Lying, TankForm::Upright, TankForm::Sphere};
  for (qsizetype i = 0; i < items.size(); ++i)
    items.at(i)->setChecked(!makerChart && forms[i] == form);
}

void MainMenu::ShowHighContrast(bool on)
{
  highContrast_ = on;
  // setChecked does not emit triggered, so the window, which calls this from its own handler, is
  // not asked to switch again.
  if (highContrastItem_)
    highContrastItem_->setChecked(on);
}

QMenu* MainMenu::MenuOf(QAction* title, const QString& name)
{
  auto* menu = new QMenu(title->text(), this);
  menu->setObjectName(name);
  // Popups are windows of their own and do not inherit the window's font.
  menu->setFont(font());
  // The title only opens the menu; the bar is the menu's parent and deletes it.
  title->setMenu(menu);
  return menu;
}

// The menu owns the action. The ampersand in the text marks the letter for the keyboard, while the
// object name stays free of it.
QAction* MainMenu::AddItem(QMenu& menu, const QString& name, const QString& text)
{
  QAction* item = menu.addAction(text);
  item->setObjectName(name);
  return item;
}

} // namespace pegulon
