/* darkroom.rexx: makes a print of a detail of a photo: crops it, enlarges
   it with bicubic interpolation, straightens it by a few degrees, warms its
   colours, adds contrast and sharpens it. Writes a JPEG file (or a PNG
   file, when the output's name ends in .png).
   Usage: korvid darkroom.rexx output.jpg [photo]
   The photo defaults to images/photo.jpg beside this program. */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out photo
if out = '' then out = 'darkroom.jpg'
if photo = '' then do
    parse source . . me
    photo = left(me, lastpos('/', me)) || 'images/photo.jpg'
end
photo = GdImageCreateFromJpeg(photo)
if photo = '' then do
    say 'cannot read the photo'
    exit 1
end

/* The detail: the sun over the far mountains, 300 x 200 pixels. */
detail = GdImageCrop(photo, 170, 60, 300, 200)

/* Enlarged by 1.6 to 480 x 320 (the height follows the aspect ratio). */
call GdImageSetInterpolationMethod detail, 'GDBICUBIC'
big = GdImageScale(detail, 480)

/* Straightened: turned by 3 degrees clockwise, then cut to the middle, so
   that none of the background in the turned image's corners shows. */
turned = GdImageRotateInterpolated(big, -3, 0)
w = 440; h = 290
print = GdImageCrop(turned, (GdImageGetWidth(turned) - w) % 2, (GdImageGetHeight(turned) - h) % 2, w, h)

/* The darkroom: warmer, more contrast, sharper. */
call GdImageColor print, 14, 4, -12, 0
call GdImageContrast print, -15
call GdImageSharpen print, 70

if translate(right(out, 4)) = '.PNG' then call GdImagePng print, out
else call GdImageJpeg print, out, 90
say 'cropped' GdImageGetWidth(detail) 'x' GdImageGetHeight(detail) ||,
    ', enlarged to' GdImageGetWidth(big) 'x' GdImageGetHeight(big) ||,
    ', turned to' GdImageGetWidth(turned) 'x' GdImageGetHeight(turned) ||,
    ', printed' w 'x' h
call GdImageDestroy print; call GdImageDestroy turned; call GdImageDestroy big
call GdImageDestroy detail; call GdImageDestroy photo
say 'wrote' out
exit 0
