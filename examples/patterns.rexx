/* patterns.rexx: the three drawing settings of an image, in three panels:
   a line style (GDSTYLED), a brush (GDBRUSHED, GDBSTYLEDBRUSH) and a tile
   (GDTILED).
   Usage: korvid patterns.rexx output.png */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out
if out = '' then out = 'patterns.png'

im = GdImageCreate(600, 250)
paper = GdImageColorAllocate(im, 250, 249, 246)
ink   = GdImageColorAllocate(im, 44, 48, 56)
rule  = GdImageColorAllocate(im, 210, 208, 202)
red   = GdImageColorAllocate(im, 204, 60, 52)
blue  = GdImageColorAllocate(im, 44, 96, 176)
green = GdImageColorAllocate(im, 48, 140, 84)
call Panel 0, 'GDSTYLED'
call Panel 1, 'GDBRUSHED'
call Panel 2, 'GDTILED'

/* 1. Styles: one palette index or GDTRANSPARENT for each pixel of a line,
   over and over. */
call Style 'dash.', copies(ink' ', 8) copies('GDTRANSPARENT ', 4)
call GdImageLine im, 20, 50, 180, 50, 'GDSTYLED'
call Style 'dot.', red 'GDTRANSPARENT GDTRANSPARENT'
call GdImageLine im, 20, 66, 180, 66, 'GDSTYLED'
call Style 'dashdot.', copies(blue' ', 10) 'GDTRANSPARENT GDTRANSPARENT GDTRANSPARENT',
    blue 'GDTRANSPARENT GDTRANSPARENT GDTRANSPARENT'
call GdImageLine im, 20, 82, 180, 82, 'GDSTYLED'
call Style 'two.', copies(red' ', 6) copies(blue' ', 6)
call GdImageLine im, 20, 98, 180, 98, 'GDSTYLED'
/* a styled rectangle and circle */
call Style 'dash.', copies(green' ', 5) copies('GDTRANSPARENT ', 3)
call GdImageRectangle im, 24, 120, 104, 226, 'GDSTYLED'
call Style 'dot.', ink 'GDTRANSPARENT GDTRANSPARENT GDTRANSPARENT'
call GdImageArc im, 140, 173, 70, 70, 0, 360, 'GDSTYLED'

/* 2. A brush: a small image stamped at every pixel of the line. Its
   transparent colour leaves the picture beneath alone. */
dot = GdImageCreate(9, 9)
clear = GdImageColorAllocate(dot, 255, 255, 255)
call GdImageColorTransparent dot, clear
paint = GdImageColorAllocate(dot, 44, 96, 176)
call GdImageArc dot, 4, 4, 8, 8, 0, 360, paint
call GdImageFill dot, 4, 4, paint
call GdImageSetBrush im, dot
/* a wave of short brushed lines */
px = 220; py = 70
do x = 224 to 376 by 4
    step = (x - 220) // 64
    if step < 32 then y = 50 + step
    else y = 50 + 64 - step
    call GdImageLine im, px, py, x, y + 20, 'GDBRUSHED'
    px = x; py = y + 20
end
call GdImageArc im, 300, 112, 120, 60, 0, 180, 'GDBRUSHED'
/* with GDBSTYLEDBRUSH the style says where the brush goes: every
   element other than 0 and GDTRANSPARENT stamps it */
pen = GdImageCreate(5, 5)
call GdImageColorTransparent pen, GdImageColorAllocate(pen, 255, 255, 255)
call GdImageFilledRectangle pen, 0, 0, 4, 4, GdImageColorAllocate(pen, 204, 60, 52)
call GdImageSetBrush im, pen
call Style 'beads.', '1' copies('GDTRANSPARENT ', 9)
call GdImageString im, 'GDFONTTINY', 230, 170, 'GDBSTYLEDBRUSH', ink
call GdImageLine im, 230, 190, 370, 190, 'GDBSTYLEDBRUSH'
call GdImageLine im, 230, 214, 370, 214, 'GDBSTYLEDBRUSH'

/* 3. A tile: a small image repeated over every pixel drawn, lined up
   with the image's top left corner. */
tile = GdImageCreate(16, 16)
mortar = GdImageColorAllocate(tile, 226, 214, 196)
brick = GdImageColorAllocate(tile, 178, 84, 60)
dark = GdImageColorAllocate(tile, 150, 66, 48)
call GdImageFilledRectangle tile, 0, 0, 14, 6, brick
call GdImageFilledRectangle tile, 0, 8, 6, 14, dark
call GdImageFilledRectangle tile, 8, 8, 15, 14, brick
call GdImageSetTile im, tile
call GdImageFilledRectangle im, 420, 44, 580, 100, 'GDTILED'
/* a star filled with the tile */
xs.0 = 10; ys.0 = 10
points = '500 128  512 156  542 158  518 176  528 206  500 188  472 206  482 176  458 158  488 156'
do i = 1 to 10
    xs.i = word(points, 2 * i - 1); ys.i = word(points, 2 * i)
end
call GdImageFilledPolygon im, 'xs.', 'ys.', 'GDTILED'
call GdImagePolygon im, 'xs.', 'ys.', ink
call GdImageRectangle im, 420, 44, 580, 100, ink

call GdImagePng im, out
call GdImageDestroy tile
call GdImageDestroy pen
call GdImageDestroy dot
call GdImageDestroy im
say 'wrote' out
exit 0

/* Panel(n, title): the frame and title of the nth panel. */
Panel:
    parse arg n, title
    x = 200 * n
    call GdImageRectangle im, x + 6, 6, x + 193, 243, rule
    call GdImageString im, 'GDFONTMEDIUMBOLD', x + 16, 16, title, ink
    return

/* Style(stem, elements): sets the image's style from a list of words. */
Style:
    parse arg stem, list
    call value stem || 0, words(list)
    do i = 1 to words(list)
        call value stem || i, word(list, i)
    end
    call GdImageSetStyle im, stem
    return
