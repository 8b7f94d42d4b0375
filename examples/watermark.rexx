/* watermark.rexx: lays a translucent watermark and a badge over a photo and
   writes a PNG file with an alpha channel: the photo with rounded corners
   and a soft shadow on a transparent ground, so that it sits on any page.
   Usage: korvid watermark.rexx output.png [photo]
   The photo defaults to images/photo.jpg beside this program. */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out photo
if out = '' then out = 'watermark.png'
parse source . . me
here = left(me, lastpos('/', me))
if photo = '' then photo = here || 'images/photo.jpg'
font = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'

/* The photo, in true colour: GdImageCreateFromFile keeps what the file
   holds, whatever its format. */
src = GdImageCreateFromFile(photo)
if src = '' then do
    say 'cannot read' photo
    exit 1
end
srcW = GdImageGetWidth(src); srcH = GdImageGetHeight(src)

/* The picture: 360 wide, on a ground that starts fully transparent. */
w = 360; h = max(1, srcH * w % srcW)
margin = 14; radius = 16
canvas = GdImageCreateTrueColor(w + 2 * margin, h + 2 * margin)
call GdImageAlphaBlending canvas, 0              /* replace: the ground's own alpha */
call GdImageFilledRectangle canvas, 0, 0, w + 2 * margin - 1, h + 2 * margin - 1,,
    GdTrueColorAlpha(0, 0, 0, 127)
call GdImageAlphaBlending canvas, 1              /* from now on, blend */

/* A soft shadow: rounded shapes of faint black laid over each other, each
   one smaller, so that the middle grows darker. */
do i = 0 to 7
    call RoundedBox canvas, margin - 4 + i + 3, margin - 4 + i + 5, w + 4 - 2 * i,,
        h + 4 - 2 * i, radius + 4 - i, GdTrueColorAlpha(0, 0, 0, 118)
end

/* The photo, scaled smoothly, with its corners cut round: the corners are
   made transparent in a copy first (blending off), then the copy is laid
   on the shadow. */
pic = GdImageCreateTrueColor(w, h)
call GdImageCopyResampled pic, src, 0, 0, 0, 0, w, h, srcW, srcH
call GdImageAlphaBlending pic, 0
clear = GdTrueColorAlpha(0, 0, 0, 127)
do y = 0 to radius - 1
    do x = 0 to radius - 1
        dx = radius - x - 0.5; dy = radius - y - 0.5
        if dx * dx + dy * dy > radius * radius then do
            call GdImageSetPixel pic, x, y, clear
            call GdImageSetPixel pic, w - 1 - x, y, clear
            call GdImageSetPixel pic, x, h - 1 - y, clear
            call GdImageSetPixel pic, w - 1 - x, h - 1 - y, clear
        end
    end
end
call GdImageAlphaBlending pic, 1

/* The watermark: large white letters, mostly transparent, across the sky. */
mark = 'SAMPLE'
call GdImageStringTTF '', 'box.', 0, font, 40, 0.35, 0, 0, mark
tw = box.3 - box.1; th = box.2 - box.6
call GdImageStringTTF pic, 'box.', GdTrueColorAlpha(255, 255, 255, 88), font, 40, 0.35,,
    (w - tw) % 2, (h + th) % 2 - 6, mark

/* The badge: a dark translucent label with white text, bottom right. */
label = 'korvid'
call GdImageStringTTF '', 'box.', 0, font, 13, 0, 0, 0, label
lw = box.3 - box.1; lh = box.2 - box.6
bx = w - lw - 30; by = h - lh - 26
call RoundedBox pic, bx, by, lw + 20, lh + 14, 8, GdTrueColorAlpha(20, 24, 40, 40)
call GdImageStringTTF pic, 'box.', GdTrueColor(255, 255, 255), font, 13, 0,,
    bx + 10 - box.1, by + 7 + lh - box.2, label

call GdImageCopy canvas, pic, margin, margin, 0, 0, w, h

call GdImageSaveAlpha canvas, 1                  /* keep the alpha channel in the file */
call GdImagePng canvas, out
call GdImageDestroy pic
call GdImageDestroy canvas
call GdImageDestroy src
say 'wrote' out
exit 0

/* RoundedBox(image, x, y, width, height, radius, colour): a filled
   rectangle with round corners, each pixel drawn once (a translucent
   colour then blends evenly). */
RoundedBox: procedure
    parse arg im, x, y, bw, bh, r, colour
    r = min(r, bw % 2, bh % 2)
    call GdImageFilledRectangle im, x, y + r, x + bw - 1, y + bh - 1 - r, colour
    do dy = 0 to r - 1
        /* the half width of this row of a corner's quarter circle */
        t = r - dy - 0.5
        half = trunc(sqrt(r * r - t * t) + 0.5)
        call GdImageLine im, x + r - half, y + dy, x + bw - 1 - r + half, y + dy, colour
        call GdImageLine im, x + r - half, y + bh - 1 - dy, x + bw - 1 - r + half,,
            y + bh - 1 - dy, colour
    end
    return

/* A square root by Newton's steps (REXX has none). */
sqrt: procedure
    parse arg n
    if n <= 0 then return 0
    r = n
    do 30
        r = (r + n / r) / 2
    end
    return r
