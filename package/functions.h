// The bodies of the package's REXX functions, one family to a unit.
// table.cpp lists them, with their names and argument counts.
#pragma once

#include "call.h"

// control.cpp
int LoadFuncs(Call& c);
int DropFuncs(Call& c);
int Variable(Call& c);
