#include "Utils/PropertyPersistence.h"

#include "Utils/ColorFontText.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"

#include <QFont>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <mutex>
#include <vector>

namespace {

std::mutex RegistryLock;
std::vector<std::shared_ptr<const TVirtualProperty>> Registry;

// The settings names that stand for Qt properties, tried in order.
struct TPropAlias {
  const char* Name;
  std::vector<const char*> QtNames;
};

const std::vector<TPropAlias>& Aliases()
{
  static const std::vector<TPropAlias> aliases = {
      {"Checked", {"checked"}},
      // A pressed (toggle) button's "Down" is its checked state.
      {"Down", {"checked"}},
      {"Enabled", {"enabled"}},
      {"ItemIndex", {"currentIndex", "currentRow"}},
      {"Position", {"value"}},
      {"Value", {"value"}},
      {"Text", {"currentText", "text", "plainText"}},
      {"Caption", {"title", "text", "windowTitle"}},
  };
  return aliases;
}

std::shared_ptr<const TVirtualProperty> FindVirtual(const QObject* Component, const QString& PropName)
{
  const std::lock_guard<std::mutex> lock(RegistryLock);
  for (const QMetaObject* meta = Component->metaObject(); meta != nullptr; meta = meta->superClass()) {
    for (const auto& property : Registry) {
      if (property->Class == meta && property->Name == PropName) {
        return property;
      }
    }
  }
  return nullptr;
}

QMetaProperty FindMetaProperty(const QObject* Component, const char* Name)
{
  const QMetaObject* meta = Component->metaObject();
  const int index = meta->indexOfProperty(Name);
  return index >= 0 ? meta->property(index) : QMetaProperty();
}

QMetaProperty FindAliasedProperty(const QObject* Component, const QString& PropName)
{
  for (const TPropAlias& alias : Aliases()) {
    if (PropName != QLatin1StringView(alias.Name)) {
      continue;
    }
    for (const char* qtName : alias.QtNames) {
      const QMetaProperty property = FindMetaProperty(Component, qtName);
      if (property.isValid()) {
        return property;
      }
    }
  }
  return {};
}

bool IsFontType(QMetaType Type)
{
  return Type.id() == QMetaType::QFont || Type == QMetaType::fromType<TFontQZ>();
}

TPropKind KindOfType(QMetaType Type)
{
  switch (Type.id()) {
    case QMetaType::Bool:
      return pkEnumeration;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return pkInteger;
    case QMetaType::Char:
    case QMetaType::Char16:
    case QMetaType::QChar:
      return pkChar;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return pkInt64;
    case QMetaType::Double:
    case QMetaType::Float:
      return pkFloat;
    case QMetaType::QString:
    case QMetaType::QByteArray:
      return pkString;
    case QMetaType::QVariant:
      return pkVariant;
    default:
      break;
  }
  if (IsFontType(Type) || Type.flags().testFlag(QMetaType::PointerToQObject)) {
    return pkClass;
  }
  return pkNone;
}

TPropKind KindOfMetaProperty(const QMetaProperty& Property)
{
  if (Property.isFlagType()) {
    return pkSet;
  }
  if (Property.isEnumType()) {
    return pkEnumeration;
  }
  return KindOfType(Property.metaType());
}

QVariant ReadValue(const QObject* Component, const TPropInfo& Prop)
{
  return Prop.Virtual ? Prop.Virtual->Get(Component) : Prop.Meta.read(Component);
}

bool WriteValue(QObject* Component, const TPropInfo& Prop, const QVariant& Value)
{
  return Prop.Virtual ? Prop.Virtual->Set(Component, Value) : Prop.Meta.write(Component, Value);
}

QMetaType ValueType(const QObject* Component, const TPropInfo& Prop)
{
  return Prop.Virtual ? ReadValue(Component, Prop).metaType() : Prop.Meta.metaType();
}

// Flags and enumerations may come back as their own types; this reads the
// number behind them.
qint64 ToInteger(const QVariant& Value)
{
  bool ok = false;
  const qint64 number = Value.toLongLong(&ok);
  if (ok) {
    return number;
  }
  QVariant copy = Value;
  return copy.convert(QMetaType::fromType<qint64>()) ? copy.toLongLong() : 0;
}

bool IsSingleBit(int Value)
{
  return Value != 0 && std::has_single_bit(static_cast<quint32>(Value));
}

QStringList DefaultPropValues;
std::mutex DefaultPropValuesLock;

}  // namespace

