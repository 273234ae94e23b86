/*
 * Runs the window for digital modes: receive and transmit panes, a row of QSO data, macro buttons,
 * a clickable status bar and the MMVARI strip. FTerminal makes the operating decisions; the window
 * passes keys and clicks to it and serves as the view through which it reaches fields, panes and
 * status panels. Two small adapters present the panes to the terminal code as plain text
 * interfaces. Showing the window makes digital operation active and closing it ends that, while
 * the engine is closed at the latest in the destructor. The constructor's order matters: controls
 * and menus, adapters, terminal, strip, stored settings, macro buttons.
 */
#include "digital/gui/DigitalForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/PropertyPersistence.h"
#include "Utils/StringUtils.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/ColorButtonQZ.h"
#include "controls/gui/EditQZ.h"
#include "digital/MMVARIEngine.h"
#include "digital/gui/MMVARIStrip.h"
#include "refdata/CallSignHelpers.h"
#include "station/MacroSettings.h"
#include "station/Macros.h"
#include "station/gui/MacroButtons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDateTime>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString FormSection = QStringLiteral("DigitalForm");
const QString MacrosSection = QStringLiteral("DigitalMacros");
constexpr int StatusPanelCount = 12;
// The QSO entry's key handler takes the platform's key codes.
constexpr int VK_RETURN = 13;
constexpr int VK_OEM_3 = 192;

const char* const StatusTexts[StatusPanelCount] = {"Time", "Mode", "Speed", "S/N", "Vol",    "dFreq",
                                                   "RX",   "AFC",  "NET",   "ATC", "Active", ""};
// Shares of the status bar's width, in tenths of a per cent.
const int StatusShares[StatusPanelCount] = {92, 130, 130, 107, 40, 67, 67, 67, 67, 67, 165, 1};

// Rows is how many rows of twelve buttons exist and VisibleRows how many show at once: 10 and 3
// mean 120 buttons with 36 in view.
struct TButtonsLayout {
  const char* Caption;
  int Rows;
  int VisibleRows;
};
// A menu item carries its index into this table, so the order must match the names array in
// CreateMenus.
const TButtonsLayout ButtonLayouts[] = {{"12 Buttons", 1, 1},
                                        {"36 buttons", 3, 3},
                                        {"120 Buttons (3 Row)", 10, 3},
                                        {"120 Buttons (4 Row)", 10, 4},
                                        {"120 Buttons (5 Row)", 10, 5}};

// The part before the dot is an object name and the part after it a property. Renaming a control
// with setObjectName therefore cuts it off from its stored value. Note that the receive pane is
// stored as "RxWindowMain", spelt differently from the member.
const QStringList& DigitalFormPropList()
{
  static const QStringList list = {QStringLiteral("MacrosPanel.Height"),
                                   QStringLiteral("AlignEdit.Value"),
                                   QStringLiteral("BPF0Button.Down"),
                                   QStringLiteral("BPF1Button.Down"),
                                   QStringLiteral("BPF2Button.Down"),
                                   QStringLiteral("BPF3Button.Down"),
                                   QStringLiteral("NotShowFreqMenu.Checked"),
                                   QStringLiteral("NotUseCarrierFreqMenu.Checked"),
                                   QStringLiteral("SquaredViewMenu.Checked"),
                                   QStringLiteral("LogarifmicViewMenu.Checked"),
                                   QStringLiteral("MaxSignalViewMenu.Checked"),
                                   QStringLiteral("ViewRXTXPanelMenu.Checked"),
                                   QStringLiteral("ViewBPFPanelMenu.Checked"),
                                   QStringLiteral("ViewCarrierPanelMenu.Checked"),
                                   QStringLiteral("ViewFFTPanelMenu.Checked"),
                                   QStringLiteral("RxWindowMain.Font"),
                                   QStringLiteral("TxWindow.Font"),
                                   QStringLiteral("RxWindowMain.Color"),
                                   QStringLiteral("TxWindow.Color"),
                                   QStringLiteral("Buttons12_Menu.Checked"),
                                   QStringLiteral("Buttons36_Menu.Checked"),
                                   QStringLiteral("Buttons120_3_Menu.Checked"),
                                   QStringLiteral("Buttons120_4_Menu.Checked"),
                                   QStringLiteral("Buttons120_5_Menu.Checked"),
                                   QStringLiteral("ColorSelectForCallMenu.Checked"),
                                   QStringLiteral("DefBkColorForCallMenu.Checked"),
                                   QStringLiteral("ClearSelDblClickMenu.Checked"),
                                   QStringLiteral("SelectOwnCallMenu.Checked"),
                                   QStringLiteral("UnderlineSelectForCallMenu.Checked")};
  return list;
}

// Returns a reference to the pointer itself, so the constructor and destructor can set it. It is
// null while no window exists.
TDigitalForm*& DigitalFormInstance()
{
  static TDigitalForm* form = nullptr;
  return form;
}

// The key of a macro button: "F" and the part of its name after
// "MacrosButton_".
QString MacroKey(const TColorButtonQZ* Button)
{
  // "MacrosButton_5" gives "F5" and "MacrosButton_2_5" gives "F2_5". These are the keys under
  // which the macros file is read, so the button names decide which macro a button has.
  return QLatin1Char('F') + Button->objectName().mid(int(qstrlen("MacrosButton_")));
}

}  // namespace

// ---- The panes as the terminal sees them

