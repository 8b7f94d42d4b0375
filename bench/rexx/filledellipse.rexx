/* filledellipse.rexx: N calls of GdImageFilledEllipse, for the per-call cost.
   Usage: korvid filledellipse.rexx korvid N     (the package)
          floor GdImageFilledEllipse filledellipse.rexx floor N
   The set-up differs by host and runs once; the loop is the same text. A
   small ellipse (20 by 10), so that gd's own work does not hide the call's. */
parse arg host n .
if host = 'korvid' then do
  im = GdImageCreate(200, 200)
  c = GdImageColorAllocate(im, 10, 20, 30)
end
else do
  im = 1; c = 0
end
do i = 1 to n
  call GdImageFilledEllipse im, 100, 100, 20, 10, c
end
