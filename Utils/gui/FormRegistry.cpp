#include "Utils/gui/FormRegistry.h"

#include <QMap>

namespace {

QMap<QString, TFormFactory>& Factories()
{
  static QMap<QString, TFormFactory> factories;
  return factories;
}

}  // namespace

void RegisterFormClass(const QString& ClassName, TFormFactory Factory)
{
  Factories().insert(ClassName, std::move(Factory));
}

bool IsFormClassRegistered(const QString& ClassName)
{
  return Factories().contains(ClassName);
}

QWidget* CreateFormByClassName(const QString& ClassName, QWidget* Owner)
{
  const auto factory = Factories().constFind(ClassName);
  return factory != Factories().constEnd() ? (*factory)(Owner) : nullptr;
}

QStringList RegisteredFormClasses()
{
  return Factories().keys();
}
