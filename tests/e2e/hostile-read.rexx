/* Reads every file that the file "inputs" names (lines "FORMAT FILE"): by
   the reader of its format where korvid has one of its own (GIF, BMP,
   TGA, WebP, TIFF, AVIF, HEIF), by GdImageCreateFromFile and by GdImageCreateFromString.
   File and string must give the same; every image must answer its queries
   and is destroyed at once; GdImageInfoFromFile and GdImageInfoFromString
   must agree, and give the size of every image read (a JPEG's the other
   way round where its EXIF data turns it). The own readers' results go to the file
   "results" (lines "FORMAT FILE PNG" or "FORMAT FILE none") for gdtool
   read-agree, which compares them with gd's own readers. */
own = 'gif bmp tga webp tiff avif heif'
files = 0
do while lines('inputs') > 0
  parse value linein('inputs') with format f
  files = files + 1
  a = ''
  if wordpos(format, own) > 0 then interpret 'a = GdImageCreateFrom'format'(f)'
  b = GdImageCreateFromFile(f)
  data = charin(f, 1, chars(f))
  call stream f, 'c', 'close'
  c = GdImageCreateFromString(data)
  if (b == '') \== (c == '') then say f 'by file and by string differ'
  else if b \== '' then if GdImageCompare(b, c) \= 0 then say f 'by file and by string differ'
  info = GdImageInfoFromFile(f)
  if info \== GdImageInfoFromString(data) then say f 'information by file and by string differs'
  if b \== '' then call sized f, info, b
  call check f, a; call check f, b; call check f, c
  if wordpos(format, own) > 0 then do
    png = 'none'
    if a \== '' then do
      png = f'.png'
      call GdImagePng a, png
    end
    call lineout 'results', format f png
  end
  do i = 1 to 3
    im = word(a b c, i)
    if im \== '' then call GdImageDestroy im
  end
end
call stream 'results', 'c', 'close'
say files 'files read'
exit 0

sized: procedure
  parse arg f, info, im
  parse var info format w h
  size = GdImageGetWidth(im) GdImageGetHeight(im)
  if size \== w h & \(format == 'JPEG' & size == h w) then say f 'information' info 'of an image of' size
  return

check: procedure
  parse arg f, im
  if im == '' then return
  w = GdImageGetWidth(im); h = GdImageGetHeight(im)
  p = GdImageGetPixel(im, w - 1, h - 1)
  if w < 1 | h < 1 | p < 0 then say f 'is no image:' w h p
  return