void RegisterVirtualProperty(TVirtualProperty Property)
{
  auto shared = std::make_shared<const TVirtualProperty>(std::move(Property));
  const std::lock_guard<std::mutex> lock(RegistryLock);
  std::erase_if(Registry, [&](const auto& Old) { return Old->Class == shared->Class && Old->Name == shared->Name; });
  Registry.push_back(std::move(shared));
}

TPropInfo FindPropByName(const QObject* Component, const QString& PropName)
{
  TPropInfo info;
  if (Component == nullptr || PropName.isEmpty()) {
    return info;
  }
  info.Name = PropName;
  info.Virtual = FindVirtual(Component, PropName);
  if (info.Virtual) {
    info.Kind = info.Virtual->Kind;
    info.Found = true;
    return info;
  }
  info.Meta = FindAliasedProperty(Component, PropName);
  if (!info.Meta.isValid()) {
    info.Meta = FindMetaProperty(Component, PropName.toLatin1().constData());
  }
  info.Found = info.Meta.isValid();
  info.Kind = info.Found ? KindOfMetaProperty(info.Meta) : pkNone;
  return info;
}

// ---- Integer ------------------------------------------------------------------

QString GetIntPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  return QString::number(ToInteger(ReadValue(Component, Prop)));
}

bool SetOrdPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  qint32 value = 0;
  if (!TryStrToIntStrict(Text, value)) {
    value = 0;
  }
  return WriteValue(Component, Prop, QVariant(value));
}

// ---- Character ------------------------------------------------------------------

QString GetCharPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  return ReadValue(Component, Prop).toString();
}

bool SetCharPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  // An empty text has no character to take: the property keeps its value.
  if (Text.isEmpty()) {
    return false;
  }
  return WriteValue(Component, Prop, QVariant(Text.front()));
}

// ---- Enumeration ------------------------------------------------------------------

namespace {

// The names of an enumeration's values, lowest value first.
std::vector<std::pair<int, QString>> EnumNames(const QObject* Component, const TPropInfo& Prop)
{
  if (ValueType(Component, Prop).id() == QMetaType::Bool) {
    return {{0, QStringLiteral("False")}, {1, QStringLiteral("True")}};
  }
  std::vector<std::pair<int, QString>> names;
  const QMetaEnum enumerator = Prop.Meta.enumerator();
  for (int index = 0; index < enumerator.keyCount(); ++index) {
    names.emplace_back(enumerator.value(index), QString::fromLatin1(enumerator.key(index)));
  }
  std::stable_sort(names.begin(), names.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  return names;
}

}  // namespace

QString GetEnumPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  const qint64 value = ToInteger(ReadValue(Component, Prop));
  for (const auto& [number, name] : EnumNames(Component, Prop)) {
    if (number == value) {
      return name;
    }
  }
  return QString::number(value);
}

bool SetEnumPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  const bool isBool = ValueType(Component, Prop).id() == QMetaType::Bool;
  for (const auto& [number, name] : EnumNames(Component, Prop)) {
    if (name.compare(Text, Qt::CaseInsensitive) == 0) {
      return WriteValue(Component, Prop, isBool ? QVariant(number != 0) : QVariant(number));
    }
  }
  return false;
}

// ---- Float ----------------------------------------------------------------------

QString GetFloatPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  const int digits = ValueType(Component, Prop).id() == QMetaType::Float ? 7 : 15;
  return FloatToStrGeneral(ReadValue(Component, Prop).toDouble(), digits)
      .replace(QLocale().decimalPoint(), QStringLiteral("."));
}

bool SetFloatPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  QLocale locale;
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double value = locale.toDouble(QString(Text).replace(u'.', locale.decimalPoint()), &ok);
  return ok && WriteValue(Component, Prop, QVariant(value));
}

