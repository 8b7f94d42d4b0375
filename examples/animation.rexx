/* animation.rexx: a bouncing ball as an animated GIF, made of strings
   joined in order: the start, one frame at a time (each compared with the
   one before it, so that gd writes only what changed) and the end.
   Usage: korvid animation.rexx output.gif */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out
if out = '' then out = 'animation.gif'
width = 160; height = 96; floor = 84; r = 10
frames = 16

previous = ''
do i = 0 to frames - 1
    im = frame(i)
    if i = 0 then gif = GdImageGifAnimBeginPtr(im, 1, 0)     /* loop for ever */
    if previous = '' then gif = gif || GdImageGifAnimAddPtr(im, 0, 0, 0, 6, 1)
    else gif = gif || GdImageGifAnimAddPtr(im, 0, 0, 0, 6, 1, previous)
    if previous <> '' then call GdImageDestroy previous
    previous = im
end
call GdImageDestroy previous
gif = gif || GdImageGifAnimEndPtr()

/* charout alone would append to a file that an earlier run left. */
call stream out, 'c', 'open write replace'
call charout out, gif
call stream out, 'c', 'close'
say 'wrote' out
exit 0

/* Frame i: the ball on its way across, one bounce a crossing. Every frame
   allocates the same colours in the same order, so the first frame's
   palette (the global colour map) serves them all; the key colour, used
   by no pixel, is the transparent one that gd's optimiser needs. */
frame: procedure expose width height floor r frames
    parse arg i
    im = GdImageCreate(width, height)
    sky    = GdImageColorAllocate(im, 236, 244, 252)
    ground = GdImageColorAllocate(im, 120, 150, 90)
    ball   = GdImageColorAllocate(im, 214, 60, 40)
    shine  = GdImageColorAllocate(im, 250, 200, 180)
    shadow = GdImageColorAllocate(im, 90, 110, 70)
    key    = GdImageColorAllocate(im, 1, 2, 3)
    call GdImageColorTransparent im, key
    call GdImageFilledRectangle im, 0, floor, width - 1, height - 1, ground
    t = i / frames                                 /* 0 to 1 across */
    x = r + 4 + trunc((width - 2 * r - 8) * t)
    y = floor - r - trunc(4 * (floor - 2 * r - 4) * t * (1 - t))
    squash = (y = floor - r)                       /* flattened on the ground */
    call GdImageFilledRectangle im, x - r + 2, floor + 1, x + r - 2, floor + 2, shadow
    call GdImageArc im, x, y + squash, 2 * r + 2 * squash, 2 * r - 2 * squash, 0, 360, ball
    call GdImageFill im, x, y, ball
    call GdImageArc im, x - 3, y - 3, 5, 4, 0, 360, shine
    call GdImageFill im, x - 3, y - 3, shine
    return im
