#pragma once

// What Windows' file offers beyond ofOs.h, for its tests.
namespace ofOs {
// Whether a console control event has been recorded and not yet taken.
bool stopRequestPending();
}  // namespace ofOs
