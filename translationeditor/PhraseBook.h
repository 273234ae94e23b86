#pragma once
// The entry list of the translation editor: the lines "name=translation" of a
// language file (Utils/LanguageFile.h), sorted by name without regard to
// letter case, without comment and empty lines, with the file they came from
// and its encoding, and whether they changed since. Main thread only.

#include "platform/CodePage.h"

#include <QString>
#include <QStringList>

class TPhraseBook {
public:
  // Replaces the list with the entries of FileName and remembers the file.
  // False when it cannot be read (the list is then empty).
  bool Load(const QString& FileName);
  // Writes the list to the file last loaded, in the encoding it was read in;
  // nothing (false) when no file was loaded.
  bool Save();
  // Adds every entry of FileName whose name (letter case aside) is not in
  // the list yet. False when it cannot be read.
  bool AddFromFile(const QString& FileName);
  void Clear();

  const QString& LanFileName() const { return FLanFileName; }
  bool Modified() const { return FModified; }
  const QStringList& Lines() const { return FLines; }
  // The name parts, in list order: an index here is the line's index.
  QStringList Names() const;
  // The translation part of line Index; empty outside the list.
  QString Translation(int Index) const;

  // Sets the translation of line Index (an empty text deletes the line);
  // nothing for an index outside the list. The line's new index, or -1.
  int Change(int Index, const QString& Text);
  // Adds Source=Translate in its sorted place; its index.
  int Add(const QString& Source, const QString& Translate);
  // Deletes line Index; the index to select then (-1 for an empty list).
  int Delete(int Index);
  // The first line whose name begins with Text (letter case counts); 0 for
  // an empty text, -1 when none.
  int FindName(const QString& Text) const;

private:
  void Refresh();

  QStringList FLines;
  QString FLanFileName;
  TTextEncoding FEncoding = teNone;
  bool FModified = false;
};