// ---- String ---------------------------------------------------------------------

QString GetStrPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  const QVariant value = ReadValue(Component, Prop);
  return value.metaType().id() == QMetaType::QByteArray ? DecodeText8(value.toByteArray()) : value.toString();
}

bool SetStrPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  const bool isBytes = ValueType(Component, Prop).id() == QMetaType::QByteArray;
  return WriteValue(Component, Prop, isBytes ? QVariant(EncodeText8(Text)) : QVariant(Text));
}

// ---- Set ------------------------------------------------------------------------

QString GetSetPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  const QMetaEnum enumerator = Prop.Meta.enumerator();
  const quint32 mask = static_cast<quint32>(ToInteger(ReadValue(Component, Prop)));
  QStringList names;
  for (int bit = 0; bit < 32; ++bit) {
    if ((mask & (1u << bit)) == 0) {
      continue;
    }
    for (int index = 0; index < enumerator.keyCount(); ++index) {
      if (static_cast<quint32>(enumerator.value(index)) == (1u << bit)) {
        names.append(QString::fromLatin1(enumerator.key(index)));
        break;
      }
    }
  }
  return u'[' + names.join(u',') + u']';
}

bool SetSetPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  const QMetaEnum enumerator = Prop.Meta.enumerator();
  int mask = 0;
  static const QRegularExpression separators(QStringLiteral("[ ,\\[\\]]"));
  for (const QString& word : Text.split(separators, Qt::SkipEmptyParts)) {
    for (int index = 0; index < enumerator.keyCount(); ++index) {
      if (IsSingleBit(enumerator.value(index)) &&
          word.compare(QLatin1StringView(enumerator.key(index)), Qt::CaseInsensitive) == 0) {
        mask |= enumerator.value(index);
        break;
      }
    }
  }
  return WriteValue(Component, Prop, QVariant(mask));
}

// ---- Class (fonts) ---------------------------------------------------------------

QString GetFontPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  const QVariant value = ReadValue(Component, Prop);
  if (value.metaType() == QMetaType::fromType<TFontQZ>()) {
    return FontToText(value.value<TFontQZ>());
  }
  if (value.metaType().id() == QMetaType::QFont) {
    return FontToText(FontFromQFont(value.value<QFont>()));
  }
  return {};
}

bool SetFontPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  const QMetaType type = ValueType(Component, Prop);
  if (!IsFontType(type)) {
    return false;
  }
  // A new default font filled from the text, so an empty text gives the
  // default font.
  TFontQZ font = DefaultFontQZ();
  if (!FontFromText(Text, font)) {
    return false;
  }
  const QVariant value = type.id() == QMetaType::QFont ? QVariant(FontToQFont(font)) : QVariant::fromValue(font);
  return WriteValue(Component, Prop, value);
}

// ---- Variant and 64-bit integer ------------------------------------------------------

QString GetVariantPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  return ReadValue(Component, Prop).toString();
}

bool SetVariantPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  return WriteValue(Component, Prop, QVariant(Text));
}

QString GetInt64PropAsText(const QObject* Component, const TPropInfo& Prop)
{
  const QVariant value = ReadValue(Component, Prop);
  return value.metaType().id() == QMetaType::ULongLong ? QString::number(value.toULongLong())
                                                       : QString::number(value.toLongLong());
}

bool SetInt64PropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  if (ValueType(Component, Prop).id() == QMetaType::ULongLong) {
    quint64 value = 0;
    if (!TryStrToUInt64Strict(Text, value)) {
      value = 0;
    }
    return WriteValue(Component, Prop, QVariant(value));
  }
  qint64 value = 0;
  if (!TryStrToInt64Strict(Text, value)) {
    value = 0;
  }
  return WriteValue(Component, Prop, QVariant(value));
}

// ---- Dispatch ---------------------------------------------------------------------

