// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

namespace pegulon {

// A periodic timer with an interval and an enabled flag that are set
// independently: changing the interval keeps it running or stopped, and
// enabling it while it runs lets it go on ticking. Ticks are precise, since
// the gauge's sweep is timed by them.
class StepTimer : public QObject {
  Q_OBJECT
public:
  StepTimer(const QString& name, int intervalMs, QObject* parent);

  void SetInterval(int intervalMs);
  int Interval() const { return timer_.interval(); }
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return timer_.isActive(); }

signals:
  void Tick();

private:
  QTimer timer_;
};

} // namespace pegulon
