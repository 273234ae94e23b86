/*
 * Registers a factory under a class name and checks that the name then opens a window, while an
 * unregistered name gives null.
 */
#include "Utils/gui/FormRegistry.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(FormRegistry, OpensWindowsByClassName)
{
  RegisterFormClass(QStringLiteral("TClockForm"), [](QWidget* Owner) {
    auto* form = new QWidget(Owner);
    form->setObjectName(QStringLiteral("ClockForm"));
    return form;
  });
  EXPECT_TRUE(IsFormClassRegistered(QStringLiteral("TClockForm")));
  EXPECT_TRUE(RegisteredFormClasses().contains(QStringLiteral("TClockForm")));
  // The window is created without an owner, so the unique_ptr has to delete it.
  const std::unique_ptr<QWidget> form(CreateFormByClassName(QStringLiteral("TClockForm"), nullptr));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->objectName(), QStringLiteral("ClockForm"));
  EXPECT_EQ(CreateFormByClassName(QStringLiteral("TNoSuchForm"), nullptr), nullptr);
}
