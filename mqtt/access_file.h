// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The broker's credentials, kept in a file of the user's so that no secret
// stands on the command line or in the process list:
//
//   benutzer = heizung
//   passwort = geheim
//   ca = /etc/ssl/certs/broker-ca.pem   (optional: TLS against this CA)
//
// Blank lines and lines starting with "#" are skipped; blanks around a
// value are dropped, unless it stands in "…". The file must be the user's
// own with no access for group or others (0600 or 0400); through a
// symlink, its target must be.

namespace pegulon::mqtt {

struct Access {
  std::string user;
  std::string password;
  std::string caFile; // empty: no TLS
};

struct AccessRead {
  std::optional<Access> access;
  std::string error; // German; never holds the file's contents
};

AccessRead ReadAccessFile(const std::string& path);

} // namespace pegulon::mqtt
