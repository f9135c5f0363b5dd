// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace pegulon {

// Fontconfig reads its configuration and its caches the first time a font
// is asked for, about 2 ms on the way to the window's first text. While
// one lives, a thread of its own reads them, and the program does other
// work that waits on others meanwhile; it ends before the first font is
// used, so that the configuration is never read twice at once. Made only
// once Qt has taken from the environment what it takes out of it (the
// desktop's startup id), since fontconfig reads the environment as it
// loads.
class FontConfigLoader {
public:
  FontConfigLoader();
  ~FontConfigLoader();
  FontConfigLoader(const FontConfigLoader&) = delete;
  FontConfigLoader& operator=(const FontConfigLoader&) = delete;

private:
  std::thread thread_;
};

} // namespace pegulon
