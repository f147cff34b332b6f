// Test access: the surface's picture and the dialog's shown hook.
#include "window/TestAccess.hpp"

#include "window/Surface.hpp"

QImage& SurfaceImage() { return TheSurface().Image; }

void SetDialogShownHook(std::function<void(InputDialogForm&)> hook) {
  InputDialogForm::SetShownHook(std::move(hook));
}
