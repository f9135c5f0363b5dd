// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Printing through the system's print dialog. It comes in a Qt plugin of its
// own, loaded the first time something is printed, so that Qt Print Support
// costs nothing at start-up; this header needs only Qt Gui.

#include <QPagedPaintDevice>
#include <QString>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace pegulon {

enum class PrintOutcome { Printed, Cancelled, Failed };

class PrintModule {
public:
  using PaintPages = std::function<bool(QPagedPaintDevice& pages)>;
  virtual ~PrintModule() = default;

  // Asks the system's print dialog (its object name "Drucken") for a
  // printer, then paints the pages onto it; Failed when painting does.
  virtual PrintOutcome Print(QWidget* parent, const QString& dialogTitle, const QString& documentName,
                             const PaintPages& paint) = 0;
};

} // namespace pegulon

// The interface's name and version: a plugin built against another version
// of this header is not taken.
#define PEGULON_PRINT_MODULE_IID "de.pegulon.Pegulon.PrintModule/1"
Q_DECLARE_INTERFACE(pegulon::PrintModule, PEGULON_PRINT_MODULE_IID)