class TDigitalForm::TEditTxText : public TTxText {
public:
  // The sent colour is held by reference to the window's member, so a newly chosen colour applies
  // to the next text marked as sent without rebuilding the adapter.
  TEditTxText(TEditQZ& Edit, const QColor& SentColor) : FEdit(Edit), FSentColor(SentColor) {}
  QString Text() const override { return FEdit.Text(); }
  void Replace(int Pos, int Length, const QString& Text) override
  {
    FEdit.InsertStringPos(Text, Pos, Pos + Length, false, false);
  }
  void Clear() override
  {
    // The border of the protected text goes back to the start first, so nothing counts as sent
    // when the pane is emptied.
    FEdit.SetReadOnlyPos(0);
    FEdit.ClearAll();
  }
  int ReadOnlyPos() const override { return FEdit.ReadOnlyPos(); }
  // Moves the border between sent and unsent text and restyles the stretch it crosses. From 10 to
  // 14 the text between becomes underlined in the sent colour; from 14 back to 10 the same stretch
  // returns to the pane's normal look.
  void SetReadOnlyPos(int Value, int SentFrom) override
  {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The smaller position comes first whichever way the border moves, so the range given to
    // SetFontXY runs forwards.
    FEdit.StringListAttr().TextPosToXY(std::min(SentFrom, Value), x1, y1);
    FEdit.StringListAttr().TextPosToXY(std::max(SentFrom, Value), x2, y2);
    const bool sent = Value > SentFrom;
    FEdit.SetFontXY(x1, y1, x2, y2, sent ? FSentColor : FEdit.FontColor(), FEdit.Color(),
                    sent ? TFontStyles(fsUnderline) : TFontStyles(0));
    FEdit.SetReadOnlyPos(Value);
  }
  int Caret() const override { return FEdit.TextPosition(); }
  void SetCaret(int Value) override { FEdit.SetTextPosition(Value); }

private:
  TEditQZ& FEdit;
  const QColor& FSentColor;
};

class TDigitalForm::TEditRxText : public TRxPaneText {
public:
  explicit TEditRxText(TEditQZ& Edit) : FEdit(Edit) {}
  int LineCount() const override { return FEdit.StringListAttr().Count(); }
  void Append(const QString& Text, bool MoveCaret) override { FEdit.AddString(Text, MoveCaret); }
  void DeleteFirstLine() override { FEdit.DeleteLine(0); }
  void BeginUpdate() override { FEdit.BeginUpdate(); }
  void EndUpdate() override { FEdit.EndUpdate(); }
  // The pane follows new text while it is not scrolled back (Tags is 0), nothing is selected and
  // no mouse button is held in it. Otherwise incoming text would pull the view away from what the
  // user is reading or selecting.
  bool Following(bool KeyMouseDown) const override
  {
    return FEdit.Tags == 0 && FEdit.SelLength() == 0 && !KeyMouseDown;
  }

private:
  TEditQZ& FEdit;
};

// ---- The window

TDigitalForm* DigitalForm()
{
  return DigitalFormInstance();
}

TDigitalForm::TDigitalForm(TMacroContext& Macros, QWidget* Owner, std::unique_ptr<TEngineRadio> Radio,
                           TDigitalTerminalLinks* Links)
    : TCaptionPanelForm(Owner, Qt::Window), FMacros(Macros)
{
  setObjectName(QStringLiteral("DigitalForm"));
  CreateControls();
  CreateMenus();
  // The terminal receives this window as its view and may ask for the panes, so the adapters exist
  // before it is made.
  FTxText = std::make_unique<TEditTxText>(*TxWindow, FSendTextColor);
  FRxText = std::make_unique<TEditRxText>(*RXWindowMain);
  FTerminal = std::make_unique<TDigitalTerminal>(*this, MakeTrxDigitalRadios(), Macros, Links);
  MMVARIStrip = new TMMVARIStrip(*FTerminal, std::move(Radio), this);
  // The strip's TX button acts as a left click on the RX/TX status panel, so both take the same
  // path.
  MMVARIStrip->OnTXButton = [this] { StatusPanelClick(6, Qt::LeftButton); };
  static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, MMVARIStrip);
  // Settings are restored after the menus exist and before CreateMacroButtons, because the
  // restored check mark among the layout items decides how many buttons are built.
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, DigitalFormPropList());
  CreateMacroButtons();
  TxWindow->CursorAftertReadOnlyPos = true;
  DigitalFormInstance() = this;
  DigitalTerminal() = FTerminal.get();
  // The callback relabels the buttons for the given modifier keys. The returned handle is kept so
  // that the destructor can withdraw the callback.
  FMacroButtonWindow = AddMacroButtonWindow([this](quint32 Mods) { SetButtonCaption(Mods); });
  TCaptionPanelForm::SetCaption(FTerminal->Caption());
  resize(760, 460);
}

// The file is asked for at each use and not kept in a member. The result can be null, so code that
// calls methods on it tests it first.
TQZIniFile* TDigitalForm::MacroFile() const
{
  return FMacros.MacroFile(QStringLiteral("DIGITAL"));
}

TDigitalForm::~TDigitalForm()
{
  // The settings are saved first, while the controls and menu items they are read from still
  // exist.
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, DigitalFormPropList());
  RemoveMacroButtonWindow(FMacroButtonWindow);
  // The engine is closed while the strip and panes are still there, since closing can come back to
  // this window through EngineClosing.
  FTerminal->CloseEngine();
  // Engine threads look at the pointers: cleared only after the engine.
  DigitalTerminal() = nullptr;
  DigitalFormInstance() = nullptr;
}

void TDigitalForm::CreateControls()
{
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  MacrosPanel = new QWidget(this);
  MacrosPanel->setObjectName(QStringLiteral("MacrosPanel"));
  MacrosPanel->setMinimumHeight(26);
  layout->addWidget(MacrosPanel);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  RXWindowMain = new TEditQZ(splitter);
  RXWindowMain->setObjectName(QStringLiteral("RxWindowMain"));
  // The user cannot type into the receive pane; its text comes in through TEditRxText.
  RXWindowMain->SetReadOnly(true);
  RXWindowMain->SetWordWrap(true);
  RXWindowMain->SetScrollBars(ssVertical);
  RXWindowMain->SetShowCaret(false);
  TxWindow = new TEditQZ(splitter);
  TxWindow->setObjectName(QStringLiteral("TxWindow"));
  TxWindow->SetWordWrap(true);
  TxWindow->SetWantReturns(true);
  TxWindow->SetScrollBars(ssVertical);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);

  ContinueScrollButton = new QPushButton(QStringLiteral("Continue scroll"), this);
  ContinueScrollButton->hide();
  // Setting Tags to 0 makes the pane count as following again, which undoes what ScrollChanged set
  // when the user scrolled back.
  connect(ContinueScrollButton, &QPushButton::clicked, this, [this] {
    RXWindowMain->Tags = 0;
    RXWindowMain->ScrollToBottom();
    RXWindowMain->ScrollToLeft();
    ContinueScrollButton->hide();
  });
  layout->addWidget(ContinueScrollButton);
  CreateDataRow();
  layout->addWidget(Panel2);
  layout->addWidget(CreateStatusBar());

  RXWindowMain->OnChangeLine = [this](TEditQZ* Sender, int Index) { RXWindowMainChangeLine(Sender, Index); };
  RXWindowMain->OnFirstVisibleLineChange = [this](TEditQZ*) { ScrollChanged(); };
  RXWindowMain->OnMouseDown = [this](TEditQZ*, QMouseEvent* Event) {
    // A double click arrives through the same handler as a press. It does not set KeyMouseDown,
    // which marks a plain left press that may become a selection.
    if (Event->type() == QEvent::MouseButtonDblClick) {
      const Qt::KeyboardModifiers mods = Event->modifiers();
      RxDoubleClick(mods & Qt::ControlModifier, mods & Qt::AltModifier, Event->globalPosition().toPoint());
    } else if (Event->button() == Qt::LeftButton) {
      KeyMouseDown = true;
    }
  };
  // Releasing the left button over a selection offers the copy menu. Qt sends a release after a
  // double click too, and FWasDblClick makes that one pass without opening a second menu over what
  // the double click has already done.
  RXWindowMain->OnMouseUp = [this](TEditQZ*, QMouseEvent* Event) {
    KeyMouseDown = false;
    const QString selection = RXWindowMain->SelText().trimmed();
    if (selection.isEmpty() || FWasDblClick || Event->button() != Qt::LeftButton) {
      FWasDblClick = false;
      return;
    }
    LastSelText = selection;
    FillCopyToMenu();
    CopyToMenu->popup(Event->globalPosition().toPoint());
  };
}

