#pragma once
// Registration by class name of a spot window that exists at most once: a
// request while one is open gives that one back. Main thread.

#include "Utils/gui/FormRegistry.h"

#include <QString>

#include <functional>

// TForm offers static TForm* Instance() and TForm(TContext, QWidget* Parent).
// Made sees each new window (app/ connects its signals there).
template <class TForm, class TContext>
void RegisterSingleForm(const QString& ClassName, std::function<TContext()> ContextOf,
                        std::function<void(TForm& Form)> Made)
{
  RegisterFormClass(ClassName, [ContextOf, Made](QWidget* Owner) -> QWidget* {
    if (TForm* open = TForm::Instance()) {
      return open;
    }
    auto* form = new TForm(ContextOf(), Owner);
    if (Made) {
      Made(*form);
    }
    return form;
  });
}
