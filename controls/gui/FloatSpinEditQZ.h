#pragma once
// `TFloatSpinEditQZ`: an edit for a floating-point value with a spin button,
// a step, a number of decimals and optional limits; the send-spot window
// enters the spot frequency with it. The texts come from
// controls/FloatSpinEditLogic.h with the system's decimal separator. Main
// thread only.

#include <QLineEdit>

class QToolButton;

class TFloatSpinEditQZ : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(double Value READ Value WRITE SetValue)
  Q_PROPERTY(double Increment READ Increment WRITE SetIncrement)
  Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(int Decimal READ Decimal WRITE SetDecimal)
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)
  Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)

public:
  // The message on which the control shows its value again.
  static constexpr unsigned cShowValueMessage = 1125;
  static constexpr int cButtonWidth = 15;
  static constexpr int cButtonHeight = 17;

  explicit TFloatSpinEditQZ(QWidget* Parent = nullptr);

  double Value() const { return FValue; }
  void SetValue(double Value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value) { FIncrement = Value; }
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }
  int Decimal() const { return FDecimal; }
  void SetDecimal(int Value);
  QString DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& Value) { FDisplayFormat = Value; }
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }

  // The spin button's up and down clicks.
  void UpClick();
  void DownClick();
  // Reads the text back into Value, as leaving the control does.
  void CheckValue();

  QWidget* Button() const { return FButton; }

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void customEvent(QEvent* Event) override;

private:
  void Step(double Delta);
  void ShowValue();
  int MinHeight() const;
  void PlaceButton();

  double FValue = 0;
  double FIncrement = 1;
  double FMinValue = 0;
  double FMaxValue = 0;
  int FDecimal = 2;
  QString FDisplayFormat;
  bool FEditorEnabled = true;
  bool FAutoSelect = true;
  QWidget* FButton = nullptr;
  QToolButton* FUpButton = nullptr;
  QToolButton* FDownButton = nullptr;
};