void TDigitalForm::CreateDataRow()
{
  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* row = new QHBoxLayout(Panel2);
  row->setContentsMargins(0, 0, 0, 0);
  const char* const labels[] = {"Callsign:", "Name:", "QTH:", "RST-S:", "RST-R:"};
  const int stretches[] = {3, 3, 3, 1, 1};
  const int minimumWidths[] = {90, 80, 80, 36, 36};
  for (int i = 0; i < 5; ++i) {
    row->addWidget(new QLabel(QString::fromLatin1(labels[i]), Panel2));
    DataEdits[size_t(i)] = new QLineEdit(Panel2);
    // The numbers go up in twos from 2: the call edit is Panel2Control2, which is where its change
    // handler has its name from, and the last report is Panel2Control10.
    DataEdits[size_t(i)]->setObjectName(QStringLiteral("Panel2Control%1").arg(2 * i + 2));
    DataEdits[size_t(i)]->installEventFilter(this);
    DataEdits[size_t(i)]->setMinimumWidth(minimumWidths[i]);
    row->addWidget(DataEdits[size_t(i)], stretches[i]);
  }
  DataEdits[dfCall]->setMaxLength(20);
  connect(DataEdits[dfCall], &QLineEdit::textChanged, this, [this] {
    // FSettingField is true while SetField fills the edit, so text coming from the terminal does
    // not run the handler meant for text put in at the window.
    if (!FSettingField) {
      Panel2Control2Change();
    }
  });
  // Name, QTH and the reports follow into the QSO entry window.
  for (int i = dfName; i <= dfRSTR; ++i) {
    // The textEdited signal comes from typing and not from setText, so values filled in by the
    // program are not sent back. An edit in one field sends all four, and the field names here
    // must keep the order of the enumeration from dfName to dfRSTR.
    connect(DataEdits[size_t(i)], &QLineEdit::textEdited, this, [this] {
      const char* const fields[] = {"Name", "QTH", "RSTS", "RSTR"};
      for (int field = dfName; field <= dfRSTR; ++field) {
        emit FTerminal->EntryFieldPicked(QString::fromLatin1(fields[field - dfName]), DataEdits[size_t(field)]->text(),
                                         false);
      }
    });
  }
  QSOButton = new QPushButton(QStringLiteral("QSO"), Panel2);
  auto* clear = new QPushButton(QStringLiteral("Clear"), Panel2);
  auto* clearRx = new QPushButton(QStringLiteral("Clear RX"), Panel2);
  auto* clearTx = new QPushButton(QStringLiteral("Clear TX"), Panel2);
  clearRx->setToolTip(QStringLiteral("Clear RX window"));
  clearTx->setToolTip(QStringLiteral("Clear TX window"));
  for (QPushButton* button : {QSOButton, clear, clearRx, clearTx}) {
    // Clicking these buttons leaves the keyboard focus where it was, so the operator can go on
    // typing.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(button);
  }
  connect(QSOButton, &QPushButton::clicked, this, [this] { FTerminal->QSOClick(); });
  connect(clear, &QPushButton::clicked, this, [this] {
    for (QLineEdit* edit : DataEdits) {
      edit->clear();
    }
    DataEdits[dfCall]->setFocus();
  });
  connect(clearRx, &QPushButton::clicked, this, [this] { ClearRxPane(); });
  // The transmit pane is not cleared directly: the request goes to the terminal as a move of the
  // transmit position to the start.
  connect(clearTx, &QPushButton::clicked, this, [this] { FTerminal->SetTxPosition(0); });
}

