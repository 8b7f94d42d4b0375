/* thumbnail.rexx: reads a photo (a JPEG or PNG file) and makes a small
   contact sheet of it with GdImageCopyResized: the whole picture scaled
   down, and a detail of it scaled up.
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

/* The file's form decides the reader; a file that cannot be read gives ''. */
if translate(right(photo, 4)) = '.PNG' then src = GdImageCreateFromPng(photo)
else src = GdImageCreateFromJpeg(photo)
if src = '' then do
    say 'cannot read' photo
    exit 1
end
srcW = GdImageGetWidth(src); srcH = GdImageGetHeight(src)

/* The sheet: two prints side by side on a grey card. */
thumbW = 180; thumbH = srcH * thumbW % srcW
gap = 18
sheet = GdImageCreate(3 * gap + 2 * thumbW, 2 * gap + thumbH + 34)
card   = GdImageColorAllocate(sheet, 232, 230, 226)
shadow = GdImageColorAllocate(sheet, 190, 186, 180)
frame  = GdImageColorAllocate(sheet, 255, 255, 255)
ink    = GdImageColorAllocate(sheet, 60, 60, 64)

/* Left: the whole photo, scaled down. */
x = gap; y = gap
call Print x, y
call GdImageCopyResized sheet, src, x, y, 0, 0, thumbW, thumbH, srcW, srcH
call Caption x, 'whole,' srcW 'x' srcH

/* Right: a detail around the sun, scaled up twice. */
detailW = thumbW % 2; detailH = thumbH % 2
x = 2 * gap + thumbW
call Print x, y
call GdImageCopyResized sheet, src, x, y, 277, 118, thumbW, thumbH, detailW, detailH
call Caption x, 'detail, twice the size'

call GdImagePng sheet, out
call GdImageDestroy sheet
call GdImageDestroy src
say 'wrote' out
exit 0

/* A white border with a shadow, around the place of a thumbnail. */
Print:
    parse arg px, py
    call GdImageFilledRectangle sheet, px - 1, py + 2, px + thumbW + 4, py + thumbH + 5, shadow
    call GdImageFilledRectangle sheet, px - 4, py - 4, px + thumbW + 3, py + thumbH + 3, frame
    return

/* A line of text centred under a thumbnail. */
Caption:
    parse arg px, text
    cw = GdFontGetWidth('GDFONTSMALL')
    call GdImageString sheet, 'GDFONTSMALL', px + (thumbW - length(text) * cw) % 2, ,
        gap + thumbH + 12, text, ink
    return
