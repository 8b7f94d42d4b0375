/* small.rexx: the short job, one small PNG; start-up dominates.
   Usage: korvid small.rexx OUT.png   (small.pl and small.php do the same) */
parse arg out .
im = GdImageCreate(64, 32)
bg = GdImageColorAllocate(im, 255, 255, 255)
fg = GdImageColorAllocate(im, 0, 0, 128)
call GdImageRectangle im, 0, 0, 63, 31, fg
call GdImageString im, 'GDFONTSMALL', 8, 10, 'small', fg
call GdImagePng im, out
call GdImageDestroy im
