// The label program: its forms and QSO reading as units, and the program
// itself printing the shipped forms into PDF files whose text is read back.

#include "qslprint/LabelForm.h"
#include "qslprint/QSORecords.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three QSOs with DL1ABC and one with JA1XYZ, as the main program exports
// a print queue: a header, then one record a line.
const char* const PrintQueueADIF =
    "Zelqo print queue\n<ADIF_VER:5>3.1.4<EOH>\n"
    "<CALL:6>DL1ABC<QSO_DATE:8>20260105<TIME_ON:6>120300<BAND:3>20M<MODE:2>CW<RST_SENT:3>599"
    "<QSL_VIA:5>DL0XX<STATION_CALLSIGN:5>N0CAL<EOR>\n"
    "<call:6>JA1XYZ<qso_date:8>20260110<time_on:4>2231<band:3>15M<mode:3>FT8<rst_sent:3>-10<EOR>\n"
    "<CALL:6>DL1ABC<QSO_DATE:8>20260107<TIME_ON:4>0815<BAND:3>40M<MODE:3>SSB<RST_SENT:2>59<EOR>\n"
    "<CALL:6>DL1ABC<QSO_DATE:8>20260108<TIME_ON:4>0900<BAND:2>6M<MODE:2>CW<NAME:12>Jürgen ÄÖ<EOR>\n";

QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Text)
{
  QFile file(Dir.filePath(Name));
  file.open(QIODevice::WriteOnly);
  file.write(Text);
  return file.fileName();
}

QString ShippedForm(const char* Name)
{
  return TestProgramFolder() + QStringLiteral("/Labels/") + QLatin1String(Name);
}

// Runs the label program on Form and Adif into Pdf; its exit code.
int RunLabelProgram(const QString& Form, const QString& Adif, const QString& Pdf, QString* Errors = nullptr)
{
  QProcess program;
  program.start(QStringLiteral(ZELQO_QSLPRINTQZ), {Form, Adif, QStringLiteral("--pdf"), Pdf});
  EXPECT_TRUE(program.waitForFinished(60000));
  if (Errors != nullptr) {
    *Errors = QString::fromUtf8(program.readAllStandardError());
  }
  return program.exitCode();
}

}  // namespace

TEST(QSORecordsTest, ReadsRecordsAndFillsFormLines)
{
  QTemporaryDir dir;
  QList<TQSOFields> qsos;
  QString error;
  ASSERT_TRUE(ReadADIFQSOs(WriteFile(dir, "q.adi", PrintQueueADIF), qsos, error));
  ASSERT_EQ(qsos.size(), 4);
  // Field names in any case; the header's fields are not a QSO.
  EXPECT_EQ(qsos[1].value("CALL"), "JA1XYZ");
  EXPECT_FALSE(qsos[0].contains("ADIF_VER"));
  // Lengths count bytes of UTF-8.
  EXPECT_EQ(qsos[3].value("NAME"), QString::fromUtf8("Jürgen ÄÖ"));

  bool filled = false;
  EXPECT_EQ(FillQSOFields("<QSO_DATE> <time_on> <BAND>", qsos[0], &filled), "2026-01-05 12:03 20M");
  EXPECT_TRUE(filled);
  EXPECT_EQ(FillQSOFields("via <QSL_VIA>", qsos[1], &filled), "via ");
  EXPECT_FALSE(filled);
  FillQSOFields("Tnx QSO", qsos[1], &filled);
  EXPECT_TRUE(filled);

  // One label per call, at most two QSOs on it, in the order calls come.
  const QList<QList<TQSOFields>> labels = GroupQSOsByCall(qsos, 2);
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[0].size(), 2);
  EXPECT_EQ(labels[0][1].value("QSO_DATE"), "20260107");
  EXPECT_EQ(labels[1][0].value("CALL"), "DL1ABC");
  EXPECT_EQ(labels[2][0].value("CALL"), "JA1XYZ");

  EXPECT_FALSE(ReadADIFQSOs(dir.filePath("missing.adi"), qsos, error));
  EXPECT_TRUE(error.contains("Can not read file:"));
}

