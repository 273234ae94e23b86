/*
 * Builds a small window of captioned labels and fills it with callbook records that arrive through
 * the hooks of the shared QRZCallbookView(). The constructor lays out the rows and then sets the
 * hooks, one for the call and one for the rest of the record. The destructor clears them again, so
 * they work only while the window exists.
 */
#include "online/gui/QRZCallbookForm.h"

#include "Utils/gui/FormRegistry.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

TQRZCallbookForm::TQRZCallbookForm(TQZIniFile* ViewSettings, QWidget* Parent)
    : TBareToolForm(QStringLiteral("QRZCallbookForm"), ViewSettings, Parent)
{
  setWindowTitle(QStringLiteral("QRZ callbook CD"));
  Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFrameShape(QFrame::Panel);
  Panel->setFrameShadow(QFrame::Raised);
  auto* grid = new QGridLayout(Panel);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  grid->setColumnMinimumWidth(1, 160);
  CallLabel = AddRow(0, "Call:", "CallLabel");
  FNLabel = AddRow(1, "First name:", "FNLabel");
  LNLabel = AddRow(2, "Last name:", "LNLabel");
  StreetLabel = AddRow(3, "Street:", "StreetLabel");
  CityLabel = AddRow(4, "City:", "CityLabel");
  ZipLabel = AddRow(5, "ZIP:", "ZipLabel");
  ExLabel = AddRow(6, "Ex callign:", "ExLabel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel);
  Panel->installEventFilter(this);

  QAction* close = PopupMenu->addAction(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CloseMenu"));
  connect(close, &QAction::triggered, this, &QWidget::close);

  // Both hooks hold a bare this, which is why the destructor has to clear them. They write to
  // labels, so they are set after the rows are made.
  QRZCallbookView().ShowCall = [this](const QString& Text) { CallLabel->setText(Text); };
  QRZCallbookView().ShowRecord = [this](const TQRZCallbookRecord& Record) { ShowRecord(Record); };
  RestoreState({});
}

TQRZCallbookForm::~TQRZCallbookForm()
{
  QRZCallbookView() = {};
}

// Takes the grid back from Panel's layout with an unchecked cast, so Panel needs its QGridLayout
// before the first call.
QLabel* TQRZCallbookForm::AddRow(int Row, const char* Caption, const char* Name)
{
  auto* grid = static_cast<QGridLayout*>(Panel->layout());
  auto* caption = new QLabel(QString::fromLatin1(Caption), Panel);
  auto* value = new QLabel(Panel);
  value->setObjectName(QLatin1String(Name));
  QFont bold = value->font();
  bold.setBold(true);
  value->setFont(bold);
  // An event filter sees only the events of the object it is installed on, so the labels covering
  // the panel need it as well as the panel.
  for (QLabel* label : {caption, value}) {
    label->installEventFilter(this);
  }
  grid->addWidget(caption, Row, 0, Qt::AlignRight);
  grid->addWidget(value, Row, 1);
  return value;
}

// Leaves CallLabel alone, as the call comes through ShowCall. An empty field blanks its label, so
// nothing of the previous record stays.
void TQRZCallbookForm::ShowRecord(const TQRZCallbookRecord& Record)
{
  LNLabel->setText(Record.LastName);
  FNLabel->setText(Record.FirstName);
  StreetLabel->setText(Record.Street);
  CityLabel->setText(Record.City);
  ZipLabel->setText(Record.Zip);
  ExLabel->setText(Record.FormerCall);
}

void RegisterQRZCallbookForm(std::function<TQZIniFile*()> ViewSettingsOf)
{
  RegisterFormClass(QStringLiteral("TQRZCallbookForm"), [ViewSettingsOf](QWidget* Owner) -> QWidget* {
    return new TQRZCallbookForm(ViewSettingsOf ? ViewSettingsOf() : nullptr, Owner);
  });
}