QWidget* TDigitalForm::CreateStatusBar()
{
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("StatusBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  // The index is the panel number used throughout the window: 0 is the clock, 6 RX/TX, 7 to 9 AFC,
  // NET and ATC, 10 the active state. The labels have no click signal, so the event filter picks
  // up their clicks.
  for (int i = 0; i < StatusPanelCount; ++i) {
    QLabel* panel = new QLabel(QString::fromLatin1(StatusTexts[i]), bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->installEventFilter(this);
    row->addWidget(panel, StatusShares[i]);
    StatusPanels[size_t(i)] = panel;
  }
  // The timer is created stopped; showEvent starts it and closeEvent stops it. The panel reads
  // "Time" until the first tick, one second after the start.
  ClockTimer = new QTimer(this);
  ClockTimer->setInterval(1000);
  connect(ClockTimer, &QTimer::timeout, this,
          [this] { StatusPanels[0]->setText(QDateTime::currentDateTimeUtc().toString(QStringLiteral("hh:mm:ss"))); });
  return bar;
}

void TDigitalForm::CreateMenus()
{
  RxPopupMenu = new QMenu(this);
  RxPopupMenu->addAction(QStringLiteral("Clear RX window"), this, [this] { ClearRxPane(); });
  CreateLookMenuItems();
  RxPopupMenu->addSeparator();
  // Adds a checkable item under an object name that also stands in DigitalFormPropList, so its
  // state is kept. Checked is the state it has before any settings are restored.
  const auto check = [this](const char* Name, const char* Caption, bool Checked) {
    QAction* item = RxPopupMenu->addAction(QString::fromLatin1(Caption));
    item->setObjectName(QString::fromLatin1(Name));
    item->setCheckable(true);
    item->setChecked(Checked);
    return item;
  };
  ColorSelectForCallMenu = check("ColorSelectForCallMenu", "Color select for calls", true);
  DefBkColorForCallMenu = check("DefBkColorForCallMenu", "Use default background color for calls", false);
  UnderlineSelectForCallMenu = check("UnderlineSelectForCallMenu", "Underline calls", false);
  SelectOwnCallMenu = check("SelectOwnCallMenu", "Select own Call", true);
  ClearSelDblClickMenu = check("ClearSelDblClickMenu", "Clear word selection after DblClick", true);
  RxPopupMenu->addSeparator();
  QAction* volume = RxPopupMenu->addAction(QStringLiteral("Setup RX/TX volume control"));
  volume->setEnabled(false);  // no engine of this build drives a mixer
  UpDownMacrosPanelMenu =
      RxPopupMenu->addAction(QStringLiteral("UP/DOWN macros panel"), this, [this] { FlipMacrosPanel(); });
  UpDownMacrosPanelMenu->setObjectName(QStringLiteral("UpDownMacrosPanelMenu"));
  UpDownMacrosPanelMenu->setData(0);
  QMenu* autoCQ = RxPopupMenu->addMenu(QStringLiteral("Auto CQ"));
  autoCQ->addAction(QStringLiteral("Start Auto CQ"), this, [this] { FTerminal->StartAutoCQ(); });
  autoCQ->addAction(QStringLiteral("Stop Auto CQ"), this, [this] { FTerminal->SetAutoCQ(false); });
  autoCQ->addAction(QStringLiteral("Text..."), this, [this] {
    EditMacroButton(this, MacroFile(), MacrosSection, QStringLiteral("AutoCQ"), QStringLiteral("AutoCQ"));
  });
  autoCQ->addAction(QStringLiteral("Delay..."), this, [this] { HotKeys(1000); });
  RxPopupMenu->addAction(QStringLiteral("Set Macros file"), this, [this] {
    // Captions are reloaded only if a file exists and the user really chose one, and they are
    // shown for the state with no modifier keys.
    if (TQZIniFile* file = MacroFile();
        file != nullptr && ChooseMacrosFile(this, *file, QStringLiteral("DigitalMacros"))) {
      SetButtonCaption(0);
    }
  });
  RXWindowMain->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RXWindowMain, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { RxPopupMenu->popup(RXWindowMain->mapToGlobal(At)); });

  TxPopupMenu = new QMenu(this);
  TxPopupMenu->addAction(QStringLiteral("Clear TX window"), this, [this] { FTerminal->SetTxPosition(0); });
  TxPopupMenu->addAction(QStringLiteral("Copy"), this, [this] { TxWindow->CopyToClipboard(); });
  TxPopupMenu->addAction(QStringLiteral("Paste"), this, [this] { TxWindow->PasteFromClipboard(); });
  TxPopupMenu->addAction(QStringLiteral("Paste (Split into groups)"), this, [this] {
    const QString groups = FormatInGroups(QApplication::clipboard()->text(), 5, 10);
    // The range from start to end of the selection is replaced, so pasting over selected text
    // removes it.
    TxWindow->InsertStringPos(groups, TxWindow->SelStart(), TxWindow->SelEnd(), true, true);
  });
  for (const char* command : {"[RX]", "[RXCLEAR]"}) {
    TxPopupMenu->addAction(QStringLiteral("Insert ") + QLatin1String(command), this, [this, command] {
      // Start and end are both the caret, so the command is inserted and nothing is replaced. The
      // captured pointer refers to a string literal, which outlives the menu.
      const int caret = TxWindow->TextPosition();
      TxWindow->InsertStringPos(QLatin1String(command), caret, caret, true, true);
    });
  }
  // The window sees its keys first; the pane binds no clipboard keys itself.
  RXWindowMain->OnKeyDown = [this](TEditQZ*, int& Key, Qt::KeyboardModifiers Shift) { PreviewKey(Key, Shift); };
  TxWindow->OnKeyDown = [this](TEditQZ* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    // The window's own keys come first, and PreviewKey has already set Key to 0 for them. The
    // clipboard keys below are cleared in the same way, so the pane does not act on them a second
    // time.
    if (PreviewKey(Key, Shift)) {
      return;
    }
    const bool ctrl = Shift & Qt::ControlModifier;
    if ((ctrl && Key == Qt::Key_Insert) || (ctrl && Key == Qt::Key_C)) {
      Sender->CopyToClipboard();
      Key = 0;
    } else if (((Shift & Qt::ShiftModifier) && Key == Qt::Key_Insert) || (ctrl && Key == Qt::Key_V)) {
      Sender->PasteFromClipboard();
      Key = 0;
    }
  };
  TxWindow->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TxWindow, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { TxPopupMenu->popup(TxWindow->mapToGlobal(At)); });

  CopyToMenu = new QMenu(this);
  ButtonsGroup = new QActionGroup(this);
  auto* panelMenu = new QMenu(this);
  const char* const names[] = {"Buttons12_Menu", "Buttons36_Menu", "Buttons120_3_Menu", "Buttons120_4_Menu",
                               "Buttons120_5_Menu"};
  // An action group is exclusive by default, so checking one layout unchecks the others. The first
  // is preset in case no stored choice is restored.
  for (int i = 0; i < 5; ++i) {
    QAction* item = panelMenu->addAction(QString::fromLatin1(ButtonLayouts[i].Caption));
    item->setObjectName(QString::fromLatin1(names[i]));
    item->setCheckable(true);
    item->setChecked(i == 0);
    item->setData(i);
    ButtonsGroup->addAction(item);
  }
  // The signal comes from the user choosing an item, not from setChecked. Restoring the settings
  // therefore builds no buttons, and the constructor has to call CreateMacroButtons itself.
  connect(ButtonsGroup, &QActionGroup::triggered, this, [this] { CreateMacroButtons(); });
  MacrosPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(MacrosPanel, &QWidget::customContextMenuRequested, this,
          [this, panelMenu](const QPoint& At) { panelMenu->popup(MacrosPanel->mapToGlobal(At)); });
}

