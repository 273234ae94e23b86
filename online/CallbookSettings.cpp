/*
 * Wraps settings, URL encoding, XML and file helpers into the short calls that callbook services
 * need, with a default or empty result when something is not there.
 */
#include "online/CallbookSettings.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/StringUtils.h"

#include <QUrl>

QString CallbookAddress(const QString& Section, const char* Key, const char* Default)
{
  const TQZIniFile* ini = MainIniFile();
  const QString fallback = QLatin1String(Default);
  QString value = ini != nullptr ? ini->ReadString(Section, QLatin1String(Key), fallback) : fallback;
  // A loop, since a typed address may end in several: "host/a//" becomes "host/a", ready for a
  // path that begins with "/".
  while (value.endsWith(u'/')) {
    value.chop(1);
  }
  return value;
}

bool CallbookViewFlag(const QString& Section, const QString& Key)
{
  const TQZIniFile* view = ViewIniFile();
  return view != nullptr && view->ReadBool(Section, Key, false);
}

QString QueryCall(const QString& Call)
{
  // The encoded bytes are plain ASCII, so fromLatin1 loses nothing: "F/ABC" becomes "F%2FABC".
  return QString::fromLatin1(QUrl::toPercentEncoding(Call));
}

void SaveCallbookError(const QString& FileName, const QByteArray& Answer)
{
  ForceFolder(DataPath(QStringLiteral("Errors/")));
  WriteToFile(DataPath(QStringLiteral("Errors/")) + FileName, Answer);
}

QString AnswerElement(const QString& Answer, const char* Tag)
{
  QString value;
  // The return value is dropped, so a missing element and an empty one look alike here;
  // HasAnswerElement tells them apart.
  GetXmlTagValue(Answer, QLatin1String(Tag), true, value);
  return value;
}

bool HasAnswerElement(const QString& Answer, const char* Tag)
{
  QString value;
  return GetXmlTagValue(Answer, QLatin1String(Tag), true, value);
}
