// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The Tankbuch's fields, their captions and buttons, made alike: named for
// the tests and the screen reader, and no button pressed by Enter elsewhere.

namespace pegulon {

inline QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent)
{
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

inline QLineEdit* MakeField(const QString& name, const QString& spoken, QWidget* parent)
{
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setAccessibleName(spoken);
  return field;
}

inline QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

} // namespace pegulon
