#pragma once

#include <QString>

// The three input texts of the main window, remembered per user between
// runs: an INI file "Zisto.conf" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). Texts are kept exactly as typed.

namespace pegulon {

// The stored text, or the default where the key is absent or the store
// cannot be read.
QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue);

// Stores the text and writes the store through at once; false if it could
// not be written.
bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value);

struct InputTexts {
  QString h;
  QString D;
  QString L;
  friend bool operator==(const InputTexts&, const InputTexts&) = default;
};

// Load and save of all three texts. A store that cannot be read or written
// is reported once on standard error, naming the file; loading then gives
// the defaults for what it could not read, saving gives up and returns false.
InputTexts LoadInputs();
bool SaveInputs(const InputTexts& texts);

} // namespace pegulon
