#pragma once
// What the class library's application and screen objects keep between calls, as at program
// start.

namespace platform {

// No main form, title or handlers on the application, its hint pauses as made; the screen's
// default cursor. The forms themselves are left alone: each leaves the screen's list as it goes.
void ResetLclState();

}  // namespace platform
