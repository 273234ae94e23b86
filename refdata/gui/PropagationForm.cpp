/*
 * Shows the solar indices as one line of text in a small window whose look the operator sets from
 * its menu. ShowSolarIndex turns the stored record into text and hint and hands them to the open
 * window, found through a global pointer; without a window it does nothing. Each show of the
 * window calls it too, so a record that came earlier still appears.
 */
#include "refdata/gui/PropagationForm.h"

#include "refdata/SolarIndex.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace {

// A QPointer turns null when the window is destroyed, so PropagationForm() then gives null and not
// a dangling pointer.
QPointer<TPropagationForm> GPropagationForm;

}  // namespace

TPropagationForm* PropagationForm()
{
  return GPropagationForm.data();
}

TPropagationForm::TPropagationForm(TQZIniFile* ViewSettings, QWidget* Parent)
    : TBareToolForm(QStringLiteral("PropagationForm"), ViewSettings, Parent)
{
  setWindowTitle(QStringLiteral("Propagation"));
  GPropagationForm = this;
  setAutoFillBackground(true);
  SunIndexLabel = new QLabel(QStringLiteral("Solar indexes are not loaded!"), this);
  SunIndexLabel->setObjectName(QStringLiteral("SunIndexLabel"));
  SunIndexLabel->installEventFilter(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(SunIndexLabel);
  FontMenu = PopupMenu->addAction(QStringLiteral("Font"));
  FontMenu->setObjectName(QStringLiteral("FontMenu"));
  connect(FontMenu, &QAction::triggered, this, [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, SunIndexLabel->font(), this);
    if (ok) {
      SunIndexLabel->setFont(font);
      adjustSize();
    }
  });
  ColorMenu = PopupMenu->addAction(QStringLiteral("Color"));
  ColorMenu->setObjectName(QStringLiteral("ColorMenu"));
  connect(ColorMenu, &QAction::triggered, this, [this] {
    const QColor color = QColorDialog::getColor(palette().color(QPalette::Window), this);
    if (color.isValid()) {
      QPalette colors = palette();
      colors.setColor(QPalette::Window, color);
      setPalette(colors);
    }
  });
  TransparentMenu = PopupMenu->addAction(QStringLiteral("Transparent"));
  TransparentMenu->setObjectName(QStringLiteral("TransparentMenu"));
  TransparentMenu->setCheckable(true);
  connect(TransparentMenu, &QAction::toggled, this, &TPropagationForm::ApplyTransparent);
  CloseMenu = PopupMenu->addAction(QStringLiteral("Close"));
  CloseMenu->setObjectName(QStringLiteral("CloseMenu"));
  connect(CloseMenu, &QAction::triggered, this, &QWidget::close);
  // Has to follow the creation of the label and the menu items, whose object names appear in these
  // keys; renaming an object means changing its key here.
  RestoreState({QStringLiteral("PropagationForm.Color"), QStringLiteral("SunIndexLabel.Font"),
                QStringLiteral("TransparentMenu.Checked")});
  // toggled fires only on a change of the check, so a state restored as unchecked would not have
  // applied itself.
  ApplyTransparent();
}

TPropagationForm::~TPropagationForm() = default;

void ShowSolarIndex()
{
  TPropagationForm* form = PropagationForm();
  if (form == nullptr) {
    return;
  }
  QString text;
  QString hint;
  SolarIndexLabel(SolarIndex(), text, hint);
  form->ShowIndex(text, hint);
}

void TPropagationForm::ShowIndex(const QString& Text, const QString& Hint)
{
  SunIndexLabel->setText(Text);
  SunIndexLabel->setToolTip(Hint);
  adjustSize();
}

void TPropagationForm::ApplyTransparent()
{
  const bool transparent = TransparentMenu->isChecked();
  // The two settings are opposites: a translucent window that still filled its background would
  // cover what lies behind it with the palette colour.
  setAttribute(Qt::WA_TranslucentBackground, transparent);
  setAutoFillBackground(!transparent);
  update();
}

void TPropagationForm::showEvent(QShowEvent* Event)
{
  TBareToolForm::showEvent(Event);
  ShowSolarIndex();
}
