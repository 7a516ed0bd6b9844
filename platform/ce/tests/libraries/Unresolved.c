/* A library that needs a function no loaded object has: it must fail to load. */
#include <stdint.h>

extern int32_t FunctionNobodyHas(void);

int32_t UnresolvedAnswer(void) { return FunctionNobodyHas(); }
