#pragma once
// Component properties as one line of text each: finds a property of a
// QObject by the name settings files use ("Checked", "Width", "Font") and
// converts its value to and from text, kind by kind, independent of the
// locale. Properties are the object's Qt properties plus "virtual" ones that
// a higher layer registers (Utils/gui registers the widget geometry, font and
// colour), so this unit needs no widgets. Main thread only, like the objects.

#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

// The kinds with a text form; pkNone is a property whose kind has none
// (a record, array or pointer type such as QRect or QStringList).
enum TPropKind { pkNone, pkInteger, pkChar, pkEnumeration, pkFloat, pkString, pkSet, pkClass, pkVariant, pkInt64 };

// A property that is not a Qt property of the object's class, or is one under
// another name: registered for objects of Class and its subclasses.
struct TVirtualProperty {
  const QMetaObject* Class = nullptr;
  QString Name;
  // pkInteger (int), pkEnumeration (bool), pkString (QString) or pkClass
  // (TFontQZ or QFont).
  TPropKind Kind = pkNone;
  std::function<QVariant(const QObject*)> Get;
  // False when the value could not be set.
  std::function<bool(QObject*, const QVariant&)> Set;
};

// Registered at program start, before windows are created. A later
// registration of the same class and name replaces the earlier one.
void RegisterVirtualProperty(TVirtualProperty Property);

// A property found by FindPropByName.
struct TPropInfo {
  QString Name;
  TPropKind Kind = pkNone;
  // The Qt property that holds the value, unless Virtual is set.
  QMetaProperty Meta;
  std::shared_ptr<const TVirtualProperty> Virtual;
  bool Found = false;
};

// Finds PropName (case-sensitive) on Component: a virtual property registered
// for its class or a base class, else one of the names that stand for Qt
// properties (Checked, Enabled, ItemIndex, Position, Value, Text, Caption), else the
// Qt property of exactly that name. Found is false when there is none.
TPropInfo FindPropByName(const QObject* Component, const QString& PropName);

// The converters, one pair per kind. Set... give false when the property
// could not be set; for pkFloat also when the text is not a number.
QString GetIntPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetOrdPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetCharPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetCharPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetEnumPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetEnumPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetFloatPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetFloatPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetStrPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetStrPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetSetPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetSetPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetFontPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetFontPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetVariantPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetVariantPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);
QString GetInt64PropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetInt64PropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);

// The pair chosen by the property's kind (empty text / false for pkNone).
QString GetPropAsText(const QObject* Component, const TPropInfo& Prop);
bool SetPropFromText(QObject* Component, const TPropInfo& Prop, const QString& Text);

// Splits "Component.Property" at its first "."; false without a ".".
bool SplitPropPath(const QString& Path, QString& ComponentName, QString& PropName);
// The form itself when ComponentName is its objectName (case-sensitive), else
// the first object below it with that objectName without regard to case.
QObject* FindPathComponent(QObject* Form, const QString& ComponentName);

// Keeps the current integer and enumeration values of the listed properties
// (one slot per path, in order) and puts them back later; the caller passes
// the same list to both. One store for the program; a second save replaces it.
void SaveDefaultPropValues(QObject* Form, const QStringList& PropPaths);
void RestoreDefaultPropValues(QObject* Form, const QStringList& PropPaths);