// Builds the buttons anew for the checked layout, names them so that MacroKey can find their
// macros, and fills in their captions. It runs at start and after each choice in the layout menu.
void TDigitalForm::CreateMacroButtons()
{
  const int layoutIndex = ButtonsGroup->checkedAction() ? ButtonsGroup->checkedAction()->data().toInt() : 0;
  const TButtonsLayout& shape = ButtonLayouts[layoutIndex];
  // Assigning the new object destroys the previous one, so pointers to earlier buttons must not be
  // kept across this call.
  MacrosButtons = std::make_unique<TColorButtonsQZ>(MacrosPanel);
  // The key is worked out from the button's name at the moment of the click, which is why the
  // names can be given in the loop below. The modifier keys are read at that moment too. A right
  // press edits the macro instead of sending it.
  MacrosButtons->CreateButtons(
      12, shape.Rows, shape.VisibleRows, 4,
      [this](TColorButtonQZ* Sender) { FTerminal->MacroButtonClick(MacroKey(Sender), GetModifierKeysState()); },
      [this](TColorButtonQZ* Sender, QMouseEvent* Event) {
        if (Event->button() == Qt::RightButton) {
          EditMacroButton(this, MacroFile(), MacrosSection, MacroKey(Sender), MacroKey(Sender));
          SetButtonCaption(0);
        }
      });
  for (int i = 0; i < 12 * shape.Rows; ++i) {
    TColorButtonQZ* button = MacrosButtons->GetButton(i);
    // The first row has no row number: index 4 is "MacrosButton_5", while index 16 gives row 2 and
    // 16 % 12 + 1 = 5, so "MacrosButton_2_5".
    const int row = i / 12 + 1;
    button->setObjectName(row == 1 ? QStringLiteral("MacrosButton_%1").arg(i + 1)
                                   : QStringLiteral("MacrosButton_%1_%2").arg(row).arg(i % 12 + 1));
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
  }
  // Room for the rows in view, not for all of them: 3 visible rows out of 10 ask for 84 pixels.
  MacrosPanel->setMinimumHeight(28 * shape.VisibleRows);
  SetButtonCaption(0);
}

// Shows caption, colour and font of the macros that belong to the given modifier keys, reading
// them from the macros file each time. It is also the way to refresh the buttons after a macro or
// the file has changed.
void TDigitalForm::SetButtonCaption(quint32 ShiftState)
{
  const TQZIniFile* file = MacroFile();
  for (int i = 0; i < 12 * MacrosButtons->Rows(); ++i) {
    TColorButtonQZ* button = MacrosButtons->GetButton(i);
    const QString key = MacroKey(button);
    // Buttons of the first row fall back on their key, such as "F5", as caption; those of further
    // rows fall back on an empty one.
    button->setText(ReadMacroCaption(file, MacrosSection, key, i < 12 ? key : QString(), ShiftState));
    const TColor color = ReadMacroColor(file, MacrosSection, key, ShiftState);
    button->SetColor(color);
    // The hover colour is set to the same value, so a button keeps its macro's colour under the
    // mouse.
    button->SetOnMouseColor(color);
    TFontQZ font;
    ReadMacroFont(file, MacrosSection, key, font, ShiftState);
    button->setFont(FontToQFont(font));
  }
}

// ---- TDigitalView

TTxText& TDigitalForm::TxText()
{
  return *FTxText;
}

void TDigitalForm::SetStatusText(int Panel, const QString& Text)
{
  if (Panel < 0 || Panel >= StatusPanelCount) {
    return;
  }
  QLabel* panel = StatusPanels[size_t(Panel)];
  panel->setText(Text);
  if (Panel == 6) {
    // The text itself carries the state. StatusPanelClick compares this panel with "TX" as well,
    // so the wording must stay the same in both places.
    panel->setStyleSheet(Text == QLatin1String("TX") ? QStringLiteral("font-weight: bold; background: red")
                                                     : QStringLiteral("font-weight: bold"));
  } else if (Panel >= 7 && Panel <= 9) {
    // AFC, NET and ATC in bold on sky blue, teal and money green while on.
    const char* const colours[] = {"rgb(166, 202, 240)", "rgb(0, 128, 128)", "rgb(192, 220, 192)"};
    // A leading asterisk in the text means switched on. The colour is picked by Panel - 7, so
    // panel 8 takes the second, and without the asterisk the style is removed.
    panel->setStyleSheet(Text.startsWith(QLatin1Char('*'))
                             ? QStringLiteral("font-weight: bold; background: ") + QLatin1String(colours[Panel - 7])
                             : QString());
  }
  // Every report of the engine shows in the strip too.
  MMVARIStrip->Refresh();
}

void TDigitalForm::ShowActive(bool Active)
{
  QLabel* panel = StatusPanels[10];
  panel->setText(Active ? QStringLiteral("Active") : QStringLiteral("not Active"));
  panel->setStyleSheet(Active ? QStringLiteral("font-weight: bold; background: red")
                              : QStringLiteral("background: rgb(128, 128, 128)"));
}

QString TDigitalForm::Field(TTerminalField Which) const
{
  return DataEdits[size_t(Which)]->text();
}

void TDigitalForm::SetField(TTerminalField Which, const QString& Text)
{
  // The flag is up only around setText, whose change signal is handled before the call returns.
  FSettingField = true;
  DataEdits[size_t(Which)]->setText(Text);
  FSettingField = false;
}

void TDigitalForm::ClearRxPane()
{
  RXWindowMain->ClearAll();
  RXWindowMain->Tags = 0;
  ContinueScrollButton->hide();
}

void TDigitalForm::EngineOpened(TDigitalEngine& Engine)
{
  // The strip works with the MMVARI engine alone; with an engine of another type it stays
  // unattached, and its Engine() has to be tested before use.
  if (auto* mmvari = dynamic_cast<TMMVARIEngine*>(&Engine)) {
    MMVARIStrip->Attach(*mmvari);
  }
}

void TDigitalForm::EngineClosing(TDigitalEngine& Engine)
{
  Q_UNUSED(Engine);
  MMVARIStrip->Detach();
}

void TDigitalForm::SpectrumDialChanged()
{
  if (MMVARIStrip->Engine() != nullptr) {
    MMVARIStrip->ShowDial();
  }
}

