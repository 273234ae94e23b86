/*
 * Edits the caption, text, font and colour of one macro key, separately for the key alone and with
 * Ctrl, Alt or Shift. The first show restores the window, fits the controls to the ident and then
 * loads the stored values; a change of the key box loads again, and Apply or OK writes back under
 * the combination chosen. Loading and writing both go by whether a control is enabled, so
 * disabling one takes its value out of both. The help list beside the text inserts macro names
 * from a built-in table.
 */
#include "station/gui/MacrosSetupForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/ColorButtonQZ.h"
#include "station/MacroSettings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// One entry of the category box with its help lines. A line is the text to insert, a space, a dash
// and the explanation; InsertedText cuts it by that pattern, so new lines must keep to it.
struct TCategory {
  const char* Name;
  QStringList Lines;
};

// Built on the first call and kept until the program ends, so references into it stay valid. Its
// order is the order of the category box.
const std::vector<TCategory>& Categories()
{
  static const std::vector<TCategory> categories = {
      {"Rig control",
       {"[TX] - start transmission",
        "[TXCLEAR] - start transmission and clear rx window",
        "[TXANDCLEAR] - same as TXCLEAR",
        "[TXFOCUS] - focus to CW window",
        "[RX] - end transmission",
        "[RXSAVE] - end transmission and save QSO",
        "[RXCLEAR] - end transmission and clear send window",
        "[RXANDCLEAR] - same as RXCLEAR",
        "[TX:C] - same as TXCLEAR",
        "[TX:F] - same as TXFOCUS",
        "[TX:CF] - same as TX:C+TX:F",
        "[RX:C] - same as RXCLEAR",
        "[RX:S] - same as RXSAVE",
        "[RX:F] - RX+focus to QSOEntry window",
        "[RX:SCF] - same as RX:C+RX:S+RX:F",
        "[RX:SC], [RX:FC] - usable combination S,C,F",
        "[SETFREQ:set_freq_in_kHz] - set freq for CAT in kHz",
        "[CATCMD:cat_command] - send command to CAT",
        "[SETMODE:set_mode_for_MMVARI] - set mode for MMVARI",
        "[CATMODE:set_mode_for_cat] - set mode for CAT"}},
      {"My data macros",
       {"[MYCALL] - your callsign", "[MYNAME] - your name", "[MYQTH] - your QTH", "[MYLOC] - your WW locator"}},
      {"DX data macros",
       {"[CALL] - callsign of other station", "[NEXTCALL] - callsign from NextCall field (CW)",
        "[NAME] - name of other station operator", "[QTH] - QTH of other station", "[NOTES] - Notes field",
        "[RSTR] - RST Received", "[RSTS] - RST to Send", "[field name] - text from QSOEntry window for filed"}},
      {"AutoCQ", {"[AUTOCQ] - start auto CQ, ESC aborts"}},
      {"CW", {"< - increase CW speed 20 cpm", "> - decrease CW speed 20 cpm"}},
      {"Digital modes",
       {"[LF] - send Line Feed symbol", "[DATE] - insert current date", "[TIME] - insert current UTC",
        "[KHZ] - insert current freq in kHz", "[MODE] - insert current mode", "[BAND] - insert current band"}},
      {"Other", {"[GD] - insert greeting", "[LASTQSO] - insert last QSO data"}},
      {"Telnet",
       {"[CONNECT] - connect to telnet", "[DISCONNECT] - disconnect from telnet", "[CLEAR] - clear telnet window",
        "DX [KHZ] [CALL] - send spot", "REJECT - set a filter to reject something",
        "REJECT/ANNOUNCE - Set a filter line for announce", "SEND [CALL] - send a message to one or more callsigns",
        "SH/DX/100 - show last 100 spots", "SH/DX ON [BAND] - show spost on band",
        "SH/DX ON HF - show last spots on hf bands", "SH/FILTER - show the contents of all the filters you have set"}},
  };
  return categories;
}

// The modifier bits of the choices "None", "Ctrl", "Alt", "Shift".
constexpr quint32 ChoiceModifiers[] = {0, mkCtrl, mkAlt, mkShift};

// Besides the look, the disabled state matters: LoadVariant, ApplyButtonClick and InsertHelpLine
// test it and leave the memo alone.
void GreyOut(QPlainTextEdit* Memo)
{
  Memo->setEnabled(false);
  Memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; }").arg(ColorToQColor(clSilver).name()));
}

}  // namespace

