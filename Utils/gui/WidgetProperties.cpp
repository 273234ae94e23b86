#include "Utils/gui/WidgetProperties.h"

#include "Utils/ColorFontText.h"
#include "Utils/PropertyPersistence.h"

#include <QApplication>
#include <QComboBox>
#include <QSplitter>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace {

QWidget* AsWidget(QObject* Object)
{
  return qobject_cast<QWidget*>(Object);
}

const QWidget* AsWidget(const QObject* Object)
{
  return qobject_cast<const QWidget*>(Object);
}

// A widget inside a splitter gets its extent through the splitter, which
// would otherwise undo a resize; the neighbour gives or takes the difference.
void SetExtent(QWidget* Widget, Qt::Orientation Orientation, int Extent)
{
  auto* splitter = qobject_cast<QSplitter*>(Widget->parentWidget());
  if (splitter != nullptr && splitter->orientation() == Orientation && splitter->count() > 1) {
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(Widget);
    const int neighbour = index + 1 < sizes.size() ? index + 1 : index - 1;
    sizes[neighbour] = std::max(0, sizes[neighbour] - (Extent - sizes[index]));
    sizes[index] = Extent;
    splitter->setSizes(sizes);
    return;
  }
  if (Orientation == Qt::Horizontal) {
    Widget->resize(Extent, Widget->height());
  } else {
    Widget->resize(Widget->width(), Extent);
  }
}

// The colour of a palette role as TColor: SystemColor while the widget shows
// the application's colour for it, so files keep "clWindowText" and the like.
TColor RoleColor(const QWidget* Widget, QPalette::ColorRole Role, TColor SystemColor)
{
  const QColor color = Widget->palette().color(Role);
  return color == QApplication::palette(Widget).color(Role) ? SystemColor : QColorToColor(color);
}

void SetRoleColor(QWidget* Widget, QPalette::ColorRole Role, TColor Color)
{
  QColor color = ColorToQColor(Color);
  if (!color.isValid()) {
    color = QApplication::palette(Widget).color(Role);
  }
  QPalette palette = Widget->palette();
  palette.setColor(Role, color);
  Widget->setPalette(palette);
}

TColor BackgroundSystemColor(QPalette::ColorRole Role)
{
  return Role == QPalette::Base ? clWindow : clBtnFace;
}

struct TGeometryPart {
  const char* Name;
  int (*Get)(const QWidget*);
  void (*Set)(QWidget*, int);
};

void RegisterGeometry()
{
  static const TGeometryPart parts[] = {
      {"Left", [](const QWidget* W) { return W->x(); }, [](QWidget* W, int Value) { W->move(Value, W->y()); }},
      {"Top", [](const QWidget* W) { return W->y(); }, [](QWidget* W, int Value) { W->move(W->x(), Value); }},
      {"Width", [](const QWidget* W) { return W->width(); },
       [](QWidget* W, int Value) { SetExtent(W, Qt::Horizontal, Value); }},
      {"Height", [](const QWidget* W) { return W->height(); },
       [](QWidget* W, int Value) { SetExtent(W, Qt::Vertical, Value); }},
  };
  for (const TGeometryPart& part : parts) {
    RegisterVirtualProperty({&QWidget::staticMetaObject, QString::fromLatin1(part.Name), pkInteger,
                             [Get = part.Get](const QObject* Object) { return QVariant(Get(AsWidget(Object))); },
                             [Set = part.Set](QObject* Object, const QVariant& Value) {
                               Set(AsWidget(Object), Value.toInt());
                               return true;
                             }});
  }
}

void RegisterLook()
{
  RegisterVirtualProperty({&QWidget::staticMetaObject, QStringLiteral("Font"), pkClass,
                           [](const QObject* Object) {
                             const QWidget* widget = AsWidget(Object);
                             return QVariant::fromValue(FontFromQFont(
                                 widget->font(), RoleColor(widget, widget->foregroundRole(), clWindowText)));
                           },
                           [](QObject* Object, const QVariant& Value) {
                             QWidget* widget = AsWidget(Object);
                             const TFontQZ font = Value.value<TFontQZ>();
                             widget->setFont(FontToQFont(font));
                             SetRoleColor(widget, widget->foregroundRole(), font.Color);
                             return true;
                           }});
  RegisterVirtualProperty({&QWidget::staticMetaObject, QStringLiteral("Color"), pkInteger,
                           [](const QObject* Object) {
                             const QWidget* widget = AsWidget(Object);
                             const QPalette::ColorRole role = widget->backgroundRole();
                             return QVariant(RoleColor(widget, role, BackgroundSystemColor(role)));
                           },
                           [](QObject* Object, const QVariant& Value) {
                             QWidget* widget = AsWidget(Object);
                             widget->setAutoFillBackground(true);
                             SetRoleColor(widget, widget->backgroundRole(), static_cast<TColor>(Value.toInt()));
                             return true;
                           }});
  // The widget's own flag, not whether it shows now (its window may be hidden).
  RegisterVirtualProperty({&QWidget::staticMetaObject, QStringLiteral("Visible"), pkEnumeration,
                           [](const QObject* Object) { return QVariant(!AsWidget(Object)->isHidden()); },
                           [](QObject* Object, const QVariant& Value) {
                             AsWidget(Object)->setVisible(Value.toBool());
                             return true;
                           }});
}

// A combo box that can't be edited selects the item with the text, or its
// first item when none has it.
void RegisterComboBoxText()
{
  RegisterVirtualProperty(
      {&QComboBox::staticMetaObject, QStringLiteral("Text"), pkString,
       [](const QObject* Object) { return QVariant(qobject_cast<const QComboBox*>(Object)->currentText()); },
       [](QObject* Object, const QVariant& Value) {
         auto* box = qobject_cast<QComboBox*>(Object);
         if (box->isEditable()) {
           box->setEditText(Value.toString());
           return true;
         }
         const int index = box->findText(Value.toString(), Qt::MatchFixedString);
         if (index >= 0 || box->count() > 0) {
           box->setCurrentIndex(std::max(index, 0));
         }
         return true;
       }});
}

}  // namespace

void RegisterWidgetProperties()
{
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterGeometry();
    RegisterLook();
    RegisterComboBoxText();
  });
}