void TDigitalForm::AddCharToRXWindow(const QString& Text)
{
  // The scroll handler is taken off while text is added. Otherwise the pane's own scrolling would
  // run ScrollChanged, which calls the same append function again from inside this one and could
  // mark the pane as scrolled back.
  const auto handler = std::exchange(RXWindowMain->OnFirstVisibleLineChange, nullptr);
  ::AddCharToRXWindow(*FRxText, Text, false, KeyMouseDown);
  RXWindowMain->OnFirstVisibleLineChange = handler;
}

// ---- Receive pane

TCallMarkOptions TDigitalForm::MarkOptions() const
{
  // The menu is read at each call, so a changed check mark shows on the next line that changes;
  // lines already coloured stay as they are.
  TCallMarkOptions options;
  options.ColorSelectForCall = ColorSelectForCallMenu->isChecked();
  options.DefBkColorForCall = DefBkColorForCallMenu->isChecked();
  options.UnderlineSelectForCall = UnderlineSelectForCallMenu->isChecked();
  options.SelectOwnCall = SelectOwnCallMenu->isChecked();
  return options;
}

// Colours the callsigns in a receive line whenever that line changes, so a line still growing is
// worked through again with each addition.
void TDigitalForm::RXWindowMainChangeLine(TEditQZ* Sender, int Index)
{
  const QString line = Sender->GetStrings(Index);
  if (line.isEmpty()) {
    return;
  }
  const TCallMarkOptions options = MarkOptions();
  const QString own = MyData.GetCallsign();
  const QString band = FTerminal->Radios().BandTx();
  const QString mode = FTerminal->Radios().ModeName();
  Sender->BeginUpdate();
  // The whole line goes back to the plain style first. A word marked a moment ago may have grown
  // into something else, and its old marking would otherwise stay.
  Sender->SetFontForLine(Index, Sender->FontColor(), Sender->Color(), 0);
  for (const TCallWord& word : FindCallWords(line)) {
    const TCallStyle style = CallWordStyle(word.Call, options, own, band, mode);
    if (style.Apply) {
      // Last is the word's final character, while the range ends one after it, hence the + 1. An
      // invalid colour in the style stands for the pane's own.
      Sender->SetFontXY(word.First, Index, word.Last + 1, Index,
                        style.FontColor.isValid() ? style.FontColor : Sender->FontColor(),
                        style.BkColor.isValid() ? style.BkColor : Sender->Color(), style.Styles);
    }
    // Each call word found is reported to the terminal, also when the options give it no style.
    FTerminal->CallMarked(word.Call);
  }
  Sender->EndUpdate();
}

void TDigitalForm::ScrollChanged()
{
  TEditQZ& pane = *RXWindowMain;
  const int lines = pane.StringListAttr().Count();
  // Scrolled back means that lines remain below the view. With 100 lines and 20 in view, a first
  // line of 70 gives 90 < 100 and the button appears; at 80 the end is reached and it goes away. A
  // text that fits the pane does not count.
  const bool scrolledBack =
      lines > pane.VisibleLineCount() && pane.FirstVisibleLine() + pane.VisibleLineCount() < lines;
  pane.Tags = scrolledBack ? -1 : 0;
  ContinueScrollButton->setVisible(scrolledBack);
  if (!scrolledBack) {
    ::AddCharToRXWindow(*FRxText, QString(), true, KeyMouseDown);
  }
}

void TDigitalForm::RxDoubleClick(bool Ctrl, bool Alt, const QPoint& At)
{
  const QString selection = RXWindowMain->SelText().trimmed();
  // The modifiers, the form of the word and an open contest window together select one action, so
  // a word that is a valid call can be treated differently from other text.
  switch (DblClickAction(Ctrl, Alt, IsValidCall(selection, QString()), FTerminal->ContestWindowOpen())) {
    case dcaNextCall:
      emit FTerminal->NextCallPicked(selection);
      break;
    case dcaCall:
      // Uses setText directly and not SetField, so the change handler of the call edit runs as it
      // does for a typed call.
      DataEdits[dfCall]->setText(selection);
      DataEdits[dfCall]->end(false);
      break;
    case dcaContestCall:
      emit FTerminal->ContestCallPicked(selection);
      break;
    case dcaQTH:
      DataEdits[dfQTH]->setText(selection);
      break;
    case dcaReceivedNr:
      emit FTerminal->ReceivedNrPicked(TrailingNrChars(selection));
      break;
    case dcaCopyToPopup:
      LastSelText = selection;
      FillCopyToMenu();
      CopyToMenu->popup(At);
      break;
    case dcaNothing:
      break;
  }
  // By now the word has been handed on or kept in LastSelText, so clearing the selection does not
  // lose it. It also lets the pane follow new text again.
  if (ClearSelDblClickMenu->isChecked()) {
    RXWindowMain->ClearSelection();
  }
  // Tells the mouse release that follows to leave the copy menu closed.
  FWasDblClick = true;
}

// Rebuilt before each showing, because the items depend on the contest window: "Receive Nr" when
// it is open, "Name" and "QTH" when it is not.
void TDigitalForm::FillCopyToMenu()
{
  CopyToMenu->clear();
  const bool contestOpen = FTerminal->ContestWindowOpen();
  QStringList items = {QStringLiteral("Call")};
  items << (contestOpen ? QStringList{QStringLiteral("Receive Nr")}
                        : QStringList{QStringLiteral("Name"), QStringLiteral("QTH")});
  items << QStringLiteral("RSTR") << QStringLiteral("State") << QStringLiteral("County") << QStringLiteral("Via")
        << QStringLiteral("Locator") << QStringLiteral("IOTA") << QStringLiteral("Info")
        << QStringLiteral("Next call (QSOEntry window)") << QStringLiteral("Copy to Clipboard");
  for (const QString& item : items) {
    // The caption doubles as the command that CopyTo compares, so a changed caption must be
    // changed there too.
    CopyToMenu->addAction(item, this, [this, item] { CopyTo(item); });
  }
}

