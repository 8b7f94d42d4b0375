/* piechart.rexx: where the rain fell, as an anti-aliased pie chart beside a
   line chart of the same months, on a true-colour image: filled arcs
   (GdImageFilledArc), anti-aliased edges (GDANTIALIASED), thick lines,
   filled ellipses and a clipped plot area.
   Usage: korvid piechart.rexx output.png */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out
if out = '' then out = 'piechart.png'
font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'

/* The data: rainfall by season, and by month for the line. */
seasons = 'Winter Spring Summer Autumn'
share   = '226 162 216 261'
rain    = '78 52 61 44 57 63 71 82 66 91 104 96'

width = 600; height = 320
im = GdImageCreateTrueColor(width, height)
white = GdTrueColor(255, 255, 255)
ink   = GdTrueColor(40, 44, 52)
grid  = GdTrueColor(214, 218, 226)
call GdImageFilledRectangle im, 0, 0, width - 1, height - 1, white
colours = GdTrueColor(52, 110, 180) GdTrueColor(96, 170, 90) GdTrueColor(236, 178, 46),
          GdTrueColor(214, 96, 40)

title = 'Rainfall, 2025'
call GdImageStringFTEx '', 'box.', ink, font, 16, 0, 0, 0, title
call GdImageStringFTEx im, 'box.', ink, font, 16, 0, (width - (box.3 - box.1)) % 2, 30, title

/* The pie: a filled slice for each season, its edges anti-aliased in white. */
cx = 150; cy = 180; d = 200
total = 0
do i = 1 to words(share)
    total = total + word(share, i)
end
call GdImageSetAntiAliased im, white
start = -90                              /* twelve o'clock */
do i = 1 to words(share)
    sweep = 360 * word(share, i) % total
    if i = words(share) then sweep = 270 - start
    call GdImageFilledArc im, cx, cy, d, d, start, start + sweep, word(colours, i), 'GDPIE'
    start = start + sweep
end
start = -90
do i = 1 to words(share)
    sweep = 360 * word(share, i) % total
    if i = words(share) then sweep = 270 - start
    /* the slice's edges, and the season's name outside the pie */
    call GdImageFilledArc im, cx, cy, d, d, start, start + sweep, 'GDANTIALIASED', 'GDNOFILL GDEDGED'
    middle = (start + sweep / 2) * 3.14159265 / 180
    label = word(seasons, i)
    call GdImageStringFTEx '', 'box.', ink, font, 10, 0, 0, 0, label
    lx = cx + trunc(Cosine(middle) * (d / 2 + 14)) - (box.3 - box.1) * (Cosine(middle) < 0)
    ly = cy + trunc(Sine(middle) * (d / 2 + 14)) + 5
    call GdImageStringFTEx im, 'box.', ink, font, 10, 0, lx, ly, label
    start = start + sweep
end
call GdImageSetAntiAliased im, ink
call GdImageArc im, cx, cy, d, d, 0, 360, 'GDANTIALIASED'

/* The line chart: a clipped plot area, a thick anti-aliased line, dots. */
left = 330; right = 580; upper = 70; base = 280; top = 120
call GdImageSetClip im, left, upper, right, base
do value = 0 to top by 40
    y = base - (base - upper) * value % top
    call GdImageLine im, left, y, right, y, grid
end
n = words(rain)
step = (right - left - 20) / (n - 1)
call GdImageSetThickness im, 2
call GdImageSetAntiAliased im, word(colours, 1)
do i = 1 to n
    x = left + 10 + trunc(step * (i - 1)); y = base - (base - upper) * word(rain, i) % top
    if i > 1 then call GdImageLine im, px, py, x, y, 'GDANTIALIASED'
    px = x; py = y
end
call GdImageSetThickness im, 1
do i = 1 to n
    x = left + 10 + trunc(step * (i - 1)); y = base - (base - upper) * word(rain, i) % top
    call GdImageFilledEllipse im, x, y, 7, 7, word(colours, 4)
end
call GdImageSetClip im, 0, 0, width - 1, height - 1
do value = 0 to top by 40
    y = base - (base - upper) * value % top
    call GdImageString im, 'GDFONTSMALL', left + 2, y - 13, value, ink
end
call GdImageLine im, left, base, right, base, ink
call GdImageString im, 'GDFONTSMALL', left, base + 6, 'Jan', ink
call GdImageString im, 'GDFONTSMALL', right - 18, base + 6, 'Dec', ink

call GdImagePng im, out
call GdImageDestroy im
say 'wrote' out
exit

/* Sine and cosine by their series (REXX has neither). */
Sine: procedure
    parse arg x
    term = x; sum = x
    do n = 1 to 12
        term = -term * x * x / ((2 * n) * (2 * n + 1))
        sum = sum + term
    end
    return sum

Cosine: procedure
    parse arg x
    return Sine(x + 3.14159265 / 2)
