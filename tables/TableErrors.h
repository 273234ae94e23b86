#pragma once
// The errors both table engines raise. `EVolgaError` is the engine's database
// error (every text of the SQL-capable engine); `EQZTableError` carries the
// read, conversion and index errors of the own typed table. Texts are the
// system's own and go unchanged to the user. Any thread.

#include <QString>

#include <stdexcept>

class ETableError : public std::runtime_error {
public:
  explicit ETableError(const QString& Text) : std::runtime_error(Text.toStdString()), FText(Text) {}
  const QString& Text() const { return FText; }

private:
  QString FText;
};

// The SQL-capable engine's database error.
class EVolgaError : public ETableError {
public:
  using ETableError::ETableError;
};

class EQZTableError : public ETableError {
public:
  enum TKind { qeRead, qeConvert, qeIndex };
  EQZTableError(TKind AKind, const QString& Text) : ETableError(Text), FKind(AKind) {}
  TKind Kind() const { return FKind; }

private:
  TKind FKind;
};
