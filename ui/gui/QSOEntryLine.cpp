#include "ui/gui/QSOEntryLine.h"

#include "Utils/IniFile.h"
#include "controls/gui/EditQZ.h"

#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

// The colour and font a component was given from the view or a dialog,
// kept beside the widget's palette and font so they are written back as
// they were read (system colours stay system colours, and "Auto Font
// Height" never changes the stored size).
const char* const ColorProperty = "QZColor";
const char* const FontProperty = "QZFont";

// clMoneyGreen, the default background of a line field.
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);

TEditQZ* NewLineField(const QString& Name, QWidget* Parent)
{
  auto* edit = new TEditQZ(Parent);
  edit->setObjectName(Name);
  edit->SetBorderStyle(bsNone);
  edit->SetWantReturns(false);
  edit->SetWantTabs(true);  // Tab reaches the window's key handling
  edit->SetColor(MoneyGreen);
  edit->setFocusPolicy(Qt::StrongFocus);
  return edit;
}

QLabel* NewLineLabel(const QString& Name, QWidget* Parent)
{
  auto* label = new QLabel(Parent);
  label->setObjectName(Name);
  label->setProperty("Tag", 555);  // the language loader leaves it alone
  return label;
}

}  // namespace

int EditTag(const TEditQZ* Edit)
{
  return Edit->property("Tag").toInt();
}

void ApplyComponentColor(QWidget* Component, TColor Color)
{
  Component->setProperty(ColorProperty, Color);
  if (auto* edit = dynamic_cast<TEditQZ*>(Component)) {
    edit->SetColor(ColorToQColor(Color));
    return;
  }
  QPalette palette = Component->palette();
  palette.setColor(QPalette::Window, ColorToQColor(Color));
  Component->setPalette(palette);
  Component->setAutoFillBackground(true);
}

TColor ComponentColor(const QWidget* Component, TColor Default)
{
  const QVariant value = Component->property(ColorProperty);
  return value.isValid() ? TColor(value.toInt()) : Default;
}

void ApplyComponentFont(QWidget* Component, const TFontQZ& Font)
{
  Component->setProperty(FontProperty, QVariant::fromValue(Font));
  Component->setFont(FontToQFont(Font));
  const QColor color = ColorToQColor(Font.Color);
  if (auto* edit = dynamic_cast<TEditQZ*>(Component)) {
    edit->SetFontColor(color);
    return;
  }
  QPalette palette = Component->palette();
  palette.setColor(QPalette::WindowText, color);
  Component->setPalette(palette);
}

TFontQZ ComponentFont(const QWidget* Component)
{
  const QVariant value = Component->property(FontProperty);
  return value.canConvert<TFontQZ>() ? value.value<TFontQZ>() : FontFromQFont(Component->font());
}

void RestoreComponentStyle(const TQZIniFile* View, QWidget* Component, TColor DefaultColor)
{
  const QString section = QSOEntrySection;
  TFontQZ font = DefaultFontQZ();
  if (View) {
    View->ReadFont(font, section, Component->objectName(), DefaultFontQZ());
  }
  ApplyComponentFont(Component, font);
  ApplyComponentColor(Component,
                      View ? View->ReadColor(section, Component->objectName() + "_Color", DefaultColor) : DefaultColor);
}

void RestoreLabelCaption(const TQZIniFile* View, QLabel* Label, const QString& Default)
{
  Label->setText(View ? View->ReadString(QSOEntrySection, Label->objectName() + "_Caption", Default) : Default);
}

void SaveComponentStyle(TQZIniFile& View, const QWidget* Component, TColor DefaultColor)
{
  View.WriteFont(QSOEntrySection, Component->objectName(), ComponentFont(Component));
  View.WriteColor(QSOEntrySection, Component->objectName() + "_Color", ComponentColor(Component, DefaultColor));
}

TLineEditFrame::TLineEditFrame(TQSOEditFrameType Type, int Number, QWidget* Parent)
    : QWidget(Parent), FQSOEditFrameType(Type), FrameNumber(Number)
{
  setObjectName(EntryLineName(Number));
  Dop1Edit = NewLineField(EntryFieldName(Number, 0), this);
  Dop2Edit = NewLineField(EntryFieldName(Number, 1), this);
  if (Type == qefCallFrame) {
    Dop1Edit->SetCharCase(ecUpperCase);
    Dop2Edit->SetCharCase(ecUpperCase);
    SaveButton = new QToolButton(this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setAutoRaise(true);
    // The save icon says what it does; without an icon theme the style's
    // own save picture shows.
    SaveButton->setIcon(
        QIcon::fromTheme(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    SaveButton->setToolTip(QStringLiteral("Save QSO (Ctrl+Enter)"));
    SaveButton->setFocusPolicy(Qt::NoFocus);
  } else {
    Dop1Label = NewLineLabel(EntryLabelName(Number, 0), this);
    Dop2Label = NewLineLabel(EntryLabelName(Number, 1), this);
  }
}

void TLineEditFrame::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  LayoutControls();
}

void TLineEditFrame::LayoutControls()
{
  const bool call = FQSOEditFrameType == qefCallFrame;
  const bool second = Binding2.Visible;
  Dop2Edit->setVisible(second);
  if (!call) {
    Dop2Label->setVisible(second);
    Dop1Label->adjustSize();
    Dop2Label->adjustSize();
  }
  const TEntryLineGeometry g = EntryLineGeometry(call, width(), height(), second, Label1Width, Label2Width,
                                                 call ? 0 : Dop1Label->height(), call ? 0 : Dop2Label->height());
  Dop1Edit->setGeometry(g.Field1);
  if (second) {
    Dop2Edit->setGeometry(g.Field2);
  }
  if (call) {
    SaveButton->setGeometry(g.Button);
    return;
  }
  Dop1Label->move(g.Label1);
  if (second) {
    Dop2Label->move(g.Label2);
  }
}