// Reads nothing from IniFile yet: that waits for showEvent, so the caller can still hide controls
// or change the title. The window notified by Apply is the top-level one around Owner, not Owner
// itself.
TMacrosSetupForm::TMacrosSetupForm(QWidget* Owner, const TFontQZ& DefFont, const QString& DefMacros,
                                   const QString& DefCaption, const QString& Ident, const QString& Section,
                                   TQZIniFile* IniFile)
    : QDialog(Owner),
      FOwnerForm(Owner ? Owner->window() : nullptr),
      FIniFile(IniFile),
      FSection(Section),
      FIdent(Ident),
      FDefCaption(DefCaption),
      FDefMacros(DefMacros),
      FDefFont(DefFont)
{
  setObjectName(QStringLiteral("MacrosSetupForm"));
  setWindowTitle(QStringLiteral("Macros setup"));
  BuildControls();
  resize(860, 400);
}

const QStringList& TMacrosSetupForm::MacroCategories()
{
  static const QStringList names = [] {
    QStringList list;
    for (const TCategory& category : Categories()) {
      list << QString::fromLatin1(category.Name);
    }
    return list;
  }();
  return names;
}

// The name must match exactly, case included; an unknown one gives an empty list.
QStringList TMacrosSetupForm::CategoryLines(const QString& Category)
{
  for (const TCategory& category : Categories()) {
    if (Category == QLatin1String(category.Name)) {
      return category.Lines;
    }
  }
  return {};
}

QString TMacrosSetupForm::InsertedText(const QString& HelpLine)
{
  // After the last "]" so that a dash inside a group ("[field name]") does
  // not end the text.
  const qsizetype close = HelpLine.lastIndexOf(QLatin1Char(']'));
  // "[MYCALL] - your callsign" has its bracket at 7 and its dash at 9, so left(8) gives "[MYCALL]"
  // without the space. "< - increase CW speed 20 cpm" has no bracket: the search starts at 0,
  // finds the dash at 2 and gives "<". A line without a dash is inserted whole.
  const qsizetype dash = HelpLine.indexOf(QLatin1Char('-'), close < 0 ? 0 : close);
  return dash < 1 ? HelpLine : HelpLine.left(dash - 1);
}

void TMacrosSetupForm::BuildControls()
{
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->addWidget(BuildEditPanel());
  HelpPanel = BuildHelpPanel();
  Splitter->addWidget(HelpPanel);
  // The help lines are long: they get nearly half the width.
  Splitter->setSizes({440, 400});

  auto* okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("OKButton"));
  okButton->setDefault(true);
  auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("CancelButton"));
  auto* applyButton = new QPushButton(QStringLiteral("Apply"), this);
  applyButton->setObjectName(QStringLiteral("ApplyButton"));
  // OK is Apply followed by closing. Apply alone leaves the window open, so several key
  // combinations can be edited and written one after the other.
  connect(okButton, &QPushButton::clicked, this, [this] {
    ApplyButtonClick();
    accept();
  });
  // Cancel drops what is in the controls, but values written by an earlier Apply stay in the file.
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(applyButton, &QPushButton::clicked, this, &TMacrosSetupForm::ApplyButtonClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  buttons->addWidget(applyButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Splitter, 1);
  layout->addLayout(buttons);
}

