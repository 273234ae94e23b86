#include "ui/DisplayFormats.h"

#include "Utils/IniFile.h"
#include "platform/DateTime.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QString DateTimeSection = QStringLiteral("DateTimeFormat");
const QString MainSetupSection = QStringLiteral("MainSetup");
constexpr qint64 cMSecsPerDay = 86400000;
// Beyond this a double no longer holds every whole number of the text.
constexpr double cBiggestShown = 1e15;

TFormatItem Item(const char* MenuName, const char* Caption, int Tag, const char* Format, const char* Separator)
{
  return {QString::fromLatin1(MenuName), QString::fromLatin1(Caption), Tag, QString::fromLatin1(Format),
          QString::fromLatin1(Separator)};
}

const TFormatItem* FindItem(const std::vector<TFormatItem>& Items, const QString& MenuName)
{
  for (const TFormatItem& item : Items) {
    if (item.MenuName.compare(MenuName, Qt::CaseInsensitive) == 0) {
      return &item;
    }
  }
  return nullptr;
}

QString TwoDigits(int Value)
{
  return QString::number(Value).rightJustified(2, u'0');
}

const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// The length of the run of Letter at Position of Format.
qsizetype RunLength(const QString& Format, qsizetype Position)
{
  qsizetype end = Position;
  while (end < Format.size() && Format[end] == Format[Position]) {
    ++end;
  }
  return end - Position;
}

// Writes the date and time parts of Format (dd MM MMM MMMM yy yyyy HH mm ss);
// other characters stand as they are.
QString ApplyDateTimeFormat(const QString& Format, int Year, int Month, int Day, int Hour, int Minute, int Second)
{
  QString text;
  text.reserve(Format.size() + 8);
  qsizetype i = 0;
  while (i < Format.size()) {
    const QChar letter = Format[i];
    const qsizetype run = RunLength(Format, i);
    if (letter == u'd') {
      text += TwoDigits(Day);
    } else if (letter == u'M' && run >= 4) {
      text += QLatin1String(MonthNames[Month - 1]);
    } else if (letter == u'M' && run == 3) {
      text += QLatin1String(MonthNames[Month - 1]).left(3);
    } else if (letter == u'M') {
      text += TwoDigits(Month);
    } else if (letter == u'y') {
      text += run >= 4 ? QString::number(Year).rightJustified(4, u'0') : TwoDigits(std::abs(Year) % 100);
    } else if (letter == u'H') {
      text += TwoDigits(Hour);
    } else if (letter == u'm') {
      text += TwoDigits(Minute);
    } else if (letter == u's') {
      text += TwoDigits(Second);
    } else {
      text += QString(run, letter);
    }
    i += run;
  }
  return text;
}

// Text holds a digit from Lowest to 9.
bool HasDigit(const QString& Text, QChar Lowest)
{
  return std::any_of(Text.begin(), Text.end(), [Lowest](QChar C) { return C >= Lowest && C <= u'9'; });
}

// Value with Decimals places, the integer part grouped by three with the
// thousand separator when there is one.
QString GroupedNumber(double Value, int Decimals, const TDisplayFormats& Formats)
{
  QString text = QString::number(std::fabs(Value), 'f', Decimals);
  qsizetype point = text.indexOf(u'.');
  if (point >= 0) {
    text[point] = Formats.DecimalSeparator;
  } else {
    point = text.size();
  }
  if (!Formats.ThousandSeparator.isNull()) {
    for (qsizetype at = point - 3; at > 0; at -= 3) {
      text.insert(at, Formats.ThousandSeparator);
    }
  }
  if (Value < 0 && HasDigit(text, u'1')) {
    text.prepend(u'-');
  }
  return text;
}

// Units of 10 Hz as "14.250.10".
QString DottedFreq(qint64 Units)
{
  QString text = u'.' + TwoDigits(int(Units % 100));
  Units /= 100;
  if (Units != 0) {
    text = QString::number(Units / 1000) + u'.' + QString::number(Units % 1000).rightJustified(3, u'0') + text;
  }
  return text;
}

// Digits and the last decimal separator of Text, read from its end.
QString NumberCharacters(const QString& Text, QChar DecimalSeparator)
{
  QString kept;
  bool separatorKept = false;
  for (qsizetype i = Text.size() - 1; i >= 0; --i) {
    const QChar c = Text[i];
    if (c.isDigit()) {
      kept.prepend(c);
    } else if (c == DecimalSeparator && !separatorKept) {
      kept.prepend(u'.');
      separatorKept = true;
    }
  }
  return kept;
}

