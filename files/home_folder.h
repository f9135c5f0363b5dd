// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace pegulon {

// The user's home folder: HOME where it is an absolute path, else the
// user's entry in the password database (a cron job or a service may start
// without HOME); empty where neither knows one. The window and the command
// line both use it, so that both find the same settings and Tankbuch.
std::string HomeFolder();

} // namespace pegulon