QWidget* TMacrosSetupForm::BuildEditPanel()
{
  auto* panel = new QWidget(this);
  InfoLabel = new QLabel(QStringLiteral("Button caption"), panel);
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  ButtonCaptionEdit = new QLineEdit(panel);
  ButtonCaptionEdit->setObjectName(QStringLiteral("ButtonCaptionEdit"));
  FontButton = new TColorButtonQZ(panel);
  FontButton->setObjectName(QStringLiteral("FontButton"));
  FontButton->setText(QStringLiteral("Font/color"));
  FontButton->setToolTip(QStringLiteral("Left click - set Font, RIght click - set Color"));
  FontButton->setMinimumWidth(90);
  FontButton->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right click does not raise clicked; it arrives as a context menu request, which the custom
  // policy above turns into a signal. Both end in the same handler.
  connect(FontButton, &QPushButton::clicked, this, [this] { FontButtonMouseDown(Qt::LeftButton); });
  connect(FontButton, &QWidget::customContextMenuRequested, this, [this] { FontButtonMouseDown(Qt::RightButton); });
  WithKeyLabel = new QLabel(QStringLiteral("with key"), panel);
  WithKeyLabel->setObjectName(QStringLiteral("WithKeyLabel"));
  ShiftKeyComboBox = new QComboBox(panel);
  ShiftKeyComboBox->setObjectName(QStringLiteral("ShiftKeyComboBox"));
  ShiftKeyComboBox->addItems(
      {QStringLiteral("None"), QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Shift")});
  // Before the first show a change of index loads nothing, since showEvent does the first load
  // itself. Afterwards a change replaces the contents of the enabled controls, and edits not yet
  // applied are dropped.
  connect(ShiftKeyComboBox, &QComboBox::currentIndexChanged, this, [this] {
    if (FShown) {
      LoadVariant();
    }
  });
  MacrosMemo = new QPlainTextEdit(panel);
  MacrosMemo->setObjectName(QStringLiteral("MacrosMemo"));
  MacrosMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  MacrosMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MacrosMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MacrosMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(MacrosMemo, &QWidget::customContextMenuRequested, this, &TMacrosSetupForm::MemoContextMenu);

  auto* top = new QHBoxLayout;
  top->addWidget(InfoLabel);
  top->addWidget(ButtonCaptionEdit, 1);
  top->addWidget(FontButton);
  top->addWidget(WithKeyLabel);
  top->addWidget(ShiftKeyComboBox);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(MacrosMemo, 1);
  return panel;
}

QWidget* TMacrosSetupForm::BuildHelpPanel()
{
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("HelpPanel"));
  MacrosCategoryComboBox = new QComboBox(panel);
  MacrosCategoryComboBox->setObjectName(QStringLiteral("MacrosCategoryComboBox"));
  MacrosCategoryComboBox->addItems(MacroCategories());
  // Connected after the items are added: the first item already changes the current index, and
  // FillHelpList would then use MacrosListBox before it exists.
  connect(MacrosCategoryComboBox, &QComboBox::currentIndexChanged, this, &TMacrosSetupForm::FillHelpList);
  InfoLabel2 = new QLabel(QStringLiteral("Dubble click - to insert macros"), panel);
  InfoLabel2->setObjectName(QStringLiteral("InfoLabel2"));
  MacrosListBox = new QListWidget(panel);
  MacrosListBox->setObjectName(QStringLiteral("MacrosListBox"));
  connect(MacrosListBox, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* Item) { InsertHelpLine(MacrosListBox->row(Item)); });
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MacrosCategoryComboBox);
  layout->addWidget(InfoLabel2);
  layout->addWidget(MacrosListBox, 1);
  return panel;
}

void TMacrosSetupForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  // The set-up below runs on the first show; a later one must not reload and overwrite edits in
  // progress.
  if (FShown) {
    return;
  }
  // The help panel goes when the caller hid the category list.
  const bool categoriesHidden = MacrosCategoryComboBox->isHidden();
  if (TQZIniFile* view = ViewIniFile()) {
    SaveRestoreFormState(this, view, fsaCreate, {});
  }
  // This may hide the category box too, which is why the caller's choice was noted beforehand: for
  // "Tune", "Pause" and "TX" the help panel itself stays. It must also run before LoadVariant,
  // which would otherwise replace the fixed captions with stored ones.
  AdaptToIdent();
  if (categoriesHidden) {
    HelpPanel->hide();
  }
  FShown = true;
  LoadVariant();
  FillHelpList();
}

// Counterpart of the fsaCreate call in showEvent, on the same view file; without a view file both
// are passed over.
void TMacrosSetupForm::closeEvent(QCloseEvent* Event)
{
  if (TQZIniFile* view = ViewIniFile()) {
    SaveRestoreFormState(this, view, fsaDestroy, {});
  }
  QDialog::closeEvent(Event);
}

