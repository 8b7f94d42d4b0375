/* hello.rexx: draws a small picture and writes it as a PNG file.
   Usage: korvid hello.rexx [output.png] */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end

parse arg out
if out = '' then out = 'hello.png'

im = GdImageCreate(200, 120)
white = GdImageColorAllocate(im, 255, 255, 255)
navy  = GdImageColorAllocate(im, 20, 40, 120)
gold  = GdImageColorAllocate(im, 240, 180, 20)
red   = GdImageColorAllocate(im, 200, 30, 30)

call GdImageRectangle im, 0, 0, 199, 119, navy
call GdImageFilledRectangle im, 20, 60, 60, 100, gold
call GdImageArc im, 130, 60, 80, 80, 0, 360, red
call GdImageFill im, 130, 60, red
xs.0 = 3; xs.1 = 20; xs.2 = 40; xs.3 = 60
ys.0 = 3; ys.1 = 55; ys.2 = 20; ys.3 = 55
call GdImageFilledPolygon im, 'xs.', 'ys.', navy
call GdImageLine im, 10, 110, 190, 110, navy

call GdImagePng im, out
call GdImageDestroy im
say 'wrote' out
