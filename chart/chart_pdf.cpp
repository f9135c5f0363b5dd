// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_pdf.h"

#include "chart/chart_pages.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <cstdio>
#include <memory>

namespace pegulon::chart {

namespace {

constexpr int Resolution = 600; // dots per inch of the drawing

// Without a desktop session (cron, SSH) the toolkit warns that it has no
// runtime folder, which the PDF does not need; a script would take the
// warning for an error.
QtMessageHandler passOn = nullptr;

void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: ")))
    return;
  if (passOn)
    passOn(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

std::optional<std::string> ChartPdfDocument(const DipChart& chart, const ChartHeading& heading, const ChartStyle& style)
{
  QByteArray document;
  {
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(Resolution);
    writer.setTitle(QStringLiteral("Peiltabelle"));
    writer.setCreator(QStringLiteral("Pegulon"));
    if (!PaintChartPages(writer, chart, heading, style))
      return std::nullopt;
  }
  return document.toStdString();
}

WriteOutcome WriteChartPdf(const DipChart& chart, const ChartHeading& heading, const ChartStyle& style,
                           const std::string& file)
{
  // Fonts and drawing need an application object; the offscreen platform
  // needs no display, whichever platform the desktop asks for.
  std::unique_ptr<QGuiApplication> application;
  static int argc = 1;
  static char name[] = "pegulon";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    passOn = qInstallMessageHandler(DropRuntimeFolderWarning);
    application = std::make_unique<QGuiApplication>(argc, argv);
  }

  const std::optional<std::string> document = ChartPdfDocument(chart, heading, style);
  if (!document)
    return {.written = false, .reason = "die Seiten lassen sich nicht zeichnen"};
  return WriteFileSafely(file, *document);
}

} // namespace pegulon::chart
