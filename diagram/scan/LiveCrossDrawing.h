#pragma once
// The live cross on the pane: red lines through its centre, Half pixels to each side.
#include "diagram/scan/model/LiveCross.h"
#include "platform/gdi/Canvas.h"

void DrawLiveCrossAt(platform::Canvas& Canvas, const TLiveCrossPlace& P);
