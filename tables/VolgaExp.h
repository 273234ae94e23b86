#pragma once
// The export converters of the SQL-capable engine: an XML rowset document
// (`TVolgaXMLConverter`), a dBASE III table written through `TvxDBF`
// (`TRedirARFConverter`) and an .xlsx workbook written with libxlsxwriter
// (`TVolgaXLSConverter`). The dataset's export operations run them on the
// caller's (main) thread. Every file is written whole or not at all.

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class TVolgaDataset;

// Percent done, 0-100.
using TExportCallbackEvent = std::function<void(int Percent)>;

// Calls the callback with done × 100 / total (halves to even) after each
// record, only when the value changed (it starts at 0).
class TExportProgress {
public:
  TExportProgress(const TExportCallbackEvent& Callback, int Total) : FCallback(Callback), FTotal(Total) {}
  void Step();

private:
  const TExportCallbackEvent& FCallback;
  int FTotal;
  int FDone = 0;
  int FLast = 0;
};

class TVolgaXMLConverter {
public:
  TVolgaDataset* Dataset() const { return FDataset; }
  void SetDataset(TVolgaDataset* Value) { FDataset = Value; }
  const QString& Origin() const { return FOrigin; }
  void SetOrigin(const QString& Value) { FOrigin = Value; }
  // The document's lines of the last build.
  const QStringList& XMLText() const { return FXMLText; }

  // The document in UTF-8, declared so, every line ended by CR LF. Nothing
  // without a dataset or a file name.
  void XMLToFile(const QString& AFileName);
  void XMLToStream(QIODevice& AStream);

  TExportCallbackEvent OnCallback;

private:
  void BuildDocument();
  void AddSchema(QStringList& Names);
  QByteArray DocumentBytes() const;

  TVolgaDataset* FDataset = nullptr;
  QStringList FXMLText;
  QString FOrigin = QStringLiteral("Table");
};

// Text escaped for an XML attribute value in double quotes: "&", double
// quote, "<" and ">" as entities, tab and line breaks as character
// references (kept through attribute normalisation); other control
// characters, which XML 1.0 cannot hold, are left out.
QString EscapeXmlText(const QString& Text);

class TRedirARFConverter {
public:
  TVolgaDataset* Dataset() const { return FDataset; }
  void SetDataset(TVolgaDataset* Value) { FDataset = Value; }
  bool ToOEM() const { return FToOEM; }
  void SetToOEM(bool Value) { FToOEM = Value; }

  // Only for a name ending in ".DBF" (any case). Numeric columns are as wide
  // as their values need; a value no DBF column can hold raises EVolgaError.
  void DBFToFile(const QString& AFileName);

  TExportCallbackEvent OnCallback;

private:
  TVolgaDataset* FDataset = nullptr;
  bool FToOEM = true;
};

class TVolgaXLSConverter {
public:
  TVolgaDataset* Dataset() const { return FDataset; }
  void SetDataset(TVolgaDataset* Value) { FDataset = Value; }

  // An .xlsx workbook: bold header of the visible non-blob fields, then one
  // row per record, numbers and dates as values, columns sized to fit.
  // Progress 10, 55, 70, 85, 95, 100. Raises "Error when exporting data to
  // Microsoft Excel" when the workbook cannot be written.
  void XLSToFile(const QString& AFileName);

  TExportCallbackEvent OnCallback;

private:
  void Report(int Percent) const;

  TVolgaDataset* FDataset = nullptr;
};
