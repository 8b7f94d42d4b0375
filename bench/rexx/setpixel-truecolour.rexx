/* setpixel-truecolour.rexx: N calls of GdImageSetPixel on a true-colour
   image, for the per-call cost.
   Usage: korvid setpixel-truecolour.rexx korvid N     (the package)
          floor GdImageSetPixel setpixel-truecolour.rexx floor N
   The set-up differs by host and runs once; the loop is the same text, and
   so is the colour: red 10, green 20, blue 30 packed as gd packs it. */
parse arg host n .
c = 10 * 65536 + 20 * 256 + 30
if host = 'korvid' then im = GdImageCreateTrueColor(200, 200)
else im = 1
do i = 1 to n
  call GdImageSetPixel im, 10, 20, c
end