void ApplyItemGroup(TQZIniFile& Settings, const TFormatItem& Item, QString& Format, QString& Separator,
                    QString& MenuName, const char* FormatKey, const char* SeparatorKey, const char* MenuKey)
{
  Format = Item.Format;
  Separator = Item.Separator;
  MenuName = Item.MenuName;
  Settings.WriteString(DateTimeSection, QLatin1String(FormatKey), Format);
  Settings.WriteString(DateTimeSection, QLatin1String(SeparatorKey), Separator);
  Settings.WriteString(DateTimeSection, QLatin1String(MenuKey), MenuName);
}

void ApplyFreqUnit(TQZIniFile& Settings, TDisplayFormats& Formats, const TFormatItem& Item)
{
  Formats.FreqFormatMult = Item.Tag;
  Formats.FreqFormatMenuName = Item.MenuName;
  Settings.WriteInteger(MainSetupSection, QStringLiteral("FreqFormatMult"), Item.Tag);
  Settings.WriteString(MainSetupSection, QStringLiteral("FreqFormatMenuName"), Item.MenuName);
}

void ApplyFreqDigits(TQZIniFile& Settings, TDisplayFormats& Formats, const TFormatItem& Item)
{
  Formats.DigitPlace = Item.Tag;
  Formats.DigitPlaceMenuName = Item.MenuName;
  Settings.WriteInteger(MainSetupSection, QStringLiteral("FreqFormatMult_DigitPlace"), Item.Tag);
  Settings.WriteString(MainSetupSection, QStringLiteral("FreqFormatMenuName_DigitPlace"), Item.MenuName);
  ApplyFreqUnit(Settings, Formats, FreqUnitItems().front());
}

QChar ReadSeparator(const TQZIniFile& Settings, const char* Key, QChar Default)
{
  const QString text = Settings.ReadString(MainSetupSection, QLatin1String(Key), QString(Default));
  return text.isEmpty() ? QChar() : text[0];
}

}  // namespace

const std::vector<TFormatItem>& TimeFormatItems()
{
  static const std::vector<TFormatItem> items = {
      Item("Format1230Menu", "1015", 0, "HHmm", ""),
      Item("Format12_30Menu", "10 15", 1, "HH mm", " "),
      Item("Format12d30Menu", "10:15", 2, "HH:mm", ":"),
      Item("Format123050Menu", "101530", 3, "HHmmss", ""),
      Item("Format12_30_50Menu", "10 15 30", 4, "HH mm ss", " "),
      Item("Format12d30d50Menu", "10:15:30", 5, "HH:mm:ss", ":"),
  };
  return items;
}

const std::vector<TFormatItem>& DateFormatItems()
{
  static const std::vector<TFormatItem> items = {
      Item("ddmmyyMemu", "25 03 09", 0, "dd MM yy", " "),
      Item("mmddyyMemu", "03 25 09", 1, "MM dd yy", " "),
      Item("ddmmyyyyMemu", "25 03 2009", 2, "dd MM yyyy", " "),
      Item("mmddyyyyMemu", "03 25 2009", 3, "MM dd yyyy", " "),
      Item("yyyymmddMemu", "2009.03.25", 4, "yyyy.MM.dd", "."),
      Item("ddmmyy2Memu", "25-03-09", 5, "dd-MM-yy", "-"),
      Item("mmddyy2Memu", "03-25-09", 6, "MM-dd-yy", "-"),
      Item("ddmmyyyy2Memu", "25-03-2009", 7, "dd-MM-yyyy", "-"),
      Item("mmddyyyy2Memu", "03-25-2009", 8, "MM-dd-yyyy", "-"),
      Item("ddmmyy3Memu", "25/03/09", 9, "dd/MM/yy", "/"),
      Item("mmddyy3Memu", "03/25/09", 10, "MM/dd/yy", "/"),
      Item("ddmmyyyy3Memu", "25/03/2009", 11, "dd/MM/yyyy", "/"),
      Item("mmddyyyy3Memu", "03/25/2009", 12, "MM/dd/yyyy", "/"),
      Item("ddmmmyyMemu", "25 Mar 09", 13, "dd MMM yy", " "),
      Item("mmmddyyMemu", "Mar 25 09", 14, "MMM dd yy", " "),
      Item("ddmmmyyyyMemu", "25 Mar 2009", 15, "dd MMM yyyy", " "),
      Item("mmmddyyyyMemu", "Mar 25 2009", 16, "MMM dd yyyy", " "),
      Item("ddmmmmyyMemu", "25 March 09", 17, "dd MMMM yy", " "),
      Item("mmmmddyyMemu", "March 25 09", 18, "MMMM dd yy", " "),
      Item("ddmmmmyyyyMemu", "25 March 2009", 19, "dd MMMM yyyy", " "),
      Item("mmmmddyyyyMemu", "March 25 2009", 20, "MMMM dd yyyy", " "),
      Item("ddmmyyyy4Memu", "25.03.2009", 21, "dd.MM.yyyy", "."),
  };
  return items;
}

