/* live.rexx: N calls of GdImageSetPixel with K images alive.
   Usage: korvid live.rexx K N
   Handles are issued from 1 upward, so the K images hold handles 1 to K
   without K variables; the loop draws into each in turn, from a list of 64
   handles spread over them, so the same REXX work is done whatever K is. */
parse arg k n .
do j = 1 to k
  im = GdImageCreate(8, 8)
  c = GdImageColorAllocate(im, 10, 20, 30)
end
do j = 0 to 63
  h.j = 1 + (j * (k - 1)) % 63
end
do i = 1 to n
  j = i // 64
  call GdImageSetPixel h.j, 1, 2, c
end