TEST(LabelFormTest, ShippedFormsReadAndBadFormsAreNamed)
{
  TLabelForm form;
  QString error;
  ASSERT_TRUE(ReadLabelForm(ShippedForm("QSL_form.lxq"), form, error)) << error.toStdString();
  EXPECT_EQ(form.Kind, lfkQSL);
  EXPECT_EQ(form.Columns * form.Rows, 24);
  EXPECT_EQ(form.Head.size(), 2);
  ASSERT_TRUE(ReadLabelForm(ShippedForm("Log_form.lxq"), form, error)) << error.toStdString();
  EXPECT_EQ(form.Kind, lfkLog);
  EXPECT_EQ(form.LogColumns.first().Field, "QSO_DATE");

  QTemporaryDir dir;
  struct {
    const char* Text;
    const char* Error;
  } const cases[] = {
      // A form with nothing to print says so, with its name.
      {"[Form]\nKind=QSL\n", "holds nothing to print"},
      {"[Form]\nKind=Log\n[Columns]\nHeading=Log\n", "holds nothing to print"},
      {"[Form]\nLabelWidth=0\n[Label]\nLine=<CALL>\n", "holds nothing to print"},
  };
  for (const auto& c : cases) {
    const QString file = WriteFile(dir, "bad.lxq", c.Text);
    EXPECT_FALSE(ReadLabelForm(file, form, error)) << c.Text;
    EXPECT_TRUE(error.contains(c.Error) && error.contains(file)) << error.toStdString();
  }
  EXPECT_FALSE(ReadLabelForm(dir.filePath("none.lxq"), form, error));
  EXPECT_TRUE(error.startsWith("File not found:"));
}

TEST(QSLPrintQZTest, PrintsTheShippedFormsIntoPdf)
{
  QTemporaryDir dir;
  const QString adif = WriteFile(dir, "TmpPrint.adi", PrintQueueADIF);

  const QString labels = dir.filePath("labels.pdf");
  ASSERT_EQ(RunLabelProgram(ShippedForm("QSL_form.lxq"), adif, labels), 0);
  const QString labelText = PdfText(labels);
  // Four QSOs of DL1ABC on one label, with its QSL manager and the own call.
  EXPECT_EQ(labelText.count("To Radio: DL1ABC"), 1) << labelText.toStdString();
  EXPECT_EQ(labelText.count("To Radio: JA1XYZ"), 1);
  EXPECT_TRUE(labelText.contains("via DL0XX"));
  EXPECT_TRUE(labelText.contains("2026-01-07"));
  EXPECT_TRUE(labelText.contains("15M"));
  EXPECT_TRUE(labelText.contains("N0CAL"));

  const QString log = dir.filePath("log.pdf");
  ASSERT_EQ(RunLabelProgram(ShippedForm("Log_form.lxq"), adif, log), 0);
  const QString logText = PdfText(log);
  EXPECT_TRUE(logText.contains("Log of N0CAL")) << logText.toStdString();
  EXPECT_EQ(logText.count("DL1ABC"), 3);
  EXPECT_TRUE(logText.contains(QString::fromUtf8("Jürgen")));
  EXPECT_TRUE(logText.contains("12:03"));
}

TEST(QSLPrintQZTest, ErrorsAreReportedAndNothingIsWritten)
{
  QTemporaryDir dir;
  const QString pdf = dir.filePath("out.pdf");
  QString errors;
  EXPECT_EQ(RunLabelProgram(dir.filePath("none.lxq"), WriteFile(dir, "q.adi", PrintQueueADIF), pdf, &errors), 1);
  EXPECT_TRUE(errors.contains("File not found:")) << errors.toStdString();
  EXPECT_EQ(RunLabelProgram(ShippedForm("QSL_form.lxq"), WriteFile(dir, "empty.adi", "<EOH>\n"), pdf, &errors), 1);
  EXPECT_TRUE(errors.contains("No QSO to print.")) << errors.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}
