// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pegulon {

// Qt's own texts in German, as the rest of the program: the print and file
// dialogs, a field's context menu, the buttons of its dialogs. Where the
// system lacks Qt's translations, they stay English. Once is enough.
void UseGermanQtTexts();

} // namespace pegulon
