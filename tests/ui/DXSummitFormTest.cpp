// The DX Summit search window against a loopback web server of the test:
// a JSON spot list becomes grid rows (with an object holding "}" and an
// escaped quote, and one without frequency); a 404 and a closed port say the
// search failed; the download's progress shows while the server holds the
// rest of the page. The grid shows the program's frequency, time and date
// formats.

#include "spots/gui/DXSummitForm.h"

#include "Utils/IniFile.h"
#include "Utils/ThreadHelper.h"
#include "spots/SpotGrids.h"
#include "spots/gui/SendSpotForm.h"
#include "tests/online/HttpPeer.h"
#include "tests/spots/RecordingSpotGridPeer.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const Reply = R"([{"de_call": "DL1AA", "frequency": 14025.0, "dx_call": "YY1YY", "info": "CQ {up} \"5\"",)"
                          R"( "time": "2026-12-01T10:11:12"}, {"de_call": "K1ABC", "dx_call": "YY1YY", "info": "",)"
                          R"( "time": "2026-12-02T23:59:00"}])";

// The program's display formats as the grids' peer.
class TFormatsPeer final : public TRecordingSpotGridPeer {
public:
  QString FreqText(double FreqMHz) const override { return QString::number(FreqMHz, 'f', 4); }
  QString TimeText(const QTime& Time) const override { return Time.toString(QStringLiteral("HH:mm:ss")); }
  QString DateText(const QDate& Date) const override { return Date.toString(QStringLiteral("dd.MM.yyyy")); }
};

class DXSummitFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    ASSERT_TRUE(QDir(FFolder.path()).mkpath(QStringLiteral("site/api/v1")));
    QFile file(FFolder.filePath(QStringLiteral("site/api/v1/spots")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Reply);
    file.close();
    FPeer = std::make_unique<THttpPeer>(FFolder.filePath(QStringLiteral("site")), QStringList());
    ASSERT_TRUE(FPeer->Listening);
    FIni = std::make_unique<TQZIniFile>(FFolder.filePath(QStringLiteral("main.ini")));
  }

  static bool Answered(const TDXSummitForm& Form)
  {
    const QString status = Form.StatusText();
    return !status.isEmpty() && status != QLatin1String("Searching...") &&
           !status.startsWith(QLatin1String("Download:"));
  }

  // Searches YY1YY on Address and waits for the answer.
  std::unique_ptr<TDXSummitForm> Search(const QString& Address)
  {
    FIni->WriteString(QLatin1String(DXSummitAddressSection), QLatin1String(DXSummitAddressIdent), Address);
    TDXSummitFormContext context;
    context.MainIni = FIni.get();
    auto form = std::make_unique<TDXSummitForm>(context);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    form->CallEdit()->setText(QStringLiteral("YY1YY"));
    form->SearchButtonClick();
    const bool answered = QTest::qWaitFor([&form] { return Answered(*form); }, 40000);
    EXPECT_TRUE(answered) << Address.toStdString();
    return form;
  }

  QString Local(const QString& Path) const
  {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPeer->Port).arg(Path);
  }

  QTemporaryDir FFolder;
  std::unique_ptr<THttpPeer> FPeer;
  std::unique_ptr<TQZIniFile> FIni;
  TFormatsPeer FFormats;
};

QString Cell(const TDXSummitForm& Form, int Row, int Column)
{
  const QTableWidgetItem* item = Form.Grid()->item(Row, Column);
  return item ? item->text() : QString();
}

TEST_F(DXSummitFormTest, SpotListBecomesRows)
{
  const auto form = Search(Local(QString()));
  ASSERT_EQ(form->Grid()->rowCount(), 2);
  const QStringList first = {"DL1AA", "14.0250", "YY1YY", "CQ {up} \"5\"", "10:11:12", "01.12.2026"};
  for (int c = 0; c < first.size(); ++c) {
    EXPECT_EQ(Cell(*form, 0, c), first[c]) << c;
  }
  EXPECT_EQ(Cell(*form, 1, 0), QStringLiteral("K1ABC"));
  EXPECT_EQ(Cell(*form, 1, 1), QString()) << "a spot without frequency";
  EXPECT_TRUE(form->URL.contains(QStringLiteral("dx_calls=YY1YY")));
  EXPECT_TRUE(form->URL.contains(QStringLiteral("from_time=820368000")));
  EXPECT_FALSE(form->URL.contains(QStringLiteral("include")));

  // Ticked bands go out as written, joined by commas; DE asks for the spotter.
  form->BandsList()->item(0)->setCheckState(Qt::Checked);
  form->BandsList()->item(3)->setCheckState(Qt::Checked);
  form->CallRadioGroup()->SetItemIndex(1);
  form->SearchButtonClick();
  EXPECT_TRUE(form->URL.contains(QStringLiteral("include=HF,WARC&"))) << form->URL.toStdString();
  EXPECT_TRUE(form->URL.contains(QStringLiteral("de_calls=YY1YY"))) << form->URL.toStdString();
}

TEST_F(DXSummitFormTest, FailedRequestSaysSearchFailed)
{
  for (const QString& address :
       {Local(QStringLiteral("/missing")), QStringLiteral("http://127.0.0.1:%1").arg(FreeTcpPort())}) {
    const auto form = Search(address);
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("DX Summit search failed"))) << address.toStdString();
    EXPECT_EQ(form->Grid()->rowCount(), 0) << address.toStdString();
  }
}

TEST_F(DXSummitFormTest, DownloadProgressShowsUntilTheAnswer)
{
  // The HTTP layer reports progress while the program runs.
  const TAppState state = AppState.load();
  AppState = asRunning;
  // The server sends the first 100 bytes and holds the rest until released.
  FIni->WriteString(QLatin1String(DXSummitAddressSection), QLatin1String(DXSummitAddressIdent),
                    Local(QStringLiteral("/held")));
  TDXSummitFormContext context;
  context.MainIni = FIni.get();
  TDXSummitForm form(context);
  form.setAttribute(Qt::WA_DeleteOnClose, false);
  form.CallEdit()->setText(QStringLiteral("YY1YY"));
  form.SearchButtonClick();
  EXPECT_TRUE(QTest::qWaitFor([&form] { return form.StatusText() == QLatin1String("Download: 100 bytes"); }, 20000))
      << form.StatusText().toStdString();
  EXPECT_EQ(FPeer->Get(QStringLiteral("/release")), QByteArray("released"));
  EXPECT_TRUE(QTest::qWaitFor([&form] { return Answered(form); }, 20000));
  EXPECT_EQ(form.Grid()->rowCount(), 2);
  AppState = state;
}

}  // namespace
