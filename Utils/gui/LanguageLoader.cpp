#include "Utils/gui/LanguageLoader.h"

#include "Utils/LanguageFile.h"
#include "Utils/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>

namespace {

// Windows translated with recording on; their texts are recorded only once.
QStringList RecordedWindows;
// "Path.Property=English text" lines, sorted without regard to case.
QStringList ReplacedTexts;

// Translates each modal dialog on its first show; watches the whole application.
class TModalDialogTranslator : public QObject {
public:
  std::function<QString()> FileName;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(Watched);
      if (dialog != nullptr && dialog->isModal() && qobject_cast<QMessageBox*>(dialog) == nullptr &&
          !dialog->property(TranslatedProperty).toBool()) {
        dialog->setProperty(TranslatedProperty, true);
        if (FileName) {
          LoadLanguageFile(dialog, FileName(), false);
        }
      }
    }
    return false;
  }

private:
  static constexpr const char* TranslatedProperty = "ZelqoTranslated";
};

// One translatable text of an object: the settings name ("Caption", "Hint")
// and the Qt property that holds it.
struct TTextProperty {
  QString Name;
  const char* QtName;
};

const char* CaptionPropertyOf(const QObject* Object)
{
  if (const auto* action = qobject_cast<const QAction*>(Object)) {
    return action->isSeparator() ? nullptr : "text";
  }
  if (qobject_cast<const QMenu*>(Object) != nullptr || qobject_cast<const QGroupBox*>(Object) != nullptr) {
    return "title";
  }
  if (qobject_cast<const QAbstractButton*>(Object) != nullptr || qobject_cast<const QLabel*>(Object) != nullptr) {
    return "text";
  }
  const auto* widget = qobject_cast<const QWidget*>(Object);
  if (widget != nullptr && (widget->isWindow() || qobject_cast<const QDockWidget*>(Object) != nullptr)) {
    return "windowTitle";
  }
  return nullptr;
}

std::vector<TTextProperty> TextPropertiesOf(const QObject* Object)
{
  std::vector<TTextProperty> properties;
  if (const char* caption = CaptionPropertyOf(Object)) {
    properties.push_back({QStringLiteral("Caption"), caption});
  }
  if (qobject_cast<const QWidget*>(Object) != nullptr || qobject_cast<const QAction*>(Object) != nullptr) {
    properties.push_back({QStringLiteral("Hint"), "toolTip"});
  }
  return properties;
}

// An action without a tool tip of its own reports its text as one; that is
// no hint to translate (it follows the translated caption by itself).
QString HintOf(const QObject* Object)
{
  const QString hint = Object->property("toolTip").toString();
  if (const auto* action = qobject_cast<const QAction*>(Object)) {
    QString text = action->text();
    text.remove(u'&');
    if (hint == text || hint == text.remove(QStringLiteral("..."))) {
      return QString();
    }
  }
  return hint;
}

QString ReadText(const QObject* Object, const TTextProperty& Property)
{
  if (Property.Name == QLatin1String("Hint")) {
    return HintOf(Object);
  }
  return Object->property(Property.QtName).toString();
}

// Data models and list boxes hold the user's data, not designed texts. A
// menu's own action only mirrors the menu's title.
bool IsNeverTranslated(const QObject* Object)
{
  if (const auto* action = qobject_cast<const QAction*>(Object)) {
    return action->menu() != nullptr && action->parent() == action->menu();
  }
  return qobject_cast<const QAbstractItemModel*>(Object) != nullptr ||
         qobject_cast<const QListWidget*>(Object) != nullptr;
}

// Qt's own inner parts ("qt_" names) are no designed components.
bool IsSkippedWithChildren(const QObject* Object)
{
  return Object->property("Tag").toInt() == NoTranslateTag || Object->objectName().startsWith(QLatin1String("qt_"));
}

QString ClassNameOf(const std::exception& E)
{
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(E).name());
}

using TObjectAction = std::function<void(QObject*, const QString& Path)>;

// Visits Object and all it owns, in the order of ownership, each with its
// dotted path of object names.
void WalkObjects(QObject* Object, const QString& ParentPath, const TObjectAction& Action)
{
  if (IsSkippedWithChildren(Object)) {
    return;
  }
  const QString path = ParentPath.isEmpty() ? Object->objectName() : ParentPath + u'.' + Object->objectName();
  if (!IsNeverTranslated(Object)) {
    Action(Object, path);
  }
  for (QObject* child : Object->children()) {
    WalkObjects(child, path, Action);
  }
}

void TranslateObject(QObject* Object, const QString& Path, const QStringList& Translations, bool Record)
{
  for (const TTextProperty& property : TextPropertiesOf(Object)) {
    const QString value = ReadText(Object, property);
    if (value.isEmpty() || value == QLatin1String("-")) {
      continue;
    }
    const QString translated = TranslateText(Translations, value);
    if (translated == value) {
      continue;
    }
    Object->setProperty(property.QtName, translated);
    if (Record) {
      const QString line = Path + u'.' + property.Name + u'=' + value;
      if (!ReplacedTexts.contains(line)) {
        AddSortedUnique(ReplacedTexts, line);
      }
    }
  }
}

// The recorded English text of Name ("Path.Property"); false when none.
bool FindReplacedText(const QString& Name, QString& Text)
{
  const QString prefix = Name + u'=';
  for (const QString& line : ReplacedTexts) {
    if (line.startsWith(prefix, Qt::CaseInsensitive)) {
      Text = line.mid(prefix.size());
      return true;
    }
  }
  return false;
}

void RestoreObject(QObject* Object, const QString& Path)
{
  QString text;
  for (const TTextProperty& property : TextPropertiesOf(Object)) {
    if (FindReplacedText(Path + u'.' + property.Name, text)) {
      Object->setProperty(property.QtName, text);
    }
  }
}

}  // namespace

void LoadLanguageFile(QObject* Component, const QString& FileName, bool RecordOriginals)
{
  if (!LanguageFileExists(FileName)) {
    return;
  }
  bool record = RecordOriginals;
  if (record) {
    if (RecordedWindows.contains(Component->objectName())) {
      record = false;
    } else {
      RecordedWindows.append(Component->objectName());
      RecordedWindows.sort();
    }
  }
  QStringList translations;
  LoadTranslationList(FileName, translations);
  WalkObjects(Component, QString(), [&](QObject* Object, const QString& Path) {
    try {
      TranslateObject(Object, Path, translations, record);
    } catch (const std::exception& E) {
      MSG(QStringLiteral("ClassName = ") + ClassNameOf(E) + QStringLiteral("\r\n") + QString::fromLocal8Bit(E.what()),
          QStringLiteral("Error!"), mbIconError);
    }
  });
}

void RestoreFormOriginalTexts(QObject* Form)
{
  if (ReplacedTexts.isEmpty() || LanguageFile().isEmpty()) {
    return;
  }
  WalkObjects(Form, QString(), [](QObject* Object, const QString& Path) {
    try {
      RestoreObject(Object, Path);
    } catch (const std::exception& E) {
      MSG(QString::fromLocal8Bit(E.what()), QStringLiteral("Error!"), mbIconError);
    }
  });
}

void TranslateModalDialogs(std::function<QString()> FileName)
{
  static QPointer<TModalDialogTranslator> translator;
  if (translator == nullptr) {
    translator = new TModalDialogTranslator;
    translator->setParent(qApp);
    qApp->installEventFilter(translator);
  }
  translator->FileName = std::move(FileName);
}
