#include "platform/SqliteFunctions.h"

#include "platform/DateTime.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace {

bool ArgIsNumber(sqlite3_value* Value)
{
  const int type = sqlite3_value_numeric_type(Value);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Seconds since midnight of a day serial, rounded to whole seconds. The
// fraction counts forward from midnight also before 1899-12-30.
qint64 SecondOfDay(double Serial)
{
  const double magnitude = std::fabs(Serial);
  const double fraction = magnitude - std::floor(magnitude);
  return std::llround(fraction * 86400.0) % 86400;
}

template <int Divisor, int Modulus>
void TimePartFunction(sqlite3_context* Context, int, sqlite3_value** Args)
{
  if (!ArgIsNumber(Args[0])) {
    sqlite3_result_null(Context);
    return;
  }
  sqlite3_result_int64(Context, SecondOfDay(sqlite3_value_double(Args[0])) / Divisor % Modulus);
}

enum TDatePart { dpYear, dpMonth, dpDay };

template <TDatePart Part>
void DatePartFunction(sqlite3_context* Context, int, sqlite3_value** Args)
{
  const QDate date = ArgIsNumber(Args[0]) ? SerialToDate(sqlite3_value_double(Args[0])) : QDate();
  if (!date.isValid()) {
    sqlite3_result_null(Context);
    return;
  }
  const int parts[] = {date.year(), date.month(), date.day()};
  sqlite3_result_int(Context, parts[Part]);
}

// Int(x): the largest whole number not above x; a numeric text ("01")
// converts first, as the old engine did.
void IntFunction(sqlite3_context* Context, int, sqlite3_value** Args)
{
  if (!ArgIsNumber(Args[0])) {
    sqlite3_result_null(Context);
    return;
  }
  sqlite3_result_int64(Context, static_cast<sqlite3_int64>(std::floor(sqlite3_value_double(Args[0]))));
}

// Len(text): characters, not bytes.
void LenFunction(sqlite3_context* Context, int, sqlite3_value** Args)
{
  if (sqlite3_value_type(Args[0]) == SQLITE_NULL) {
    sqlite3_result_null(Context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(Args[0]));
  sqlite3_result_int64(Context, QString::fromUtf8(text, sqlite3_value_bytes(Args[0])).size());
}

// SQLite's NOCASE folds A-Z to a-z and leaves every other byte alone.
int FoldNoCase(unsigned char C)
{
  return C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C;
}

bool HasZeroByte(quint64 Word)
{
  return ((Word - 0x0101010101010101ULL) & ~Word & 0x8080808080808080ULL) != 0;
}

int NoCaseCollation(void*, int SizeA, const void* A, int SizeB, const void* B)
{
  return SqlNoCaseCompare(static_cast<const char*>(A), SizeA, static_cast<const char*>(B), SizeB);
}

struct TFunctionDef {
  const char* Name;
  void (*Function)(sqlite3_context*, int, sqlite3_value**);
};

const TFunctionDef Functions[] = {
    {"Hour", TimePartFunction<3600, 24>},
    {"Minute", TimePartFunction<60, 60>},
    {"Second", TimePartFunction<1, 60>},
    {"Year", DatePartFunction<dpYear>},
    {"Month", DatePartFunction<dpMonth>},
    {"Day", DatePartFunction<dpDay>},
    {"Int", IntFunction},
    {"Len", LenFunction},
};

}  // namespace

int SqlNoCaseCompare(const char* A, int SizeA, const char* B, int SizeB)
{
  // As SQLite's: a missing text before any other.
  if (A == nullptr) {
    return B != nullptr ? -1 : 0;
  }
  if (B == nullptr) {
    return 1;
  }
  const auto* a = reinterpret_cast<const unsigned char*>(A);
  const auto* b = reinterpret_cast<const unsigned char*>(B);
  const int common = SizeA < SizeB ? SizeA : SizeB;
  int i = 0;
  // Eight bytes at a time over the part both share exactly (keys of one
  // index mostly begin alike); the bytes from the first that differs or is
  // zero are compared one by one as SQLite does.
  for (; i + 8 <= common; i += 8) {
    quint64 wordA = 0;
    quint64 wordB = 0;
    std::memcpy(&wordA, a + i, 8);
    std::memcpy(&wordB, b + i, 8);
    if (wordA != wordB || HasZeroByte(wordA)) {
      break;
    }
  }
  for (; i < common; ++i) {
    if (a[i] == 0) {
      // SQLite stops at a zero byte of A: the rest of both texts is not read.
      const int difference = -FoldNoCase(b[i]);
      return difference != 0 ? difference : SizeA - SizeB;
    }
    const int difference = FoldNoCase(a[i]) - FoldNoCase(b[i]);
    if (difference != 0) {
      return difference;
    }
  }
  return SizeA - SizeB;
}

QStringList SqlFunctionNames()
{
  QStringList names;
  for (const TFunctionDef& def : Functions) {
    names << QString::fromLatin1(def.Name);
  }
  return names;
}

bool RegisterSqlFunctions(sqlite3* Db)
{
  for (const TFunctionDef& def : Functions) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(Db, def.Name, 1, flags, nullptr, def.Function, nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
      return false;
    }
  }
  return sqlite3_create_collation_v2(Db, "NOCASE", SQLITE_UTF8, nullptr, NoCaseCollation, nullptr) == SQLITE_OK;
}
