#include "platform/OmniRigX.h"

namespace {

TOmniRigXFactory& Factory()
{
  static TOmniRigXFactory factory;
  return factory;
}

}  // namespace

void SetOmniRigXFactory(TOmniRigXFactory Factory_)
{
  Factory() = std::move(Factory_);
}

bool OmniRigXInstalled()
{
  return static_cast<bool>(Factory());
}

std::unique_ptr<TOmniRigX> CreateOmniRigX(bool Version2)
{
  return Factory() ? Factory()(Version2) : nullptr;
}
