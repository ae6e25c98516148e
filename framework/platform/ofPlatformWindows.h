#pragma once

// What Windows' platform file offers beyond ofPlatform.h, for its tests.
namespace ofPlatform {
// Whether a console control event has been recorded and not yet taken.
bool stopRequestPending();
}  // namespace ofPlatform
