#pragma once
// Qt's own texts (the buttons of standard dialogs, the file chooser) in
// Japanese, from the translations Qt ships.

namespace ui {
// Installs Qt's Japanese translation into the running application; false
// when it is not installed (the texts then stay English).
bool InstallQtTranslations();
} // namespace ui
