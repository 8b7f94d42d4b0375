/* colorallocate.rexx: N calls of GdImageColorAllocate, for the per-call cost.
   Usage: korvid colorallocate.rexx korvid N     (the package)
          floor GdImageColorAllocate colorallocate.rexx floor N   (the interpreter alone)
   The set-up differs by host and runs once; the loop is the same text. */
parse arg host n .
if host = 'korvid' then do
  im = GdImageCreate(200, 200)
  c = GdImageColorAllocate(im, 10, 20, 30)
end
else do
  im = 1; c = 0
end
do i = 1 to n
  c = GdImageColorAllocate(im, 10, 20, 30)
end