void TDigitalForm::CopyTo(const QString& Item)
{
  const QString text = LastSelText.trimmed();
  const auto entryField = [&](const char* Field, bool Append) {
    emit FTerminal->EntryFieldPicked(QString::fromLatin1(Field), text, Append);
  };
  if (Item == QLatin1String("Call")) {
    DataEdits[dfCall]->setText(text.toUpper());
  } else if (Item == QLatin1String("Receive Nr")) {
    emit FTerminal->ReceivedNrPicked(text.toUpper());
  } else if (Item == QLatin1String("Name")) {
    DataEdits[dfName]->setText(CapitalizedWord(text));
  } else if (Item == QLatin1String("QTH")) {
    DataEdits[dfQTH]->setText(CapitalizedWord(text));
  } else if (Item == QLatin1String("RSTR")) {
    DataEdits[dfRSTR]->setText(text);
  } else if (Item == QLatin1String("Locator")) {
    entryField("WWLoc", false);
  } else if (Item == QLatin1String("Info")) {
    // Info is added to what the field holds, while the other entry fields are replaced.
    entryField("Info", true);
  } else if (Item.startsWith(QLatin1String("Next call"))) {
    // The item is recognised by its beginning, since its caption goes on with the name of the
    // window in brackets.
    emit FTerminal->NextCallPicked(text);
  } else if (Item == QLatin1String("Copy to Clipboard")) {
    QApplication::clipboard()->setText(RXWindowMain->SelText());
  } else if (QStringList({"State", "County", "Via", "IOTA"}).contains(Item)) {
    // For these four the caption is also the field's name. The converted text is a temporary that
    // lives until the call has returned.
    entryField(Item.toLatin1().constData(), false);
  }
  RXWindowMain->ClearSelection();
}

// ---- Keys, clicks, life

void TDigitalForm::HotKeys(int IdKey)
{
  // The terminal decides what the id means and is given the delay prompt as a callback, so the
  // dialog stays in the window.
  FTerminal->HotKeys(IdKey, [this] {
    TQZIniFile* file = MacroFile();
    bool ok = false;
    const int current = file != nullptr ? file->ReadInteger(MacrosSection, QStringLiteral("AutoCQInt"), 10) : 10;
    const int delay = QInputDialog::getInt(this, QStringLiteral("AutoCQ delay"),
                                           QStringLiteral("Enter AutoCQ \r\ndelay in sec."), current, 1, 3600, 1, &ok);
    // Cancelling the dialog, or having no macros file, leaves the stored delay unchanged. The
    // dialog itself limits the value to 1 to 3600 seconds.
    if (ok && file != nullptr) {
      file->WriteInteger(MacrosSection, QStringLiteral("AutoCQInt"), delay);
    }
  });
}

bool TDigitalForm::WindowKey(int& Key, Qt::KeyboardModifiers Shift)
{
  return FTerminal->FormKeyDown(Key, Shift, [this](int Number) {
    // Macro numbers start at 1 and buttons at 0, so number 5 presses button 4. Pressing the button
    // instead of calling the terminal gives the key and the mouse the same path; a null button is
    // passed over.
    if (TColorButtonQZ* button = MacrosButtons->GetButton(Number - 1)) {
      button->click();
    }
  });
}

// Takes out of a pane's keys those that belong to the window: F1 to F12, Escape, and W with Ctrl
// or Alt. Other keys return false and stay with the pane.
bool TDigitalForm::PreviewKey(int& Key, Qt::KeyboardModifiers Shift)
{
  const bool functionKey = Key >= Qt::Key_F1 && Key <= Qt::Key_F12;
  const bool clearKey = Key == Qt::Key_W && (Shift & (Qt::ControlModifier | Qt::AltModifier));
  if (!functionKey && !clearKey && Key != Qt::Key_Escape) {
    return false;
  }
  WindowKey(Key, Shift);
  // Cleared whatever WindowKey answered, so the pane does not use such a key even when the
  // terminal had nothing to do for it.
  Key = 0;
  return true;
}

void TDigitalForm::keyPressEvent(QKeyEvent* Event)
{
  int key = Event->key();
  // The terminal can change key through the reference. A key set to 0 counts as used up, so the
  // base class sees the event only if it was neither handled nor cleared.
  if (!WindowKey(key, Event->modifiers()) && key != 0) {
    TCaptionPanelForm::keyPressEvent(Event);
  }
}

