// The program's own data resources (RCDATA, by name): the forms block and its pictures.
#pragma once

#include "platform/types.h"

// The bytes of the RCDATA resource `name` of the program's module. False when there is
// no such resource or it cannot be loaded; an empty resource is found and empty.
bool ReadDataResource(const char* name, ByteSet& bytes);