const std::vector<TFormatItem>& DateEditFormatItems()
{
  static const std::vector<TFormatItem> items = [] {
    std::vector<TFormatItem> list;
    int tag = 0;
    for (const char* caption : {"DD-MM-YYYY", "DD-MM-YY", "MM-DD-YYYY", "MM-DD-YY", "YYYY-MM-DD", "YY-MM-DD"}) {
      ++tag;
      list.push_back(
          Item(QStringLiteral("SetTimeEditFormatMenu%1").arg(tag).toLatin1().constData(), caption, tag, caption, "-"));
    }
    return list;
  }();
  return items;
}

const std::vector<TFormatItem>& FreqUnitItems()
{
  static const std::vector<TFormatItem> items = {
      Item("FreqFormatMhzMenu", "Mhz", cFreqMhz, "", ""),
      Item("FreqFormatKhzMenu", "Khz", cFreqKhz, "", ""),
      Item("FreqFormatHzMenu", "Hz", cFreqHz, "", ""),
      Item("FreqWithDotFormatMenu", "14.250.10", cFreqDotted, "", ""),
  };
  return items;
}

const std::vector<TFormatItem>& FreqDigitItems()
{
  static const std::vector<TFormatItem> items = {
      Item("FreqFormat4MhzMenu", "4 decimal places", 4, "", ""),
      Item("FreqFormat3MhzMenu", "3 decimal places", 3, "", ""),
      Item("FreqFormat2MhzMenu", "2 decimal places", 2, "", ""),
      Item("FreqFormat1MhzMenu", "1 decimal place", 1, "", ""),
      Item("FreqFormat0MhzMenu", "No decimal places", 0, "", ""),
  };
  return items;
}

TDisplayFormats& DisplayFormats()
{
  static TDisplayFormats formats;
  return formats;
}

TDisplayFormats ReadDisplayFormats(const TQZIniFile& Settings)
{
  TDisplayFormats f;
  const auto read = [&Settings](const QString& Section, const char* Key, const QString& Default) {
    return Settings.ReadString(Section, QLatin1String(Key), Default);
  };
  f.TimeFormat = read(DateTimeSection, "TimeFormat", f.TimeFormat);
  f.TimeSeparator = read(DateTimeSection, "TimeSeparator", f.TimeSeparator);
  f.TimeMenuName = read(DateTimeSection, "TimeMenuName", f.TimeMenuName);
  f.DateFormat = read(DateTimeSection, "DateFormat", f.DateFormat);
  f.DateSeparator = read(DateTimeSection, "DateSeparator", f.DateSeparator);
  f.DateMenuName = read(DateTimeSection, "DateMenuName", f.DateMenuName);
  f.DateEditMenuName = read(DateTimeSection, "DateEditMenuName", f.DateEditMenuName);
  f.FreqFormatMult = Settings.ReadInteger(MainSetupSection, QStringLiteral("FreqFormatMult"), f.FreqFormatMult);
  if (f.FreqFormatMult <= 0) {
    f.FreqFormatMult = cFreqMhz;
  }
  f.FreqFormatMenuName = read(MainSetupSection, "FreqFormatMenuName", f.FreqFormatMenuName);
  f.DigitPlace = Settings.ReadInteger(MainSetupSection, QStringLiteral("FreqFormatMult_DigitPlace"), f.DigitPlace);
  f.DigitPlaceMenuName = read(MainSetupSection, "FreqFormatMenuName_DigitPlace", f.DigitPlaceMenuName);
  f.DecimalSeparator = ReadSeparator(Settings, "DecimalSeparator", QLocale::system().decimalPoint().front());
  if (f.DecimalSeparator.isNull()) {
    f.DecimalSeparator = u'.';
  }
  f.ThousandSeparator = ReadSeparator(Settings, "ThousandSeparator", QChar());
  return f;
}

