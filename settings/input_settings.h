// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The three input texts of the main window, remembered per user between
// runs: an INI file "Zisto.conf" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), read and written by QSettings. Texts
// are kept exactly as typed; other keys of the file are kept as they are. A
// link in place of the file stays a link, and its target is written.

namespace pegulon {

// The application's title: the settings are stored under it and the
// message box shows it.
inline constexpr char ApplicationTitle[] = "Zisto";

// The stored text, or the default where the key is absent, its value is no
// text or the store cannot be read. An empty stored text stays empty.
QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue);

// Stores the text and writes the store through at once; false if it could
// not be written, and then the store keeps its old content.
bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value);

struct InputTexts {
  QString h;
  QString D;
  QString L;
  QString ends = QStringLiteral("flach"); // "Boden": the tank's ends as the command line names them
  bool highContrast = false;              // "Kontrast"
  friend bool operator==(const InputTexts&, const InputTexts&) = default;
};

// Load and save of all three texts. A store that cannot be read or written
// is reported in one line on standard error, naming the file: loading then
// gives the defaults for what it could not read, saving keeps the old
// content and returns false.
InputTexts LoadInputs();
bool SaveInputs(const InputTexts& texts);

} // namespace pegulon
