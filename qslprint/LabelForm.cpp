#include "qslprint/LabelForm.h"

#include "Utils/IniFile.h"

#include <QFileInfo>

namespace {

const QString FormSection = QStringLiteral("Form");

QSizeF ReadSize(const TQZIniFile& Ini, const QString& Prefix, QSizeF Default)
{
  return {Ini.ReadFloat(FormSection, Prefix + QStringLiteral("Width"), Default.width()),
          Ini.ReadFloat(FormSection, Prefix + QStringLiteral("Height"), Default.height())};
}

// The numbered keys Ident0, Ident1, ... of Section, up to the first missing.
QStringList ReadNumbered(const TQZIniFile& Ini, const QString& Section, const QString& Ident)
{
  const QString missing(QChar(0));
  QStringList lines;
  for (int i = 0;; ++i) {
    const QString line = Ini.ReadString(Section, Ident + QString::number(i), missing);
    if (line == missing) {
      return lines;
    }
    lines.append(line);
  }
}

// "Field|Title|Width": the title defaults to the field, the width to 20 mm.
QList<TLogColumn> ReadLogColumns(const TQZIniFile& Ini)
{
  QList<TLogColumn> columns;
  for (const QString& text : ReadNumbered(Ini, QStringLiteral("Columns"), QStringLiteral("Column"))) {
    const QStringList parts = text.split(QLatin1Char('|'));
    TLogColumn column;
    column.Field = parts.value(0).trimmed().toUpper();
    column.Title = parts.size() > 1 ? parts[1].trimmed() : column.Field;
    bool ok = false;
    const double width = parts.value(2).trimmed().toDouble(&ok);
    column.Width = ok && width > 0 ? width : column.Width;
    if (!column.Field.isEmpty()) {
      columns.append(column);
    }
  }
  return columns;
}

}  // namespace

bool ReadLabelForm(const QString& FileName, TLabelForm& Form, QString& Error)
{
  if (!QFileInfo(FileName).isFile()) {
    Error = QStringLiteral("File not found:\r\n") + FileName;
    return false;
  }
  TQZIniFile ini(FileName);
  ini.SaveWhenExit = false;
  const bool log = ini.ReadString(FormSection, QStringLiteral("Kind"), QStringLiteral("QSL"))
                       .compare(QLatin1String("Log"), Qt::CaseInsensitive) == 0;
  Form = TLabelForm();
  Form.Kind = log ? lfkLog : lfkQSL;
  Form.Page = ReadSize(ini, QStringLiteral("Page"), Form.Page);
  Form.LeftMargin = ini.ReadFloat(FormSection, QStringLiteral("LeftMargin"), Form.LeftMargin);
  Form.TopMargin = ini.ReadFloat(FormSection, QStringLiteral("TopMargin"), Form.TopMargin);
  Form.FontName = ini.ReadString(FormSection, QStringLiteral("FontName"), QStringLiteral("DejaVu Sans"));
  Form.FontSize = ini.ReadFloat(FormSection, QStringLiteral("FontSize"), Form.FontSize);
  Form.Columns = qMax(1, ini.ReadInteger(FormSection, QStringLiteral("Columns"), Form.Columns));
  Form.Rows = qMax(1, ini.ReadInteger(FormSection, QStringLiteral("Rows"), Form.Rows));
  Form.Label = ReadSize(ini, QStringLiteral("Label"), Form.Label);
  Form.QSOsPerLabel = qMax(1, ini.ReadInteger(FormSection, QStringLiteral("QSOsPerLabel"), Form.QSOsPerLabel));
  Form.Head = ReadNumbered(ini, QStringLiteral("Label"), QStringLiteral("Head"));
  Form.Title = ini.ReadString(QStringLiteral("Label"), QStringLiteral("Title"), QString());
  Form.Line = ini.ReadString(QStringLiteral("Label"), QStringLiteral("Line"), QString());
  Form.Foot = ReadNumbered(ini, QStringLiteral("Label"), QStringLiteral("Foot"));
  Form.Heading = ini.ReadString(QStringLiteral("Columns"), QStringLiteral("Heading"), QString());
  Form.LogColumns = ReadLogColumns(ini);
  const bool empty = log ? Form.LogColumns.isEmpty() : Form.Head.isEmpty() && Form.Line.isEmpty();
  if (empty || Form.Page.isEmpty() || (!log && Form.Label.isEmpty())) {
    Error = QStringLiteral("The print form holds nothing to print:\r\n") + FileName;
    return false;
  }
  return true;
}
