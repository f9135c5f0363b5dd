// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/font_config_loader.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace pegulon {

FontConfigLoader::FontConfigLoader()
{
  try {
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // Without a thread Qt reads the configuration itself, as it would anyway.
  }
}

FontConfigLoader::~FontConfigLoader()
{
  if (thread_.joinable())
    thread_.join();
}

} // namespace pegulon
