// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

namespace pegulon {

// The name a save dialog suggests: what is saved, what it is of and the
// day, "peiltabelle-keller-2026-12-26.pdf". The subject is written in small
// ASCII letters, digits and commas that every file system and mail program
// takes: umlauts spelt out, anything else a dash; left out when nothing is
// left of it.
QString SuggestedFileName(const QString& what, const QString& subject, const QDate& day, const QString& suffix);

} // namespace pegulon
