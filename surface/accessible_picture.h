// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

namespace pegulon {

class TwipsPicture;

// How a picture presents itself to screen readers: its role, a press action
// where it can be clicked, and a value where it shows one (the gauge).
class AccessiblePicture : public QAccessibleWidget, public QAccessibleValueInterface {
public:
  explicit AccessiblePicture(TwipsPicture* picture);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text kind) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 100.0; }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return 0.0; }

private:
  TwipsPicture* Picture() const;
};

// Makes every TwipsPicture use AccessiblePicture; once is enough.
void InstallAccessiblePictures();

} // namespace pegulon
