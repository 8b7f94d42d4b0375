// The bodies of the package's REXX functions, one family to a unit.
// table.cpp lists them, with their names and argument counts.
#pragma once

#include "call.h"

// control.cpp
int LoadFuncs(Call& c);
int DropFuncs(Call& c);
int Variable(Call& c);

// files.cpp
int ImageCreate(Call& c);
// A true-colour file is reduced to a palette of at most gdMaxColors entries, without dithering; if
// that fails, the image is destroyed and the result is empty.
int ImageCreateFromGd(Call& c);
int ImageCreateFromGd2(Call& c);
// The file is opened before the numbers are looked at, so one that does not open gives the empty
// result even beside a bad number. With width 100, an x above 2147483547 rejects the call.
int ImageCreateFromGd2Part(Call& c);
int ImageCreateFromJpeg(Call& c);
int ImageCreateFromPng(Call& c);
// A 9 x 10 bitmap needs two bytes a row, so fewer than 20 bytes after the header give the empty
// result, not a rejected call.
int ImageCreateFromWBMP(Call& c);
int ImageCreateFromXbm(Call& c);
int ImageDestroy(Call& c);
// As in the other writers, a bad argument rejects the call before "wb" empties an existing file.
int ImageGd(Call& c);
int ImageGd2(Call& c);
int ImageJpeg(Call& c);
int ImagePng(Call& c);
// Pixels of the foreground colour index are written black, all others white.
int ImageWBMP(Call& c);

// drawing.cpp
int ImageArc(Call& c);
int ImageFill(Call& c);
int ImageFilledPolygon(Call& c);
int ImageFilledRectangle(Call& c);
int ImageFillToBorder(Call& c);
int ImageGetPixel(Call& c);
int ImageLine(Call& c);
int ImagePolygon(Call& c);
int ImageRectangle(Call& c);
int ImageSetPixel(Call& c);

// colours.cpp
int ImageBlue(Call& c);
int ImageColorAllocate(Call& c);
int ImageColorClosest(Call& c);
int ImageColorDeallocate(Call& c);
int ImageColorExact(Call& c);
int ImageColorResolve(Call& c);
int ImageColorsTotal(Call& c);
int ImageColorTransparent(Call& c);
int ImageGetTransparent(Call& c);
int ImageGreen(Call& c);
int ImageRed(Call& c);

// settings.cpp
int ImageBoundsSafe(Call& c);
int ImageGetHeight(Call& c);
int ImageGetInterlaced(Call& c);
int ImageGetWidth(Call& c);
int ImageInterlace(Call& c);
int ImageSetBrush(Call& c);
int ImageSetStyle(Call& c);
int ImageSetTile(Call& c);

// text.cpp
int FontGetHeight(Call& c);
int FontGetWidth(Call& c);
int ImageChar(Call& c);
int ImageCharUp(Call& c);
int ImageString(Call& c);
int ImageString16(Call& c);
int ImageStringTTF(Call& c);
int ImageStringUp(Call& c);
int ImageStringUp16(Call& c);

// copying.cpp
int ImageCompare(Call& c);
int ImageCopy(Call& c);
int ImageCopyMerge(Call& c);
int ImageCopyMergeGray(Call& c);
int ImageCopyResized(Call& c);
int ImageDifferent(Call& c);
int ImageDifferentBackground(Call& c);
int ImageDifferentColors(Call& c);
int ImageDifferentHeight(Call& c);
int ImageDifferentInterlace(Call& c);
int ImageDifferentNumberColors(Call& c);
int ImageDifferentTransparent(Call& c);
int ImageDifferentWidth(Call& c);
int ImagePaletteCopy(Call& c);
