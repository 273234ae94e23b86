#pragma once
// One line of the QSO entry window (`TLineEditFrame`: the call line, or a
// line of two labelled fields bound to log fields), and the fonts and
// colours of the window's components as the view keeps them: each
// component remembers the values it was given, so they are written back
// exactly as they were read. Main thread only.

#include "Utils/ColorFontText.h"
#include "ui/QSOEntryLogic.h"

#include <QWidget>

class QLabel;
class QToolButton;
class TEditQZ;
class TQZIniFile;

enum TQSOEditFrameType { qefEditFrame, qefCallFrame };

// One entry line: the call line (call, save button, next call) or a line of
// two labelled fields.
class TLineEditFrame : public QWidget {
public:
  TLineEditFrame(TQSOEditFrameType Type, int Number, QWidget* Parent);

  TQSOEditFrameType FQSOEditFrameType;
  int FrameNumber;
  TEditQZ* Dop1Edit = nullptr;
  TEditQZ* Dop2Edit = nullptr;
  QLabel* Dop1Label = nullptr;
  QLabel* Dop2Label = nullptr;
  QToolButton* SaveButton = nullptr;
  TEntryFieldBinding Binding1;
  TEntryFieldBinding Binding2;
  int Label1Width = 0;
  int Label2Width = 0;

  // Places the labels and fields for the line's width and height.
  void LayoutControls();

protected:
  void resizeEvent(QResizeEvent* Event) override;
};

// The log field a line field is bound to (its Tag).
int EditTag(const TEditQZ* Edit);

// The colour and font a component was given, and what it reports back
// (Default, or its widget font, when it was given none).
void ApplyComponentColor(QWidget* Component, TColor Color);
TColor ComponentColor(const QWidget* Component, TColor Default);
void ApplyComponentFont(QWidget* Component, const TFontQZ& Font);
TFontQZ ComponentFont(const QWidget* Component);
// A component's font and colour from the entry's section of the view (its
// name, and its name with "_Color"); without a view the defaults.
void RestoreComponentStyle(const TQZIniFile* View, QWidget* Component, TColor DefaultColor);
// A label's caption from the view (its name with "_Caption").
void RestoreLabelCaption(const TQZIniFile* View, QLabel* Label, const QString& Default);
void SaveComponentStyle(TQZIniFile& View, const QWidget* Component, TColor DefaultColor);