QString GetPropAsText(const QObject* Component, const TPropInfo& Prop)
{
  switch (Prop.Kind) {
    case pkInteger:
      return GetIntPropAsText(Component, Prop);
    case pkChar:
      return GetCharPropAsText(Component, Prop);
    case pkEnumeration:
      return GetEnumPropAsText(Component, Prop);
    case pkFloat:
      return GetFloatPropAsText(Component, Prop);
    case pkString:
      return GetStrPropAsText(Component, Prop);
    case pkSet:
      return GetSetPropAsText(Component, Prop);
    case pkClass:
      return GetFontPropAsText(Component, Prop);
    case pkVariant:
      return GetVariantPropAsText(Component, Prop);
    case pkInt64:
      return GetInt64PropAsText(Component, Prop);
    case pkNone:
      break;
  }
  return {};
}

bool SetPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text)
{
  switch (Prop.Kind) {
    case pkInteger:
      return SetOrdPropFromText(Component, Prop, Text);
    case pkChar:
      return SetCharPropFromText(Component, Prop, Text);
    case pkEnumeration:
      return SetEnumPropFromText(Component, Prop, Text);
    case pkFloat:
      return SetFloatPropFromText(Component, Prop, Text);
    case pkString:
      return SetStrPropFromText(Component, Prop, Text);
    case pkSet:
      return SetSetPropFromText(Component, Prop, Text);
    case pkClass:
      return SetFontPropFromText(Component, Prop, Text);
    case pkVariant:
      return SetVariantPropFromText(Component, Prop, Text);
    case pkInt64:
      return SetInt64PropFromText(Component, Prop, Text);
    case pkNone:
      break;
  }
  return false;
}

// ---- Paths and components ------------------------------------------------------------

bool SplitPropPath(const QString& Path, QString& ComponentName, QString& PropName)
{
  const qsizetype dot = Path.indexOf(u'.');
  if (dot < 0) {
    return false;
  }
  ComponentName = Path.left(dot);
  PropName = Path.mid(dot + 1);
  return true;
}

QObject* FindPathComponent(QObject* Form, const QString& ComponentName)
{
  if (Form == nullptr) {
    return nullptr;
  }
  if (Form->objectName() == ComponentName) {
    return Form;
  }
  const QList<QObject*> children = Form->findChildren<QObject*>();
  for (QObject* child : children) {
    if (child->objectName().compare(ComponentName, Qt::CaseInsensitive) == 0) {
      return child;
    }
  }
  return nullptr;
}

// ---- Design-time values -----------------------------------------------------------------

namespace {

// The component and property of a path; Found is false when either is missing.
TPropInfo FindPathProperty(QObject* Form, const QString& Path, QObject*& Component)
{
  QString componentName;
  QString propName;
  Component = SplitPropPath(Path, componentName, propName) ? FindPathComponent(Form, componentName) : nullptr;
  return Component != nullptr ? FindPropByName(Component, propName) : TPropInfo();
}

}  // namespace

void SaveDefaultPropValues(QObject* Form, const QStringList& PropPaths)
{
  QStringList values;
  for (const QString& path : PropPaths) {
    QObject* component = nullptr;
    const TPropInfo prop = FindPathProperty(Form, path, component);
    QString text;
    if (prop.Found && prop.Kind == pkInteger) {
      text = GetIntPropAsText(component, prop);
    } else if (prop.Found && prop.Kind == pkEnumeration) {
      text = GetEnumPropAsText(component, prop);
    }
    values.append(text);
  }
  const std::lock_guard<std::mutex> lock(DefaultPropValuesLock);
  DefaultPropValues = values;
}

void RestoreDefaultPropValues(QObject* Form, const QStringList& PropPaths)
{
  QStringList values;
  {
    const std::lock_guard<std::mutex> lock(DefaultPropValuesLock);
    values = DefaultPropValues;
  }
  for (qsizetype index = 0; index < PropPaths.size() && index < values.size(); ++index) {
    QObject* component = nullptr;
    const TPropInfo prop = FindPathProperty(Form, PropPaths[index], component);
    if (prop.Found && prop.Kind == pkInteger) {
      SetOrdPropFromText(component, prop, values[index]);
    } else if (prop.Found && prop.Kind == pkEnumeration) {
      SetEnumPropFromText(component, prop, values[index]);
    }
  }
}
