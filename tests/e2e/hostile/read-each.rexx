/* read-each.rexx READER [X Y W H] [, READER [X Y W H]]
   Reads every file named in damaged.txt with each reader (a region with the
   numbers, for GdImageCreateFromGd2Part). Each gives the empty result or a
   palette image that answers its queries; an image is written as a GD file,
   FILE.korvid (FILE.part.korvid for a region), with its transparent entry
   and interlace flag in FILE.korvid.txt, for gdtool agree to compare with
   what gd reads; then it is destroyed. Says how many files it read. */
parse arg readers
n = 0
do while lines('damaged.txt') > 0
  f = linein('damaged.txt')
  n = n + 1
  rest = readers
  do while rest <> ''
    parse var rest reader rx ry rw rh ',' rest
    if rx == '' then do
      interpret 'im =' reader'(f)'
      call keep f'.korvid'
    end
    else do
      interpret 'im =' reader'(f, rx, ry, rw, rh)'
      call keep f'.part.korvid'
    end
  end
end
say 'files:' n
exit 0

keep: procedure expose im f
  parse arg dump
  if im == '' then return
  w = GdImageGetWidth(im); h = GdImageGetHeight(im)
  n = GdImageColorsTotal(im); t = GdImageGetTransparent(im)
  p = GdImageGetPixel(im, w - 1, h - 1)
  if w < 1 | h < 1 | n < 0 | n > 256 | t < -1 | t > 255 | p < 0 | p > 255 then
    say f 'is no palette image:' w h n t p
  call GdImageGd im, dump
  call lineout dump'.txt', t GdImageGetInterlaced(im)
  call lineout dump'.txt'
  call GdImageDestroy im
  return
