#include "spots/FavoriteSpots.h"

#include "Utils/MessageBox.h"
#include "tables/VolgaTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

QString FavoriteSpotsFile(const QString& DataFolder)
{
  return DataFolder + QStringLiteral("DATA/FavoriteSpots.qz");
}

void OpenEmptyFavoriteSpots(TVolgaTable& Table)
{
  Table.Close();
  Table.SetLoadMode(lmClear);
  Table.SetFieldDefs({{QStringLiteral("Call"), vftString, 20},
                      {QStringLiteral("Freq"), vftLargeInt, 0},
                      {QStringLiteral("Mode"), vftString, 20},
                      {QStringLiteral("Band"), vftString, 20},
                      {QStringLiteral("Visible"), vftBoolean, 0}});
  Table.Open();
}

void LoadFavoriteSpots(TVolgaTable& Table, const QString& DataFolder)
{
  const QString file = FavoriteSpotsFile(DataFolder);
  if (!QFile::exists(file)) {
    OpenEmptyFavoriteSpots(Table);
    return;
  }
  try {
    Table.LoadFromFile(file);
    return;
  } catch (const std::exception& E) {
    const QString aside = file + QStringLiteral(".bad");
    QFile::remove(aside);
    const bool moved = QFile::rename(file, aside);
    MSG(QStringLiteral("The favourite spots in ") + file + QStringLiteral(" could not be read (") +
            QString::fromUtf8(E.what()) + QStringLiteral(").\r\n") +
            (moved ? QStringLiteral("The file was moved to ") + aside + QStringLiteral("; the list starts empty.")
                   : QStringLiteral("The list starts empty.")),
        QStringLiteral("Error!"), mbOK | mbIconError);
  }
  OpenEmptyFavoriteSpots(Table);
}

bool SaveFavoriteSpots(TVolgaTable& Table, const QString& DataFolder)
{
  const QString file = FavoriteSpotsFile(DataFolder);
  if (QDir().mkpath(QFileInfo(file).path()) && Table.SaveToFile(file)) {
    return true;
  }
  MSG(QStringLiteral("Error write to file: ") + file, QStringLiteral("Error!"), mbOK | mbIconError);
  return false;
}
