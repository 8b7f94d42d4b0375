/* photo.rexx: paints a lake at dusk (sky, sun, mountains, pines on the
   shore) and writes it as a JPEG file, the kind of picture a camera gives
   (or as a PNG file, when the output's name ends in .png).
   Usage: korvid photo.rexx output.jpg */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out
if out = '' then out = 'photo.jpg'
call random 1, 1, 1960             /* a fixed seed: the same picture each run */

width = 480; height = 320
horizon = 212
im = GdImageCreate(width, height)

/* The sky: a gradient from deep blue to the glow above the horizon, two
   rows to a colour, with a sprinkle of the next colour to hide the steps. */
do y = 0 to horizon - 1 by 2
    t = y / horizon
    c = Mix(28, 44, 104,  252, 178, 112, (t + t * t) / 2)
    call GdImageFilledRectangle im, 0, y, width - 1, y + 1, c
    if y > 0 then
        do 90
            call GdImageSetPixel im, random(0, width - 1), y - 1, c
        end
end

/* The sun, with a soft halo of rings. */
sunX = 322; sunY = 150
do r = 44 to 16 by -2
    t = (r - 16) / 28
    glow = Mix(255, 240, 190,  250, 184, 118, t ** 2)
    call GdImageArc im, sunX, sunY, 2 * r, 2 * r, 0, 360, glow
    call GdImageFillToBorder im, sunX, sunY, glow, glow
end

/* Two ranges of mountains, the far one pale and hazy, the near one dark. */
call Ridge 150, 192, 60, 140, 120, 158, 104, 92, 132
call Ridge 182, 206, 30, 84, 78, 112, 46, 48, 78

/* The lake: the sky's colours again, darker towards the viewer, with ripples. */
do y = horizon to height - 1 by 2
    t = (y - horizon) / (height - horizon)
    call GdImageFilledRectangle im, 0, y, width - 1, y + 1, Mix(196, 138, 112,  18, 26, 62, 1 - (1 - t) ** 2)
end
do 300
    y = random(horizon + 2, height - 2)
    t = (y - horizon) / (height - horizon)
    long = random(6, 30) * (y - horizon + 20) % 50
    x = random(0, width - 1)
    call GdImageLine im, x, y, x + long, y, Mix(240, 190, 150,  54, 64, 104, t)
end
/* the sun's path on the water */
do y = horizon + 1 to height - 1 by 2
    half = 10 + (y - horizon) % 4
    x = sunX - half + random(0, 10) - 5
    call GdImageLine im, x, y, x + 2 * half - random(0, 12), y, Mix(255, 226, 168,  230, 150, 100, (y - horizon) / 110)
end

/* A dark shore on the left, with pines. */
shoreX.0 = 6; shoreY.0 = 6
parse value '0 0 150 190 96 0' with shoreX.1 shoreX.2 shoreX.3 shoreX.4 shoreX.5 shoreX.6
parse value '236 320 320 276 246 226' with shoreY.1 shoreY.2 shoreY.3 shoreY.4 shoreY.5 shoreY.6
pine = Mix(16, 22, 30, 0, 0, 0, 0)
call GdImageFilledPolygon im, 'shoreX.', 'shoreY.', pine
do i = 1 to 9
    x = 8 + (i - 1) * 15 + random(0, 8)
    foot = 246 + (x - 60) * (x > 60) % 6
    tall = random(40, 80) - i * 3
    call Pine x, foot, tall, pine
end

if translate(right(out, 4)) = '.PNG' then call GdImagePng im, out
else call GdImageJpeg im, out, 88
call GdImageDestroy im
say 'wrote' out
exit 0

/* Mix(r1, g1, b1, r2, g2, b2, t): the colour t of the way from one colour to
   the other, found in or added to the palette. */
Mix: procedure expose im
    parse arg r1, g1, b1, r2, g2, b2, t
    return GdImageColorResolve(im, Channel(r1, r2), Channel(g1, g2), Channel(b1, b2))
Channel:
    return max(0, min(255, format(arg(1) + (arg(2) - arg(1)) * t, , 0)))

/* Ridge(low, high, rough, crest colour, foot colour): a mountain range
   whose crest lies between the rows low and high; each column is shaded
   from the crest colour down to the foot colour. */
Ridge: procedure expose im width horizon
    parse arg low, high, rough, r1, g1, b1, r2, g2, b2
    span = 512                     /* a power of two wider than the image */
    crest.0 = random(low, high); crest.span = random(low, high)
    step = span
    do while step > 1
        do x = 0 to span - step by step
            mid = x + step % 2; next = x + step
            crest.mid = (crest.x + crest.next) % 2 + (random(0, 2 * rough) - rough) * step % span
            crest.mid = max(low, min(high, crest.mid))
        end
        step = step % 2
    end
    bands = 6
    do b = 0 to bands - 1
        band.b = Mix(r1, g1, b1, r2, g2, b2, b / (bands - 1))
    end
    do x = 0 to width - 1
        depth = horizon - crest.x
        do b = 0 to bands - 1
            y1 = crest.x + depth * b % bands
            y2 = crest.x + depth * (b + 1) % bands
            call GdImageLine im, x, y1, x, y2, band.b
        end
    end
    return

/* Pine(x, foot, tall, colour): a pine tree of three tiers. */
Pine: procedure expose im
    parse arg x, foot, tall, colour
    call GdImageLine im, x, foot - tall, x, foot, colour
    do tier = 0 to 2
        top = foot - tall + tier * tall % 4
        half = 3 + tier * tall % 14
        px.0 = 3; px.1 = x; px.2 = x - half; px.3 = x + half
        py.0 = 3; py.1 = top; py.2 = top + tall % 3 + 2; py.3 = top + tall % 3 + 2
        call GdImageFilledPolygon im, 'px.', 'py.', colour
    end
    return
