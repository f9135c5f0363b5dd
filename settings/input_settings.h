// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The three input texts of the main window, remembered per user between
// runs: an INI file "Zisto.conf" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config) in QSettings' format. Texts are kept
// exactly as typed; other sections and keys of the file are kept as they
// are. A link in place of the file stays a link, and its target is written.
//
// QSettings parses and writes a private copy of the file only, so that it
// never waits on the lock beside the store, never reads more than a
// megabyte, and never replaces what is not a regular file: the file itself
// is written through WriteFileSafely under the same lock QSettings uses.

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
  QString ends = QStringLiteral("flach");   // "Boden": the tank's ends as the command line names them
  bool highContrast = false;                // "Kontrast"
  QString form = QStringLiteral("liegend"); // "Form": liegend, stehend, kugel as the command line names them
  QString count = QStringLiteral("1");      // "Anzahl": linked tanks
  QString chartFile = {};                   // "Herstellertabelle": the maker's chart in use, none if empty
  QString chartRows = {};                   // "Herstellertabelle.Zeilen": its rows as read, "h;l" a line
  friend bool operator==(const InputTexts&, const InputTexts&) = default;
};

struct LoadedInputs {
  InputTexts texts;
  // German, for the window to show once at start: the store could not be
  // read and where the old file is now. Empty when there is nothing to say.
  QString notice;
};

// The stored texts, the defaults for what is absent or cannot be read. A
// store that is larger than StoreSizeLimit, no UTF-8 text or not parseable
// is renamed aside ("Zisto.conf.unlesbar-JJJJMMTT-hhmmss") and named in the
// notice; a store that cannot be read at all (a folder or device in its
// place, no permission) is left alone and reported on standard error.
LoadedInputs LoadStoredInputs();
InputTexts LoadInputs();

struct SaveOutcome {
  bool saved = false;
  QString reason; // German, when not saved: "keine Berechtigung", "kein Platz mehr auf dem Gerät", …
  QString file;   // the store's path
};

// Writes the texts into the store, keeping everything else in it. Waits
// about a second at most for another program's lock. Where the store cannot be written the old file
// stays whole and the reason says why; nothing is printed, the caller tells
// the user.
SaveOutcome SaveInputs(const InputTexts& texts);

} // namespace pegulon
