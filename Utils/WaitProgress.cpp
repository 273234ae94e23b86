#include "Utils/WaitProgress.h"

#include <QLocale>

#include <chrono>
#include <cmath>

namespace {

std::function<qint64()>& Clock()
{
  static std::function<qint64()> clock;
  return clock;
}

}  // namespace

qint64 WaitTickCount()
{
  if (Clock()) {
    return Clock()();
  }
  // Milliseconds since the system started, as the platform's tick count.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void SetWaitClock(std::function<qint64()> NewClock)
{
  Clock() = std::move(NewClock);
}

bool TWaitProgressState::UpdateDue() const
{
  return WaitTickCount() - LastUpdate > cWaitUpdateInterval;
}

bool TWaitProgressState::DispatchDue() const
{
  return WaitTickCount() - LastDispatch >= cWaitDispatchInterval;
}

int WaitPercent(qint64 Position, qint64 Total)
{
  if (Total <= 0) {
    return 0;
  }
  return static_cast<int>(std::trunc(static_cast<double>(Position) / static_cast<double>(Total) * 100.0));
}

QString WaitProgressLine(qint64 Position, qint64 Total, const QString& UnitText)
{
  return QStringLiteral("%1 of %2 %3").arg(Position).arg(Total).arg(UnitText);
}

QString WaitCountLine(qint64 Position, const QString& UnitText)
{
  // The thousands separators are shown even where the locale leaves them out.
  QLocale locale = QLocale::system();
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(Position) + QLatin1Char(' ') + UnitText;
}

QString WaitPercentText(int Percent)
{
  return QString::number(Percent) + QStringLiteral(" %");
}

int WaitFormWidthForText(int TextWidth)
{
  return TextWidth < 324 ? 333 : TextWidth + 10;
}

int CentredLeft(int FormWidth, int ButtonWidth)
{
  return static_cast<int>(std::nearbyint(FormWidth / 2.0 - ButtonWidth / 2.0));
}
