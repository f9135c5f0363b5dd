// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog and the printer as the plugin a window loads when the
// user first prints.

#include "printing/print_module.h"

#include <QDialog>
#include <QObject>
#include <QPrintDialog>
#include <QPrinter>

namespace pegulon {

class PrintPlugin : public QObject, public PrintModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID PEGULON_PRINT_MODULE_IID)
  Q_INTERFACES(pegulon::PrintModule)
public:
  PrintOutcome Print(QWidget* parent, const QString& dialogTitle, const QString& documentName,
                     const PaintPages& paint) override
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setCreator(QStringLiteral("Pegulon"));
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("Drucken"));
    dialog.setWindowTitle(dialogTitle);
    if (dialog.exec() != QDialog::Accepted)
      return PrintOutcome::Cancelled;
    return paint(printer) ? PrintOutcome::Printed : PrintOutcome::Failed;
  }
};

} // namespace pegulon

#include "print_plugin.moc"