bool ApplyFormatItem(TQZIniFile& Settings, TDisplayFormats& Formats, const QString& MenuName)
{
  TDisplayFormats& f = Formats;
  if (const TFormatItem* time = FindItem(TimeFormatItems(), MenuName)) {
    ApplyItemGroup(Settings, *time, f.TimeFormat, f.TimeSeparator, f.TimeMenuName, "TimeFormat", "TimeSeparator",
                   "TimeMenuName");
  } else if (const TFormatItem* date = FindItem(DateFormatItems(), MenuName)) {
    ApplyItemGroup(Settings, *date, f.DateFormat, f.DateSeparator, f.DateMenuName, "DateFormat", "DateSeparator",
                   "DateMenuName");
  } else if (const TFormatItem* edit = FindItem(DateEditFormatItems(), MenuName)) {
    f.DateEditMenuName = edit->MenuName;
    Settings.WriteString(DateTimeSection, QStringLiteral("DateEditMenuName"), edit->MenuName);
  } else if (const TFormatItem* unit = FindItem(FreqUnitItems(), MenuName)) {
    ApplyFreqUnit(Settings, f, *unit);
  } else if (const TFormatItem* digits = FindItem(FreqDigitItems(), MenuName)) {
    ApplyFreqDigits(Settings, f, *digits);
  } else {
    return false;
  }
  return true;
}

std::vector<QString> CheckedFormatItems(const TDisplayFormats& Formats)
{
  return {Formats.TimeMenuName, Formats.DateMenuName, Formats.DateEditMenuName, Formats.FreqFormatMenuName,
          Formats.DigitPlaceMenuName};
}

QString EditDateFormat(const TDisplayFormats& Formats)
{
  const TFormatItem* item = FindItem(DateEditFormatItems(), Formats.DateEditMenuName);
  return (item != nullptr ? item : &DateEditFormatItems().front())->Format;
}

QString FromFreqToVisibleStr(double FreqMHz, const TDisplayFormats& Formats)
{
  const double shown = FreqMHz * Formats.FreqFormatMult;
  if (!std::isfinite(shown) || std::fabs(shown) >= cBiggestShown) {
    return QString::fromLatin1(BigDigitText);
  }
  switch (Formats.FreqFormatMult) {
    case cFreqKhz:
      return GroupedNumber(shown, 1, Formats);
    case cFreqHz:
      return GroupedNumber(shown, 0, Formats);
    case cFreqDotted:
      return DottedFreq(std::llround(std::fabs(shown)));
    default: {
      const int decimals = Formats.DigitPlace == 0 && FreqMHz < 4 ? 1 : std::clamp(Formats.DigitPlace, 0, 6);
      return GroupedNumber(FreqMHz, decimals, Formats);
    }
  }
}

double FromVisibleStrToFreq(const QString& Text, const TDisplayFormats& Formats)
{
  // The dotted text counts tens of hertz in its digits; its dots separate
  // groups, not decimals.
  const bool dotted = Formats.FreqFormatMult == cFreqDotted;
  const QString number = NumberCharacters(Text, dotted ? QChar() : Formats.DecimalSeparator);
  if (!HasDigit(number, u'0')) {
    throw std::invalid_argument("'" + Text.toStdString() + "' is not a valid floating point value");
  }
  const int mult = Formats.FreqFormatMult > 0 ? Formats.FreqFormatMult : cFreqMhz;
  return number.toDouble() / mult;
}

QString GetFreqMhzKhzHzStr(const TDisplayFormats& Formats)
{
  switch (Formats.FreqFormatMult) {
    case cFreqKhz:
      return QStringLiteral("Khz");
    case cFreqHz:
      return QStringLiteral("Hz");
    default:
      return QStringLiteral("Mhz");
  }
}

QString FormatDateSerial(double Serial, const TDisplayFormats& Formats)
{
  const QDate date = SerialToDate(Serial);
  // Years of more or less than four digits are no date of a log.
  if (!date.isValid() || date.year() < 0 || date.year() > 9999) {
    return {};
  }
  return ApplyDateTimeFormat(Formats.DateFormat, date.year(), date.month(), date.day(), 0, 0, 0);
}

QString FormatTimeSerial(double Serial, const TDisplayFormats& Formats)
{
  if (!std::isfinite(Serial)) {
    return {};
  }
  qint64 ms = std::llround(std::fabs(Serial - std::trunc(Serial)) * double(cMSecsPerDay));
  ms %= cMSecsPerDay;
  const int seconds = int(ms / 1000);
  return ApplyDateTimeFormat(Formats.TimeFormat, 0, 1, 1, seconds / 3600, seconds / 60 % 60, seconds % 60);
}
