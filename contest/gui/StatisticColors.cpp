/*
 * Turns a worked or confirmed status into its colour from the view settings, or the default
 * without them.
 */
#include "contest/gui/StatisticColors.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"

QColor StatisticColor(TCfmWkdType Type)
{
  static const struct {
    const char* Key;
    qint32 Default;
  } colors[] = {
      {"Stat_CfmColor", 0xFF}, {"Stat_SentColor", 0x8000}, {"Stat_WkdColor", 0x8000}, {"Stat_NoneQSOColor", 0xFFFFFF}};
  // Type is the index, so the table must follow the order of TCfmWkdType.
  const auto& color = colors[Type];
  const TQZIniFile* view = ViewIniFile();
  const quint32 value = quint32(
      view != nullptr ? view->ReadInteger(QStringLiteral("StatisticForm"), QLatin1String(color.Key), color.Default)
                      : color.Default);
  // Red is the low byte: 0x8000 gives red 0, green 128, blue 0.
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
