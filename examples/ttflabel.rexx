/* ttflabel.rexx: TrueType labels turned about their basepoints, each with
   the bounding box that GdImageStringTTF hands back in the stem BOX.,
   drawn with GdImagePolygon from its four corners.
   Usage: korvid ttflabel.rexx output.png */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out
if out = '' then out = 'ttflabel.png'
font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
numeric digits 12
pi = 3.14159265358979

im = GdImageCreate(440, 330)
paper = GdImageColorAllocate(im, 252, 250, 245)
ink   = GdImageColorAllocate(im, 40, 40, 48)
grey  = GdImageColorAllocate(im, 150, 150, 158)
/* Every colour is allocated before any text is drawn: anti-aliased text
   adds the shades it needs to the palette while there is room, and takes
   the closest colours once the palette is full. */
hues = '200 60 50  220 120 20  170 150 0  60 140 60  20 130 150  40 80 190  120 60 170'
do i = 0 to 6
    parse value subword(hues, 3 * i + 1, 3) with r g b
    colour.i = GdImageColorAllocate(im, r, g, b)
    light.i  = GdImageColorAllocate(im, 255 - (255 - r) % 3, 255 - (255 - g) % 3, 255 - (255 - b) % 3)
end

/* Seven labels fan out from one centre, 15 degrees apart; each starts
   70 pixels out along its own direction. */
cx = 40; cy = 300
do i = 0 to 6
    angle = 15 * i * pi / 180
    x = cx + trunc(70 * Cos(angle) + 0.5)
    y = cy - trunc(70 * Sin(angle) + 0.5)
    call GdImageLine im, cx, cy, x, y, light.i
    /* Draw the text; box.1 to box.8 are its corners, lower left, lower
       right, upper right, upper left, each as x then y. */
    error = GdImageStringTTF(im, 'box.', colour.i, font, 16, angle, x, y, 'turned' 15 * i 'degrees')
    if error <> '' then do
        say 'GdImageStringTTF:' error
        exit 1
    end
    xs.0 = 4; ys.0 = 4
    do corner = 1 to 4
        ix = 2 * corner - 1; iy = 2 * corner
        xs.corner = box.ix; ys.corner = box.iy
    end
    call GdImagePolygon im, 'xs.', 'ys.', light.i
    call GdImageArc im, x, y, 5, 5, 0, 360, colour.i       /* the basepoint */
end
call GdImageArc im, cx, cy, 9, 9, 0, 360, ink
call GdImageFillToBorder im, cx, cy, ink, ink

call GdImageString im, 'GDFONTSMALL', 262, 34, 'box.1 ... box.8 hold the', grey
call GdImageString im, 'GDFONTSMALL', 262, 48, 'corners of each label', grey

call GdImagePng im, out
call GdImageDestroy im
say 'wrote' out
exit 0

/* Sine and cosine by their series; enough for angles from 0 to pi. */
Sin: procedure
    parse arg x
    term = x; sum = x
    do n = 1 to 12
        term = -term * x * x / ((2 * n) * (2 * n + 1))
        sum = sum + term
    end
    return sum
Cos: procedure
    parse arg x
    term = 1; sum = 1
    do n = 1 to 12
        term = -term * x * x / ((2 * n - 1) * (2 * n))
        sum = sum + term
    end
    return sum
