// The bodies of the package's REXX functions, one family to a unit,
// declared from functions.list; and the package's start-up and shutdown.
#pragma once

#include "call.h"

#define TABLE(table)
#define END_TABLE
#define FUNCTION(name, signature, body) int body(Call& c);
#define SHAPED(name, signature, shape, value) int shape(Call& c, decltype(value));
#define UNTRACED(name, signature, body, load) int body(Call& c);
#include "functions.list"
#undef TABLE
#undef END_TABLE
#undef FUNCTION
#undef SHAPED
#undef UNTRACED

// drawing_gd2.cpp: the most pixels one drawing call may have gd visit on
// the image, or off it.
int64_t DrawingBudget(gdImagePtr im);

// control.cpp: the hooks that the runtime calls at start-up and shutdown.
int InitialisePackage();
int ShutdownPackage();
