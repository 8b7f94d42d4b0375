/* thumbs.rexx: thumbnails of a folder of photos, through korvid.
   Usage: korvid thumbs.rexx LIST OUTDIR
   LIST names one photo a line ("NAME ORIENTATION"), the photos in LIST's
   folder. Each is read the way the camera meant (GdImageCreateFromFile
   applies its EXIF orientation itself: the orientation in LIST is for the
   peers), scaled to a tenth with resampling and written as JPEG.
   thumbs.pl (Perl's GD) and thumbs.php (PHP's gd) make the same gd calls. */
parse arg list outdir .
folder = left(list, lastpos('/', list))
do while lines(list) > 0
  parse value linein(list) with name .
  im = GdImageCreateFromFile(folder || name)
  w = GdImageGetWidth(im); h = GdImageGetHeight(im)
  tw = w % 10; th = h % 10
  thumb = GdImageCreateTrueColor(tw, th)
  call GdImageCopyResampled thumb, im, 0, 0, 0, 0, tw, th, w, h
  call GdImageJpeg thumb, outdir'/'name, 85
  call GdImageDestroy thumb
  call GdImageDestroy im
end