// Fits the controls to idents with a fixed role, compared with case. All six lose the key choice;
// "ESC" loses nothing else. "Tune" and "Pause" keep caption, font and colour but have no text,
// "TX" keeps just its font, and "CQ" and "AutoCQ" keep font and text.
void TMacrosSetupForm::AdaptToIdent()
{
  const bool fixedKey = FIdent == QLatin1String("ESC") || FIdent == QLatin1String("Tune") ||
                        FIdent == QLatin1String("Pause") || FIdent == QLatin1String("TX") ||
                        FIdent == QLatin1String("CQ") || FIdent == QLatin1String("AutoCQ");
  WithKeyLabel->setVisible(!fixedKey);
  ShiftKeyComboBox->setVisible(!fixedKey);
  if (FIdent == QLatin1String("Tune") || FIdent == QLatin1String("Pause")) {
    MacrosCategoryComboBox->hide();
    DisableMemo();
  } else if (FIdent == QLatin1String("TX")) {
    ButtonCaptionEdit->setText(QStringLiteral("TX"));
    ButtonCaptionEdit->setEnabled(false);
    SetFontOnly(QStringLiteral("Font"));
    MacrosCategoryComboBox->hide();
    DisableMemo();
  } else if (FIdent == QLatin1String("CQ") || FIdent == QLatin1String("AutoCQ")) {
    ButtonCaptionEdit->setText(QStringLiteral("CQ"));
    ButtonCaptionEdit->setEnabled(false);
    InfoLabel->setEnabled(false);
    SetFontOnly(QStringLiteral("Font"));
  }
}

void TMacrosSetupForm::DisableMemo()
{
  GreyOut(MacrosMemo);
  MacrosListBox->setEnabled(false);
}

// Marks the button through its Tag property, which FontOnly reads back. From then on a right click
// does nothing, the button colour is neither loaded nor written, and the font colour is black. The
// tooltip goes because it offers the colour.
void TMacrosSetupForm::SetFontOnly(const QString& Caption)
{
  FontButton->setProperty("Tag", 1);
  FontButton->setText(Caption);
  FontButton->setToolTip(QString());
}

bool TMacrosSetupForm::FontOnly() const
{
  // A property never set converts to 0, so the button offers both font and colour until
  // SetFontOnly is called.
  return FontButton->property("Tag").toInt() == 1;
}

quint32 TMacrosSetupForm::SelectedModifiers() const
{
  const int index = ShiftKeyComboBox->currentIndex();
  // The box index picks the bits: 2, "Alt", gives mkAlt. No selection (-1) counts as no modifier.
  // The bound 4 is the length of ChoiceModifiers, so a new choice needs its entry there and a new
  // bound here.
  return index > 0 && index < 4 ? ChoiceModifiers[index] : 0;
}

// FButtonFont is the value that Apply writes; the button merely previews it. A QFont carries no
// colour, so the colour reaches the button through its palette.
void TMacrosSetupForm::SetButtonFont(const TFontQZ& Font)
{
  FButtonFont = Font;
  FontButton->setFont(FontToQFont(Font));
  QPalette palette = FontButton->palette();
  palette.setColor(QPalette::ButtonText, ColorToQColor(Font.Color));
  FontButton->setPalette(palette);
}

// Fills the enabled controls with the values stored for the chosen key combination;
// ApplyButtonClick is its mirror and must cover the same fields.
void TMacrosSetupForm::LoadVariant()
{
  const quint32 mods = SelectedModifiers();
  if (ButtonCaptionEdit->isEnabled()) {
    ButtonCaptionEdit->setText(ReadMacroCaption(FIniFile, FSection, FIdent, FDefCaption, mods));
  }
  if (MacrosMemo->isEnabled()) {
    QStringList lines;
    ReadMacroText(FIniFile, FSection, FIdent, lines, mods);
    // When no lines are stored, the caller's default text is shown, whichever combination is
    // chosen. It gets into the file once Apply is clicked.
    MacrosMemo->setPlainText(lines.isEmpty() ? FDefMacros : lines.join(QLatin1Char('\n')));
  }
  if (FontButton->isEnabled()) {
    TFontQZ font;
    ReadMacroFont(FIniFile, FSection, FIdent, font, mods);
    if (FontOnly()) {
      // Replaces whatever colour was stored; as part of FButtonFont, black is also what the next
      // Apply writes.
      font.Color = clBlack;
    } else {
      const TColor color = ReadMacroColor(FIniFile, FSection, FIdent, mods);
      FontButton->SetColor(color);
      FontButton->SetOnMouseColor(color);
    }
    SetButtonFont(font);
  }
}

void TMacrosSetupForm::FillHelpList()
{
  MacrosListBox->clear();
  MacrosListBox->addItems(CategoryLines(MacrosCategoryComboBox->currentText()));
}

