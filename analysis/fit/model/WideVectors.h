#pragma once
// Drawing code of the libraries can leave the upper halves of the wide vector registers in use;
// until they are cleared, the plain vector arithmetic of the fits waits on them at every
// instruction (a Refine ran at half speed after each redraw). Called before the long loops of
// arithmetic that follow a redraw.
void ClearWideVectorState();
