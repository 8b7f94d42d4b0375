/* thumbnail.rexx: reads a photo (a JPEG or PNG file) and makes thumbnails
   of it two ways, side by side on a card: with GdImageCopyResized from a
   palette image, each thumbnail pixel one photo pixel of at most 256
   colours, and with GdImageCopyResampled into a true-colour image, each
   pixel the average of the photo pixels it covers. Under each, a detail
   of the thumbnail three times the size shows the difference.
   Usage: korvid thumbnail.rexx output.png [photo]
   The photo defaults to images/photo.jpg beside this program. */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out photo
if out = '' then out = 'thumbnail.png'
if photo = '' then do
    parse source . . me
    photo = left(me, lastpos('/', me)) || 'images/photo.jpg'
end

/* The photo as it is, in true colour (GdImageCreateFromFile keeps what the
   file holds), and as the readers of gd's 1.8 interface give it: a palette
   image of at most 256 colours (the file's form decides the reader). */
src = GdImageCreateFromFile(photo)
if src = '' then do
    say 'cannot read' photo
    exit 1
end
if translate(right(photo, 4)) = '.PNG' then palette = GdImageCreateFromPng(photo)
else palette = GdImageCreateFromJpeg(photo)
srcW = GdImageGetWidth(src); srcH = GdImageGetHeight(src)

/* The card: true colour, two columns of a thumbnail over its detail. */
thumbW = 180; thumbH = max(1, srcH * thumbW % srcW)
detailW = thumbW % 3; detailH = thumbH % 3     /* the part of a thumbnail zoomed */
gap = 18; textH = 20
sheetW = 3 * gap + 2 * thumbW
sheetH = 2 * gap + 2 * (thumbH + textH) + 6
sheet = GdImageCreateTrueColor(sheetW, sheetH)
card   = GdTrueColor(232, 230, 226)
shadow = GdTrueColorAlpha(0, 0, 0, 90)         /* translucent: blends with the card */
frame  = GdTrueColor(255, 255, 255)
ink    = GdTrueColor(60, 60, 64)
call GdImageFilledRectangle sheet, 0, 0, sheetW - 1, sheetH - 1, card

/* The detail: around the sun's path on the water, or the middle. */
detailX = min(thumbW - detailW, max(0, thumbW * 277 % 480))
detailY = min(thumbH - detailH, max(0, thumbH * 212 % 320))

left = gap; right = 2 * gap + thumbW; top = gap; lower = gap + thumbH + textH + 6
/* Left: resized from the palette image. */
call Print left, top, thumbW, thumbH
call GdImageCopyResized sheet, palette, left, top, 0, 0, thumbW, thumbH, srcW, srcH
call Zoom left, top, lower
call Caption left, top + thumbH + 7, thumbW, 'resized, palette'
/* Right: resampled in true colour. */
call Print right, top, thumbW, thumbH
call GdImageCopyResampled sheet, src, right, top, 0, 0, thumbW, thumbH, srcW, srcH
call Zoom right, top, lower
call Caption right, top + thumbH + 7, thumbW, 'resampled, true colour'
call Caption left, lower + thumbH + 7, sheetW - 2 * gap, 'details, three times the size'

call GdImagePng sheet, out
call GdImageDestroy sheet
call GdImageDestroy src
call GdImageDestroy palette
say 'wrote' out
exit 0

/* A white border with a soft shadow, around the place of a picture. */
Print:
    parse arg px, py, pw, ph
    call GdImageFilledRectangle sheet, px - 1, py + 1, px + pw + 4, py + ph + 4, shadow
    call GdImageFilledRectangle sheet, px - 3, py - 3, px + pw + 2, py + ph + 2, frame
    return

/* The detail of the thumbnail at (tx, ty), enlarged three times below it:
   each of its pixels a block of 3 x 3, so what the thumbnail holds shows. */
Zoom:
    parse arg tx, ty, zy
    call Print tx, zy, 3 * detailW, 3 * detailH
    call GdImageCopyResized sheet, sheet, tx, zy, tx + detailX, ty + detailY,,
        3 * detailW, 3 * detailH, detailW, detailH
    return

/* A line of text centred under a picture of the width given. */
Caption:
    parse arg px, py, pw, text
    cw = GdFontGetWidth('GDFONTSMALL')
    call GdImageString sheet, 'GDFONTSMALL', px + (pw - length(text) * cw) % 2, py, text, ink
    return
