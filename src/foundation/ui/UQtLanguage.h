#pragma once

#include <QString>
#include <string>

class QFileDialog;

// Qt's own texts (the file dialogs' labels, buttons and columns, the
// standard context menus) come from Qt's translation catalogues, not from the
// planner's language files. These keep them in the planner's language.

// The two-letter code of the chosen language: the language file's
// "[LanguageCode]", "de" for the built-in German.
std::string ChosenLanguageCode();

// Replaces Qt's translation by the catalogue of languageCode from Qt's
// translations folder; English needs none. False when the catalogue is
// missing (Qt's texts then stay English, which is logged).
bool InstallQtTranslations(const std::string& languageCode);

// A file dialog of the program's own (not the desktop's, which follows the
// desktop's language instead of the planner's) with a translated title.
void PrepareFileDialog(QFileDialog& dialog, const QString& title);
