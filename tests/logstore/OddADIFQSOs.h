#pragma once
// Log rows that meet the writer's odd cases: texts outside ASCII (letters of
// two, three and four bytes, a case fold outside ASCII), empty and null
// texts, dates and times at their edges, frequencies of every kind (whole,
// with many decimals, a band's stand-in, below 1 MHz, microwave), halves of
// a distance, zones and colours that are not written, kept ADIF text. The
// records written from them are pinned byte for byte.

#include "logstore/FieldTags.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <cmath>
#include <limits>
#include <vector>

struct TOddADIFQSO {
  TLogRecord Row;
  // The row's fields kept as ADIF text (ADIFExtra), may be empty.
  QByteArray Kept;
};

inline std::vector<TOddADIFQSO> OddADIFQSOs()
{
  const auto set = [](TLogRecord& Row, const char* Name, const QVariant& Value) {
    Row[size_t(GetFieldTagIndex(QLatin1String(Name)))] = Value;
  };
  TLogRecord base;
  set(base, "Call", QStringLiteral("DL1ABC"));
  set(base, "DateQSO", DateToSerial(QDate(2024, 3, 5)));
  set(base, "TimeQSO", TimeToSerial(QTime(12, 34, 56)));
  set(base, "TimeQSO_Off", TimeToSerial(QTime(12, 40, 0)));
  set(base, "Freq", 14.025);
  set(base, "BandADIF", QStringLiteral("20M"));
  set(base, "Mode", QStringLiteral("SSB"));
  set(base, "SubMode", QStringLiteral("USB"));
  set(base, "RSTR", QStringLiteral("57"));
  set(base, "RSTS", QStringLiteral("59"));
  set(base, "Name", QStringLiteral("J\u00fcrgen"));
  set(base, "QTH", QStringLiteral("M\u00fcnchen"));
  set(base, "MyState", QStringLiteral("WI"));
  set(base, "MyCounty", QStringLiteral("Pierce"));
  set(base, "QSLRequest", true);
  set(base, "QSLS", true);
  set(base, "Distance", 966.5);
  set(base, "Country", QStringLiteral("DL"));
  set(base, "WAZ", 14);
  set(base, "ITU", 28);
  set(base, "State", QStringLiteral("BY"));
  set(base, "County", QStringLiteral("Munich"));
  set(base, "QSLR_Legend", QStringLiteral("Via John"));
  set(base, "QSLS_Legend", QStringLiteral("buro"));
  set(base, "Color", 255);
  set(base, "Freq_Rx", 7.0);
  set(base, "BandADIF_Rx", QStringLiteral("40M"));
  set(base, "Info", QStringLiteral("tnx 73"));
  set(base, "Aindex", 7);
  set(base, "DateQSO_Off", DateToSerial(QDate(2024, 3, 6)));

  std::vector<TOddADIFQSO> rows;
  const auto add = [&rows, &base, &set](std::initializer_list<std::pair<const char*, QVariant>> Changes,
                                        const QByteArray& Kept = QByteArray()) {
    TLogRecord row = base;
    for (const auto& [name, value] : Changes) {
      set(row, name, value);
    }
    rows.push_back({row, Kept});
  };
  const QVariant null;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  add({});
  // Texts of two, three and four bytes a letter; a call outside ASCII; the
  // dotless i that folds to DIRECT.
  add({{"Call", QStringLiteral("SM\u00c5ABC")},
       {"Name", QStringLiteral("\U0001F600 \u00d8ystein \u20ac")},
       {"QTH", QStringLiteral("Krak\u00f3w \u0416\u0438\u0442\u043e\u043c\u0438\u0440")},
       {"Info", QStringLiteral("\u65e5\u672c <tag> & \u00e9")},
       {"QSLS_Legend", QStringLiteral("d\u0131rect")},
       {"Country", QStringLiteral("SM")},
       {"Address", QStringLiteral("Storgatan 1\r\n\u00c5re")}});
  // Empty and null texts; no mode at all; a band only.
  add({{"Name", QString("")},
       {"QTH", null},
       {"Mode", QString("")},
       {"SubMode", null},
       {"Info", QString("")},
       {"State", QString("")},
       {"County", null},
       {"MyCounty", QString("")},
       {"QSLR_Legend", QString("")},
       {"Country", QString("")},
       {"Aindex", null},
       {"Freq_Rx", null},
       {"BandADIF_Rx", null}});
  // The stand-in frequency of 17M lies outside it: not written; inside the
  // band it is.
  add({{"Freq", 18.0}, {"BandADIF", QStringLiteral("17M")}, {"Freq_Rx", 18.0}, {"BandADIF_Rx", QString("")}});
  add({{"Freq", 18.1}, {"BandADIF", QStringLiteral("17m ")}, {"Mode", QStringLiteral("FT4")}});
  // Frequencies: below 1 MHz, many decimals, microwave, zero, none.
  add({{"Freq", 0.1357}, {"BandADIF", QStringLiteral("2190M")}, {"Freq_Rx", 0.000001}});
  add({{"Freq", 14.0251234}, {"Freq_Rx", 7.0000005}, {"Mode", QStringLiteral("CW")}, {"SubMode", QString()}});
  add({{"Freq", 10368.1234567891}, {"BandADIF", QStringLiteral("3CM")}, {"Freq_Rx", 1296.0}});
  add({{"Freq", 144.3}, {"BandADIF", QStringLiteral("2M")}, {"Freq_Rx", 0.0}});
  add({{"Freq", nan}, {"Freq_Rx", 1.0 / 3.0}});
  add({{"Freq", 7.0749999999999993},
       {"Freq_Rx", 123456789.125},
       {"Mode", QStringLiteral("MFSK")},
       {"SubMode", QStringLiteral("FT4")}});
  add({{"Freq", 4294967296.5}, {"Freq_Rx", 21.074000000000002}});
  add({{"Freq", -14.07}, {"Freq_Rx", 28.0}});
  // Dates and times at their edges: no date, the first day, a time that
  // rounds to midnight, one with a date in front, a negative one.
  add({{"DateQSO", 0.0}, {"TimeQSO", 0.999999}, {"TimeQSO_Off", null}});
  add({{"DateQSO", DateToSerial(QDate(1900, 1, 1))}, {"TimeQSO", 45000.5}, {"TimeQSO_Off", -0.25}});
  add({{"DateQSO", DateToSerial(QDate(2099, 12, 31)) + 0.75}, {"TimeQSO", TimeToSerial(QTime(23, 59, 59, 600))}});
  add({{"DateQSO", 0.5}, {"TimeQSO", nan}});
  // Halves of a distance, no distance, zones of none, white and black.
  add({{"Distance", 2.5}, {"WAZ", 0}, {"ITU", 0}, {"Color", 0xFFFFFF}});
  add({{"Distance", -3.5}, {"WAZ", 40}, {"ITU", 90}, {"Color", 0}});
  add({{"Distance", nan}, {"QSLR", true}, {"QSLS", false}, {"QSLRequest", false}});
  add({{"QSLR", false},
       {"QSLRequest", false},
       {"QSLS_Legend", QStringLiteral("GLOBAL")},
       {"QSLR_Legend", QStringLiteral("D")}});
  // Kept ADIF text: a time with seconds as the file had it, a field no
  // column reads, a COMMENT that filled NOTES, a user field's definition.
  add({{"Info", QStringLiteral("from comment")}}, "<TIME_ON:6>123456<APP_X_POINTS:1>3<COMMENT:12>from comment");
  add({{"TimeQSO", TimeToSerial(QTime(13, 0))}}, "<TIME_ON:6>123456<QTH:9>M\xC3\xBCnchen X");
  add({}, "<USERDEF1:3:N>EPC<EPC:4>1234");
  // Statistics rows are no QSOs.
  add({{"Call", QStringLiteral("CountryStatistic")}});
  return rows;
}