// Serves three kinds of watched objects: clicks on the status labels, keys and double clicks in
// the data edits, and hints on the macro buttons. What none of them uses goes to the base class.
bool TDigitalForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    for (int i = 0; i < StatusPanelCount; ++i) {
      if (Watched == StatusPanels[size_t(i)]) {
        StatusPanelClick(i, mouse->button(), mouse->globalPosition().toPoint());
        return true;
      }
    }
  }
  if (Event->type() == QEvent::KeyPress && DataRowKey(Watched, *static_cast<QKeyEvent*>(Event))) {
    return true;
  }
  if (Event->type() == QEvent::MouseButtonDblClick) {
    for (QLineEdit* edit : DataEdits) {
      if (Watched == edit) {
        // A double click empties the edit, and returning true keeps the line edit from selecting a
        // word as it normally would.
        edit->clear();
        return true;
      }
    }
  }
  if (Event->type() == QEvent::ToolTip) {
    if (auto* button = qobject_cast<TColorButtonQZ*>(Watched)) {
      // The hint is read when it is about to show and for the modifiers held just then, so it
      // gives the text the button would send.
      ShowMacroHint(*static_cast<QHelpEvent*>(Event), button,
                    ReadMacroString(MacroFile(), MacrosSection, MacroKey(button), GetModifierKeysState()));
      return true;
    }
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

// Enter or the key left of "1" in the data row goes to the QSO entry
// window's key handler; the focus returns to the call edit.
bool TDigitalForm::DataRowKey(QObject* Watched, const QKeyEvent& Event)
{
  const int key = Event.key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Status labels and macro buttons pass through the same filter, so the watched object must be
  // one of the data edits before the key is taken.
  if ((!enter && key != Qt::Key_QuoteLeft) ||
      std::find(DataEdits.begin(), DataEdits.end(), Watched) == DataEdits.end()) {
    return false;
  }
  FMacros.EntryKeyDown(enter ? VK_RETURN : VK_OEM_3);
  DataEdits[dfCall]->setFocus();
  return true;
}

void TDigitalForm::StatusPanelClick(int Panel, Qt::MouseButton Button, const QPoint& At)
{
  // Either sign is enough: the radio reporting transmission, or the status panel still showing
  // "TX".
  const bool transmitting = FTerminal->Radios().TxOn() || StatusPanels[6]->text() == QLatin1String("TX");
  if (Panel == 6 && Button == Qt::RightButton) {
    // The right button picks the direct variants, RX_Now and TX_Tone, where the left button uses
    // RX and TX.
    transmitting ? FTerminal->RX_Now() : FTerminal->TX_Tone();
  } else if (Button != Qt::LeftButton) {
    return;
  } else if (Panel == 0) {
    emit FTerminal->ClockWanted();
  } else if (Panel == 6) {
    transmitting ? FTerminal->RX() : FTerminal->TX();
  } else if (Panel == 10) {
    // A toggle: the click sets the opposite of the terminal's present state.
    FTerminal->SetActiveDigital(!FTerminal->ActiveDigital());
  } else if ((Panel >= 1 && Panel <= 2) || (Panel >= 7 && Panel <= 9)) {
    // Mode and speed pop-ups, AFC, NET and ATC: the MMVARI engine's.
    MMVARIStrip->StatusPanelClick(Panel, At, transmitting);
  }
  // Every click shows the MMVARI indicators afresh.
  if (MMVARIStrip->Engine() != nullptr) {
    MMVARIStrip->Engine()->RefreshMMVARIIndicators();
  }
}

void TDigitalForm::CreateLookMenuItems()
{
  // Adds to RxPopupMenu, so CreateMenus must have created that menu before calling this method.
  const auto item = [this](const char* Name, const char* Caption, auto Action) {
    RxPopupMenu->addAction(QString::fromLatin1(Caption), this, Action)->setObjectName(QString::fromLatin1(Name));
  };
  item("FontRXWindowMenu", "Font RX window", [this] { ChoosePaneFont(RXWindowMain, false); });
  item("FontTXWindowMenu", "Font TX window", [this] { ChoosePaneFont(TxWindow, true); });
  item("ColorRXWindowMenu", "Color RX window", [this] { ChoosePaneColor(RXWindowMain); });
  item("ColorTXWindowMenu", "Color TX window", [this] { ChoosePaneColor(TxWindow); });
  item("SendTextColorMenu", "Color for send text", [this] { ChooseSendTextColor(); });
}

// Through the panes' "Font" and "Color" properties, which the window's
// settings keep.
void TDigitalForm::ChoosePaneFont(TEditQZ* Pane, bool NoUnderline)
{
  const TPropInfo prop = FindPropByName(Pane, QStringLiteral("Font"));
  if (!prop.Virtual) {
    return;
  }
  const TFontQZ font = prop.Virtual->Get(Pane).value<TFontQZ>();
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, FontToQFont(font), this);
  if (!ok) {
    return;
  }
  if (NoUnderline) {
    // In the transmit pane underlining marks text already sent, so the pane's normal font must not
    // have it.
    chosen.setUnderline(false);
  }
  // The font dialog offers neither a colour nor a character set of this kind, so both are carried
  // over from the old font.
  prop.Virtual->Set(Pane, QVariant::fromValue(FontFromQFont(chosen, font.Color, font.Charset)));
}

void TDigitalForm::ChoosePaneColor(TEditQZ* Pane)
{
  const TPropInfo prop = FindPropByName(Pane, QStringLiteral("Color"));
  if (!prop.Virtual) {
    return;
  }
  // The property holds the colour as an integer in TColor form, so it is converted for the dialog
  // and back again.
  const QColor chosen = QColorDialog::getColor(ColorToQColor(TColor(prop.Virtual->Get(Pane).toInt())), this);
  if (chosen.isValid()) {
    prop.Virtual->Set(Pane, QVariant(int(QColorToColor(chosen))));
  }
}

void TDigitalForm::ChooseSendTextColor()
{
  const QColor chosen = QColorDialog::getColor(FSendTextColor, this);
  if (!chosen.isValid()) {
    return;
  }
  // Text sent from now on takes the new colour through the reference in TEditTxText; text already
  // marked keeps the old one.
  FSendTextColor = chosen;
  if (TQZIniFile* view = ViewIniFile()) {
    // Written at once, because this colour is not in DigitalFormPropList and so is not saved with
    // the rest by the destructor.
    view->WriteInteger(FormSection, QStringLiteral("SendTextColor"), int(QColorToColor(chosen)));
  }
}

// Tag 1: the macro panel above the status bar; 0: at the top, under the
// MMVARI strip.
void TDigitalForm::FlipMacrosPanel()
{
  const int tag = UpDownMacrosPanelMenu->data().toInt() == 0 ? 1 : 0;
  UpDownMacrosPanelMenu->setData(tag);
  auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
  layout->removeWidget(MacrosPanel);
  // Both positions are counted with the panel already taken out. Of the five remaining items the
  // status bar is at 4, and inserting at 4 puts the panel just before it; the strip is at 0, so
  // the way back is position 1.
  layout->insertWidget(tag == 1 ? layout->count() - 1 : layout->indexOf(MMVARIStrip) + 1, MacrosPanel);
}

void TDigitalForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  // A window can receive show events again while it is in use. If digital operation is already
  // active, the call being entered and the running clock are left alone.
  if (FTerminal->ActiveDigital()) {
    return;
  }
  DataEdits[dfCall]->clear();
  const TQZIniFile* view = ViewIniFile();
  // The same default serves for a missing settings object and a missing entry. Reading it here
  // brings the colour in before operation becomes active.
  FSendTextColor = ColorToQColor(
      view != nullptr ? view->ReadInteger(FormSection, QStringLiteral("SendTextColor"), 12632256) : 12632256);
  ClockTimer->start();
  FTerminal->SetActiveDigital(true);
}

void TDigitalForm::closeEvent(QCloseEvent* Event)
{
  // Undoes what showEvent started, so the next showing finds the terminal inactive and sets
  // everything up again.
  ClockTimer->stop();
  FTerminal->SetActiveDigital(false);
  TCaptionPanelForm::closeEvent(Event);
}

void RegisterDigitalForm(TMacroContext& Macros, TDigitalTerminalLinks* Links)
{
  RegisterFormClass(QStringLiteral("TDigitalForm"), [&Macros, Links](QWidget* Owner) -> QWidget* {
    // There is one instance pointer, so an existing window is returned in place of a second one.
    // Macros is captured by reference and Links as a pointer; both must stay alive as long as the
    // registration can be used.
    if (DigitalForm() != nullptr) {
      return DigitalForm();
    }
    return new TDigitalForm(Macros, Owner, nullptr, Links);
  });
}
