#pragma once
// Window registration by class name: every window class registers a factory
// under its class name ("TClockForm") at start-up, and the main form opens a
// window by looking up "T" + name + "Form". Main thread only.
// Windows of static libraries register from an explicit call at start-up
// (the linker drops unreferenced static registrar objects of a library).

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Makes a new window owned by Owner (the main form, or none).
using TFormFactory = std::function<QWidget*(QWidget* Owner)>;

// A later registration of the same name replaces the earlier one.
void RegisterFormClass(const QString& ClassName, TFormFactory Factory);
bool IsFormClassRegistered(const QString& ClassName);
// A new window of the class, or null when no class has that name.
QWidget* CreateFormByClassName(const QString& ClassName, QWidget* Owner);
// The registered class names, sorted.
QStringList RegisteredFormClasses();
