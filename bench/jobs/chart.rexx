/* chart.rexx: the chart scene, drawn through korvid.
   Usage: korvid chart.rexx OUT.png FONT.ttf
   chart.pl (Perl's GD) and chart.php (PHP's gd) draw the same scene with
   the same gd calls in the same order; keep the three in step. */
parse arg out font .
w = 1000; h = 600; base = 550; bars = 300
im = GdImageCreate(w, h)
white = GdImageColorAllocate(im, 255, 255, 255)
black = GdImageColorAllocate(im, 0, 0, 0)
grey  = GdImageColorAllocate(im, 200, 200, 200)
do k = 0 to 5
  fill.k = GdImageColorAllocate(im, 40 * k, 120 + 20 * k, 220 - 30 * k)
end
/* grid lines with their values */
do g = 0 to 10
  y = base - g * 40
  call GdImageLine im, 40, y, w - 10, y, grey
  call GdImageString im, 'GDFONTSMALL', 5, y - 6, g * 10, black
end
call GdImageLine im, 40, 50, 40, base, black
call GdImageLine im, 40, base, w - 10, base, black
/* bars, each with a label of its value every second bar */
do i = 0 to bars - 1
  v = (i * 37 + 11) // 97
  top.i = base - (20 + v * 4)
  x.i = 42 + i * 3
  k = i // 6
  call GdImageFilledRectangle im, x.i, top.i, x.i + 1, base - 1, fill.k
  if i // 2 = 0 then call GdImageString im, 'GDFONTTINY', x.i, top.i - 16, v, black
end
/* a trend line over the bars */
do i = 0 to bars - 2
  j = i + 1
  call GdImageLine im, x.i, top.i - 5, x.j, top.j - 5, black
end
do i = 0 to bars - 1 by 25
  call GdImageString im, 'GDFONTSMALL', x.i, base + 6, i, black
end
call GdImageStringTTF im, 'box.', black, font, 20, 0, 300, 35, 'Chart of 300 bars'
call GdImagePng im, out
call GdImageDestroy im
