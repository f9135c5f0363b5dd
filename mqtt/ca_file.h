// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The CA file of the credentials, looked at before the first connection:
// TLS would otherwise fail at every attempt with one message for a
// missing file, a folder and a file that holds no certificate.

namespace pegulon::mqtt {

// A German reason, empty where the file holds at least one certificate in PEM.
std::string CaFileError(const std::string& path);

} // namespace pegulon::mqtt
