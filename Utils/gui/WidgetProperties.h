#pragma once
// The widget side of property persistence: registers the settings names that
// are not plain Qt properties of a widget (Left, Top, Width, Height, Font,
// Color, Visible, and a combo box's Text) with Utils/PropertyPersistence.h.
// The program and the tests call RegisterWidgetProperties once at start-up,
// on the main thread, before any window restores its settings.

void RegisterWidgetProperties();
