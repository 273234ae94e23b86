// The grid's "Send Print Queue to QSLPrintQZ" through the real label program:
// with no printer on the machine, the labels go into a PDF file of the
// documents folder, which holds the queued QSOs and no other.

#include "tests/support/PdfText.h"
#include "tests/ui/LogGridFixture.h"

#include <QDir>
#include <QStandardPaths>

namespace {

struct TQueuedQSO {
  const char* Call;
  const char* PrintQueue;
};
const TQueuedQSO QueuedQSOs[] = {{"A1AA", "Q"}, {"B1BB", "P"}, {"D1DD", "Q"}};

// The first PDF file that comes into Folder within Ms, complete.
QString WaitForPdf(const QString& Folder, int Ms)
{
  for (int waited = 0; waited < Ms; waited += 50) {
    const QStringList files = QDir(Folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    if (!files.isEmpty() && QFileInfo(QDir(Folder).filePath(files.first())).size() > 0) {
      QTest::qWait(200);
      return QDir(Folder).filePath(files.first());
    }
    QTest::qWait(50);
  }
  return QString();
}

}  // namespace

class LabelPrintTest : public TLogGridFixture {};

TEST_F(LabelPrintTest, PrintQueueIsPrintedByTheLabelProgram)
{
  OpenGrid(int(std::size(QueuedQSOs)), [this](int I) {
    SetValue(*FModule, "Call", QueuedQSOs[I].Call);
    SetValue(*FModule, "DateQSO", 45000 + I);
    SetValue(*FModule, "TimeQSO", 0.25);
    SetValue(*FModule, "Mode", "CW");
    SetValue(*FModule, "PrintQueue", QueuedQSOs[I].PrintQueue);
  });
  ASSERT_TRUE(FForm);
  FSettings->WriteString("LabelSetup", "QSLPrintQZPath", ZELQO_QSLPRINTQZ);
  FSettings->WriteString("LabelSetup", "QSLForm", TestProgramFolder() + "/Labels/QSL_form.lxq");
  TestMessages().Clear();

  FForm->SendPrintQueue();
  EXPECT_TRUE(TestMessages().Messages().empty()) << TestMessages().AllText().toStdString();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString pdf = WaitForPdf(documents, 30000);
  ASSERT_FALSE(pdf.isEmpty()) << "no PDF in " << documents.toStdString();
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("To Radio: A1AA")) << text.toStdString();
  EXPECT_TRUE(text.contains("To Radio: D1DD"));
  EXPECT_FALSE(text.contains("B1BB"));
  EXPECT_EQ(Stored("PrintQueue")["A1AA"].toString(), "P");
}
