// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/step_timer.h"

namespace pegulon {

// Passes a QTimer's timeouts on as Tick. Both setters leave the timer alone when nothing changes,
// because setting the interval or starting again would begin a running period anew.
StepTimer::StepTimer(const QString& name, int intervalMs, QObject* parent) : QObject(parent)
{
  setObjectName(name);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(intervalMs);
  connect(&timer_, &QTimer::timeout, this, &StepTimer::Tick);
}

void StepTimer::SetInterval(int intervalMs)
{
  if (intervalMs != timer_.interval())
    timer_.setInterval(intervalMs);
}

void StepTimer::SetEnabled(bool enabled)
{
  if (enabled == timer_.isActive())
    return;
  if (enabled)
    timer_.start();
  else
    timer_.stop();
}

} // namespace pegulon
