#pragma once
// The language files Language/*.lng ("English text=translation" per line) and
// the matching rule that turns an English text into its translation. Holds
// the current language file that the main form sets when it applies a view.
// Main thread only (the current file has no lock); reads the file again on
// every call and keeps no cache, so an edited file takes effect at once.

#include <QString>
#include <QStringList>

// Inserts Line into List, which is kept sorted without regard to letter
// case; a line equal to one already there (letter case aside) is not added.
void AddSortedUnique(QStringList& List, const QString& Line);

// Empties List and fills it with the lines of FileName, sorted and without
// duplicates as AddSortedUnique keeps them. A file with a byte-order mark is
// read in that encoding, else in the 8-bit code page. False when the file is
// missing or could not be read (List is then empty).
bool LoadTranslationList(const QString& FileName, QStringList& List);

// The translation of Text by List: Text trimmed and without its first "&",
// then a whole match (letter case aside), else the first entry that is a
// case-exact prefix followed by " ", ".", "," or ":" (its translation plus
// the rest of the text), else the trimmed text itself.
QString TranslateText(const QStringList& List, const QString& Text);

// Text translated by the given file; Text unchanged when there is no file.
QString GetTranslatedTextFromFile(const QString& FileName, const QString& Text);
// Text translated by the current language file.
QString GetTranslatedText(const QString& Text);

// The current language file: empty until the main form sets it.
void SetLanguageFile(const QString& FileName);
QString LanguageFile();

// The language file named by the main settings' Language/Language value:
// ProgramFolder/Language/Value. A value that is not one plain file name
// (empty, or with a folder part) names no file and gives an empty path.
QString LanguageFileFor(const QString& ProgramFolder, const QString& Value);

// True when FileName names an existing file (not a folder).
bool LanguageFileExists(const QString& FileName);
