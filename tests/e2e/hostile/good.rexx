/* The good files that the hostile cases damage: one 30 x 20 scene of four
   colours (one of them transparent), a line, a box, an ellipse and text,
   written in every format korvid writes. */
im = GdImageCreate(30, 20)
call GdImageColorAllocate im, 255, 255, 255
call GdImageColorAllocate im, 0, 0, 0
call GdImageColorAllocate im, 255, 0, 0
call GdImageColorAllocate im, 0, 128, 255
call GdImageLine im, 0, 0, 29, 19, 1
call GdImageFilledRectangle im, 2, 2, 12, 8, 2
call GdImageArc im, 20, 10, 12, 8, 0, 360, 3
call GdImageString im, 'GDFONTSMALL', 14, 5, 'Ko', 1
call GdImageColorTransparent im, 0
call GdImagePng im, 'good.png'
call GdImageJpeg im, 'good.jpg', 80
call GdImageGd im, 'good.gd'
call GdImageGd2 im, 'good.gd2', 16, 'GD2COMPRESSED'
call GdImageGd2 im, 'raw.gd2', 16, 'GD2RAW'
call GdImageWBMP im, 'good.wbmp', 1
call GdImageDestroy im