// Writes the enabled controls under the combination chosen now, saves the file and lets the owner
// window refresh its buttons. Without a file it does nothing.
void TMacrosSetupForm::ApplyButtonClick()
{
  if (FIniFile == nullptr) {
    return;
  }
  const quint32 mods = SelectedModifiers();
  if (ButtonCaptionEdit->isEnabled()) {
    WriteMacroCaption(FIniFile, FSection, FIdent, ButtonCaptionEdit->text(), mods);
  }
  if (MacrosMemo->isEnabled()) {
    const QString text = MacrosMemo->toPlainText();
    // Splitting an empty string would give a list with one empty line, so an empty memo is passed
    // on as a list without lines.
    WriteMacroText(FIniFile, FSection, FIdent, text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')), mods);
  }
  if (FontButton->isEnabled()) {
    WriteMacroFont(FIniFile, FSection, FIdent, FButtonFont, mods);
    if (!FontOnly()) {
      WriteMacroColor(FIniFile, FSection, FIdent, FontButton->Color(), mods);
    }
  }
  FIniFile->SaveIfChanged();
  // The owner is known only as a QWidget, so the method is looked up by name at run time. A window
  // takes part by declaring SetButtonCaption(quint32) as a slot or invokable; others are skipped.
  // It is called after the values are written, so that it can read the new ones.
  if (FOwnerForm != nullptr && FOwnerForm->metaObject()->indexOfMethod("SetButtonCaption(quint32)") >= 0) {
    QMetaObject::invokeMethod(FOwnerForm, "SetButtonCaption", Q_ARG(quint32, 0));
  }
}

void TMacrosSetupForm::InsertHelpLine(int Row)
{
  const QListWidgetItem* item = MacrosListBox->item(Row);
  // A row outside the list yields a null item.
  if (item == nullptr || !MacrosMemo->isEnabled()) {
    return;
  }
  QTextCursor cursor = MacrosMemo->textCursor();
  const int position = cursor.position();
  cursor.insertText(InsertedText(item->text()));
  // The caret returns to where it stood before the insertion, so the next text lands in front of
  // this one: "[CALL]" and then "[NAME]" give "[NAME][CALL]".
  cursor.setPosition(position);
  // textCursor returned a copy: inserting through it changes the document, but the caret position
  // set on it takes effect only when it is handed back.
  MacrosMemo->setTextCursor(cursor);
}

// A right click chooses the button colour, a left click the font and then its colour. Both change
// the button alone; the file waits for Apply.
void TMacrosSetupForm::FontButtonMouseDown(Qt::MouseButton Button)
{
  if (Button == Qt::RightButton) {
    if (FontOnly()) {
      return;
    }
    const QColor color = QColorDialog::getColor(ColorToQColor(FontButton->Color()), this);
    if (color.isValid()) {
      FontButton->SetColor(QColorToColor(color));
      FontButton->SetOnMouseColor(QColorToColor(color));
    }
    return;
  }
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, FontToQFont(FButtonFont), this);
  if (!ok) {
    return;
  }
  // A QFont holds neither colour nor charset, so both are carried over from the current font.
  TFontQZ chosen = FontFromQFont(font, FButtonFont.Color, FButtonFont.Charset);
  if (!FontOnly()) {
    const QColor color = QColorDialog::getColor(ColorToQColor(FButtonFont.Color), this, QStringLiteral("Font color"));
    // Cancelling the colour dialog gives an invalid colour; the new font is still taken, with its
    // former colour.
    if (color.isValid()) {
      chosen.Color = QColorToColor(color);
    }
  }
  SetButtonFont(chosen);
}

void TMacrosSetupForm::MemoContextMenu(const QPoint& Pos)
{
  // The menu may live on the stack because exec returns only after it has closed.
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("Copy"));
  copy->setObjectName(QStringLiteral("CopyMenu"));
  connect(copy, &QAction::triggered, MacrosMemo, &QPlainTextEdit::copy);
  QAction* paste = menu.addAction(QStringLiteral("Paste"));
  paste->setObjectName(QStringLiteral("PasteMenu"));
  connect(paste, &QAction::triggered, MacrosMemo, &QPlainTextEdit::paste);
  QAction* path = menu.addAction(QStringLiteral("Insert filename"));
  path->setObjectName(QStringLiteral("PathToFileMenu"));
  connect(path, &QAction::triggered, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this);
    if (!file.isEmpty()) {
      MacrosMemo->insertPlainText(file);
    }
  });
  menu.exec(MacrosMemo->mapToGlobal(Pos));
}
