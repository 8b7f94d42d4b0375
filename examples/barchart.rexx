/* barchart.rexx: a bar chart of monthly rainfall, with axis labels in the
   built-in fonts and a title in a TrueType font.
   Usage: korvid barchart.rexx output.png */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out
if out = '' then out = 'barchart.png'
font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'

/* The data: one bar a month, in millimetres. */
months = 'Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec'
rain   = '78 52 61 44 57 63 71 82 66 91 104 96'
top    = 120                       /* the value at the top of the axis */

width = 560; height = 340
left = 56; right = width - 20      /* the plot area */
upper = 58; base = height - 46

im = GdImageCreate(width, height)
white = GdImageColorAllocate(im, 255, 255, 255)
ink   = GdImageColorAllocate(im, 40, 44, 52)
grid  = GdImageColorAllocate(im, 200, 205, 214)
bar   = GdImageColorAllocate(im, 52, 110, 180)
peak  = GdImageColorAllocate(im, 214, 96, 40)
shade = GdImageColorAllocate(im, 28, 66, 118)
muted = GdImageColorAllocate(im, 110, 116, 128)

/* Title: measured first (no image), then drawn centred. */
title = 'Rainfall by month'
call GdImageStringTTF '', 'box.', ink, font, 17, 0, 0, 0, title
titleWidth = box.3 - box.1
call GdImageStringTTF im, 'box.', ink, font, 17, 0, (width - titleWidth) % 2, 34, title

/* Dashed grid lines and the value scale every 20 mm. */
dash.0 = 4; dash.1 = grid; dash.2 = grid; dash.3 = 'GDTRANSPARENT'; dash.4 = 'GDTRANSPARENT'
call GdImageSetStyle im, 'dash.'
cw = GdFontGetWidth('GDFONTSMALL'); ch = GdFontGetHeight('GDFONTSMALL')
do value = 0 to top by 20
    y = base - (base - upper) * value % top
    if value > 0 then call GdImageLine im, left + 1, y, right, y, 'GDSTYLED'
    label = right(value, 3)
    call GdImageString im, 'GDFONTSMALL', left - 6 - length(label) * cw, y - ch % 2, label, ink
    call GdImageLine im, left - 4, y, left, y, ink
end

/* The bars, the wettest month in another colour. */
n = words(rain)
slot = (right - left) % n
wettest = 0
do i = 1 to n
    wettest = max(wettest, word(rain, i))
end
do i = 1 to n
    value = word(rain, i)
    x1 = left + (i - 1) * slot + 8
    x2 = x1 + slot - 16
    y = base - (base - upper) * value % top
    colour = bar
    if value = wettest then colour = peak
    call GdImageFilledRectangle im, x1 + 3, y + 3, x2 + 3, base, grid    /* shadow */
    call GdImageFilledRectangle im, x1, y, x2, base, colour
    call GdImageLine im, x1, y, x1, base, shade
    /* the value above the bar, the month below the axis */
    call GdImageString im, 'GDFONTTINY', (x1 + x2) % 2 - length(value) * 5 % 2, y - 10, value, ink
    month = word(months, i)
    mw = GdFontGetWidth('GDFONTMEDIUMBOLD')
    call GdImageString im, 'GDFONTMEDIUMBOLD', (x1 + x2) % 2 - length(month) * mw % 2, base + 8, month, ink
end

/* The axes, drawn last so that they lie on top. */
call GdImageLine im, left, upper - 8, left, base, ink
call GdImageLine im, left, base, right, base, ink
label = 'millimetres'
call GdImageStringUp im, 'GDFONTSMALL', 10, (upper + base) % 2 + length(label) * cw % 2, label, muted

call GdImagePng im, out
call GdImageDestroy im
say 'wrote' out
