#include "Utils/ProgramVersion.h"

#include "Utils/SystemInfo.h"

#include <QLocale>

#include <unistd.h>

#ifndef ZELQO_VERSION_MAJOR
#define ZELQO_VERSION_MAJOR 0
#define ZELQO_VERSION_MINOR 0
#define ZELQO_VERSION_BUILD 0
#endif

namespace {

TProgramVersion Version;

}  // namespace

void ReadProgramVersion()
{
  Version.Major = ZELQO_VERSION_MAJOR;
  Version.Minor = ZELQO_VERSION_MINOR;
  Version.Build = ZELQO_VERSION_BUILD;
  Version.LinkDate = GetOwnLinkTime().date();
  Version.BuildDate = Version.LinkDate.toString(QStringLiteral("yyyy-MM-dd"));
}

const TProgramVersion& ProgramVersion()
{
  return Version;
}

QString GetProgramVersionText()
{
  return FormatProgramVersionText(Version);
}

QString FormatProgramVersionText(const TProgramVersion& AVersion)
{
  // The C locale gives the English month abbreviations on every system.
  const QString date = QLocale::c().toString(AVersion.LinkDate, QStringLiteral("dd-MMM-yyyy"));
  return QStringLiteral("%1.%2 build %3 (%4)").arg(AVersion.Major).arg(AVersion.Minor).arg(AVersion.Build).arg(date);
}

bool IsUserInGroup(quint32 Rid)
{
  constexpr quint32 AdministratorsRid = 544;
  constexpr quint32 UsersRid = 545;
  if (Rid == AdministratorsRid) {
    return ::geteuid() == 0;
  }
  return Rid == UsersRid;
}

bool IsUserAdmin()
{
  return IsUserInGroup(544);
}
